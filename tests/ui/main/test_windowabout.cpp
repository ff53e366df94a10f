// The About window: its texts follow the application's name and version on every activation, the
// Visit button only for the maker's own name, the two buttons open the maker's pages through the
// link policy, and one window at a time.
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/urlopener.h"
#include "support/testmain.h"
#include "ui/main/mainwindow.h"
#include "ui/main/windowabout.h"
#include "ui/settings/windowconnect.h"

namespace {

// Takes the place of the system's URL opener: it keeps each address in the order opened and
// reports success, so no browser starts during the tests.
class RecordingOpener : public UrlOpener
{
public:
    QStringList opened;

protected:
    bool OpenUrl(const QUrl &url) override
    {
        opened << url.toString();
        return true;
    }
};

} // namespace

class TestWindowAbout : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    // Shared by all tests of the class and emptied in init, so a test sees only the addresses it
    // opened itself.
    RecordingOpener opener;

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        modGlobals::CreateObjects();
        opener.opened.clear();
        UrlOpener::SetSystem(&opener);
        w = std::make_unique<MainWindow>();
        // A known place and size, which the centring test measures against.
        w->setGeometry(200, 150, 1180, 700);
    }

    void cleanup()
    {
        // The About window is a child of the main window, so it is deleted before its parent. If a
        // test left none open, this deletes a null pointer, which does nothing.
        delete WindowAbout::Existing();
        w.reset();
        // Takes the recorder out again, so that nothing keeps pointing to it once this test object
        // is gone.
        UrlOpener::SetSystem(nullptr);
    }

    // The whole name has to match, whatever its letter case: "BRELVO" shows the Visit button,
    // "Brelvo Pro" does not. "Acme & Co" also carries an ampersand, which a label could take for a
    // mnemonic.
    void textsFollowTheApplication_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<bool>("visitShown");
        QTest::newRow("the maker's name") << "Brelvo" << true;
        QTest::newRow("letter case ignored") << "BRELVO" << true;
        QTest::newRow("another name") << "Acme & Co" << false;
        QTest::newRow("the name with more") << "Brelvo Pro" << false;
    }
    void textsFollowTheApplication()
    {
        QFETCH(QString, appName);
        QFETCH(bool, visitShown);
        // Changed after the main window was built, so the texts must be read when the About window
        // opens.
        modGlobals::Globals->AppName = appName;
        w->MenuItem(QStringLiteral("miAbout"))->trigger();
        WindowAbout *about = WindowAbout::Existing();
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->parentWidget(), w.get());
        QCOMPARE(about->windowTitle(), "About " + appName);
        QCOMPARE(about->lblProduct()->text(), appName + " Client For Mac");
        QCOMPARE(about->lblBuild()->text(), "Version: " + clsGlobals::BuildNumber());
        // The name is a setting: never markup, never a mnemonic.
        QCOMPARE(about->lblProduct()->textFormat(), Qt::PlainText);
        // Asks only whether the button itself was hidden within the window, so the answer does not
        // depend on the window being on the screen.
        QCOMPARE(about->btnBrelvo()->isVisibleTo(about), visitShown);
        QVERIFY(about->btnEmailSupport()->isVisibleTo(about));
        // The menu item keeps its own caption.
        QCOMPARE(w->MenuItem(QStringLiteral("miAbout"))->text(), QStringLiteral("About Brelvo"));
    }

    void everyActivationRewritesTheTexts()
    {
        w->ShowAbout();
        WindowAbout *about = WindowAbout::Existing();
        modGlobals::Globals->AppName = QStringLiteral("Acme");
        // The activation is sent by hand, so the test does not depend on the platform giving the
        // window the focus.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(about, &activate);
        QCOMPARE(about->windowTitle(), QStringLiteral("About Acme"));
        QVERIFY(!about->btnBrelvo()->isVisibleTo(about));
        // Once hidden, the Visit button stays hidden while the window exists.
        modGlobals::Globals->AppName = QStringLiteral("Brelvo");
        QApplication::sendEvent(about, &activate);
        QCOMPARE(about->lblProduct()->text(), QStringLiteral("Brelvo Client For Mac"));
        QVERIFY(!about->btnBrelvo()->isVisibleTo(about));
    }

    void buttonsOpenTheMakersPages()
    {
        w->ShowAbout();
        WindowAbout *about = WindowAbout::Existing();
        // The caption is derived from the address, so it follows the constant when that changes.
        QCOMPARE(about->btnBrelvo()->text(), "Visit " + QUrl(WindowConnect::MakerSiteUrl).host());
        QCOMPARE(about->btnEmailSupport()->text(), QStringLiteral("Email Support"));
        // With no default button, the Return key does not open a page by accident.
        QVERIFY(!about->btnBrelvo()->isDefault() && !about->btnEmailSupport()->isDefault());
        about->btnBrelvo()->click();
        about->btnEmailSupport()->click();
        QCOMPARE(opener.opened, (QStringList{WindowConnect::MakerSiteUrl, WindowAbout::SupportUrl}));
    }

    void oneWindowCentredOverTheMainWindow()
    {
        w->ShowAbout();
        WindowAbout *about = WindowAbout::Existing();
        QCOMPARE(about->size(), QSize(466, 464));
        QVERIFY(!about->isModal());
        // Centres are whole pixels, so odd and even sizes cannot always meet exactly; two pixels,
        // across and down together, are allowed.
        QVERIFY((about->frameGeometry().center() - w->frameGeometry().center()).manhattanLength() <= 2);
        QCOMPARE(about->Canvas1()->pixmap().size(), QSize(365, 114));
        // Moved away from the centre, so the second ShowAbout shows whether it only brings the
        // same window back or places it again.
        about->move(10, 10);
        w->ShowAbout();
        QCOMPARE(WindowAbout::Existing(), about);
        QCOMPARE(about->pos(), QPoint(10, 10));

        about->close();
        QVERIFY(!WindowAbout::Existing());
        w->ShowAbout();
        QVERIFY(WindowAbout::Existing() && WindowAbout::Existing() != about);
        WindowAbout::CloseIfOpen();
        QVERIFY(!WindowAbout::Existing());
    }

    // The logo's name is one word: between its letters the blank columns are one letter space
    // wide, never the hole that a narrow letter set in a full-width cell leaves.
    void logoWordHasNoHole()
    {
        w->ShowAbout();
        const QImage logo = WindowAbout::Existing()->Canvas1()->pixmap().toImage();
        // A column counts as inked when at least one of its pixels is more than half opaque and
        // dark. Pale edge pixels from smoothing count as blank.
        const auto inked = [&logo](int x) {
            for (int y = 0; y < logo.height(); ++y) {
                const QColor c = logo.pixelColor(x, y);
                if (c.alpha() > 128 && c.lightness() < 80)
                    return true;
            }
            return false;
        };
        // The word stands right of the blue bubble.
        int first = -1, last = -1, widestGap = 0, gap = 0;
        for (int x = 110; x < logo.width(); ++x) {
            if (!inked(x)) {
                ++gap;
                continue;
            }
            // The blanks before the first letter are not a gap between letters, so only later
            // inked columns are measured: ink at 120 and next at 125 gives a gap of 4. Blanks
            // after the last letter are never compared, because no inked column follows them.
            if (first < 0)
                first = x;
            else
                widestGap = std::max(widestGap, gap);
            last = x;
            gap = 0;
        }
        // Without any ink the widest gap would be 0 and the check below would pass, so the word
        // must first be found and be wide enough.
        QVERIFY(first > 0 && last - first > 150);
        QVERIFY2(widestGap <= 9, qPrintable(QString::number(widestGap)));
        WindowAbout::CloseIfOpen();
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowAbout)
#include "test_windowabout.moc"
