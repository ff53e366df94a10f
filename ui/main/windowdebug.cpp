#include "ui/main/windowdebug.h"

#include <QCloseEvent>
#include <QPointer>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/common/widgethelpers.h"
#include "ui/common/windowstacking.h"

namespace {

QPointer<WindowDebug> theWindow;

} // namespace

WindowDebug::WindowDebug()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("WindowDebug"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Messages"));
    modGlobals::KeepOnScreen(this);

    m_listSent = new DebugList(this);
    m_listSent->setObjectName(QStringLiteral("ListSent"));
    m_listSent->setGeometry(10, 9, 697, 344);
    m_listIn = new DebugList(this);
    m_listIn->setObjectName(QStringLiteral("ListIn"));
    m_listIn->setGeometry(10, 365, 697, 377);
    resize(718, 752);
    // Every new window starts at the same place, whatever its size.
    move(50, 100);

    // What a parser or the session skipped or mended while the window is open stands among the
    // received rows, after the frame it came with.
    m_noteListener = DebugNotes::AddListener([this](const QString &note) {
        if (modGlobals::Globals && modGlobals::Globals->DebugMode)
            m_listIn->AddRow(QStringLiteral("--- Note: ") + note, false);
    });
}

WindowDebug::~WindowDebug()
{
    DebugNotes::RemoveListener(m_noteListener);
}

WindowDebug *WindowDebug::Instance()
{
    // Opened by the first row the session logs or the first note, whatever the operator is doing:
    // his keys stay where he types.
    if (!theWindow) {
        theWindow = new WindowDebug;
        modGlobals::ShowWithoutTakingKeyboard(theWindow);
    }
    return theWindow;
}

WindowDebug *WindowDebug::Existing()
{
    return theWindow;
}

void WindowDebug::CloseIfOpen()
{
    if (theWindow)
        theWindow->close();
}

void WindowDebug::ShowLog()
{
    if (!isVisible())
        modGlobals::ShowWithoutTakingKeyboard(this);
}

void WindowDebug::AddSent(const QString &text, bool select)
{
    m_listSent->AddRow(text, select);
}

void WindowDebug::AddReceived(const QString &text)
{
    m_listIn->AddRow(text, true);
}

void WindowDebug::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The sent list grows in width only; the received list takes the rest of the height.
    m_listSent->resize(std::max(0, width() - 21), m_listSent->height());
    m_listIn->resize(std::max(0, width() - 21), std::max(0, height() - 375));
}

void WindowDebug::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The closed window is deleted only later; a row logged before then starts a new window rather
    // than landing in the one on its way out.
    if (event->isAccepted() && theWindow == this)
        theWindow = nullptr;
}
