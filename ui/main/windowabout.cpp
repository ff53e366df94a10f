#include "ui/main/windowabout.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/urlopener.h"
#include "ui/common/widgethelpers.h"
#include "ui/settings/windowconnect.h"

// The logo lives in the static UI library, whose resource initialiser no linker keeps unless
// something calls it.
static void InitAboutPictures()
{
    Q_INIT_RESOURCE(about);
}

namespace {

QPointer<WindowAbout> theWindow;

const QString kRightsNotice = QStringLiteral("Copyright \u00A9 Brelvo. All rights reserved.\n"
                                             "Brelvo is a trademark of its maker.");
const QString kMakerAddress = QStringLiteral("Brelvo, www.brelvo.com\n"
                                             "Postal address and telephone: see the web site.");

QLabel *Text(QWidget *parent, const char *name, QRect frame, int points, bool bold, const QColor &colour,
             bool wrap)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(frame);
    // The application's name is a setting: shown as it stands, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(wrap);
    QFont font = label->font();
    font.setPointSize(points);
    font.setBold(bold);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption, QRect frame)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(frame);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void Open(const QString &url)
{
    const UrlOpener::Result result = UrlOpener::System().Open(url);
    if (result != UrlOpener::Result::Opened)
        DebugNotes::Record(QStringLiteral("The About window could not open ") + url);
}

} // namespace

WindowAbout::WindowAbout(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    InitAboutPictures();
    setObjectName(QStringLiteral("WindowAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(466, 464);
    // The texts have colours of their own, dark and grey: the window gives them a light ground.
    modGlobals::LightColours(this, QColor(0xE6, 0xE6, 0xE6));
    setAutoFillBackground(true);

    // Everything keeps its place when the window is resized.
    m_canvas1 = new QLabel(this);
    m_canvas1->setObjectName(QStringLiteral("Canvas1"));
    m_canvas1->setGeometry(64, 37, 365, 114);
    m_canvas1->setAttribute(Qt::WA_TranslucentBackground);
    m_canvas1->setPixmap(QPixmap(QStringLiteral(":/about/applogo.png")));

    const QColor dark(0x19, 0x19, 0x19);
    const QColor grey(0x66, 0x66, 0x66);
    m_lblProduct = Text(this, "lblProduct", QRect(20, 181, 417, 20), 14, true, dark, false);
    m_lblBuild = Text(this, "lblBuild", QRect(20, 213, 426, 20), 14, true, dark, false);
    m_label2 = Text(this, "Label2", QRect(20, 274, 426, 41), 11, false, grey, true);
    m_label2->setText(kRightsNotice);
    m_label3 = Text(this, "Label3", QRect(20, 334, 426, 39), 11, false, grey, true);
    m_label3->setText(kMakerAddress);

    // A button caption would take a single "&" of the host name for a mnemonic.
    const QString host = QUrl(WindowConnect::MakerSiteUrl).host();
    m_btnBrelvo =
        Button(this, "btnBrelvo",
               QStringLiteral("Visit ") + QString(host).replace(QLatin1Char('&'), QStringLiteral("&&")),
               QRect(140, 385, 186, 20));
    m_btnEmailSupport =
        Button(this, "btnEmailSupport", QStringLiteral("Email Support"), QRect(139, 424, 186, 20));
    connect(m_btnBrelvo, &QPushButton::clicked, this, &WindowAbout::btnBrelvo_Action);
    connect(m_btnEmailSupport, &QPushButton::clicked, this, &WindowAbout::btnEmailSupport_Action);
}

WindowAbout *WindowAbout::ShowWithin(QWidget *parent)
{
    if (!theWindow) {
        theWindow = new WindowAbout(parent);
        if (parent) {
            const QRect over = parent->frameGeometry();
            theWindow->move(over.center() - QPoint(theWindow->width() / 2, theWindow->height() / 2));
        }
    }
    theWindow->show();
    theWindow->raise();
    theWindow->activateWindow();
    // A window manager may refuse to activate a new window; the texts must be right all the same.
    theWindow->Activate();
    return theWindow;
}

WindowAbout *WindowAbout::Existing()
{
    return theWindow;
}

void WindowAbout::CloseIfOpen()
{
    if (theWindow)
        theWindow->close();
}

void WindowAbout::Activate()
{
    const clsGlobals &g = *modGlobals::Globals;
    m_lblBuild->setText(QStringLiteral("Version: ") + clsGlobals::BuildNumber());
    m_lblProduct->setText(g.AppName + QStringLiteral(" Client For Mac"));
    setWindowTitle(QStringLiteral("About ") + g.AppName);
    modGlobals::KeepOnScreen(this);
    // Only the maker's own product sends the operator to the maker's site; nothing shows it again.
    if (g.AppName.compare(QLatin1String("Brelvo"), Qt::CaseInsensitive) != 0)
        m_btnBrelvo->hide();
}

void WindowAbout::btnBrelvo_Action()
{
    Open(WindowConnect::MakerSiteUrl);
}

void WindowAbout::btnEmailSupport_Action()
{
    // A web page, not the mail program.
    Open(SupportUrl);
}

bool WindowAbout::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Activate();
    return QWidget::event(event);
}

void WindowAbout::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Deleted only later: the next use must find no window and make a fresh one.
    if (event->isAccepted() && theWindow == this)
        theWindow = nullptr;
}
