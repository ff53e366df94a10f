#include "ui/main/appshell.h"

#include <QLayout>
#include <QMessageBox>

#include "core/clsglobals.h"
#include "core/modglobals.h"
#include "ui/dialogs/errorreportdialog.h"
#include "ui/main/mainwindow.h"

AppShell::AppShell()
    : errorDialogs(std::make_shared<ErrorReportDialogs>())
{
    modGlobals::SetErrorReportView(errorDialogs);
}

AppShell::~AppShell()
{
    modGlobals::SetErrorReportView(nullptr);
}

void AppShell::OpenMainWindow()
{
    window = std::make_unique<MainWindow>();
    const clsGlobals &g = *modGlobals::Globals;
    window->setGeometry(g.WindowLeft, g.WindowTop, g.WindowWidth, g.WindowHeight);
    // A hidden window lays out only when shown; the set-up reads the panes' sizes (and a start in
    // the chats-only view keeps the width it finds as the visitors view's), so lay it out now.
    window->layout()->invalidate();
    window->layout()->activate();
    window->SetupWindow();
    window->SizeWindow();
    errorDialogs->SetParent(window.get());
    window->show();
}

void AppShell::ShowNotice(const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, window.get());
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
