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
#include "model/sites.h"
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

QString WindowPushPage::Remember(const QString &linksSent, const QString &url)
{
    if (ExtensionMethods::InList(linksSent.split(QLatin1Char('|')), url))
        return linksSent;
    return linksSent.isEmpty() ? url : linksSent + QLatin1Char('|') + url;
}

QString WindowPushPage::DomainOf(const clsChattingVisitor &chat)
{
    const std::shared_ptr<clsSite> site = chat.Site();
    return site ? site->Domain : chat.Domain;
}

WindowPushPage::WindowPushPage(QWidget *parent, std::shared_ptr<clsChattingVisitor> chat,
                               Neighbours neighbours)
    : QDialog(parent)
    , ThisChat(std::move(chat))
    , neighbours(std::move(neighbours))
{
    setObjectName(QStringLiteral("WindowPushPage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Push Page"));
    modGlobals::KeepOnScreen(this);
    resize(588, 108);

    Label1 = new QLabel(QStringLiteral("Page To Push:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmboPage = new QComboBox(this);
    cmboPage->setObjectName(QStringLiteral("cmboPage"));
    cmboPage->setEditable(true);
    cmboPage->setInsertPolicy(QComboBox::NoInsert);
    cmboPage->setMinimumWidth(448);
    cmboPage->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // When editing ends the box looks for a row equal to the text, as its completer compares
    // (ignoring case), and puts that row's text in place of what was typed. Rows are offered, never
    // forced: the address goes out as typed.
    disconnect(cmboPage->lineEdit(), &QLineEdit::editingFinished, cmboPage, nullptr);
    Label2 = new QLabel(QStringLiteral("The visitor's browser will be redirected to the page/url specified."),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    miPreview = new QPushButton(QStringLiteral("Preview"), this);
    miPreview->setObjectName(QStringLiteral("miPreview"));
    miPreview->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("Send Page"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(miPreview);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(cmboPage, 0, 1);
    layout->addWidget(Label2, 1, 1);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    // Filled once, when shown: refilling at each activation would disturb what is being typed.
    if (ThisChat)
        cmboPage->addItems(Offered(modGlobals::Globals->LinksSent, DomainOf(*ThisChat)));
    cmboPage->setCurrentIndex(-1);
    cmboPage->setEditText(QString());

    ShowMessage = [this](const QString &message) {
        auto *box = new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName, message,
                                    QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    connect(btnOK, &QPushButton::clicked, this, &WindowPushPage::btnOK_Action);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // "Preview" has no action.
}

void WindowPushPage::btnOK_Action()
{
    if (!ThisChat)
        return;
    const std::optional<QString> url = Normalise(cmboPage->currentText(), DomainOf(*ThisChat));
    if (!url)
        return;
    clsGlobals &g = *modGlobals::Globals;
    const QString command = Command(*ThisChat, *url);
    // Only a command the session wrote is noted and remembered; the operator may try again.
    const bool written = g.ServerConnected && neighbours.send && neighbours.send(command);
    if (!written) {
        ShowMessage(QStringLiteral("Not Connected"));
        return;
    }
    ThisChat->ChatSession.AddLineFromOperator(QStringLiteral("Pushed Page: ") + *url, g.MyName);
    if (neighbours.showNewLine)
        neighbours.showNewLine();
    g.LinksSent = Remember(g.LinksSent, *url);
    accept();
}
