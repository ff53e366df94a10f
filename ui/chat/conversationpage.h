#pragma once
// The conversation pane's page of the chat window. The page is made whole when a chat is shown;
// lines that come after it are appended to the page in place, so that a line shows without the
// page being loaded again. The page is made again instead whenever it may differ from what an
// append would leave: another chat, a survey or wrap-up form that changed, a transcript that was
// replaced, or a page that never loaded.
#include <QObject>
#include <QString>
#include <memory>

class HtmlView;
class clsChattingVisitor;

class ConversationPage : public QObject
{
    Q_OBJECT
public:
    explicit ConversationPage(HtmlView &view);

    // Makes the chat's whole page and loads it.
    void Show(const std::shared_ptr<clsChattingVisitor> &chat);
    // Shows the chat's lines that the page does not hold yet: appended when the page shown is this
    // chat's and still matches it, otherwise the whole page is made again.
    void AddNewLines(const std::shared_ptr<clsChattingVisitor> &chat);

    // Lines appended since the page was last made; for tests and the benchmark.
    int Appended() const { return m_appended; }

private:
    bool Matches(const std::shared_ptr<clsChattingVisitor> &chat);

    HtmlView &m_view;
    std::weak_ptr<clsChattingVisitor> m_chat;
    bool m_loaded = false; // the page's last load ended well (or is still under way)
    qsizetype m_lines = 0; // transcript lines the page holds
    QString m_top;         // the survey and wrap-up part the page was made with
    QString m_lastLine;    // the HTML of the page's last line
    int m_appended = 0;
};
