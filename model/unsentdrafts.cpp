#include "model/unsentdrafts.h"

#include <QHash>

namespace {

QHash<QString, QString> &drafts()
{
    static QHash<QString, QString> byChat;
    return byChat;
}

} // namespace

namespace UnsentDrafts {

void Keep(const QString &chatUID, const QString &text)
{
    if (chatUID.isEmpty())
        return;
    if (text.isEmpty())
        drafts().remove(chatUID);
    else
        drafts().insert(chatUID, text);
}

QString Kept(const QString &chatUID)
{
    return drafts().value(chatUID);
}

} // namespace UnsentDrafts
