#pragma once
// The suggested canned responses of a chat: every response, the server's and the operator's own,
// scored by how many of the chat's keywords (or of the words the operator typed into the search
// field) it holds as whole words, and the two pages the suggestions window shows. No widgets: the
// window keeps one of these and reloads its views from the pages after every Fill.
#include <QList>
#include <QString>
#include <QStringList>

class clsChatCannedResponses;
class clsChattingVisitor;

class SuggestedResponses
{
public:
    // The words scored against, in order: the chat's keywords then its site's domain and name, or
    // the typed words split at every blank (empty words kept: they never score).
    QStringList ChatKeywords;
    // Per keyword: some entry of ResponseList (head included) holds it as a whole word.
    QList<bool> ChatKeywordsCanned;
    // One entry per response: score ":" subject TAB response text, the best last. The response
    // links of the responses page are indexes into this list.
    QStringList ResponseList;

    // Rebuilds the three lists for the chat; searchText, when not empty, replaces the chat's
    // keywords. False, with nothing changed, when there is no chat.
    bool Fill(const clsChattingVisitor *chat, const QString &searchText);
    // The same scoring over given keywords and collections (either may be null).
    void Score(const QStringList &keywords, const clsChatCannedResponses *server,
               const clsChatCannedResponses *own);

    // The keywords to score a chat against (Fill's first step).
    static QStringList KeywordsFor(const clsChattingVisitor &chat, const QString &searchText);

    // The chips page: linked chips ("kw://" + word) for the flagged keywords, then plain chips.
    QString KeywordsPage() const;
    // The responses page: one box per entry from the last entry down, each linked as
    // "http://resp" + its index in ResponseList. Response texts are HTML and go in as they are.
    QString ResponsesPage() const;
};
