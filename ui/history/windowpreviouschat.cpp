/*
 * Shows one chat's page in a single reused window, where it can be searched, printed, mailed or
 * made into a ticket. Update replaces the chat and loads its page, and the page's load signal then
 * clears the search state. A search step has two halves: SearchChat starts it, and the page's
 * later answer stores the match position that the next step is judged by. Toolbar clicks arrive as
 * button names; mail and ticket requests go to the follow-up object together with the chat held
 * here.
 */
#include "ui/history/windowpreviouschat.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

#include "core/debugnotes.h"
#include "core/displaytext.h"
#include "model/chattingvisitors.h"
#include "model/previouschat.h"
#include "platform/urlopener.h"
#include "ui/common/htmlview.h"
#include "ui/common/widgethelpers.h"
#include "ui/history/anchoredpanel.h"
#include "ui/tickets/chatfollowup.h"

namespace {

// Becomes null by itself when the closed window is deleted, so the next ShowWithin creates a new
// one.
QPointer<WindowPreviousChat> theWindow;

// The size that the rectangles given to Place are measured in: the page view starts at 30 and is
// 568 high, which ends at 598.
const QSize kContent(508, 598);

QPushButton *Button(const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    // Neither button is the default one: Return in the search box does not search.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

WindowPreviousChat *WindowPreviousChat::Existing()
{
    return theWindow;
}

WindowPreviousChat *WindowPreviousChat::ShowWithin(QWidget *parent, ChatFollowUp *followUp)
{
    // The parent and follow-up count only when a window is created; one that is already open keeps
    // those it was made with.
    if (!theWindow)
        theWindow = new WindowPreviousChat(parent, followUp);
    theWindow->show();
    theWindow->raise();
    theWindow->activateWindow();
    return theWindow;
}

// Qt::Window makes this a separate window although it has a parent; the parent still owns it and
// deletes it.
WindowPreviousChat::WindowPreviousChat(QWidget *parent, ChatFollowUp *followUp)
    : QMainWindow(parent, Qt::Window)
    , m_followUp(followUp)
{
    setObjectName(QStringLiteral("WindowPreviousChat"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Chat"));
    modGlobals::KeepOnScreen(this);
    setMinimumSize(200, 100);

    m_toolbarPrevChat = new toolPrevChat(this);
    addToolBar(Qt::TopToolBarArea, m_toolbarPrevChat);
    connect(m_toolbarPrevChat, &ItemToolbar::ItemClicked, this, &WindowPreviousChat::ToolbarPrevChat_Action);

    m_content = new AnchoredPanel(kContent, this);
    setCentralWidget(m_content);
    // Open event: the light grey of the viewer.
    m_content->setAutoFillBackground(true);
    modGlobals::LightColours(m_content, QColor(0xE6, 0xE6, 0xE6));

    m_btnNext = Button("btnNext", QStringLiteral("Find Next"));
    m_content->Place(m_btnNext, QRect(419, 5, 80, 21), Qt::TopEdge | Qt::RightEdge);
    m_htmlChat = new HtmlView;
    m_htmlChat->setObjectName(QStringLiteral("HTMLChat"));
    m_content->Place(m_htmlChat, QRect(0, 30, 508, 568),
                     Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    m_txtSearch = new QLineEdit;
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_content->Place(m_txtSearch, QRect(8, 6, 323, 21), Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    m_btnSearch = Button("btnSearch", QStringLiteral("Search"));
    m_content->Place(m_btnSearch, QRect(336, 4, 80, 22), Qt::TopEdge | Qt::RightEdge);
    // Tab goes from Find Next to the page, the search box and then Search, which is not their
    // order from left to right.
    setTabOrder(m_btnNext, m_htmlChat);
    setTabOrder(m_htmlChat, m_txtSearch);
    setTabOrder(m_txtSearch, m_btnSearch);

    connect(m_btnNext, &QPushButton::clicked, this, &WindowPreviousChat::btnNext_Action);
    connect(m_btnSearch, &QPushButton::clicked, this, &WindowPreviousChat::btnSearch_Action);
    m_htmlChat->SetCancelLoad([this](const QString &url) { return HTMLChat_CancelLoad(url); });
    connect(m_htmlChat->page(), &QWebEnginePage::findTextFinished, this,
            [this](const QWebEngineFindTextResult &result) {
                // Cleared whether or not anything was found, because SearchChat refuses every step
                // while it is set.
                m_searching = false;
                m_activeMatch = result.activeMatch();
                m_matches = result.numberOfMatches();
                if (m_matches == 0)
                    NotFound();
            });
    // A new page starts every search afresh.
    connect(m_htmlChat, &HtmlView::PageLoaded, this, [this] {
        // The old counts belong to the page before; kept, they could end a search for the same
        // text before it had looked through the new page.
        m_searched.clear();
        m_activeMatch = m_matches = 0;
    });

    // The toolbar's height is added so that the content area opens at its full design size.
    resize(kContent.width(), kContent.height() + m_toolbarPrevChat->sizeHint().height());
}

void WindowPreviousChat::Update(const QString &header, const QString &body)
{
    // Read aside into a new chat: a form given the chat shown before keeps that one.
    m_thisChattingVisitor = PreviousChat::Read(header, body);
    m_htmlChat->LoadPage(m_thisChattingVisitor->ChatHTMLForPrevious());
    setWindowTitle(
        DisplayText::Cut(PreviousChat::Title(*m_thisChattingVisitor), DisplayText::kCellCharacters));
}

void WindowPreviousChat::SearchChat()
{
    const QString text = m_txtSearch->text();
    // A step asked for while an answer is still due is dropped, since the position it would be
    // judged by is not known yet.
    if (text.isEmpty() || m_searching)
        return;
    // With 3 occurrences the answers bring m_activeMatch to 1, 2 and 3; the fourth step finds 3 >=
    // 3 and stops here. Nothing is reset, so further steps with the same text stop here too.
    if (text == m_searched && m_matches > 0 && m_activeMatch >= m_matches) {
        // Past the last occurrence: the search does not start again at the top.
        NotFound();
        return;
    }
    if (text != m_searched) {
        m_searched = text;
        m_activeMatch = m_matches = 0;
    }
    m_searching = true;
    // Returns before the result is known; the findTextFinished handler set up in the constructor
    // receives it.
    m_htmlChat->page()->findText(text);
}

void WindowPreviousChat::NotFound()
{
    auto *box =
        new QMessageBox(QMessageBox::NoIcon, QString(), QStringLiteral("Not Found"), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("NotFound"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    // open() does not wait for the operator, so the box has to delete itself once it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool WindowPreviousChat::HTMLChat_CancelLoad(const QString &url)
{
    // Transcript links come from visitors: only web and mail addresses leave the client, by their
    // scheme, and the page always stays.
    const QString scheme = QUrl(url).scheme().toLower();
    // An address with another scheme, such as file, or with none, as in a relative link, is
    // dropped without a note.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        if (UrlOpener::System().Open(url, LinkPolicy::Allow::WebAndMail) != UrlOpener::Result::Opened)
            DebugNotes::Record(QStringLiteral("The previous chat viewer could not open a link."));
    }
    return true;
}

void WindowPreviousChat::ToolbarPrevChat_Action(const QString &name)
{
    if (name == QLatin1String("miEmail")) {
        // With no chat shown there is nothing to mail.
        if (m_thisChattingVisitor && m_followUp)
            m_followUp->emailTranscript(m_thisChattingVisitor, this);
    } else if (name == QLatin1String("miPrint")) {
        m_htmlChat->Print(true);
    } else if (name == QLatin1String("miTicket")) {
        AddTicket();
    }
}

// The chat is null until the first Update and the follow-up may be null for the window's whole
// life, so both are tested before the form is asked for.
void WindowPreviousChat::AddTicket()
{
    // raiseTicket(nullptr) is the chat window's form without a chat; the viewer never asks for it.
    if (m_thisChattingVisitor && m_followUp)
        m_followUp->raiseTicket(m_thisChattingVisitor, this);
}
