/*
 * Pushes a web address into a chat. ShowWithin opens a sheet whose drop-down rows come from
 * Offered; on OK the typed text passes through Normalise, then Command, then the caller's send
 * routine. After a successful send the push goes into the transcript and, through Remember, into
 * the global LinksSent, the string from which the next sheet draws its rows. The methods that
 * build these texts are static and need no open sheet.
 */
#include "ui/dialogs/windowpushpage.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/extensionmethods.h"
#include "model/chattingvisitor.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "ui/common/widgethelpers.h"

namespace {

QPointer<WindowPushPage> theSheet;

bool startsWith(const QString &text, QLatin1StringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

WindowPushPage *WindowPushPage::ShowWithin(QWidget *parent, std::shared_ptr<clsChattingVisitor> chat,
                                           Neighbours neighbours)
{
    // An open sheet is replaced, not reused, so the chat and the neighbours are those of the
    // latest call. WA_DeleteOnClose destroys the old sheet a little later; the pointer moves to
    // the new one at once.
    if (theSheet)
        theSheet->close();
    theSheet = new WindowPushPage(parent, std::move(chat), std::move(neighbours));
    theSheet->open();
    return theSheet;
}

WindowPushPage *WindowPushPage::Existing()
{
    return theSheet;
}

std::optional<QString> WindowPushPage::Normalise(const QString &typed, const QString &domain)
{
    QString s = typed;
    if (s.isEmpty())
        return std::nullopt;
    for (const QLatin1StringView bare :
         {QLatin1StringView("http://www"), QLatin1StringView("http://www."), QLatin1StringView("www.")}) {
        if (s.compare(bare, Qt::CaseInsensitive) == 0)
            return std::nullopt;
    }
    if (startsWith(s, QLatin1StringView("www.")))
        s = QStringLiteral("http://") + s;
    // Anything but http and https is a path on the chat's site: no other scheme reaches a visitor.
    if (!startsWith(s, QLatin1StringView("http:")) && !startsWith(s, QLatin1StringView("https:"))) {
        QString base = domain;
        if (!startsWith(base, QLatin1StringView("http:")) && !startsWith(base, QLatin1StringView("https:")))
            base = QStringLiteral("http://") + base;
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        s = base + s;
    }
    return s;
}

// For TalkingToConnection 7 and Connection 12 the forms are "@LINKTOCLIENT:7:" for an operator
// chat, "@WHISPER:7:12:" for a monitored one and "@LINKTO:12:" otherwise, each followed by the
// address. The operator test comes first, so it decides when both flags are set.
QString WindowPushPage::Command(const clsChattingVisitor &chat, const QString &url)
{
    const QString op = ExtensionMethods::ToString(chat.TalkingToConnection);
    const QString visitor = ExtensionMethods::ToString(chat.Connection);
    if (chat.ChatSession.IsOtherOperator)
        return QStringLiteral("@LINKTOCLIENT:") + op + QLatin1Char(':') + url;
    if (chat.ChatSession.IsMonitoredByMe)
        return QStringLiteral("@WHISPER:") + op + QLatin1Char(':') + visitor + QLatin1Char(':') + url;
    return QStringLiteral("@LINKTO:") + visitor + QLatin1Char(':') + url;
}

// linksSent is one string with "|" between the addresses. The domain may stand anywhere in an
// address, letter case ignored; an empty domain matches them all.
QStringList WindowPushPage::Offered(const QString &linksSent, const QString &domain)
{
    const QString d = domain.toLower();
    QStringList rows;
    for (const QString &piece : linksSent.split(QLatin1Char('|'))) {
        if (!piece.isEmpty() && piece.toLower().contains(d))
            rows << piece;
    }
    return rows;
}

// A known address leaves the string as it is, so it keeps its first place. The first address goes
// in without a separator: "" becomes "a", then "a|b".
QString WindowPushPage::Remember(const QString &linksSent, const QString &url)
{
    if (ExtensionMethods::InList(linksSent.split(QLatin1Char('|')), url))
        return linksSent;
    return linksSent.isEmpty() ? url : linksSent + QLatin1Char('|') + url;
}

// Both the offered rows and the completion of a typed path use this domain, so the two agree.
QString WindowPushPage::DomainOf(const clsChattingVisitor &chat)
{
    const std::shared_ptr<clsSite> site = chat.Site();
    return site ? site->Domain : chat.Domain;
}

WindowPushPage::WindowPushPage(QWidget *parent, std::shared_ptr<clsChattingVisitor> chat,
                               Neighbours neighbours)
    : QDialog(parent)
    , m_thisChat(std::move(chat))
    , m_neighbours(std::move(neighbours))
{
    setObjectName(QStringLiteral("WindowPushPage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Push Page"));
    modGlobals::KeepOnScreen(this);
    resize(588, 108);

    m_label1 = new QLabel(QStringLiteral("Page To Push:"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_cmboPage = new QComboBox(this);
    m_cmboPage->setObjectName(QStringLiteral("cmboPage"));
    // Must come before the completer and the line edit are used below: a combo box has them only
    // while it is editable.
    m_cmboPage->setEditable(true);
    // Without this, pressing Return would add the typed text as a new row.
    m_cmboPage->setInsertPolicy(QComboBox::NoInsert);
    m_cmboPage->setMinimumWidth(448);
    m_cmboPage->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // When editing ends the box looks for a row equal to the text, as its completer compares
    // (ignoring case), and puts that row's text in place of what was typed. Rows are offered, never
    // forced: the address goes out as typed.
    disconnect(m_cmboPage->lineEdit(), &QLineEdit::editingFinished, m_cmboPage, nullptr);
    m_label2 = new QLabel(
        QStringLiteral("The visitor's browser will be redirected to the page/url specified."), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_miPreview = new QPushButton(QStringLiteral("Preview"), this);
    m_miPreview->setObjectName(QStringLiteral("miPreview"));
    m_miPreview->setAutoDefault(false);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);
    m_btnOK = new QPushButton(QStringLiteral("Send Page"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_miPreview);
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnOK);
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_label1, 0, 0);
    layout->addWidget(m_cmboPage, 0, 1);
    layout->addWidget(m_label2, 1, 1);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    // Filled once, when shown: refilling at each activation would disturb what is being typed.
    if (m_thisChat)
        m_cmboPage->addItems(Offered(modGlobals::Globals->LinksSent, DomainOf(*m_thisChat)));
    // Adding rows to an empty box makes the first one current. Clearing it lets the sheet open
    // with an empty field, so an immediate OK pushes nothing.
    m_cmboPage->setCurrentIndex(-1);
    m_cmboPage->setEditText(QString());

    // The sheet is the box's parent because it stays open after a failed send, unlike a dialog
    // that closes behind its message.
    m_showMessage = [this](const QString &message) {
        auto *box = new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName, message,
                                    QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    connect(m_btnOK, &QPushButton::clicked, this, &WindowPushPage::btnOK_Action);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // "Preview" has no action.
}

void WindowPushPage::btnOK_Action()
{
    if (!m_thisChat)
        return;
    // Text that gives no address leaves the sheet open without a message.
    const std::optional<QString> url = Normalise(m_cmboPage->currentText(), DomainOf(*m_thisChat));
    if (!url)
        return;
    clsGlobals &g = *modGlobals::Globals;
    const QString command = Command(*m_thisChat, *url);
    // Only a command the session wrote is noted and remembered; the operator may try again.
    const bool written = g.ServerConnected && m_neighbours.send && m_neighbours.send(command);
    if (!written) {
        m_showMessage(QStringLiteral("Not Connected"));
        return;
    }
    // The line must be in the transcript before showNewLine runs, since that shows the newest one.
    m_thisChat->ChatSession.AddLineFromOperator(QStringLiteral("Pushed Page: ") + *url, g.MyName);
    if (m_neighbours.showNewLine)
        m_neighbours.showNewLine();
    // LinksSent is shared by the whole program, so sheets opened later for other chats see this
    // address too.
    g.LinksSent = Remember(g.LinksSent, *url);
    accept();
}
