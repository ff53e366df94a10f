#include "ui/settings/windowpreferences.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/debugnotes.h"
#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/common/widgethelpers.h"
#include "ui/dialogs/windowentertext.h"
#include "ui/settings/preferencesconnectionpage.h"
#include "ui/settings/preferencesdefaultspage.h"
#include "ui/settings/preferencesemailsendingpage.h"
#include "ui/settings/preferencesnotificationspage.h"
#include "ui/settings/preferencesoptionspage.h"
#include "ui/settings/preferencesresponsespage.h"

// The pictures live in the static UI library, whose resource initialiser no linker keeps unless
// something calls it.
static void InitPreferencePictures()
{
    Q_INIT_RESOURCE(preferences);
}

namespace {

QPointer<WindowPreferences> theWindow;

// The toolbar's buttons, in the order of the pages they show.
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

} // namespace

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
    , m_neighbours(std::move(neighbours))
{
    InitPreferencePictures();
    setObjectName(QStringLiteral("WindowPreferences"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Brelvo Preferences"));
    modGlobals::KeepOnScreen(this);

    m_toolbarPrefs = new QToolBar(this);
    m_toolbarPrefs->setObjectName(QStringLiteral("ToolbarPrefs"));
    m_toolbarPrefs->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    modGlobals::FitToolbarCaptions(m_toolbarPrefs);
    m_toolbarPrefs->setMovable(false);
    auto *group = new QActionGroup(m_toolbarPrefs);
    group->setExclusive(true);
    for (const Page &page : kPages) {
        QAction *action = m_toolbarPrefs->addAction(QIcon(QString::fromLatin1(page.icon)),
                                                    QString::fromLatin1(page.caption));
        action->setObjectName(QString::fromLatin1(page.name));
        action->setCheckable(true);
        action->setChecked(page.name == kPages[0].name);
        group->addAction(action);
    }
    connect(m_toolbarPrefs, &QToolBar::actionTriggered, this, &WindowPreferences::ToolbarPrefs_Action);

    m_pagePanel = new QStackedWidget(this);
    m_pagePanel->setObjectName(QStringLiteral("PagePanel1"));
    m_connection = new PreferencesConnectionPage;
    m_defaults = new PreferencesDefaultsPage;
    m_options = new PreferencesOptionsPage;
    m_notifications = new PreferencesNotificationsPage;
    m_responses = new PreferencesResponsesPage([this](const QString &message) { ShowMessage(message); });
    connect(m_responses, &PreferencesResponsesPage::Changed, this, [this] {
        if (m_neighbours.responsesChanged)
            m_neighbours.responsesChanged();
    });
    m_emailSending = new PreferencesEmailSendingPage;
    for (QWidget *page : std::initializer_list<QWidget *>{m_connection, m_defaults, m_options,
                                                          m_notifications, m_responses, m_emailSending})
        m_pagePanel->addWidget(page);
    m_pagePanel->setCurrentIndex(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbarPrefs);
    layout->addWidget(m_pagePanel, 1);
    // 566 x 351 at the usual desktop font; a larger font widens the window to every page button
    // (no overflow button hiding the last pages) and to the widest page, and makes it taller where
    // a page needs it.
    const QSize pages = m_pagePanel->minimumSizeHint();
    const QSize bar = m_toolbarPrefs->sizeHint();
    QSize size = QSize(566, 351).expandedTo(
        QSize(std::max(bar.width(), pages.width()), bar.height() + pages.height()));
    // A page that scrolls is given the room its content needs at the window's width; where the
    // screen is smaller, the window is sized down to it (it is kept on its screen) and the page
    // scrolls.
    for (int page = 0; page < m_pagePanel->count(); ++page) {
        const auto *scrolled = qobject_cast<const QScrollArea *>(m_pagePanel->widget(page));
        const QWidget *content = scrolled ? scrolled->widget() : nullptr;
        if (!content)
            continue;
        const int frame = 2 * scrolled->frameWidth();
        const QSize wanted = content->sizeHint();
        size.setWidth(std::max(size.width(), wanted.width() + frame));
        const int tall = content->hasHeightForWidth() ? content->heightForWidth(size.width() - frame) : 0;
        size.setHeight(std::max(size.height(), bar.height() + frame + std::max(wanted.height(), tall)));
    }
    setFixedSize(size);

    m_showMessage = [this](const QString &message) { ShowMessageBox(message); };

    Event_Open();
}

void WindowPreferences::ShowMessage(const QString &message)
{
    if (m_showMessage)
        m_showMessage(message);
}

void WindowPreferences::SetShowMessage(std::function<void(const QString &)> show)
{
    m_showMessage = std::move(show);
}

void WindowPreferences::ShowMessageBox(const QString &message)
{
    // Over a prompt when one is open, so that it is not hidden behind it.
    QWidget *over = WindowEnterText::Existing() ? static_cast<QWidget *>(WindowEnterText::Existing()) : this;
    auto *box = new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName, message, QMessageBox::Ok,
                                m_closed ? parentWidget() : over);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void WindowPreferences::ToolbarPrefs_Action(QAction *item)
{
    const QString name = item ? item->objectName() : QString();
    for (int page = 0; page < int(std::size(kPages)); ++page) {
        if (name == QLatin1String(kPages[page].name)) {
            m_pagePanel->setCurrentIndex(page);
            break;
        }
    }
    EnableMenus();
}

void WindowPreferences::EnableMenus()
{
    for (const Page &page : kPages) {
        if (QAction *button = modGlobals::ButtonName(m_toolbarPrefs, QString::fromLatin1(page.name)))
            button->setChecked(false);
    }
    const int shown = m_pagePanel->currentIndex();
    if (shown >= 0 && shown < int(std::size(kPages))) {
        if (QAction *button = modGlobals::ButtonName(m_toolbarPrefs, QString::fromLatin1(kPages[shown].name)))
            button->setChecked(true);
    }
}

void WindowPreferences::Event_Open()
{
    if (!modGlobals::Globals->MyCannedResponses)
        modGlobals::Globals->MyCannedResponses = std::make_shared<clsChatCannedResponses>();
    const clsGlobals &g = *modGlobals::Globals;
    // Light grey under the page buttons and labels, which go dark with it.
    modGlobals::LightColours(this, QColor(0xE6, 0xE6, 0xE6));
    setAutoFillBackground(true);

    m_connection->Load(g);
    m_defaults->Load(g);
    m_options->Load(g);
    m_notifications->Load(g);
    m_responses->Load(g);
    m_emailSending->Load(g);

    setWindowTitle(g.AppName + QStringLiteral(" Preferences"));
    if (QAction *connection = modGlobals::ButtonName(m_toolbarPrefs, QStringLiteral("miConnection")))
        connection->setChecked(true);
}

void WindowPreferences::closeEvent(QCloseEvent *event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

void WindowPreferences::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_responses->StopEditing();
    // A cancelled login ends the program: nothing of the window is kept.
    if (m_neighbours.loginCancelled && m_neighbours.loginCancelled())
        return;

    clsGlobals &g = *modGlobals::Globals;
    const bool loginChanged = m_connection->Save(g);
    m_defaults->Save(g);
    m_options->Save(g);
    m_notifications->Save(g);
    m_emailSending->Save(g);
    // The responses were edited in place: the settings file below takes them along.

    if (!g.SaveSettings()) {
        DebugNotes::Record(QStringLiteral("Preferences: the settings file could not be written; the settings "
                                          "last until the client quits"));
        // A failed write has its own notice, with the reason, once per run; a file kept because it
        // could not be read is said here, at each confirmation.
        if (g.SettingsFileUnreadable())
            ShowMessage(QStringLiteral("The settings could not be saved."));
    }

    const bool shuttingDown = m_neighbours.shuttingDown && m_neighbours.shuttingDown();
    if (loginChanged && g.ServerConnected && !shuttingDown && m_neighbours.reconnect)
        m_neighbours.reconnect();
}
