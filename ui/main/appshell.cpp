#include "ui/main/appshell.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <utility>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/desktopid.h"
#include "program/client.h"
#include "ui/common/windowstacking.h"
#include "ui/dialogs/errorreportdialog.h"
#include "ui/main/mainwindow.h"

AppShell::AppShell()
    : m_errorDialogs(std::make_shared<ErrorReportDialogs>())
{
    modGlobals::SetErrorReportView(m_errorDialogs);
}

AppShell::~AppShell()
{
    modGlobals::SetErrorReportView(nullptr);
}

void AppShell::SetDesktopIdentity()
{
    Q_INIT_RESOURCE(appicon);
    QGuiApplication::setDesktopFileName(DesktopId::Name());
    QIcon icon;
    for (int size : {48, 128, 256})
        icon.addFile(QStringLiteral(":/appicon/BrelvoClient-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

void AppShell::OpenMainWindow()
{
    m_client = std::make_unique<Client>();
    m_window = std::make_unique<MainWindow>(*m_client);
    const clsGlobals &g = *modGlobals::Globals;
    // The stored width and height are those of the content area below the menu bar and the
    // toolbar, the area the panes are laid out in; the shut-down stores the same. Resizing the
    // content also lays the hidden window out, which the set-up needs: it reads the panes' sizes
    // (and a start in the chats-only view keeps the width it finds as the visitors view's).
    m_window->setGeometry(QRect(QPoint(g.WindowLeft, g.WindowTop), m_window->size()));
    m_window->ResizeContent(QSize(g.WindowWidth, g.WindowHeight));
    m_window->SetupWindow();
    m_window->SizeWindow();
    m_errorDialogs->SetParent(m_window.get());
    m_window->show();
    for (const Notice &notice : std::exchange(m_waitingNotices, {}))
        ShowNotice(notice.title, notice.text);
}

void AppShell::ShowNotice(const QString &title, const QString &text)
{
    // The settings are read before the window exists: a notice without it would open first and be
    // covered by the window that follows.
    if (!m_window || !m_window->isVisible()) {
        m_waitingNotices.append({title, text});
        return;
    }
    // What the program found on its own, at start or later (a save that failed): his keys stay
    // where he types.
    modGlobals::OpenBoxByItself(m_window.get(), [title, text](QWidget *parent) {
        auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
        box->setTextFormat(Qt::PlainText);
        modGlobals::MarkNotice(box);
        return box;
    });
}
