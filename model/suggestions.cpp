/*
 * Ranks canned responses against the keywords of a chat and renders the outcome as two HTML pages.
 * Fill picks the keywords through KeywordsFor and hands them to Score together with the server's
 * and the user's own collections. Score stores the keywords, the sorted entries and one flag per
 * keyword, and KeywordsPage and ResponsesPage only read that state, so they show the result of the
 * latest Score. Entries are kept worst first, and ResponsesPage walks them backwards to put the
 * best on top.
 */
#include "model/suggestions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/extensionmethods.h"
#include "core/htmlescape.h"
#include "core/textchars.h"
#include "model/chatcannedresponses.h"
#include "model/chattingvisitor.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"

namespace {

// UTF-16 units compared so that the result is the order of the code points: a surrogate (a
// character above U+FFFF) must sort after U+E000..U+FFFF, not before them.
char32_t codePointRank(char16_t u)
{
    // The two blocks swap places without overlapping: U+E000..U+FFFF moves down to 0xD800..0xF7FF,
    // and the surrogates 0xD800..0xDFFF move up to 0xF800..0xFFFF.
    if (u >= 0xE000)
        return u - 0x800;
    if (u >= 0xD800)
        return u + 0x2000;
    return u;
}

bool codePointLess(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointRank(x) < codePointRank(y);
    }
    // With no differing unit the shorter text is a prefix of the other and sorts first; equal
    // texts give false both ways, as std::sort requires.
    return a.size() < b.size();
}

// The head of both pages, down to the opened container (no line end after it).
QString pageHead(const QStringList &styles)
{
    const QString eol = modGlobals::EOL;
    QString page = clsGlobals::WebDocType();
    page += QStringLiteral("<html>") + eol;
    page += QStringLiteral("<head>") + eol;
    page += QStringLiteral(" <title>") + HtmlEscape::Text(modGlobals::Globals->AppName) +
            QStringLiteral(" Chat</title>") + eol;
    page += QStringLiteral(" <style>") + eol;
    for (const QString &style : styles)
        page += QStringLiteral("   ") + style + eol;
    page += QStringLiteral(" </style>") + eol;
    page += QStringLiteral("</head>") + eol;
    page += QStringLiteral("<body>") + eol;
    page += QStringLiteral("<div class='container'>");
    return page;
}

// Closes the container div that pageHead leaves open, so both pages have to end with it.
const QString kPageEnd = QStringLiteral("</div></body>");

} // namespace

QStringList SuggestedResponses::KeywordsFor(const clsChattingVisitor &chat, const QString &searchText)
{
    // A search text replaces the chat's own keywords, and the site's domain and name are then not
    // added either.
    if (!searchText.isEmpty())
        return searchText.split(QLatin1Char(' '));
    const QString keywords = chat.Keywords();
    QStringList words;
    // Splitting an empty text would give a list holding one empty word, so the list is left empty
    // instead.
    if (!keywords.isEmpty())
        words = keywords.split(QLatin1Char(' '));
    if (const std::shared_ptr<clsSite> site = chat.Site()) {
        ExtensionMethods::AddToListIfNew(words, site->Domain);
        ExtensionMethods::AddToListIfNew(words, site->SiteName);
    }
    return words;
}

bool SuggestedResponses::Fill(const clsChattingVisitor *chat, const QString &searchText)
{
    // Without a chat the lists of the previous Score stay untouched, and false tells the caller
    // so.
    if (!chat)
        return false;
    const clsGlobals *globals = modGlobals::Globals.get();
    // Either collection may be null, for instance the user's own before the globals exist; Score
    // skips a null one.
    Score(KeywordsFor(*chat, searchText), modGlobals::CannedResponses.get(),
          globals ? globals->MyCannedResponses.get() : nullptr);
    return true;
}

void SuggestedResponses::Score(const QStringList &keywords, const clsChatCannedResponses *server,
                               const clsChatCannedResponses *own)
{
    ChatKeywords = keywords;

    // The score is kept beside its entry so that the sort is numeric: "10:" must not fall between
    // "1:" and "2:", or the best match would sink down the page.
    std::vector<std::pair<int, QString>> scored;
    for (const clsChatCannedResponses *collection : {server, own}) {
        if (!collection)
            continue;
        for (const auto &subject : collection->Subjects) {
            if (!subject)
                continue;
            for (const auto &response : subject->Responses) {
                if (!response)
                    continue;
                // Only the response text is scored, so a keyword that occurs just in the subject
                // adds nothing here.
                const int score = ExtensionMethods::CountWords(response->Response, ChatKeywords);
                // A score of 2 for "Hello" under the subject "Greeting" gives "2:Greeting", a tab,
                // then "Hello"; ResponsesPage cuts the entry at that tab again.
                scored.emplace_back(score, ExtensionMethods::ToString(score) + QLatin1Char(':') +
                                               subject->Subject + modGlobals::vbTab + response->Response);
            }
        }
    }
    // Ascending by score, so scores 10, 1 and 2 end up as 1, 2, 10. Among equal scores the text
    // before the subject is identical, so the subject decides first and then the response, which
    // makes the order independent of the order of the collections.
    std::sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return codePointLess(a.second, b.second);
    });
    ResponseList.clear();
    ResponseList.reserve(qsizetype(scored.size()));
    // Moving empties the strings in scored, which is not read again after this loop.
    for (auto &entry : scored)
        ResponseList.append(std::move(entry.second));

    // The whole entry is searched, head included: a word found only in a subject is still offered.
    ChatKeywordsCanned = QList<bool>(ChatKeywords.size(), false);
    // Runs after ResponseList is filled because it searches the finished entries; flag i belongs
    // to keyword i, and the two lists must stay in step.
    for (qsizetype i = 0; i < ChatKeywords.size(); ++i) {
        const QString &word = ChatKeywords[i];
        ChatKeywordsCanned[i] =
            std::any_of(ResponseList.cbegin(), ResponseList.cend(), [&word](const QString &entry) {
                return ExtensionMethods::ContainsWord(entry, word);
            });
    }
}

QString SuggestedResponses::KeywordsPage() const
{
    // Built once, on the first call, so a later change of the web font would not reach this page.
    static const QStringList styles = {
        QStringLiteral("html {border:0;}"),
        QStringLiteral("body {border:0;margin:0;color: #303030;font-family:") + clsGlobals::WebFont() +
            QStringLiteral(";font-size:80%;background-color:White;}"),
        QStringLiteral(".container {padding-left:3px;padding-right:3px;}"),
        QStringLiteral(".kw {padding:3px;background:Gray;border-radius:6px;float:left;margin-left:2px;"
                       "margin-top:2px;}"),
        QStringLiteral(".kw a {text-decoration:none;color:White;}"),
        QStringLiteral(".line {padding-left:10px;padding-bottom:8px;}"),
    };
    QString page = pageHead(styles);
    const QString eol = modGlobals::EOL;
    // Keywords are the visitor's words: escaped in the text and in the single-quoted link alike.
    for (qsizetype i = 0; i < ChatKeywords.size(); ++i) {
        // Two passes put the linked keywords ahead of the plain ones, each group in its own order:
        // for "refund" and "hello" with only "hello" flagged, the page shows "hello" as a link and
        // then "refund". An index without a flag reads as false and falls to the second pass.
        if (ChatKeywordsCanned.value(i)) {
            const QString word = HtmlEscape::Text(ChatKeywords[i]);
            page += QStringLiteral("<div class='kw'><a href='kw://") + word + QStringLiteral("'>") + word +
                    QStringLiteral("</a></div>") + eol;
        }
    }
    for (qsizetype i = 0; i < ChatKeywords.size(); ++i) {
        if (!ChatKeywordsCanned.value(i))
            page += QStringLiteral("<div class='kw'>") + HtmlEscape::Text(ChatKeywords[i]) +
                    QStringLiteral("</div>") + eol;
    }
    return page + kPageEnd;
}

QString SuggestedResponses::ResponsesPage() const
{
    static const QStringList styles = {
        QStringLiteral("html {border:0;}"),
        QStringLiteral("body {border:0;margin:0;color: #303030;font-family:") + clsGlobals::WebFont() +
            QStringLiteral(";font-size:75%;background-color:White;overflow-x:hidden;}"),
        QStringLiteral(".container {padding:3px;}"),
        QStringLiteral(".response {padding:3px;background:White;border: 1px solid #7f7f7f;border-radius:6px;"
                       "margin-bottom:3px;overflow:hidden;text-overflow:ellipsis;}"),
        QStringLiteral(".responsezero {padding:3px;background:White;border: 1px solid #e6e6e6;"
                       "border-radius:6px;margin-bottom:3px;margin-right:3px;color:grey;}"),
        QStringLiteral(".response a {text-decoration:none;color:#303030;}"),
        QStringLiteral(".responsezero a {text-decoration:none;color:grey;}"),
        QStringLiteral(".subject {font-size:70%;color:#7f7f7f;}"),
    };
    QString page = pageHead(styles);
    const QString eol = modGlobals::EOL;
    for (qsizetype i = ResponseList.size() - 1; i >= 0; --i) {
        const QString &entry = ResponseList[i];
        // Only the first tab separates head from response, so further tabs in the response stay
        // part of it.
        const qsizetype tab = entry.indexOf(modGlobals::vbTab);
        const QString head = tab < 0 ? entry : entry.left(tab);
        const QString response = tab < 0 ? QString() : entry.mid(tab + 1);
        // The box looks at the response text only; a word in the head does not make it a match.
        const bool matches = ExtensionMethods::CountWords(response, ChatKeywords) > 0;
        page += (matches ? QStringLiteral("<div class='response'>")
                         : QStringLiteral("<div class='responsezero'>")) +
                QStringLiteral("<div class='subject'>") + HtmlEscape::Text(head) + QStringLiteral(":</div>") +
                eol;
        // The number in the link is the index in ResponseList and not the place on the page: of
        // three entries the top one is resp2. It holds only until the next Score rebuilds the
        // list.
        page += QStringLiteral("<a href='http://resp") + ExtensionMethods::ToString(i) +
                QStringLiteral("'>") + response + QStringLiteral("</a>") + eol;
        page += QStringLiteral("</div>") + eol;
    }
    return page + kPageEnd;
}
