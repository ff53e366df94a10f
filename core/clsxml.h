#pragma once
// A small tag reader and writer for the settings file and for the XML fragments the server
// sends or serves. It is deliberately no XML parser: a value is the text between an opening
// tag "<name>" and the next "</name>" after it, with no escaping, attributes or nesting, and
// tag names match regardless of letter case. A missing tag reads as an empty value.
#include <QString>

class clsXML
{
public:
    clsXML() = default;
    explicit clsXML(const QString &text);

    // The text being read or written.
    QString strXML;
    // 1-based position from which the next read searches when UniqueTags is false;
    // 0 (or less) means reads do not track a position.
    qint64 Pointer = 1;
    // True: every read searches from the start, so each name reads as its first element.
    // False: reads search from Pointer and move it on, so repeated elements come in order.
    bool UniqueTags = false;

    QString XML() const { return strXML; }
    // Starts a new parse: replaces the text and puts Pointer back to 1.
    void setXML(const QString &text);
    qint64 Length() const { return strXML.size(); }

    // The value of the next element of that name, or "" when there is none.
    QString ExtractTag(const QString &name);
    // The value read as a leading number, truncated toward zero; a missing element gives 0.
    qint64 ExtractNumeric(const QString &name);
    // True for "true", "yes" or "y" in any letter case, blanks at either end ignored.
    bool ExtractBoolean(const QString &name);

    // Writers: each appends one line ending in CR LF. Values are written as given.
    void AddTag(const QString &name, const QString &value);
    void StartSection(const QString &name); // a self-closing "<name/>", as stored files have it
    void EndSection(const QString &name);
};
