#include "model/unsentdrafts.h"

#include <QHash>

namespace {

struct Drafts
{
    QHash<QString, QString> current;  // of the chats of this session
    QHash<QString, QString> leftOver; // of chats of ended sessions, not yet given back
};

Drafts &drafts()
{
    static Drafts all;
    return all;
}

} // namespace

namespace UnsentDrafts {

void Keep(const QString &chatUID, const QString &text)
{
    if (chatUID.isEmpty())
        return;
    if (text.isEmpty())
        drafts().current.remove(chatUID);
    else
        drafts().current.insert(chatUID, text);
}

void SessionEnded()
{
    Drafts &d = drafts();
    d.leftOver.insert(d.current);
    d.current.clear();
}

QString TakeLeftOver(const QString &chatUID)
{
    return drafts().leftOver.take(chatUID);
}

} // namespace UnsentDrafts
