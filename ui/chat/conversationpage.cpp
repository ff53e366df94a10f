#include "ui/chat/conversationpage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/htmlescape.h"
#include "model/chattingvisitor.h"
#include "ui/common/htmlview.h"

namespace {

// A text as a script's string literal.
QString quoted(const QString &text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Inserts the lines' mark-up before the typing preview and sets the preview, as a page made now
// would have them; then scrolls to the end as the page does on load. The mark-up is the page's own
// (every outside text escaped); it is parsed as mark-up, never run: inserted HTML runs no script.
const char kAppend[] = "(function(lines,preview){var p=document.getElementById('preview');if(!p)return;"
                       "p.insertAdjacentHTML('beforebegin',lines);p.innerHTML=preview;"
                       "if(typeof toBottom==='function')toBottom();})(%1,%2);";

} // namespace

ConversationPage::ConversationPage(HtmlView &view)
    : QObject(&view)
    , m_view(view)
{
    // A page given up on holds nothing to append to; the next line makes it again.
    connect(&m_view, &HtmlView::PageLoaded, this, [this](bool ok) {
        if (!ok)
            m_loaded = false;
    });
}

void ConversationPage::Show(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat)
        return;
    clsChat &session = chat->ChatSession;
    m_chat = chat;
    m_lines = session.List.size();
    m_top = session.ChatHTMLTop();
    m_lastLine.clear();
    m_appended = 0;
    m_loaded = true;
    const QString page = session.ChatHTML();
    if (m_lines > 0)
        m_lastLine = session.List[m_lines - 1].LineAsHTML();
    m_view.LoadPage(page);
}

bool ConversationPage::Matches(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!m_loaded || m_chat.lock() != chat)
        return false;
    clsChat &session = chat->ChatSession;
    if (session.List.size() < m_lines || session.ChatHTMLTop() != m_top)
        return false;
    // A transcript read again from the server replaces the lines; the last one the page holds
    // tells.
    return m_lines == 0 || session.List[m_lines - 1].LineAsHTML() == m_lastLine;
}

void ConversationPage::AddNewLines(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat)
        return;
    if (!Matches(chat)) {
        Show(chat);
        return;
    }
    clsChat &session = chat->ChatSession;
    const qsizetype count = session.List.size();
    if (count == m_lines)
        return;
    const QString lines = session.LinesHTML(m_lines);
    m_appended += int(count - m_lines);
    m_lines = count;
    m_lastLine = session.List[count - 1].LineAsHTML();
    // While the page is still loading the view keeps the script until the page is ready.
    m_view.ExecuteJavaScript(
        QString::fromLatin1(kAppend).arg(quoted(lines), quoted(HtmlEscape::Text(session.PreviewMessage))));
}
