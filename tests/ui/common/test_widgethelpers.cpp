#include "support/desktopfont.h"
#include "support/testmain.h"
#include "support/textcontrast.h"
#include "ui/chat/chattoolbar.h"
#include "ui/common/widgethelpers.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QProxyStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// The shown captions of the toolbar's buttons, and whether its overflow button is shown.
QStringList Captions(const QToolBar &toolbar)
{
    QStringList captions;
    for (const QAction *item : toolbar.actions()) {
        if (!item->iconText().isEmpty() && !item->isSeparator())
            captions << item->iconText();
    }
    return captions;
}

bool Overflows(const QToolBar &toolbar)
{
    const auto *more = toolbar.findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    return more && more->isVisible();
}

// The names the buttons of the toolbar are read out by, those holding a line break first.
QStringList BrokenNames(const QToolBar &toolbar)
{
    QStringList broken;
    for (QAction *item : toolbar.actions()) {
        QWidget *button = toolbar.widgetForAction(item);
        QAccessibleInterface *read = button ? QAccessible::queryAccessibleInterface(button) : nullptr;
        if (read && read->text(QAccessible::Name).contains(QLatin1Char('\n')))
            broken << read->text(QAccessible::Name);
    }
    return broken;
}

// The application's style, noting where it draws pictures (the buttons' icons) in the coordinates
// of the widget painted.
class PictureSpy : public QProxyStyle
{
public:
    void drawItemPixmap(QPainter *painter, const QRect &rect, int alignment,
                        const QPixmap &pixmap) const override
    {
        const QRect drawn = QStyle::alignedRect(Qt::LeftToRight, Qt::Alignment(alignment),
                                                pixmap.deviceIndependentSize().toSize(), rect);
        m_drawn << painter->deviceTransform().mapRect(drawn);
        QProxyStyle::drawItemPixmap(painter, rect, alignment, pixmap);
    }

    // The pictures drawn when the toolbar is painted whole.
    QList<QRect> Drawn(QToolBar *toolbar)
    {
        for (QToolButton *button : toolbar->findChildren<QToolButton *>())
            button->setStyle(this);
        m_drawn.clear();
        toolbar->grab();
        return m_drawn;
    }

private:
    mutable QList<QRect> m_drawn;
};

} // namespace

class TestWidgetHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buttonByName()
    {
        QToolBar toolbar;
        QAction *take = toolbar.addAction(QStringLiteral("Take"));
        take->setObjectName(QStringLiteral("tbTake"));
        toolbar.addSeparator();
        QAction *close = toolbar.addAction(QStringLiteral("Close"));
        close->setObjectName(QStringLiteral("tbClose"));
        QAction *second = toolbar.addAction(QStringLiteral("Close again"));
        second->setObjectName(QStringLiteral("TBCLOSE"));

        QCOMPARE(modGlobals::ButtonName(&toolbar, QStringLiteral("tbtake")), take);
        QCOMPARE(modGlobals::ButtonName(&toolbar, QStringLiteral("tbClose")), close);
        QCOMPARE(modGlobals::ButtonName(&toolbar, QStringLiteral("tbMissing")), nullptr);
        QCOMPARE(modGlobals::ButtonName(nullptr, QStringLiteral("tbTake")), nullptr);
    }

    // A colour that means something keeps its hue on a background that follows the desktop: as it
    // is where it reads (a contrast of 4.5), else taken toward white on a dark background and toward
    // black on a light one, just as far as it then reads. A translucent colour counts as painted.
    void readableColours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("kept");
        QTest::newRow("reads already") << QColor(0x00, 0x40, 0x80) << QColor(Qt::white) << true;
        QTest::newRow("dark blue on a dark field")
            << QColor(0x00, 0x40, 0x80) << QColor(0x1E, 0x1E, 0x1E) << false;
        QTest::newRow("blue on a dim grey") << QColor(0x00, 0x00, 0xFF) << QColor(0x4A, 0x4A, 0x4A) << false;
        QTest::newRow("slate on a pale grey")
            << QColor(0x33, 0x66, 0x99) << QColor(0xC0, 0xC0, 0xC0) << false;
        QTest::newRow("half-transparent white on a dim field")
            << QColor(0xFF, 0xFF, 0xFF, 128) << QColor(0x3A, 0x3A, 0x3A) << false;
    }
    void readableColours()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, background);
        QFETCH(bool, kept);
        const QColor readable = modGlobals::Readable(colour, background);
        QCOMPARE(readable.alpha(), 255);
        const double contrast = textcontrast::Contrast(readable, background);
        QVERIFY2(contrast >= 4.5, qPrintable(readable.name()));
        if (kept) {
            QCOMPARE(readable, colour);
            return;
        }
        // No further than it takes: a step of the 64 to black or white.
        QVERIFY2(contrast < 5.0, qPrintable(QString::number(contrast)));
        const bool darkBackground = textcontrast::Luminance(background) < 0.18;
        QCOMPARE(textcontrast::Luminance(readable) > textcontrast::Luminance(background), darkBackground);
        // The hue stays: the strongest channel of a coloured one is still the strongest.
        if (colour.hsvSaturation() > 0)
            QCOMPARE(readable.hsvHue() / 10, colour.hsvHue() / 10);
    }

    // A toolbar with its captions under the icons keeps every button in reach: as wide as its
    // captions need on one line, it shows them so; a pixel narrower, the captions of two words go
    // on two lines; made wider again, or a larger font, lays them out again. Captions of one line
    // beside those of two keep their icons at the same height, and a caption on two lines is read
    // out on one.
    void toolbarCaptionsFitTheirRoom_data()
    {
        QTest::addColumn<int>("narrower"); // than the one-line captions need, as the window opens
        QTest::addColumn<int>("widened");  // after it opened
        QTest::addColumn<int>("points");   // the desktop's font set after it opened; 0: none
        QTest::addColumn<bool>("added");   // a button added after it opened
        QTest::addColumn<bool>("twoLines");
        QTest::newRow("as wide as one line needs") << 0 << 0 << 0 << false << false;
        QTest::newRow("a pixel narrower") << 1 << 0 << 0 << false << true;
        QTest::newRow("narrower, then widened to one line's need") << 200 << 200 << 0 << false << false;
        QTest::newRow("narrower, then widened a pixel short") << 200 << 199 << 0 << false << true;
        QTest::newRow("as wide as one line needs, then 12 pt") << 0 << 0 << 12 << false << true;
        QTest::newRow("as wide as one line needs, then a button more") << 0 << 0 << 0 << true << true;
    }

    void toolbarCaptionsFitTheirRoom()
    {
        QFETCH(int, narrower);
        QFETCH(int, widened);
        QFETCH(int, points);
        QFETCH(bool, added);
        QFETCH(bool, twoLines);
        DesktopFont font;
        PictureSpy pictures;
        QMainWindow window;
        auto *toolbar = new toolChat(&window);
        window.addToolBar(toolbar);
        window.resize(3000, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList oneLine = Captions(*toolbar);
        QVERIFY(!oneLine.join(QString()).contains(QLatin1Char('\n')));
        // The window's width at which the toolbar is as wide as its captions need on one line.
        const int need = toolbar->sizeHint().width() + window.width() - toolbar->width();
        window.resize(need - narrower, 400);
        QTRY_COMPARE(toolbar->width(), need - narrower - (window.width() - toolbar->width()));
        if (widened)
            window.resize(need - narrower + widened, 400);
        if (points)
            font.Set(points);
        if (added)
            toolbar->addAction(ItemToolbar::Picture(QStringLiteral("print.png")),
                               QStringLiteral("Print Again"));
        QApplication::processEvents();
        QTRY_VERIFY(!Overflows(*toolbar));
        QStringList shown = Captions(*toolbar);
        QCOMPARE(shown.size(), oneLine.size() + (added ? 1 : 0));
        QCOMPARE(shown.join(QString()).contains(QLatin1Char('\n')), twoLines);
        // Only the line break differs; single words stay as they are.
        QCOMPARE(shown.replaceInStrings(QStringLiteral("\n"), QStringLiteral(" ")).mid(0, oneLine.size()),
                 oneLine);
        QVERIFY(Captions(*toolbar).contains(QStringLiteral("Transfer")));

        const QStringList broken = BrokenNames(*toolbar);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1String(" | "))));
        const QList<QRect> icons = pictures.Drawn(toolbar);
        QCOMPARE(icons.size(), shown.size());
        for (const QRect &icon : icons)
            QVERIFY2(
                icon.top() == icons.first().top(),
                qPrintable(
                    QStringLiteral("an icon at %1, another at %2").arg(icon.top()).arg(icons.first().top())));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWidgetHelpers)
#include "test_widgethelpers.moc"
