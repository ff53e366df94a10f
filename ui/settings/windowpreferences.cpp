#include "ui/settings/windowpreferences.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "core/debugnotes.h"
#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "model/canned.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/common/spellcheck.h"
#include "ui/common/widgethelpers.h"
#include "ui/dialogs/windowentertext.h"

// The pictures live in the static UI library, whose resource initialiser no linker keeps unless
// something calls it.
static void InitPreferencePictures()
{
    Q_INIT_RESOURCE(preferences);
}

namespace {

// The Responses page's rows: 30 high, so a subject or response reads as a row, not a line of text.
class RowsOf30 : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 30};
    }
};

QPointer<WindowPreferences> theWindow;

struct Page
{
    const char *name;
    const char *caption;
    const char *icon;
};
const Page kPages[] = {
    {"miConnection", "Connection", ":/preferences/computerserver"},
    {"miDefaults", "Defaults", ":/preferences/brelvoclientrgb"},
    {"miOptions", "Options", ":/preferences/window_internetgear"},
    {"miNotifications", "Notifications", ":/preferences/alarm"},
    {"miCanned", "Responses", ":/preferences/note_textedit"},
    {"miEmail", "Email Sending", ":/preferences/mailuser"},
};

const char *const kLanguages[] = {
    "(en) English",
    "(de) German",
    "(es) Spanish",
    "(fr) French",
    "(it) Italian",
    "(pt) Portuguese",
    "(ru) Russian",
    "(ca) Catalan",
    "(el) Greek",
    "(nl) Dutch",
    "(bg) Bulgarian",
    "(cs) Czech",
    "(et) Estonian",
    "(hu) Hungarian",
    "(lt) Lithuanian",
    "(lv) Latvian",
    "(pl) Polish",
    "(ro) Romanian",
    "(sl) Slovenian",
    "(sk) Slovak",
    "(uk) Ukrainian",
    "(da) Danish",
    "(fi) Finnish",
    "(sv) Swedish",
    "(no) Norwegian",
    "(he) Hebrew",
    "(ar) Arabic",
    "(fa) Farsi",
    "(tr) Turkish",
    "(hi) Hindi",
    "(ur) Urdu",
    "(id) Indonesian",
    "(ja) Japanese",
    "(ko) Korean",
    "(ms) Malay",
    "(th) Thai",
    "(vi) Vietnamese",
    "(zh-CHS) Chinese (Simplified)",
    "(zh-CHT) Chinese (Traditional)",
};

const QString kSubjectRefused = QStringLiteral("Subjects cannot contain | or tab characters.");
const QString kResponseRefused = QStringLiteral("Responses cannot contain tab characters.");

QLineEdit *field(QWidget *parent, const char *name, int limit = -1, bool password = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (limit > 0)
        edit->setMaxLength(limit);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QCheckBox *check(QWidget *parent, const char *name, const char *caption)
{
    auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLabel *label(QWidget *parent, const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    return l;
}

QPushButton *smallButton(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(30, 20);
    b->setAutoDefault(false);
    return b;
}

int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

void selectRow(QListWidget *list, int row)
{
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
    } else {
        list->clearSelection();
        list->setCurrentItem(nullptr);
    }
}

int toInt(qint64 n)
{
    return int(std::clamp<qint64>(n, INT_MIN, INT_MAX));
}

bool differs(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) != 0;
}

QStringList pinEntries(const QString &pins)
{
    return pins.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

struct WindowPreferences::Loaded
{
    QString server;
    bool ssl = false;
    QString user, password, auth, name, department;
    int language = 0;
    QString greeting, transfers;
    bool autoBusy = false, autoAway = false, requirePassword = false, debug = false;
    QString visitors, minutes;
    int status = 0;
    bool notifyNew = false, notifyChat = false, notifyChat30 = false;
    QString smtpServer, smtpPort, smtpUser, smtpPassword;
    QString reportFrom, reportTo, reportServer, reportPort, reportUser, reportPassword;
    QStringList pins;
};

WindowPreferences *WindowPreferences::ShowWithin(QWidget *parent, Neighbours neighbours)
{
    if (!theWindow)
        theWindow = new WindowPreferences(parent, std::move(neighbours));
    theWindow->show();
    theWindow->raise();
    theWindow->activateWindow();
    return theWindow;
}

WindowPreferences *WindowPreferences::Existing()
{
    return theWindow;
}

WindowPreferences::~WindowPreferences() = default;

WindowPreferences::WindowPreferences(QWidget *parent, Neighbours neighbours)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , loaded(std::make_unique<Loaded>())
    , neighbours(std::move(neighbours))
{
    InitPreferencePictures();
    setObjectName(QStringLiteral("WindowPreferences"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Brelvo Preferences"));
    modGlobals::KeepOnScreen(this);
    setFixedSize(566, 351);

    ToolbarPrefs = new QToolBar(this);
    ToolbarPrefs->setObjectName(QStringLiteral("ToolbarPrefs"));
    ToolbarPrefs->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolbarPrefs->setMovable(false);
    auto *group = new QActionGroup(ToolbarPrefs);
    group->setExclusive(true);
    for (const Page &page : kPages) {
        QAction *action =
            ToolbarPrefs->addAction(QIcon(QString::fromLatin1(page.icon)), QString::fromLatin1(page.caption));
        action->setObjectName(QString::fromLatin1(page.name));
        action->setCheckable(true);
        action->setChecked(page.name == kPages[0].name);
        group->addAction(action);
    }
    connect(ToolbarPrefs, &QToolBar::actionTriggered, this, &WindowPreferences::ToolbarPrefs_Action);

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    BuildPages();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolbarPrefs);
    layout->addWidget(PagePanel1, 1);

    ShowMessage = [this](const QString &message) {
        // Over a prompt when one is open, so that it is not hidden behind it.
        QWidget *over =
            WindowEnterText::Existing() ? static_cast<QWidget *>(WindowEnterText::Existing()) : this;
        auto *box = new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName, message,
                                    QMessageBox::Ok, closed ? parentWidget() : over);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    Event_Open();
}

void WindowPreferences::BuildPages()
{
    // ---- Connection
    auto *connection = new QWidget;
    lblServerName = label(connection, QStringLiteral("Brelvo Server:"), Qt::AlignRight | Qt::AlignVCenter);
    lblServerName->setObjectName(QStringLiteral("lblServerName"));
    txtServerName = field(connection, "txtServerName", 255);
    txtUserName = field(connection, "txtUserName", 100);
    txtPassword = field(connection, "txtPassword", 100, true);
    txtAuthString = field(connection, "txtAuthString", -1, true);
    chkSSL = check(connection, "chkSSL", "Use SSL Connection");
    txtName = field(connection, "txtName");
    txtDepartment = field(connection, "txtDepartment");
    cmboLang = new QComboBox(connection);
    cmboLang->setObjectName(QStringLiteral("cmboLang"));
    {
        auto *form = new QGridLayout(connection);
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        form->addWidget(lblServerName, 0, 0);
        form->addWidget(txtServerName, 0, 1);
        form->addWidget(label(connection, QStringLiteral("User Name:"), right), 1, 0);
        form->addWidget(txtUserName, 1, 1);
        form->addWidget(label(connection, QStringLiteral("Password:"), right), 2, 0);
        form->addWidget(txtPassword, 2, 1);
        form->addWidget(label(connection, QStringLiteral("Authentication String:"), right), 3, 0);
        form->addWidget(txtAuthString, 3, 1);
        form->addWidget(chkSSL, 4, 1);
        form->addWidget(label(connection, QStringLiteral("Your Name:"), right), 5, 0);
        form->addWidget(txtName, 5, 1);
        form->addWidget(label(connection, QStringLiteral("Your Department:"), right), 6, 0);
        form->addWidget(txtDepartment, 6, 1);
        form->addWidget(label(connection, QStringLiteral("Your Language:"), right), 7, 0);
        form->addWidget(cmboLang, 7, 1);
        form->setRowStretch(8, 1);
    }
    // The authentication string comes after the department although it stands above the name.
    setTabOrder(txtServerName, txtUserName);
    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, txtName);
    setTabOrder(txtName, txtDepartment);
    setTabOrder(txtDepartment, txtAuthString);
    setTabOrder(txtAuthString, chkSSL);
    setTabOrder(chkSSL, cmboLang);

    // ---- Defaults
    auto *defaults = new QWidget;
    txtnewChat = new QPlainTextEdit(defaults);
    txtnewChat->setObjectName(QStringLiteral("txtnewChat"));
    txtnewChat->setTabChangesFocus(true);
    SpellCheck::Attach(txtnewChat);
    txtTransfers = new QPlainTextEdit(defaults);
    txtTransfers->setObjectName(QStringLiteral("txtTransfers"));
    txtTransfers->setTabChangesFocus(true);
    // The text box has no length limit of its own: whatever is typed or pasted is cut here.
    connect(txtnewChat, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtnewChat->toPlainText();
        if (text.size() <= kGreetingLimit)
            return;
        const QSignalBlocker block(txtnewChat);
        txtnewChat->setPlainText(text.left(kGreetingLimit));
        txtnewChat->moveCursor(QTextCursor::End);
    });
    {
        auto *v = new QVBoxLayout(defaults);
        v->setContentsMargins(20, 10, 20, 10);
        v->addWidget(label(defaults, QStringLiteral("Default Text For New Chats:")));
        v->addWidget(txtnewChat);
        v->addWidget(label(defaults, QStringLiteral("Default Text For Chat Transfers:")));
        v->addWidget(txtTransfers);
    }

    // ---- Options
    auto *options = new QWidget;
    chkAutoBusy = check(options, "chkAutoBusy", "Mark Me As Busy When I'm Chatting To");
    cmboVisitors = new QComboBox(options);
    cmboVisitors->setObjectName(QStringLiteral("cmboVisitors"));
    cmboVisitors->setEditable(true);
    cmboVisitors->setInsertPolicy(QComboBox::NoInsert);
    cmboVisitors->addItems({"2", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"});
    cmboVisitors->setCurrentIndex(1);
    cmboVisitors->setFixedWidth(58);
    chkAutoAway = check(options, "chkAutoAway", "Mark Me As Away When I'm Inactive For");
    cmboMinutes = new QComboBox(options);
    cmboMinutes->setObjectName(QStringLiteral("cmboMinutes"));
    cmboMinutes->setEditable(true);
    cmboMinutes->setInsertPolicy(QComboBox::NoInsert);
    cmboMinutes->addItems({"5", "10", "20", "30", "40", "50", "60", "120", "240"});
    cmboMinutes->setCurrentIndex(2);
    cmboMinutes->setFixedWidth(58);
    chkRequirePassword = check(options, "chkRequirePassword", "Always Ask For Password When Starting");
    cmboInitialStatus = new QComboBox(options);
    cmboInitialStatus->setObjectName(QStringLiteral("cmboInitialStatus"));
    cmboInitialStatus->setFixedWidth(199);
    chkDebugMode = check(options, "chkDebugMode", "Debug Mode");
    {
        auto *v = new QVBoxLayout(options);
        auto *row1 = new QHBoxLayout;
        row1->addWidget(chkAutoBusy);
        row1->addWidget(cmboVisitors);
        row1->addWidget(label(options, QStringLiteral("Visitors At Once")));
        row1->addStretch(1);
        auto *row2 = new QHBoxLayout;
        row2->addWidget(chkAutoAway);
        row2->addWidget(cmboMinutes);
        row2->addWidget(label(options, QStringLiteral("Minutes")));
        row2->addStretch(1);
        auto *row4 = new QHBoxLayout;
        row4->addWidget(label(options, QStringLiteral("Set My Initial Status To:")));
        row4->addWidget(cmboInitialStatus);
        row4->addStretch(1);
        v->addLayout(row1);
        v->addLayout(row2);
        v->addWidget(chkRequirePassword);
        v->addLayout(row4);
        v->addSpacing(30);
        v->addWidget(chkDebugMode);
        v->addStretch(1);
    }

    // ---- Notifications
    auto *notifications = new QWidget;
    chkNotificationsNew = check(notifications, "chkNotificationsNew", "Show Notifications For New Visitors");
    chkNotificationsChat =
        check(notifications, "chkNotificationsChat", "Show Notifications For New Chat Requests");
    chkNotificationsChat30 = check(notifications, "chkNotificationsChat30",
                                   "Show Notifications For Chat That Have Been Waiting For 30 Seconds");
    {
        auto *v = new QVBoxLayout(notifications);
        v->addWidget(chkNotificationsNew);
        v->addWidget(chkNotificationsChat);
        v->addWidget(chkNotificationsChat30);
        v->addStretch(1);
    }

    // ---- Responses
    auto *responses = new QWidget;
    auto makeList = [responses](const char *name) {
        auto *list = new QListWidget(responses);
        list->setObjectName(QString::fromLatin1(name));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setUniformItemSizes(true);
        list->setItemDelegate(new RowsOf30(list));
        return list;
    };
    listSubjects = makeList("listSubjects");
    listSubjects->setFixedWidth(158);
    listResponses = makeList("listResponses");
    btnAddSubject = smallButton(responses, "btnAddSubject", "+");
    btnDeleteSubject = smallButton(responses, "btnDeleteSubject", "-");
    btnAddResponse = smallButton(responses, "btnAddResponse", "+");
    btnDeleteResponse = smallButton(responses, "btnDeleteResponse", "-");
    {
        auto *grid = new QGridLayout(responses);
        grid->addWidget(label(responses, QStringLiteral("Subjects:")), 0, 0);
        grid->addWidget(label(responses, QStringLiteral("Responses:")), 0, 1);
        grid->addWidget(listSubjects, 1, 0);
        grid->addWidget(listResponses, 1, 1);
        auto *left = new QHBoxLayout;
        left->addWidget(btnAddSubject);
        left->addWidget(btnDeleteSubject);
        left->addStretch(1);
        auto *right = new QHBoxLayout;
        right->addWidget(btnAddResponse);
        right->addWidget(btnDeleteResponse);
        right->addStretch(1);
        grid->addLayout(left, 2, 0);
        grid->addLayout(right, 2, 1);
        grid->setColumnStretch(1, 1);
    }
    connect(listSubjects, &QListWidget::itemSelectionChanged, this, &WindowPreferences::listSubjects_Change);
    connect(listSubjects, &QListWidget::itemDoubleClicked, this,
            &WindowPreferences::listSubjects_DoubleClick);
    connect(listResponses, &QListWidget::itemDoubleClicked, this,
            &WindowPreferences::listResponses_DoubleClick);
    connect(btnAddSubject, &QPushButton::clicked, this, &WindowPreferences::btnAddSubject_Action);
    connect(btnDeleteSubject, &QPushButton::clicked, this, &WindowPreferences::btnDeleteSubject_Action);
    connect(btnAddResponse, &QPushButton::clicked, this, &WindowPreferences::btnAddResponse_Action);
    connect(btnDeleteResponse, &QPushButton::clicked, this, &WindowPreferences::btnDeleteResponse_Action);

    // ---- Email Sending, with the error-report account and the trusted certificates below it
    auto *email = new QWidget;
    txtSMTPServer = field(email, "txtSMTPServer", 500);
    txtSMTPPort = field(email, "txtSMTPPort");
    txtSMTPPort->setInputMask(QStringLiteral("######"));
    txtSMTPPort->setMaxLength(6);
    txtSMTPPort->setAlignment(Qt::AlignRight);
    txtSMTPPort->setFixedWidth(80);
    txtSMTPUser = field(email, "txtSMTPUser", 255);
    txtSMTPPassword = field(email, "txtSMTPPassword", 255, true);
    txtReportFrom = field(email, "txtReportFrom", 255);
    txtReportTo = field(email, "txtReportTo", 255);
    txtReportServer = field(email, "txtReportServer", 255);
    txtReportPort = field(email, "txtReportPort");
    txtReportPort->setInputMask(QStringLiteral("#####"));
    txtReportPort->setAlignment(Qt::AlignRight);
    txtReportPort->setFixedWidth(80);
    txtReportUser = field(email, "txtReportUser", 255);
    txtReportPassword = field(email, "txtReportPassword", 255, true);
    listPins = new QTreeWidget(email);
    listPins->setObjectName(QStringLiteral("listPins"));
    listPins->setColumnCount(2);
    listPins->setHeaderLabels({QStringLiteral("Server"), QStringLiteral("Fingerprint")});
    listPins->setRootIsDecorated(false);
    listPins->setSelectionMode(QAbstractItemView::SingleSelection);
    listPins->setMinimumHeight(90);
    btnRemovePin = new QPushButton(QStringLiteral("Remove"), email);
    btnRemovePin->setObjectName(QStringLiteral("btnRemovePin"));
    btnRemovePin->setAutoDefault(false);
    connect(btnRemovePin, &QPushButton::clicked, this, &WindowPreferences::btnRemovePin_Action);
    {
        auto *v = new QVBoxLayout(email);
        auto *smtp = new QFormLayout;
        smtp->addRow(label(email, QStringLiteral("SMTP Server:")), txtSMTPServer);
        smtp->addRow(label(email, QStringLiteral("SMTP Port:")), txtSMTPPort);
        smtp->addRow(label(email, QStringLiteral("User Name:")), txtSMTPUser);
        smtp->addRow(label(email, QStringLiteral("Password:")), txtSMTPPassword);
        v->addLayout(smtp);
        auto *note = label(
            email,
            QStringLiteral("If no SMTP Server is specified, emails will be sent via your Brelvo Server."));
        note->setObjectName(QStringLiteral("Label1"));
        note->setWordWrap(true);
        v->addWidget(note);

        auto *report = new QGroupBox(QStringLiteral("Error Reports"), email);
        auto *reportForm = new QFormLayout(report);
        reportForm->addRow(label(report, QStringLiteral("From:")), txtReportFrom);
        reportForm->addRow(label(report, QStringLiteral("To:")), txtReportTo);
        reportForm->addRow(label(report, QStringLiteral("SMTP Server:")), txtReportServer);
        reportForm->addRow(label(report, QStringLiteral("SMTP Port:")), txtReportPort);
        reportForm->addRow(label(report, QStringLiteral("User Name:")), txtReportUser);
        reportForm->addRow(label(report, QStringLiteral("Password:")), txtReportPassword);
        v->addWidget(report);

        auto *pins = new QGroupBox(QStringLiteral("Trusted Certificates"), email);
        auto *pinsLayout = new QVBoxLayout(pins);
        pinsLayout->addWidget(listPins);
        auto *pinButtons = new QHBoxLayout;
        pinButtons->addStretch(1);
        pinButtons->addWidget(btnRemovePin);
        pinsLayout->addLayout(pinButtons);
        v->addWidget(pins);
    }
    // The page holds more than the window's fixed height: it scrolls.
    auto *emailScroll = new QScrollArea;
    emailScroll->setWidgetResizable(true);
    emailScroll->setFrameShape(QFrame::NoFrame);
    emailScroll->setWidget(email);

    for (QWidget *page :
         {connection, defaults, options, notifications, responses, static_cast<QWidget *>(emailScroll)})
        PagePanel1->addWidget(page);
    PagePanel1->setCurrentIndex(0);
}

void WindowPreferences::ToolbarPrefs_Action(QAction *item)
{
    const QString name = item ? item->objectName() : QString();
    for (int page = 0; page < int(std::size(kPages)); ++page) {
        if (name == QLatin1String(kPages[page].name)) {
            PagePanel1->setCurrentIndex(page);
            break;
        }
    }
    EnableMenus();
}

void WindowPreferences::EnableMenus()
{
    for (const Page &page : kPages) {
        if (QAction *button = modGlobals::ButtonName(ToolbarPrefs, QString::fromLatin1(page.name)))
            button->setChecked(false);
    }
    const int shown = PagePanel1->currentIndex();
    if (shown >= 0 && shown < int(std::size(kPages))) {
        if (QAction *button = modGlobals::ButtonName(ToolbarPrefs, QString::fromLatin1(kPages[shown].name)))
            button->setChecked(true);
    }
}

void WindowPreferences::Event_Open()
{
    if (!modGlobals::Globals->MyCannedResponses)
        modGlobals::Globals->MyCannedResponses = std::make_shared<clsChatCannedResponses>();
    const clsGlobals &g = *modGlobals::Globals;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE6, 0xE6, 0xE6));
    setPalette(p);
    setAutoFillBackground(true);

    QString server = g.ServerName;
    if (g.ServerUseSSL && g.ServerPortSSL != 9011)
        server += QLatin1Char(':') + ExtensionMethods::ToString(g.ServerPortSSL);
    else if (!g.ServerUseSSL && g.ServerPort != 8011)
        server += QLatin1Char(':') + ExtensionMethods::ToString(g.ServerPort);
    txtServerName->setText(server);
    txtUserName->setText(g.ServerUserName);
    txtPassword->setText(g.ServerPassword);
    txtName->setText(g.MyName);
    txtDepartment->setText(g.MyDepartment);
    txtAuthString->setText(g.ServerAuthString);
    txtnewChat->setPlainText(g.Greeting);
    txtTransfers->setPlainText(g.TransferText);
    chkAutoAway->setChecked(g.AutoAway);
    chkAutoBusy->setChecked(g.AutoBusy);
    chkDebugMode->setChecked(g.DebugMode);
    cmboMinutes->setEditText(ExtensionMethods::ToString(g.AutoAwayMins));
    cmboVisitors->setEditText(ExtensionMethods::ToString(g.AutoBusyNumber));
    chkRequirePassword->setChecked(g.AlwaysAskForPassword);
    chkNotificationsNew->setChecked(g.NotificationNew);
    chkNotificationsChat->setChecked(g.NotificationChat);
    chkNotificationsChat30->setChecked(g.NotificationChat30);
    txtSMTPServer->setText(g.SMTPServer);
    txtSMTPPort->setText(ExtensionMethods::ToString(g.SMTPPort));
    txtSMTPUser->setText(g.SMTPUser);
    txtSMTPPassword->setText(g.SMTPPassword);
    chkSSL->setChecked(g.ServerUseSSL);
    txtReportFrom->setText(g.ErrorReportFrom);
    txtReportTo->setText(g.ErrorReportTo);
    txtReportServer->setText(g.ErrorReportServer);
    txtReportPort->setText(ExtensionMethods::ToString(g.ErrorReportPort));
    txtReportUser->setText(g.ErrorReportUser);
    txtReportPassword->setText(g.ErrorReportPassword);
    for (const QString &entry : pinEntries(g.TrustedCertificates)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        auto *item = new QTreeWidgetItem(listPins, eq < 0 ? QStringList{entry}
                                                          : QStringList{entry.left(eq), entry.mid(eq + 1)});
        item->setData(0, Qt::UserRole, entry);
        if (eq < 0)
            DebugNotes::Record(
                QStringLiteral("A trusted certificate entry has no fingerprint; it is listed and "
                               "kept as it stands"));
    }

    FillCannedList();

    lblServerName->setText(g.AppName + QStringLiteral(" Server:"));
    setWindowTitle(g.AppName + QStringLiteral(" Preferences"));
    if (QAction *connection = modGlobals::ButtonName(ToolbarPrefs, QStringLiteral("miConnection")))
        connection->setChecked(true);

    cmboInitialStatus->addItems({QStringLiteral("On Line"), QStringLiteral("Busy"),
                                 QStringLiteral("Be Right Back"), QStringLiteral("Away")});
    // A status no row stands for (a hand-edited file) shows the first row.
    cmboInitialStatus->setCurrentIndex(
        g.AutoInitialStatus >= 0 && g.AutoInitialStatus <= 3 ? g.AutoInitialStatus : 0);

    for (const char *language : kLanguages)
        cmboLang->addItem(QString::fromLatin1(language));
    cmboLang->setCurrentIndex(0);
    for (int row = 0; row < cmboLang->count(); ++row) {
        if (cmboLang->itemText(row).mid(1, 2).compare(g.MyLanguage, Qt::CaseInsensitive) == 0) {
            cmboLang->setCurrentIndex(row);
            break;
        }
    }

    Loaded &l = *loaded;
    l.server = txtServerName->text();
    l.ssl = chkSSL->isChecked();
    l.user = txtUserName->text();
    l.password = txtPassword->text();
    l.auth = txtAuthString->text();
    l.name = txtName->text();
    l.department = txtDepartment->text();
    l.language = cmboLang->currentIndex();
    l.greeting = txtnewChat->toPlainText();
    l.transfers = txtTransfers->toPlainText();
    l.autoBusy = chkAutoBusy->isChecked();
    l.autoAway = chkAutoAway->isChecked();
    l.requirePassword = chkRequirePassword->isChecked();
    l.debug = chkDebugMode->isChecked();
    l.visitors = cmboVisitors->currentText();
    l.minutes = cmboMinutes->currentText();
    l.status = cmboInitialStatus->currentIndex();
    l.notifyNew = chkNotificationsNew->isChecked();
    l.notifyChat = chkNotificationsChat->isChecked();
    l.notifyChat30 = chkNotificationsChat30->isChecked();
    l.smtpServer = txtSMTPServer->text();
    l.smtpPort = txtSMTPPort->text();
    l.smtpUser = txtSMTPUser->text();
    l.smtpPassword = txtSMTPPassword->text();
    l.reportFrom = txtReportFrom->text();
    l.reportTo = txtReportTo->text();
    l.reportServer = txtReportServer->text();
    l.reportPort = txtReportPort->text();
    l.reportUser = txtReportUser->text();
    l.reportPassword = txtReportPassword->text();
    l.pins = pinEntries(g.TrustedCertificates);
}

void WindowPreferences::closeEvent(QCloseEvent *event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

void WindowPreferences::Event_Close()
{
    if (closed)
        return;
    closed = true;
    // A cancelled login ends the program: nothing of the window is kept.
    if (neighbours.loginCancelled && neighbours.loginCancelled())
        return;

    clsGlobals &g = *modGlobals::Globals;
    const Loaded &was = *loaded;
    bool loginChanged = false;

    // Only what the operator changed is written: a value that changed elsewhere while the window
    // was open (a password the server changed) is kept.
    if (txtServerName->text() != was.server || chkSSL->isChecked() != was.ssl) {
        QString name = txtServerName->text();
        const bool ssl = chkSSL->isChecked();
        int port = g.ServerPort;
        int portSSL = g.ServerPortSSL;
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            const int typed = toInt(leadingInt(QStringView(name).mid(colon + 1)));
            (ssl ? portSSL : port) = typed;
            name = name.left(colon);
        } else {
            (ssl ? portSSL : port) = ssl ? 9011 : 8011;
        }
        loginChanged = loginChanged || ssl != g.ServerUseSSL || differs(name, g.ServerName) ||
                       portSSL != g.ServerPortSSL || port != g.ServerPort;
        g.ServerName = name;
        g.ServerPort = port;
        g.ServerPortSSL = portSSL;
        g.ServerUseSSL = ssl;
    }
    auto loginText = [&](const QLineEdit *edit, const QString &old, QString &setting) {
        if (edit->text() == old)
            return;
        loginChanged = loginChanged || differs(edit->text(), setting);
        setting = edit->text();
    };
    loginText(txtUserName, was.user, g.ServerUserName);
    loginText(txtPassword, was.password, g.ServerPassword);
    loginText(txtAuthString, was.auth, g.ServerAuthString);
    loginText(txtName, was.name, g.MyName);
    loginText(txtDepartment, was.department, g.MyDepartment);

    auto text = [](const QString &now, const QString &old, QString &setting) {
        if (now != old)
            setting = now;
    };
    auto flag = [](const QCheckBox *box, bool old, bool &setting) {
        if (box->isChecked() != old)
            setting = box->isChecked();
    };
    if (cmboLang->currentIndex() != was.language)
        g.MyLanguage = cmboLang->currentText().mid(1, 2);
    text(txtnewChat->toPlainText(), was.greeting, g.Greeting);
    text(txtTransfers->toPlainText(), was.transfers, g.TransferText);
    flag(chkAutoAway, was.autoAway, g.AutoAway);
    if (cmboMinutes->currentText() != was.minutes) {
        // 0 would mean away at once: a text that names no minute keeps the setting.
        const qint64 minutes = leadingInt(cmboMinutes->currentText());
        if (minutes >= 1)
            g.AutoAwayMins = toInt(minutes);
    }
    flag(chkAutoBusy, was.autoBusy, g.AutoBusy);
    flag(chkDebugMode, was.debug, g.DebugMode);
    if (cmboVisitors->currentText() != was.visitors)
        g.AutoBusyNumber = toInt(leadingInt(cmboVisitors->currentText()));
    if (cmboInitialStatus->currentIndex() != was.status)
        g.AutoInitialStatus = cmboInitialStatus->currentIndex();
    flag(chkRequirePassword, was.requirePassword, g.AlwaysAskForPassword);
    flag(chkNotificationsNew, was.notifyNew, g.NotificationNew);
    flag(chkNotificationsChat, was.notifyChat, g.NotificationChat);
    flag(chkNotificationsChat30, was.notifyChat30, g.NotificationChat30);
    text(txtSMTPServer->text(), was.smtpServer, g.SMTPServer);
    if (txtSMTPPort->text() != was.smtpPort)
        g.SMTPPort = toInt(leadingInt(txtSMTPPort->text()));
    text(txtSMTPUser->text(), was.smtpUser, g.SMTPUser);
    text(txtSMTPPassword->text(), was.smtpPassword, g.SMTPPassword);

    text(txtReportFrom->text(), was.reportFrom, g.ErrorReportFrom);
    text(txtReportTo->text(), was.reportTo, g.ErrorReportTo);
    text(txtReportServer->text(), was.reportServer, g.ErrorReportServer);
    if (txtReportPort->text() != was.reportPort) {
        const qint64 port = leadingInt(txtReportPort->text());
        if (port >= 1 && port <= 65535)
            g.ErrorReportPort = int(port);
    }
    text(txtReportUser->text(), was.reportUser, g.ErrorReportUser);
    text(txtReportPassword->text(), was.reportPassword, g.ErrorReportPassword);
    QStringList pins;
    for (int i = 0; i < listPins->topLevelItemCount(); ++i)
        pins << listPins->topLevelItem(i)->data(0, Qt::UserRole).toString();
    if (pins != was.pins)
        g.TrustedCertificates = pins.join(QLatin1Char(';'));

    if (!g.SaveSettings()) {
        DebugNotes::Record(QStringLiteral("Preferences: the settings file could not be written; the settings "
                                          "last until the client quits"));
        // A failed write has its own notice, with the reason, once per run; a file kept because it
        // could not be read is said here, at each confirmation.
        if (g.SettingsFileUnreadable())
            ShowMessage(QStringLiteral("The settings could not be saved."));
    }

    const bool shuttingDown = neighbours.shuttingDown && neighbours.shuttingDown();
    if (loginChanged && g.ServerConnected && !shuttingDown && neighbours.reconnect)
        neighbours.reconnect();
}

void WindowPreferences::btnRemovePin_Action()
{
    if (QTreeWidgetItem *item = listPins->currentItem())
        delete item;
}

// ---- The operator's own canned responses

void WindowPreferences::AskText(const QString &label, const QString &initial, bool isSubject,
                                std::function<void(const QString &answer)> then)
{
    QPointer<WindowPreferences> self(this);
    WindowEnterText::Ask(
        this, label, initial,
        [self, label, isSubject, then = std::move(then)](const std::optional<QString> &text) {
            if (!self || self->closed || !text)
                return;
            // The saved form separates entries by TAB and subject from response by
            // the first "|": such a text would not come back as entered.
            const bool refused =
                text->contains(QLatin1Char('\t')) || (isSubject && text->contains(QLatin1Char('|')));
            if (refused) {
                self->AskText(label, *text, isSubject, then);
                self->ShowMessage(isSubject ? kSubjectRefused : kResponseRefused);
                return;
            }
            then(*text);
        });
}

void WindowPreferences::FillCannedList()
{
    const QSignalBlocker block(listSubjects);
    int remembered = selectedRow(listSubjects);
    listSubjects->clear();
    listResponses->clear();
    const clsChatCannedResponses *mine = modGlobals::Globals->MyCannedResponses.get();
    if (mine) {
        for (const auto &subject : mine->Subjects)
            listSubjects->addItem(subject ? subject->Subject : QString());
    }
    if (listSubjects->count() == 0)
        return;
    if (remembered < 0)
        remembered = listSubjects->count() - 1;
    selectRow(listSubjects, remembered);
    if (remembered < listSubjects->count())
        FillResponseList(remembered + 1);
}

void WindowPreferences::FillResponseList(int position)
{
    if (position < 1)
        return;
    const clsChatCannedResponses *mine = modGlobals::Globals->MyCannedResponses.get();
    if (!mine || position > mine->SubjectsCount())
        return;
    const int remembered = selectedRow(listResponses);
    listResponses->clear();
    const auto &subject = mine->Subjects[size_t(position - 1)];
    for (const auto &response : subject->Responses)
        listResponses->addItem(response ? response->Response : QString());
    if (listResponses->count() == 0)
        return;
    selectRow(listResponses, remembered < 0 ? listResponses->count() - 1 : remembered);
}

void WindowPreferences::listSubjects_Change()
{
    const int row = selectedRow(listSubjects);
    if (row >= 0)
        FillResponseList(row + 1);
}

void WindowPreferences::btnAddSubject_Action()
{
    AskText(QStringLiteral("Enter The Subject:"), QString(), true, [this](const QString &answer) {
        modGlobals::Globals->MyCannedResponses->AddSubject(answer);
        selectRow(listSubjects, -1);
        FillCannedList();
    });
}

void WindowPreferences::btnDeleteSubject_Action()
{
    clsChatCannedResponses &mine = *modGlobals::Globals->MyCannedResponses;
    const int row = selectedRow(listSubjects);
    if (row < 0 || row >= mine.SubjectsCount())
        return;
    mine.Subjects.erase(mine.Subjects.begin() + row);
    FillCannedList();
}

void WindowPreferences::listSubjects_DoubleClick()
{
    clsChatCannedResponses &mine = *modGlobals::Globals->MyCannedResponses;
    const int row = selectedRow(listSubjects);
    if (row < 0 || row >= mine.SubjectsCount())
        return;
    // By position: once two subjects read the same ignoring case, a search by text finds the wrong one.
    const std::shared_ptr<clsChatCannedSubject> subject = mine.Subjects[size_t(row)];
    AskText(QStringLiteral("Edit Subject:"), subject->Subject, true, [this, subject](const QString &answer) {
        subject->Subject = answer;
        FillCannedList();
    });
}

void WindowPreferences::btnAddResponse_Action()
{
    clsChatCannedResponses &mine = *modGlobals::Globals->MyCannedResponses;
    const int row = selectedRow(listSubjects);
    if (row < 0 || row >= mine.SubjectsCount())
        return;
    const std::shared_ptr<clsChatCannedSubject> subject = mine.Subjects[size_t(row)];
    AskText(QStringLiteral("Enter The Response:"), QString(), false, [this, subject](const QString &answer) {
        subject->AddResponse(answer);
        selectRow(listResponses, -1);
        FillCannedList();
    });
}

void WindowPreferences::btnDeleteResponse_Action()
{
    clsChatCannedResponses &mine = *modGlobals::Globals->MyCannedResponses;
    const int row = selectedRow(listSubjects);
    const int responseRow = selectedRow(listResponses);
    if (row < 0 || row >= mine.SubjectsCount() || responseRow < 0)
        return;
    clsChatCannedSubject &subject = *mine.Subjects[size_t(row)];
    if (responseRow >= subject.ResponsesCount())
        return;
    subject.Responses.erase(subject.Responses.begin() + responseRow);
    FillCannedList();
}

void WindowPreferences::listResponses_DoubleClick()
{
    clsChatCannedResponses &mine = *modGlobals::Globals->MyCannedResponses;
    const int row = selectedRow(listSubjects);
    const int responseRow = selectedRow(listResponses);
    if (row < 0 || row >= mine.SubjectsCount() || responseRow < 0)
        return;
    const std::shared_ptr<clsChatCannedSubject> subject = mine.Subjects[size_t(row)];
    if (responseRow >= subject->ResponsesCount())
        return;
    const std::shared_ptr<clsChatCannedResponse> response = subject->Responses[size_t(responseRow)];
    AskText(QStringLiteral("Edit Response:"), response->Response, false,
            [this, row, response](const QString &answer) {
                response->Response = answer;
                FillResponseList(row + 1);
            });
}
