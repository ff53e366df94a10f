/*
 * Works out which of the operator's listed chats wait for him and shows them as a line of names
 * with one button. Refresh gathers the waiting chats, keeps their names as two strings and shows
 * or hides the frame; LayOut then fits those strings to the frame's present width. The button and
 * the shortcut don't use the stored strings: they gather the chats again, so they act on what
 * waits at the moment of the press.
 */
#include "ui/chat/waitingline.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <algorithm>

#include "core/displaytext.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/chat/chatcontrols.h"
#include "ui/chat/chatlook.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/common/widgethelpers.h"

using ChatControls::Place;

WaitingLine::WaitingLine(WindowChats &window, QWidget *content)
    : m_window(window)
    , m_content(content)
{
    // The chats waiting for the operator stay in sight whatever the list shows.
    m_bar = ChatControls::Fill(content, "WaitingBar");
    m_lblWaiting = ChatControls::Caption(m_bar, "lblWaiting", QString(), false);
    m_btnShowWaiting = new QPushButton(m_bar);
    m_btnShowWaiting->setObjectName(QStringLiteral("btnShowWaiting"));
    // A click leaves the keyboard where it was, such as in the input box.
    m_btnShowWaiting->setFocusPolicy(Qt::NoFocus);
    m_btnShowWaiting->setToolTip(QStringLiteral("Shows the chat that has waited longest (Ctrl+J)"));
    QObject::connect(m_btnShowWaiting, &QPushButton::clicked, &window, [this] { ShowEarliest(); });
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), &window);
    shortcut->setObjectName(QStringLiteral("ShowWaitingShortcut"));
    QObject::connect(shortcut, &QShortcut::activated, &window, [this] { ShowEarliest(); });
    m_bar->hide();
}

std::vector<std::shared_ptr<clsChattingVisitor>> WaitingLine::WaitingBesideShown() const
{
    std::vector<std::shared_ptr<clsChattingVisitor>> waiting;
    const auto chats = modGlobals::ChattingVisitors;
    if (!chats)
        return waiting;
    const qint64 me = modGlobals::Globals->MyConnection;
    const auto shown = m_window.GetCurrentChat();
    // The list holds every chat of the operator's: the few rows, not the server's whole list.
    const ChatsList &list = *m_window.ListChats();
    for (int row = 0; row < list.ListCount(); ++row) {
        const auto chat = chats->ChattingVisitorFromChatUID(list.RowTag(row));
        // A row whose tag finds no chat is skipped.
        if (chat && chat != shown && chat->WaitsFor(me))
            waiting.push_back(chat);
    }
    std::sort(waiting.begin(), waiting.end(), [](const auto &a, const auto &b) {
        return a->ChatSession.WaitingOrder() < b->ChatSession.WaitingOrder();
    });
    return waiting;
}

std::shared_ptr<clsChattingVisitor> WaitingLine::EarliestWaiting() const
{
    const auto waiting = WaitingBesideShown();
    return waiting.empty() ? nullptr : waiting.front();
}

void WaitingLine::ShowEarliest()
{
    // The shortcut belongs to the window and still fires while the bar is hidden; with none
    // waiting it does nothing.
    if (const auto next = EarliestWaiting())
        m_window.ShowChat(next);
}

void WaitingLine::Refresh()
{
    const auto waiting = WaitingBesideShown();
    QStringList names;
    for (const auto &chat : waiting)
        names << DisplayText::Cut(chat->Name, 40);
    const bool show = !waiting.empty();
    m_waitingNames =
        show ? QStringLiteral("Waiting for you: ") + names.join(QStringLiteral(", ")) : QString();
    m_earliestName = show ? DisplayText::Cut(waiting.front()->Name, 200) : QString();
    // isVisibleTo answers for the bar itself, even while the window is not on screen yet. The bar
    // must be switched before SizeWindow, which reads Height() and calls LayOut; when nothing
    // switches, only the new texts need fitting.
    if (show != m_bar->isVisibleTo(m_content)) {
        m_bar->setVisible(show);
        m_window.SizeWindow();
    } else {
        LayOut();
    }
}

int WaitingLine::Height() const
{
    // SizeWindow moves the conversation down by this much and takes it off its height: its top
    // goes from 16 to 46.
    return m_bar->isVisibleTo(m_content) ? 30 : 0;
}

void WaitingLine::LayOut()
{
    const int width = m_bar->width();
    const int height = m_bar->height();
    // The button names the chat it shows, cut to at most a third of the line; the names of all
    // take what is left, cut at its end, whole in the tooltip.
    const QFontMetrics button = m_btnShowWaiting->fontMetrics();
    const QString show = QStringLiteral("Show ");
    const QString first = button.elidedText(m_earliestName, Qt::ElideRight,
                                            std::max(0, width / 3 - button.horizontalAdvance(show) - 24));
    // Doubled so that the button shows the character instead of making a shortcut of it: "R&D"
    // becomes "R&&D". This comes after the cut, which has to measure the name as it is seen.
    m_btnShowWaiting->setText(show + QString(first).replace(QLatin1Char('&'), QLatin1String("&&")));
    // The size hint depends on the text just set. In a bar 442 wide the button gets at most 147 +
    // 8 = 155, which leaves the label 270.
    const int buttonWidth = std::min(m_btnShowWaiting->sizeHint().width(), width / 3 + 8);
    Place(m_btnShowWaiting, width - buttonWidth - 4, 3, buttonWidth, height - 6);
    Place(m_lblWaiting, 7, 0, width - buttonWidth - 4 - 7 - 6, height);
    modGlobals::SetElidedText(m_lblWaiting, m_waitingNames);
}

void WaitingLine::ApplyColours(const ChatLook &look)
{
    ChatControls::Paint(m_bar, QPalette::Window, look.waiting);
    // The text colour is matched to the bar's own background, which the waiting rows of the list
    // share.
    ChatControls::Paint(m_lblWaiting, QPalette::WindowText, modGlobals::Readable(look.status, look.waiting));
}
