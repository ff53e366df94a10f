#pragma once
// Shared pieces of the model lists: the ESC/TAB record layout of the server's list commands, the
// element walk of the web services' XML replies, and the 1-based element access of the lists.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// The TAB-split fields of every non-empty ESC-separated record of `data`, in order. A record with
// fewer than `minFields` fields is left out and recorded for the debug window under `command`, so
// that one bad record never takes the others with it.
QList<QStringList> splitRecords(const QString &data, int minFields, const QString &command);

// The contents of the successive `name` elements of a web-service reply, in order. An element with
// nothing in it is passed over (and noted under `context`); the walk ends only where no further
// complete element stands.
QStringList xmlElements(const QString &xml, const QString &name, const QString &context);

// Element `index` of a list counted from 1, or nullptr outside 1..size.
template<typename T> std::shared_ptr<T> itemAt(const QList<std::shared_ptr<T>> &list, qint64 index)
{
    if (index < 1 || index > list.size())
        return nullptr;
    return list.at(index - 1);
}
