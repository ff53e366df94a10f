#pragma once
// The read marks of past chats: which chats the operator has opened from the chats list on this
// computer, kept across runs in the SQLite file "BrelvoClient.sqlite" of the settings folder. Only
// the chats list reads and writes it. Every failure leaves the list working with no marks.
#include <QDateTime>
#include <QSet>
#include <QString>

class ReadMarksStore
{
public:
    enum class OpenResult {
        Connected,
        // The file could be neither opened nor created: nothing is shown, nothing stored.
        NoFile,
        // The table could not be made; ErrorText holds the database's own message.
        TableError
    };

    ReadMarksStore();
    ~ReadMarksStore();
    ReadMarksStore(const ReadMarksStore &) = delete;
    ReadMarksStore &operator=(const ReadMarksStore &) = delete;

    static QString FileName() { return QStringLiteral("BrelvoClient.sqlite"); }

    // Opens (or creates) the file in folder and makes the table when it is missing.
    OpenResult OpenReadDB(const QString &folder);
    bool Connected() const { return m_connected; }
    QString ErrorText() const { return m_error; }

    // Whether a mark is stored under exactly that key (letter case counts).
    bool IsRead(const QString &key) const;
    // Every key with a mark, in one query: for listing a day of many chats, where a query per row
    // would take seconds. Empty when not connected.
    QSet<QString> ReadKeys() const;
    // Stores a mark at `when` unless one is there: the first opening is the one remembered.
    void MarkAsRead(const QString &key, const QDateTime &when);
    // Closes the file; the store can be opened again.
    void Close();

private:
    // One connection per store, so that two windows never share one.
    QString m_connection;
    bool m_connected = false;
    QString m_error;
};
