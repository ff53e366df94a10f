/*
 * Breaks server replies into pieces the model lists can read, flat text by its two separators and
 * XML by repeated searches with one reader. Both walks note what they pass over and go on, so one
 * unusable entry costs only itself.
 */
#include "model/records.h"

#include "core/clsxml.h"
#include "core/debugnotes.h"
#include "core/textchars.h"
#include "model/modglobals.h"

QList<QStringList> splitRecords(const QString &data, int minFields, const QString &command)
{
    QList<QStringList> out;
    const QStringList records = data.split(modGlobals::vbEscape);
    for (const QString &record : records) {
        if (record.isEmpty())
            continue;
        // Empty fields are kept, so "a", nothing, "b" counts as 3 fields and later positions do
        // not shift.
        QStringList fields = record.split(modGlobals::vbTab);
        if (fields.size() < minFields) {
            // The record comes last: a "%1" inside it is then no longer taken as a place to fill.
            DebugNotes::Record(QStringLiteral("%1: skipped a record of %2 fields (%3 expected): %4")
                                   .arg(command)
                                   .arg(fields.size())
                                   .arg(minFields)
                                   .arg(record.left(80)));
            continue;
        }
        out.append(std::move(fields));
    }
    return out;
}

QStringList xmlElements(const QString &xml, const QString &name, const QString &context)
{
    QStringList out;
    clsXML reader(xml);
    for (;;) {
        // The reader's position moves on whenever an element is found, also an empty one; it
        // stays only when no complete element is left.
        const qint64 before = reader.Pointer;
        QString content = reader.ExtractTag(name);
        if (reader.Pointer == before)
            break;
        if (content.isEmpty()) {
            DebugNotes::Record(QStringLiteral("%1: skipped an empty %2 element").arg(context, name));
            continue;
        }
        out.append(std::move(content));
    }
    return out;
}
