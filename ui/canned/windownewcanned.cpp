#include "ui/canned/windownewcanned.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/clock.h"
#include "model/canned.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/webservices.h"
#include "ui/common/spellcheck.h"
#include "ui/common/widgethelpers.h"

namespace {

QPointer<WindowNewCanned> theWindow;

} // namespace

WindowNewCanned *WindowNewCanned::ShowWithin(QWidget *parent, const QString &responseText,
                                             WebServices *services)
{
    if (!theWindow) {
        theWindow = new WindowNewCanned(parent, services);
        // Centred on the window it is shown within.
        if (parent) {
            const QRect frame = parent->frameGeometry();
            theWindow->move(frame.center() - QPoint(theWindow->width() / 2, theWindow->height() / 2));
        }
    }
    theWindow->SetResponseText(responseText);
    theWindow->show();
    theWindow->raise();
    theWindow->activateWindow();
    return theWindow;
}

WindowNewCanned *WindowNewCanned::Existing()
{
    return theWindow;
}

WindowNewCanned::WindowNewCanned(QWidget *parent, WebServices *services)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , services(services)
{
    setObjectName(QStringLiteral("WindowNewCanned"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("New Canned Response"));
    modGlobals::KeepOnScreen(this);
    resize(572, 254);

    lblSubject = new QLabel(QStringLiteral("Subject:"), this);
    lblSubject->setObjectName(QStringLiteral("lblSubject"));
    txtSubject = new QComboBox(this);
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    txtSubject->setEditable(true);
    txtSubject->setCompleter(nullptr);
    txtSubject->setInsertPolicy(QComboBox::NoInsert);
    lblResponse = new QLabel(QStringLiteral("Canned Response:"), this);
    lblResponse->setObjectName(QStringLiteral("lblResponse"));
    txtResponse = new QPlainTextEdit(this);
    txtResponse->setObjectName(QStringLiteral("txtResponse"));
    SpellCheck::Attach(txtResponse);
    txtResponse->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    auto *layout = new QGridLayout(this);
    layout->addWidget(lblSubject, 0, 0);
    layout->addWidget(txtSubject, 0, 1);
    layout->addWidget(lblResponse, 1, 0, Qt::AlignTop);
    layout->addWidget(txtResponse, 1, 1);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    setTabOrder(txtResponse, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, txtSubject);

    // The list offers the subjects there are; the field itself starts empty.
    if (modGlobals::CannedResponses) {
        for (const auto &subject : modGlobals::CannedResponses->Subjects) {
            if (subject)
                txtSubject->addItem(subject->Subject);
        }
    }
    txtSubject->setCurrentIndex(-1);
    txtSubject->setEditText(QString());

    ShowMessage = [this](const QString &message) {
        // A message given as the window closes stands on its own, over the window it was shown in.
        auto *box = new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName, message,
                                    QMessageBox::Ok, leaving ? parentWidget() : this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    connect(btnOK, &QPushButton::clicked, this, &WindowNewCanned::btnOK_Action);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

WebServices *WindowNewCanned::Services() const
{
    return services;
}

void WindowNewCanned::SetResponseText(const QString &text)
{
    txtResponse->setPlainText(text);
}

void WindowNewCanned::btnOK_Action()
{
    if (waiting)
        return;
    const QString subjectText = txtSubject->currentText();
    const QString responseText = txtResponse->toPlainText();
    // Neither is trimmed: a subject or response of blanks is the operator's choice.
    if (subjectText.isEmpty() || responseText.isEmpty()) {
        ShowMessage(QStringLiteral("You must enter a Subject and Response"));
        return;
    }

    clsChatCannedResponses &canned = *modGlobals::CannedResponses;
    std::shared_ptr<clsChatCannedSubject> subject = canned.FindSubject(subjectText);
    if (!subject) {
        canned.AddSubject(subjectText);
        subject = canned.FindSubject(subjectText);
    }
    const std::shared_ptr<clsChatCannedResponse> response = subject->AddResponse(responseText);

    // Without web services the response stays with this client only; the window stays open.
    if (modGlobals::Globals->WebChartsURL.isEmpty())
        return;

    waiting = true;
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    txtSubject->setEnabled(false);
    txtResponse->setReadOnly(true);

    QPointer<WindowNewCanned> self(this);
    auto answered = [self, response](qint64 id) {
        // The answer counts also when the window was closed meanwhile.
        if (id > 0)
            response->ID = id;
        if (!self)
            return;
        self->waiting = false;
        self->leaving = true;
        if (id <= 0)
            self->ShowMessage(kNotSaved);
        self->close();
    };
    if (services)
        services->AddCannedResponse(*subject, responseText, Clock::Now(), answered);
    else
        QMetaObject::invokeMethod(
            this, [answered] { answered(0); }, Qt::QueuedConnection);
}
