// The chat window under the desktop's palette: dark like the rest of a dark desktop, its own light
// greys under a light one, and under both every text in it reads on what is painted behind it (a
// contrast of 4.5 or more): its bars and captions, its list's rows (the chat shown, a chat held for
// the operator, one he monitors, one with another operator), the line naming the held chats, the
// reason a closed input gives, and the sheets it opens. The desktop may change its palette while
// the window is open.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>

#include "model/operators.h"
#include "support/chatfixtures.h"
#include "support/chatwindowfixtures.h"
#include "support/testmain.h"
#include "support/textcontrast.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/common/chatsheets.h"
#include "ui/dialogs/windowsendfile.h"

using namespace chatfixtures;
using namespace chatwindowfixtures;
using namespace textcontrast;

namespace {

enum Desktop { Light, Dark, Dim };

// A dim desktop is dark with less contrast: mid-grey windows and light grey texts, where shades
// taken halfway between them no longer read.
QPalette PaletteOf(int desktop)
{
    if (desktop == Dim)
        return DarkPalette(QColor(0x4A, 0x4A, 0x4A), QColor(0x3A, 0x3A, 0x3A), QColor(0xDD, 0xDD, 0xDD));
    return desktop == Dark ? DarkPalette() : LightPalette();
}

// Dark enough that light texts go on it, as on a dark desktop's own windows.
bool IsDark(const QColor &colour)
{
    return Luminance(colour) < 0.1;
}

// The colour painted behind a widget that fills its background.
QColor Background(const QWidget *widget)
{
    return widget->palette().color(widget->backgroundRole());
}

// A text colour that reads (4.5) comes out of the painting a few levels short of itself, where
// anti-aliasing lightens the heart of a thin stroke: a painted text reads from this contrast on.
constexpr double kPaintedReadable = 4.3;

// A text as painted: the colour around it, and its own, the pixel in the area that differs most
// from that (the heart of a letter's stroke).
struct Seen
{
    QColor back;
    QColor text;
};

Seen AsPainted(const QImage &image, const QRect &area, const QPoint &behind)
{
    Seen seen{image.pixelColor(behind), QColor()};
    double most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (Contrast(pixel, seen.back) > most) {
                most = Contrast(pixel, seen.back);
                seen.text = pixel;
            }
        }
    }
    return seen;
}

QString Describe(const QString &what, const Seen &seen)
{
    return QStringLiteral("%1: %2 on %3").arg(what, seen.text.name(), seen.back.name());
}

} // namespace

class TestChatPalette : public QObject
{
    Q_OBJECT

    QPalette m_before;

    // Ann's chat shown with a line typed, and Bo's waiting for the operator; Cy's monitored and an
    // operator's chat listed too.
    struct Chats
    {
        std::shared_ptr<clsChattingVisitor> ann, bo, cy, dee;
    };
    Chats chats;

    WindowChats &OpenWithWaitingChat()
    {
        chats.ann = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        chats.bo = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        chats.cy = addChat(Kind::Monitored, 19, QStringLiteral("Cy"), QStringLiteral("U3"));
        chats.dee = addChat(Kind::O2O, 20, QStringLiteral("Dee"), QStringLiteral("U4"));
        WindowChats &w = bench.OpenOn(chats.ann);
        w.txtChat()->setPlainText(QStringLiteral("Let me see"));
        modGlobals::ChattingVisitors->ReachedMe(chats.bo);
        w.SetCurrentChat(chats.bo, ChatOpening::ByItself);
        w.StartChat();
        w.UpdateChatsList();
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        m_before = QApplication::palette();
    }
    void init()
    {
        bench.Start();
        setOperators({operatorRecord(9, QStringLiteral("Bob")), operatorRecord(20, QStringLiteral("Dee"))});
    }
    void cleanup()
    {
        bench.Stop();
        QTRY_VERIFY(!WindowChats::Instance());
        QApplication::setPalette(m_before);
    }

    void windowFollowsTheDesktop_data()
    {
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("shown"); // the desktop's palette once the window is shown
        QTest::newRow("light") << int(Light) << int(Light);
        QTest::newRow("dark") << int(Dark) << int(Dark);
        QTest::newRow("dim") << int(Dim) << int(Dim);
        QTest::newRow("light, turned dark while open") << int(Light) << int(Dark);
        QTest::newRow("dark, turned light while open") << int(Dark) << int(Light);
    }
    void windowFollowsTheDesktop()
    {
        QFETCH(int, opened);
        QFETCH(int, shown);
        QApplication::setPalette(PaletteOf(opened));
        WindowChats &w = OpenWithWaitingChat();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(chats.bo->WaitsFor(modGlobals::Globals->MyConnection));
        QTRY_VERIFY(w.WaitingBar()->isVisible());
        if (shown != opened)
            QApplication::setPalette(PaletteOf(shown));
        QApplication::processEvents();

        const bool dark = shown != Light;
        for (const QWidget *area : {w.Content(), static_cast<QWidget *>(w.menuBar()),
                                    static_cast<QWidget *>(w.findChild<QToolBar *>())})
            QVERIFY2(IsDark(Background(area)) == dark, qPrintable(NameOf(area) + Background(area).name()));
        // The line between the conversation and the visit stays in sight.
        QVERIFY(Background(w.SeparatorVisitDetail()) != Background(w.Content()));
        if (dark) {
            // The bars wear the desktop's own colours, as the main window's do.
            for (const QWidget *bar :
                 {static_cast<QWidget *>(w.menuBar()), static_cast<QWidget *>(w.findChild<QToolBar *>())}) {
                for (const QPalette::ColorRole role :
                     {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText,
                      QPalette::Highlight, QPalette::ToolTipBase})
                    QCOMPARE(bar->palette().color(role), QApplication::palette().color(role));
            }
        } else {
            // The light greys and blues the window was drawn in.
            QCOMPARE(Background(w.Content()), QColor(0xE6, 0xE6, 0xE6));
            QCOMPARE(Background(w.menuBar()), QColor(0xE6, 0xE6, 0xE6));
            QCOMPARE(Background(w.RectChatTop()), QColor(Qt::white));
            QCOMPARE(Background(w.WaitingBar()), QColor(0xD4, 0xE4, 0xF7));
            QCOMPARE(w.lblWaiting()->palette().color(QPalette::WindowText), QColor(0x00, 0x40, 0x80));
            QCOMPARE(w.lblStatus()->palette().color(QPalette::WindowText), QColor(0x00, 0x40, 0x80));
            QCOMPARE(w.lblChats()->palette().color(QPalette::WindowText), QColor(0x66, 0x66, 0x66));
            QCOMPARE(w.txtChat()->palette().color(QPalette::Base), QColor(Qt::white));
        }

        // Every caption, bar, button and field; the held chats' line and its button among them.
        int seen = 0;
        const QStringList faint = FaintTexts(&w, &seen);
        QVERIFY(seen > 10);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));

        // The list's rows as painted: the chat shown (selected), the held one, the monitored one,
        // the operator's. Each row's name is read right of its picture, its background left of it.
        ChatsList *list = w.ListChats();
        QCOMPARE(list->ListCount(), 4);
        const QImage rows = list->viewport()->grab().toImage();
        const auto row = [&](const QString &uid) {
            const QRect cell = list->visualRect(list->model()->index(w.ListChatIndex(uid), 0));
            return AsPainted(rows, cell.adjusted(24, 4, -2, -4), cell.topLeft() + QPoint(3, 4));
        };
        const Seen current = row(QStringLiteral("U1")), held = row(QStringLiteral("U2")),
                   monitored = row(QStringLiteral("U3")), operators = row(QStringLiteral("U4"));
        for (const auto &[name, look] :
             {std::pair{"Ann", current}, {"Bo", held}, {"Cy", monitored}, {"Dee", operators}})
            QVERIFY2(Contrast(look.text, look.back) >= kPaintedReadable,
                     qPrintable(Describe(QString::fromLatin1(name), look)));
        // Below the rows, the list shows the window's background.
        const QColor listBack = rows.pixelColor(5, rows.height() - 5);
        QCOMPARE(listBack, Background(w.Content()));
        // The chat shown stands out on its own background, and so does the held chat, in bold. Under
        // a dark desktop the chats' names are in the desktop's text colour.
        QVERIFY(current.back != listBack);
        if (dark)
            QCOMPARE(current.text, QApplication::palette().color(QPalette::WindowText));
        const int heldRow = w.ListChatIndex(QStringLiteral("U2"));
        QVERIFY(list->ListIndex() != heldRow);
        QVERIFY(list->Look(heldRow).bold);
        for (const QColor &other : {current.back, monitored.back, listBack})
            QVERIFY(other != held.back);
        if (!dark) {
            QCOMPARE(listBack, QColor(0xE6, 0xE6, 0xE6));
            QCOMPARE(held.back, QColor(0xD4, 0xE4, 0xF7));
        }

        // Ann's chat goes to Bob: the input closes and says why, in a colour that reads on its
        // background whether the closed input is disabled or read-only.
        chats.ann->TalkingToConnection = 9;
        w.FillCurrentChat();
        ChatInput *input = w.txtChat();
        QCOMPARE(input->placeholderText(),
                 QStringLiteral("This chat is now with Bob. Nothing typed here is sent."));
        QVERIFY(input->toPlainText().isEmpty());
        const QImage typed = input->viewport()->grab().toImage();
        const Seen reason = AsPainted(typed, QRect(0, 0, typed.width() - 20, 24),
                                      QPoint(typed.width() - 5, typed.height() - 5));
        QVERIFY(IsDark(reason.back) == dark);
        QVERIFY2(Contrast(reason.text, reason.back) >= kPaintedReadable,
                 qPrintable(Describe(QStringLiteral("reason"), reason)));
        // Closed read-only instead of disabled, the input would paint it in its active colours.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QPalette &p = input->palette();
            const QColor base = p.color(group, QPalette::Base);
            QVERIFY(IsDark(base) == dark);
            for (const QPalette::ColorRole role : {QPalette::PlaceholderText, QPalette::Text}) {
                const QColor text = Over(p.color(group, role), base);
                QVERIFY2(Contrast(text, base) >= 4.5, qPrintable(QStringLiteral("group %1, role %2: %3 on %4")
                                                                     .arg(int(group))
                                                                     .arg(int(role))
                                                                     .arg(text.name(), base.name())));
            }
        }
    }

    // The sheets over the chat window: a question, the Send File sheet and the message it leaves.
    void sheetsFollowTheDesktop_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("sheet");
        for (const bool dark : {false, true}) {
            for (const char *sheet : {"question", "send file", "send file's message"})
                QTest::addRow("%s, %s", dark ? "dark" : "light", sheet) << dark << QString::fromLatin1(sheet);
        }
    }
    void sheetsFollowTheDesktop()
    {
        QFETCH(bool, dark);
        QFETCH(QString, sheet);
        QApplication::setPalette(PaletteOf(dark ? Dark : Light));
        WindowChats &w = OpenWithWaitingChat();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget *open = nullptr;
        if (sheet == u"question") {
            open = ChatSheets::Ask(&w, ChatSheets::Icon::Question, QStringLiteral("Leave the chat with Ann?"),
                                   QStringLiteral("She is told that you have left."), QStringLiteral("Leave"),
                                   true, [](bool) {});
        } else {
            WindowSendFile *send = WindowSendFile::ShowWithin(&w, chats.ann, {});
            open = send;
            if (sheet == u"send file's message") {
                send->cmboFIles()->setEditText(QStringLiteral("price list.pdf"));
                send->btnSend_Action();
                QCOMPARE(Sheets(&w).size(), 1);
                open = Sheets(&w).first();
            }
        }
        QVERIFY(open);
        QTRY_VERIFY(open->isVisible());
        QCOMPARE(IsDark(Background(open)), dark);
        int seen = 0;
        const QStringList faint = FaintTexts(open, &seen);
        QVERIFY(seen > 0);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
        open->close();
    }

private:
    ChatWindowBench bench;
};

BRELVO_WIDGET_TEST_MAIN(TestChatPalette)
#include "test_chatpalette.moc"
