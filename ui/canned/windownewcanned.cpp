/*
 * Keeps a single non-modal dialog that files a response under a subject, first in the client's own
 * list and then, if a web address is configured, through the web service. OK checks the fields,
 * finds or creates the subject, adds the response and locks the controls until an identifier comes
 * back. That answer is handled in a callback that may outlive the dialog, so the callback shares
 * ownership of the response and only watches the window.
 */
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
#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/webservices.h"
#include "ui/common/spellcheck.h"
#include "ui/common/widgethelpers.h"

namespace {

// Clears itself when the closed window is deleted, so the next ShowWithin builds a new one.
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
            // For a parent frame at (100, 100) sized 800 by 600 the centre is (499, 399); a window
            // of 572 by 254 then goes to (213, 272).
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
    , m_services(services)
{
    setObjectName(QStringLiteral("WindowNewCanned"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("New Canned Response"));
    modGlobals::KeepOnScreen(this);
    resize(572, 254);

    m_lblSubject = new QLabel(QStringLiteral("Subject:"), this);
    m_lblSubject->setObjectName(QStringLiteral("lblSubject"));
    m_txtSubject = new QComboBox(this);
    m_txtSubject->setObjectName(QStringLiteral("txtSubject"));
    m_txtSubject->setEditable(true);
    // Without a completer, a new subject that begins like a listed one is not completed to the
    // listed one while it is typed.
    m_txtSubject->setCompleter(nullptr);
    m_txtSubject->setInsertPolicy(QComboBox::NoInsert);
    m_lblResponse = new QLabel(QStringLiteral("Canned Response:"), this);
    m_lblResponse->setObjectName(QStringLiteral("lblResponse"));
    m_txtResponse = new QPlainTextEdit(this);
    m_txtResponse->setObjectName(QStringLiteral("txtResponse"));
    SpellCheck::Attach(m_txtResponse);
    m_txtResponse->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);
    m_btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnOK);
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_lblSubject, 0, 0);
    layout->addWidget(m_txtSubject, 0, 1);
    layout->addWidget(m_lblResponse, 1, 0, Qt::AlignTop);
    layout->addWidget(m_txtResponse, 1, 1);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    setTabOrder(m_txtResponse, m_btnOK);
    setTabOrder(m_btnOK, m_btnCancel);
    setTabOrder(m_btnCancel, m_txtSubject);

    // The list offers the subjects there are; the field itself starts empty.
    if (modGlobals::CannedResponses) {
        for (const auto &subject : modGlobals::CannedResponses->Subjects) {
            if (subject)
                m_txtSubject->addItem(subject->Subject);
        }
    }
    // Adding to an empty combo box selects the first item; left so, an untouched field would pass
    // the empty check in btnOK_Action with that subject.
    m_txtSubject->setCurrentIndex(-1);
    m_txtSubject->setEditText(QString());

    m_showMessage = [this](const QString &message) {
        // A message given as the window closes stands on its own, over the window it was shown in.
        auto *box = new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName, message,
                                    QMessageBox::Ok, m_leaving ? parentWidget() : this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    connect(m_btnOK, &QPushButton::clicked, this, &WindowNewCanned::btnOK_Action);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

WebServices *WindowNewCanned::Services() const
{
    return m_services;
}

void WindowNewCanned::SetResponseText(const QString &text)
{
    m_txtResponse->setPlainText(text);
}

void WindowNewCanned::btnOK_Action()
{
    // The method is public, so the disabled button alone would not keep a second call from filing
    // the response twice.
    if (m_waiting)
        return;
    const QString subjectText = m_txtSubject->currentText();
    const QString responseText = m_txtResponse->toPlainText();
    // Neither is trimmed: a subject or response of blanks is the operator's choice.
    if (subjectText.isEmpty() || responseText.isEmpty()) {
        m_showMessage(QStringLiteral("You must enter a Subject and Response"));
        return;
    }

    clsChatCannedResponses &canned = *modGlobals::CannedResponses;
    // The lookup is repeated after AddSubject because the code below needs the shared pointer to
    // the stored subject.
    std::shared_ptr<clsChatCannedSubject> subject = canned.FindSubject(subjectText);
    if (!subject) {
        canned.AddSubject(subjectText);
        subject = canned.FindSubject(subjectText);
    }
    // Added before the server is asked, so the response remains usable here when saving there
    // fails.
    const std::shared_ptr<clsChatCannedResponse> response = subject->AddResponse(responseText);

    // Without web services the response stays with this client only; the window stays open.
    if (modGlobals::Globals->WebChartsURL.isEmpty())
        return;

    // Locks the input while the request runs; the window itself can still be closed.
    m_waiting = true;
    m_btnOK->setEnabled(false);
    m_btnCancel->setEnabled(false);
    m_txtSubject->setEnabled(false);
    m_txtResponse->setReadOnly(true);

    // The window deletes itself on close, possibly before the answer, so the callback must test
    // this pointer before touching any member.
    QPointer<WindowNewCanned> self(this);
    auto answered = [self, response](qint64 id) {
        // The answer counts also when the window was closed meanwhile.
        if (id > 0)
            response->ID = id;
        if (!self)
            return;
        self->m_waiting = false;
        // Set before the message is shown: a box parented to this window would be destroyed along
        // with it by the close below.
        self->m_leaving = true;
        if (id <= 0)
            self->m_showMessage(kNotSaved);
        self->close();
    };
    // With no service the answer is 0, the failure case: ID stays as it was and kNotSaved is
    // shown. It is queued so that it runs after this method has returned, and it is dropped if the
    // window is destroyed first.
    if (m_services)
        m_services->AddCannedResponse(*subject, responseText, Clock::Now(), answered);
    else
        QMetaObject::invokeMethod(
            this, [answered] { answered(0); }, Qt::QueuedConnection);
}
