#include "ui/canned/windowsuggestedcanned.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolBar>
#include <QWebEngineFindTextResult>

#include "core/clock.h"
#include "core/debugnotes.h"
#include "core/htmlescape.h"
#include "model/chattingvisitor.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "platform/urlopener.h"
#include "resources/initresources.h"
#include "session/webservices.h"
#include "ui/canned/suggestionshost.h"
#include "ui/canned/windownewcanned.h"
#include "ui/common/htmlview.h"
#include "ui/common/widgethelpers.h"
#include "ui/common/windowstacking.h"

namespace {

QPointer<WindowSuggestedCanned> theWindow;

void Place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, qMax(0, width), qMax(0, height));
}

bool isWebAddress(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

WindowSuggestedCanned *WindowSuggestedCanned::Existing()
{
    return theWindow;
}

WindowSuggestedCanned &WindowSuggestedCanned::Open(QWidget *chatWindow, QPlainTextEdit *chatInput)
{
    // Made again by itself too, when the chat shown or the responses change after the operator
    // closed it by its title bar: the keys stay in the chat's input.
    if (!theWindow) {
        theWindow = new WindowSuggestedCanned(chatWindow, chatInput);
        theWindow->Event_Open();
        modGlobals::ShowWithoutTakingKeyboard(theWindow);
    }
    return *theWindow;
}

void WindowSuggestedCanned::Toggle(SuggestionsHost &host)
{
    // What the operator sees decides: closed by its title bar, the window is still wanted (the next
    // line brings it back), yet one press must show it, not switch it off unseen.
    if (host.SuggestionsWanted() && theWindow && theWindow->isVisible()) {
        theWindow->close();
        host.SetSuggestionsWanted(false);
        return;
    }
    WindowSuggestedCanned &window = Open(host.SuggestionsAnchor(), host.SuggestionsInput());
    window.m_webServices = host.SuggestionsServices();
    window.SetThisChat(host.SuggestionsChat());
    window.Fill();
    window.show();
    // The operator goes on typing in the chat.
    host.SuggestionsAnchor()->activateWindow();
    host.SuggestionsInput()->setFocus();
    host.SetSuggestionsWanted(true);
}

void WindowSuggestedCanned::Refresh(SuggestionsHost &host)
{
    if (!host.SuggestionsWanted())
        return;
    WindowSuggestedCanned &window = Open(host.SuggestionsAnchor(), host.SuggestionsInput());
    window.m_webServices = host.SuggestionsServices();
    window.SetThisChat(host.SuggestionsChat());
    window.Fill();
}

QRect WindowSuggestedCanned::Placement(const QRect &chatWindow, int screenWidth, int width)
{
    int left = chatWindow.left() + chatWindow.width() + 5;
    if (screenWidth < left + width)
        left = qMax(0, screenWidth - width);
    return {left, chatWindow.top(), width, chatWindow.height()};
}

WindowSuggestedCanned::WindowSuggestedCanned(QWidget *chatWindow, QPlainTextEdit *chatInput)
    // Floats over the chat window it belongs to, and goes with it.
    : QMainWindow(chatWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_chatWindow(chatWindow)
    , m_chatInput(chatInput)
{
    InitResources();
    setObjectName(QStringLiteral("WindowSuggestedCanned"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Suggested Responses"));
    modGlobals::KeepOnScreen(this);
    setMinimumSize(250, 300);

    m_toolbarCanned = new QToolBar(this);
    m_toolbarCanned->setObjectName(QStringLiteral("ToolbarCanned"));
    m_toolbarCanned->setMovable(false);
    m_toolbarCanned->setFloatable(false);
    m_toolbarCanned->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    modGlobals::FitToolbarCaptions(m_toolbarCanned);
    m_toolbarCanned->toggleViewAction()->setEnabled(false);
    m_miAdd =
        m_toolbarCanned->addAction(QIcon(QStringLiteral(":/canned/note_textadd")), QStringLiteral("Add New"));
    m_miAdd->setObjectName(QStringLiteral("miAdd"));
    connect(m_miAdd, &QAction::triggered, this, &WindowSuggestedCanned::miAdd_Action);
    addToolBar(Qt::TopToolBarArea, m_toolbarCanned);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("Content"));
    setCentralWidget(m_content);
    m_content->installEventFilter(this);

    auto frame = [this](const QString &name) {
        auto *f = new QFrame(m_content);
        f->setObjectName(name);
        f->setStyleSheet(QStringLiteral("QFrame#%1 {border:1px solid #B3B3B3;border-radius:5px;"
                                        "background:white;}")
                             .arg(name));
        return f;
    };
    m_roundRectangle1 = frame(QStringLiteral("RoundRectangle1"));
    m_roundRectangle2 = frame(QStringLiteral("RoundRectangle2"));
    m_separator1 = new QFrame(m_content);
    m_separator1->setObjectName(QStringLiteral("Separator1"));
    m_separator1->setFrameShape(QFrame::HLine);
    m_separator1->setFrameShadow(QFrame::Sunken);
    m_txtSearch = new QLineEdit(m_content);
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_btnSearch = new QPushButton(QStringLiteral("Search"), m_content);
    m_btnSearch->setObjectName(QStringLiteral("btnSearch"));
    m_btnSearch->setAutoDefault(false);
    connect(m_btnSearch, &QPushButton::clicked, this, &WindowSuggestedCanned::btnSearch_Action);

    // Both pages are built from the responses' own HTML: nothing in them may run.
    m_keywords = new HtmlView(m_content);
    m_keywords->setObjectName(QStringLiteral("Keywords"));
    m_keywords->SetPageScripts(false);
    m_keywords->SetCancelLoad([this](const QString &address) { return Keywords_CancelLoad(address); });
    m_responses = new HtmlView(m_content);
    m_responses->setObjectName(QStringLiteral("Responses"));
    m_responses->SetPageScripts(false);
    m_responses->SetCancelLoad([this](const QString &address) { return Responses_CancelLoad(address); });
    // A new page has other matches: a chip's search starts again from the top.
    connect(m_responses, &HtmlView::PageLoaded, this, [this] { m_found = {}; });

    m_focusTimer.setInterval(250);
    connect(&m_focusTimer, &QTimer::timeout, this, &WindowSuggestedCanned::FocusTimer_Action);

    resize(kWidth, kHeight);
    SizeWindow();
}

WindowSuggestedCanned::~WindowSuggestedCanned() = default;

void WindowSuggestedCanned::Event_Open()
{
    QRect chat = m_chatWindow ? m_chatWindow->geometry() : QRect();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : kWidth;
    m_focusTimer.stop();
    if (!m_chatWindow)
        chat = QRect(QPoint(-5 - kWidth, 0), QSize(0, height()));
    setGeometry(Placement(chat, screenWidth, width()));
}

void WindowSuggestedCanned::closeEvent(QCloseEvent *event)
{
    m_focusTimer.stop();
    if (WindowNewCanned *added = WindowNewCanned::Existing())
        added->close();
    event->accept();
}

bool WindowSuggestedCanned::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        SizeWindow();
    return QMainWindow::eventFilter(watched, event);
}

void WindowSuggestedCanned::SizeWindow()
{
    // The keywords and the search row keep their height and follow the width; the responses take
    // the rest.
    const int W = m_content->width();
    const int H = m_content->height();
    Place(m_roundRectangle1, 7, 7, W - 14, 93);
    Place(m_keywords, 10, 10, W - 22, 86);
    Place(m_separator1, 0, 105, W, 1);
    Place(m_txtSearch, 7, 110, W - 82, 22);
    Place(m_btnSearch, W - 72, 108, 65, 22);
    Place(m_roundRectangle2, 7, 137, W - 14, H - 145);
    Place(m_responses, 10, 140, W - 22, H - 155);
}

void WindowSuggestedCanned::Fill()
{
    if (!m_thisChat)
        return;
    m_suggestions.Fill(m_thisChat.get(), m_txtSearch->text());
    m_keywords->LoadPage(m_suggestions.KeywordsPage());
    m_responses->LoadPage(m_suggestions.ResponsesPage());
}

void WindowSuggestedCanned::btnSearch_Action()
{
    Fill();
}

QString WindowSuggestedCanned::InsertionText(const QString &entry, const clsChattingVisitor &chat,
                                             const QDateTime &now)
{
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    QString text = tab < 0 ? QString() : entry.mid(tab + 1);
    // A blank line between paragraphs closes up; longer runs shrink but stay apart.
    for (int pass = 0; pass < 2; ++pass)
        text.replace(QLatin1String("\n\n"), QLatin1String("\n"));

    const clsGlobals &g = *modGlobals::Globals;
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    const QString time = locale.toString(now.time(), QLocale::ShortFormat);
    auto fill = [&text](const char *placeholder, const QString &value) {
        text.replace(QLatin1String(placeholder), value, Qt::CaseInsensitive);
    };
    // In this order: the greeting may itself hold the placeholders after it.
    fill("%GREETING%", g.Greeting);
    fill("%NAME%", chat.Name);
    fill("%MYNAME%", g.MyName);
    fill("%MYDEPT%", g.MyDepartment);
    fill("%DATE%", date);
    fill("%TIME%", time);
    fill("%MYTITLE%", g.MyTitle);
    if (const auto site = chat.Site())
        fill("%SITENAME%", site->SiteName);
    fill("%DOMAIN%", chat.Domain);
    fill("%MYEMAIL%", g.MyEmail);
    fill("%MYPHONE%", g.MyPhone);
    return HtmlEscape::Decode(text.trimmed());
}

bool WindowSuggestedCanned::Keywords_CancelLoad(const QString &address)
{
    if (address == QLatin1String("about:blank"))
        return false;
    if (address.startsWith(QLatin1String("kw://"), Qt::CaseInsensitive)) {
        const QString word = address.mid(5);
        // A chip that holds a web address is that address; the browser cannot open "kw://http://...".
        if (isWebAddress(word))
            UrlOpener::System().Open(word);
        // One letter alone is no word to look for.
        else if (address.size() >= 7)
            FindInResponses(word);
        return true;
    }
    // Any other address leaves the client only when it is a web address.
    if (isWebAddress(address))
        UrlOpener::System().Open(address);
    return true;
}

void WindowSuggestedCanned::FindInResponses(const QString &word)
{
    // The view's search wraps to the first match after the last; the chip stops at the last.
    if (m_found.word.compare(word, Qt::CaseInsensitive) == 0 && m_found.count > 0 &&
        m_found.active >= m_found.count)
        return;
    m_found.word = word;
    const QPointer<WindowSuggestedCanned> self(this);
    m_responses->findText(word, {}, [self, word](const QWebEngineFindTextResult &result) {
        if (!self || self->m_found.word != word)
            return;
        self->m_found.active = result.activeMatch();
        self->m_found.count = result.numberOfMatches();
        ++self->m_found.searches;
    });
}

bool WindowSuggestedCanned::Responses_CancelLoad(const QString &address)
{
    if (address == QLatin1String("about:blank"))
        return false;
    // Only the page's own response links act: "http://resp" and the entry's index, with the "/"
    // that a normalised address gains. Links inside a response's own text do nothing.
    static const QRegularExpression responseLink(QStringLiteral("^http://resp(\\d{1,9})/?$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = responseLink.match(address);
    if (!match.hasMatch())
        return true;
    const qsizetype index = match.captured(1).toLongLong();
    if (index >= m_suggestions.ResponseList.size()) {
        DebugNotes::Record(QStringLiteral("Suggested responses: link to response %1 of %2 ignored")
                               .arg(index)
                               .arg(m_suggestions.ResponseList.size()));
        return true;
    }
    InsertResponse(index);
    return true;
}

void WindowSuggestedCanned::InsertResponse(qsizetype index)
{
    if (!m_chatInput || !m_thisChat)
        return;
    m_chatInput->setPlainText(InsertionText(m_suggestions.ResponseList.at(index), *m_thisChat, Clock::Now()));
    QTextCursor cursor = m_chatInput->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_chatInput->setTextCursor(cursor);
    m_focusTimer.start();
}

void WindowSuggestedCanned::FocusTimer_Action()
{
    m_focusTimer.stop();
    if (m_chatInput)
        m_chatInput->setFocus();
    if (m_chatWindow)
        m_chatWindow->activateWindow();
}

void WindowSuggestedCanned::miAdd_Action()
{
    WindowNewCanned::ShowWithin(this, m_chatInput ? m_chatInput->toPlainText() : QString(), m_webServices);
}
