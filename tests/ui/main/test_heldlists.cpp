// Small frames while the main window holds long lists: what each frame does to the chats list must
// follow what the frame changes, not how many chats are held. The rows the chats list makes,
// removes and rewrites are counted through the real main window on the fake server.
#include <QApplication>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItemModel>
#include <QWebEnginePage>
#include <algorithm>

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/visitors.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/pagescript.h"
#include "support/records.h"
#include "support/scopedclock.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"
#include "ui/common/widgethelpers.h"
#include "ui/main/mainwindow.h"

namespace {

const QString ESC = QString(QChar(27));
constexpr int kHeld = 3000;
// The operator's connection (FakeScript::FullLogin).
constexpr int kMe = 7;

QString siteRecord()
{
    return records::Record(records::site::Size, {{records::site::Key, QStringLiteral("1")},
                                                 {records::site::Name, QStringLiteral("Shop")},
                                                 {records::site::Domain, QStringLiteral("shop.example")}});
}

QString visitorRecord(int i)
{
    using namespace records::visitor;
    return records::Record(Size, {{Connection, QStringLiteral("1:10.0.%1.%2").arg(i / 250).arg(i % 250)},
                                  {Number, QString::number(i + 1)},
                                  {Page, QStringLiteral("/a")},
                                  {Flags, QString(15, QLatin1Char('n'))}});
}

// The address of the i-th chat's visitor, whom the visitors list does not hold. The first one's is
// an IPv6 address in capitals, which frames may also write in small letters.
QString chatAddress(int i)
{
    if (i == 0)
        return QStringLiteral("2001:DB8::9:A0");
    return QStringLiteral("10.9.%1.%2").arg(i / 250).arg(i % 250);
}

// The i-th chat's visitor, come into the visitors list after the chat; its address in small
// letters where asked.
QString chatVisitorRecord(int i, const QString &country, bool smallLetters = false)
{
    using namespace records::visitor;
    const QString address = smallLetters ? chatAddress(i).toLower() : chatAddress(i);
    return records::Record(Size, {{Connection, QStringLiteral("1:") + address},
                                  {Number, QString::number(kHeld + i + 1)},
                                  {Page, QStringLiteral("/a")},
                                  {Flags, QString(15, QLatin1Char('n'))},
                                  {Country, country}});
}

QString chatRecord(int i, const QString &department = QStringLiteral("Sales"), int talkingTo = 0)
{
    using namespace records::chatevent;
    return records::Record(Size, {{Connection, QString::number(100 + i)},
                                  {Address, chatAddress(i)},
                                  {Name, QStringLiteral("Visitor %1").arg(i)},
                                  {Domain, QStringLiteral("shop.example")},
                                  {Seconds, QString::number(i % 20)},
                                  {TalkingTo, QString::number(talkingTo)},
                                  {Department, department},
                                  {Uid, QStringLiteral("chat-%1").arg(i)}});
}

// Rows of a list model made, removed and rewritten since the counts were last cleared.
struct RowCounts
{
    int made = 0;
    int removed = 0;
    int resets = 0;
    QSet<int> rewritten;

    explicit RowCounts(QAbstractItemModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                         [this](const QModelIndex &, int first, int last) { made += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
                         [this](const QModelIndex &, int first, int last) { removed += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { ++resets; });
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 rewritten.insert(row);
                         });
    }
    void Clear()
    {
        made = removed = resets = 0;
        rewritten.clear();
    }
};

// Whether the i-th chat of the held list has had its 30-second notice.
bool toldOf(int i)
{
    const auto chat =
        modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("chat-%1").arg(i));
    return chat && chat->Notified30;
}

} // namespace

class TestHeldLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<MainWindow> w;

    // The fake server playing script and the main window logging in to it.
    bool Start(const FakeScript &script)
    {
        server = std::make_unique<FakeServer>();
        if (!server->ListenPlain())
            return false;
        server->SetScript(script);
        LogInToFakeServer(*server);
        w = std::make_unique<MainWindow>();
        StartSessionPromptly(*w);
        w->SetupWindow();
        w->show();
        return true;
    }

    // Logged in with kHeld waiting chats from the opening "@VISITORS", all of them taken in.
    bool StartHoldingChats()
    {
        QStringList chats;
        for (int i = 0; i < kHeld; ++i)
            chats << chatRecord(i);
        FakeScript s = FakeScript::FullLogin({QStringLiteral("1")});
        s.Expect(QStringLiteral("@GETSD:1"))
            .Send({QStringLiteral("@SD:") + siteRecord(), QStringLiteral("@VISITORS:") + chats.join(ESC)})
            .Expect(QStringLiteral("@NEVER"));
        return Start(s) &&
               QTest::qWaitFor([] { return modGlobals::ChattingVisitors->ListCount() == kHeld; }, kStuckMs);
    }

    // Logged in with kHeld visitors and kHeld waiting chats; the frames follow the test's
    // "@HELDLISTSSHOWN", in writes of chunk bytes (0: whole), then a "@SITES" answered with
    // "@GETSKILLS" once every frame before it has been handled.
    bool StartHoldingLists(const QStringList &frames, int chunk)
    {
        QStringList visitors, chats;
        for (int i = 0; i < kHeld; ++i) {
            visitors << visitorRecord(i);
            chats << chatRecord(i);
        }
        FakeScript s = FakeScript::FullLogin({QStringLiteral("1")});
        s.Expect(QStringLiteral("@GETSD:1"))
            .Send({QStringLiteral("@SD:") + siteRecord(), QStringLiteral("@CV:") + visitors.join(ESC),
                   QStringLiteral("@VISITORS:") + chats.join(ESC)})
            .Expect(QStringLiteral("@HELDLISTSSHOWN"))
            .Send(frames, chunk, 0)
            .Send(QStringLiteral("@SITES:"));
        return Start(s);
    }

    // Logged in, the chat window open on chat 0, which is his; the frames follow the test's "@BURST"
    // in one write, then a "@SITES" answered with "@GETSKILLS" once every frame before it has been
    // handled.
    bool StartWithOneChatShown(const QStringList &frames)
    {
        FakeScript s = FakeScript::FullLogin({QStringLiteral("1")});
        s.Expect(QStringLiteral("@GETSD:1"))
            .Send({QStringLiteral("@SD:") + siteRecord(),
                   QStringLiteral("@CEV:") + chatRecord(0, QStringLiteral("Sales"), kMe),
                   QStringLiteral("@CHATACCEPTED:chat-0")})
            .Expect(QStringLiteral("@BURST"))
            .Send(frames)
            .Send(QStringLiteral("@SITES:"));
        return Start(s) && QTest::qWaitFor(
                               [] {
                                   return WindowChats::Instance() && WindowChats::Instance()->isVisible() &&
                                          WindowChats::Instance()->ListChats()->ListCount() == 1;
                               },
                               kStuckMs);
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        modGlobals::CreateObjects();
        modGlobals::Globals->AppName = QStringLiteral("Brelvo");
    }

    void cleanup()
    {
        w.reset();
        server.reset();
    }

    // With thousands of visitors and waiting chats held, a frame that changes no chat leaves every
    // row of the chats list alone, and one that changes or adds a chat touches that chat's row
    // only, and compares no other row with its chat; the selected chat stays selected.
    void framesTouchOnlyTheRowsTheyChange_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<int>("chunk");
        // Rows made and removed; -1: not counted, only the rows compared with the chats.
        QTest::addColumn<int>("made");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("rewritten");
        // Rows compared with their chats, at most; -1: not counted (a chat gone has them walked).
        QTest::addColumn<int>("compared");
        const QString oneVisitor = QStringLiteral("@CV:") + visitorRecord(kHeld + 1);
        QTest::newRow("one-visitor list") << QStringList{oneVisitor} << 0 << 0 << 0 << QList<int>{} << 0;
        QTest::newRow("one-visitor list, a byte a write")
            << QStringList{oneVisitor} << 1 << 0 << 0 << QList<int>{} << 0;
        const QString sites = QStringLiteral("@SITES:1;");
        QTest::newRow("three site lists and a one-visitor list, a byte a write")
            << QStringList{sites, sites, sites, oneVisitor} << 1 << 0 << 0 << QList<int>{} << 0;
        QTest::newRow("a chat changes department")
            << QStringList{QStringLiteral("@CEV:") + chatRecord(17, QStringLiteral("Support"))} << 0 << 0 << 0
            << QList<int>{17} << 1;
        QTest::newRow("a chat comes again unchanged")
            << QStringList{QStringLiteral("@CEV:") + chatRecord(17)} << 0 << 0 << 0 << QList<int>{} << 1;
        QTest::newRow("another operator takes a chat")
            << QStringList{QStringLiteral("@CEV:") + chatRecord(18, QStringLiteral("Sales"), 9)} << 0 << 0
            << 0 << QList<int>{18} << 1;
        QTest::newRow("a chat arrives")
            << QStringList{QStringLiteral("@CEV:") + chatRecord(kHeld)} << 0 << 1 << 0 << QList<int>{} << 0;
        QTest::newRow("two chats change, one twice")
            << QStringList{QStringLiteral("@CEV:") + chatRecord(17, QStringLiteral("Support")),
                           QStringLiteral("@CEV:") + chatRecord(kHeld - 1, QStringLiteral("Support")),
                           QStringLiteral("@CEV:") + chatRecord(kHeld - 1, QStringLiteral("Billing"))}
            << 0 << 0 << 0 << QList<int>{17, kHeld - 1} << 3;
        QTest::newRow("a waiting chat ends")
            << QStringList{QStringLiteral("@CEND:chat-17")} << 0 << 0 << 1 << QList<int>{} << -1;
        QStringList ends;
        for (int i = 2; i < 52; ++i)
            ends << QStringLiteral("@CEND:chat-%1").arg(i * 7);
        QTest::newRow("fifty waiting chats end") << ends << 0 << -1 << -1 << QList<int>{} << -1;
    }
    void framesTouchOnlyTheRowsTheyChange()
    {
        QFETCH(QStringList, frames);
        QFETCH(int, chunk);
        QFETCH(int, made);
        QFETCH(int, removed);
        QFETCH(QList<int>, rewritten);
        QFETCH(int, compared);

        QVERIFY(StartHoldingLists(frames, chunk));

        ListBox &list = *w->ListChats();
        QTRY_COMPARE_WITH_TIMEOUT(list.model()->rowCount(), kHeld, kStuckMs);
        QTRY_COMPARE_WITH_TIMEOUT(modGlobals::Visitors->ListCount(), qint64(kHeld), kStuckMs);
        list.selectionModel()->select(list.model()->index(20, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        RowCounts counts(list.model());
        const ChatsListPanel &panel = *w->findChild<ChatsListPanel *>();
        const qint64 comparedBefore = panel.RowsCompared();
        const auto answers = [this] { return server->AllReceived().count(QStringLiteral("@GETSKILLS")); };
        const int answersBefore = answers();
        QVERIFY(w->TheClient().Session().TCPSend(QStringLiteral("@HELDLISTSSHOWN")));
        const int sitesFrames = int(frames.filter(QRegularExpression(QStringLiteral("^@SITES"))).size());
        QTRY_COMPARE_WITH_TIMEOUT(answers(), answersBefore + sitesFrames + 1, kStuckMs);

        QCOMPARE(counts.resets, 0);
        if (compared >= 0)
            QVERIFY2(
                panel.RowsCompared() - comparedBefore <= compared,
                qPrintable(QStringLiteral("%1 rows compared").arg(panel.RowsCompared() - comparedBefore)));
        if (made >= 0) {
            QCOMPARE(counts.made, made);
            QCOMPARE(counts.removed, removed);
            QList<int> rows = counts.rewritten.values();
            std::sort(rows.begin(), rows.end());
            QCOMPARE(rows, rewritten);
        }
        // The rows show the chats as they are now, in their order.
        QStringList tags, uids;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            tags << list.RowTag(row);
        for (const auto &chat : modGlobals::ChattingVisitors->List())
            uids << chat->ChatSession.ChatUID;
        QCOMPARE(tags, uids);
        const int changed = int(tags.indexOf(QStringLiteral("chat-17")));
        if (changed >= 0)
            QCOMPARE(list.Cell(changed, 6),
                     rewritten.contains(17) ? QStringLiteral("Support") : QStringLiteral("Sales"));
        if (rewritten.contains(kHeld - 1))
            QCOMPARE(list.Cell(int(tags.indexOf(QStringLiteral("chat-%1").arg(kHeld - 1))), 6),
                     QStringLiteral("Billing"));
        QCOMPARE(list.Cell(int(tags.indexOf(QStringLiteral("chat-18"))), 0).isEmpty(), false);
        QCOMPARE(list.RowTag(list.ListIndex()), QStringLiteral("chat-20"));
        QCOMPARE(server->ConnectionCount(), 1);
    }

    // Chats reaching the operator in one burst while the chat window shows one of his cost each a
    // row of the window's list and a few looks at what waits, however many come at once; a whole
    // list written again, or every waiting chat looked at, for each chat would cost as many as the
    // chats held. The window's list and title, the line of waiting chats, and the main window's
    // list and count end up showing every one of them.
    void aBurstOfChatsCostsWhatItAdds_data()
    {
        QTest::addColumn<QString>("word"); // what gives him each chat after the "@CEV" that makes it his
        QTest::addColumn<int>("chats");
        QTest::newRow("50 takes accepted") << QStringLiteral("@CHATACCEPTED") << 50;
        QTest::newRow("400 takes accepted") << QStringLiteral("@CHATACCEPTED") << 400;
        QTest::newRow("400 chats routed to him") << QStringLiteral("@ACCEPTCHAT") << 400;
    }
    void aBurstOfChatsCostsWhatItAdds()
    {
        QFETCH(QString, word);
        QFETCH(int, chats);
        QStringList frames;
        for (int i = 1; i <= chats; ++i) {
            frames << QStringLiteral("@CEV:") + chatRecord(i, QStringLiteral("Sales"), kMe);
            frames << (word == u"@CHATACCEPTED"
                           ? QStringLiteral("@CHATACCEPTED:chat-%1").arg(i)
                           : QStringLiteral("@ACCEPTCHAT:%1:Shop:Visitor %2:").arg(100 + i).arg(i));
        }
        QVERIFY(StartWithOneChatShown(frames));
        WindowChats &window = *WindowChats::Instance();
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("(1) Chats"), 10000);
        const ChatsListPanel &list = *w->findChild<ChatsListPanel *>();
        const ChatAlertsPanel &alerts = *w->findChild<ChatAlertsPanel *>();
        const qint64 rowsBefore = window.RowsWritten();
        const qint64 lookedBefore = window.ChatsLookedAt();
        const qint64 comparedBefore = list.RowsCompared();
        const qint64 countedBefore = alerts.ChatsLookedAt();
        const auto answers = [this] { return server->AllReceived().count(QStringLiteral("@GETSKILLS")); };
        const int answersBefore = answers();
        QVERIFY(w->TheClient().Session().TCPSend(QStringLiteral("@BURST")));
        QTRY_COMPARE_WITH_TIMEOUT(answers(), answersBefore + 1, kStuckMs);

        const QString count = QStringLiteral("(%1) ").arg(chats + 1);
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), count + QStringLiteral("Chats"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w->windowTitle().startsWith(count), 10000);
        QCOMPARE(window.ListChats()->ListCount(), chats + 1);
        QCOMPARE(modGlobals::ChattingVisitors->WaitingFor(kMe).size(), size_t(chats + 1));
        // Named beside the chat shown, in the order they came.
        const QString named = modGlobals::WholeText(window.lblWaiting());
        QVERIFY2(named.startsWith(QStringLiteral("Waiting for you: Visitor 1, Visitor 2, ")),
                 qPrintable(named));
        QCOMPARE(named.count(QStringLiteral(", ")), chats - 1);
        QVERIFY(named.endsWith(QStringLiteral("Visitor %1").arg(chats)));
        QCOMPARE(window.GetCurrentChat()->ChatSession.ChatUID, QStringLiteral("chat-0"));
        QTRY_COMPARE_WITH_TIMEOUT(w->ListChats()->model()->rowCount(), chats + 1, 10000);

        const auto perChat = [chats](qint64 work) { return double(work) / chats; };
        const double rows = perChat(window.RowsWritten() - rowsBefore);
        const double looked = perChat(window.ChatsLookedAt() - lookedBefore);
        const double compared = perChat(list.RowsCompared() - comparedBefore);
        const double counted = perChat(alerts.ChatsLookedAt() - countedBefore);
        const QString work = QStringLiteral("per chat: %1 rows written, %2 chats looked at, %3 main rows "
                                            "compared, %4 chats counted")
                                 .arg(rows)
                                 .arg(looked)
                                 .arg(compared)
                                 .arg(counted);
        QVERIFY2(rows <= 2 && looked <= 8 && compared <= 4 && counted <= 4, qPrintable(work));
    }

    // The same on the board: a frame that changes no chat hands the board no box, and one that
    // changes or adds chats hands it their boxes only, which the page then shows in their places;
    // a chat gone has the page made again. None of the chats' visitors is listed, so no box names
    // a place: a visitor who comes into the list with a country has the boxes of that visitor's
    // chats handed over with it, without a frame of the chat's own, and a frame looks again only
    // at the boxes of the visitors it lists.
    void boardFramesWriteOnlyTheBoxesTheyChange_data()
    {
        QTest::addColumn<QStringList>("frames");
        // Boxes handed to the board; -1: the page made again.
        QTest::addColumn<int>("boxes");
        // Boxes without a place looked at again.
        QTest::addColumn<int>("looked");
        const QString cev = QStringLiteral("@CEV:");
        QTest::newRow("one-visitor list")
            << QStringList{QStringLiteral("@CV:") + visitorRecord(kHeld + 1)} << 0 << 0;
        QTest::newRow("a chat changes department")
            << QStringList{cev + chatRecord(17, QStringLiteral("Support"))} << 1 << 0;
        QTest::newRow("another operator takes a chat")
            << QStringList{cev + chatRecord(18, QStringLiteral("Sales"), 9)} << 1 << 0;
        QTest::newRow("the chat first in view changes department")
            << QStringList{cev + chatRecord(0, QStringLiteral("Support"))} << 1 << 0;
        QTest::newRow("a chat arrives") << QStringList{cev + chatRecord(kHeld)} << 1 << 0;
        QTest::newRow("two chats change, one twice")
            << QStringList{cev + chatRecord(17, QStringLiteral("Support")),
                           cev + chatRecord(kHeld - 1, QStringLiteral("Support")),
                           cev + chatRecord(kHeld - 1, QStringLiteral("Billing"))}
            << 3 << 0; // one box for each frame
        QTest::newRow("a waiting chat ends") << QStringList{QStringLiteral("@CEND:chat-17")} << -1 << 0;
        const QString country = QStringLiteral("Norway (NO)");
        QTest::newRow("a chat's visitor comes")
            << QStringList{QStringLiteral("@EV:") + chatVisitorRecord(0, country)} << 1 << 1;
        QTest::newRow("a chat's visitor comes in a one-visitor list")
            << QStringList{QStringLiteral("@CV:") + chatVisitorRecord(0, country)} << 1 << 1;
        // Addresses are the same whatever their letter case.
        QTest::newRow("a chat's visitor comes, the address in small letters")
            << QStringList{QStringLiteral("@EV:") + chatVisitorRecord(0, country, true)} << 1 << 1;
        QTest::newRow("a chat's visitor comes in a one-visitor list, the address in small letters")
            << QStringList{QStringLiteral("@CV:") + chatVisitorRecord(0, country, true)} << 1 << 1;
        QTest::newRow("a chat's visitor comes without a country")
            << QStringList{QStringLiteral("@EV:") + chatVisitorRecord(0, QString())} << 0 << 1;
        QTest::newRow("a visitor of no chat comes")
            << QStringList{QStringLiteral("@EV:") + visitorRecord(kHeld + 1)} << 0 << 0;
    }
    void boardFramesWriteOnlyTheBoxesTheyChange()
    {
        QFETCH(QStringList, frames);
        QFETCH(int, boxes);
        QFETCH(int, looked);
        modGlobals::Globals->FocusOnChats = true;
        QVERIFY(StartHoldingLists(frames, 0));
        QTRY_COMPARE_WITH_TIMEOUT(modGlobals::ChattingVisitors->ListCount(), kHeld, kStuckMs);
        HtmlView &view = *w->HTMLChatsList()->View();
        // The boxes the page holds, as "id|HTML" in its order.
        const auto pageBoxes = [&view] {
            return RunScript(view,
                             QStringLiteral("window.boxData&&document.readyState==='complete'?"
                                            "boxData.map(function(b){return b[0]+'|'+b[1];}):[]"),
                             QWebEngineScript::MainWorld)
                .toStringList();
        };
        QTRY_COMPARE_WITH_TIMEOUT(pageBoxes().size(), kHeld, kStuckMs);
        const ChatsListPanel &panel = *w->findChild<ChatsListPanel *>();
        const qint64 writtenBefore = panel.BoxesWritten();
        const qint64 lookedBefore = panel.PlacesLookedAt();
        const auto answers = [this] { return server->AllReceived().count(QStringLiteral("@GETSKILLS")); };
        const int answersBefore = answers();
        QVERIFY(w->TheClient().Session().TCPSend(QStringLiteral("@HELDLISTSSHOWN")));
        QTRY_COMPARE_WITH_TIMEOUT(answers(), answersBefore + 1, kStuckMs);

        const qint64 written = panel.BoxesWritten() - writtenBefore;
        if (boxes >= 0)
            QCOMPARE(written, qint64(boxes));
        else
            QVERIFY2(written >= kHeld - 1, qPrintable(QStringLiteral("%1 boxes written").arg(written)));
        QCOMPARE(panel.PlacesLookedAt() - lookedBefore, qint64(looked));
        // The page shows every chat as it is now, in its order, each under its own id.
        const auto ids = modGlobals::ChattingVisitors->BoardIds();
        QStringList expected;
        for (const auto &chat : modGlobals::ChattingVisitors->List()) {
            const auto id = ids.find(chat.get());
            expected << (id == ids.end() ? QString() : id->second);
        }
        QStringList shown;
        QString box17, box18, boxLast;
        QTRY_COMPARE_WITH_TIMEOUT(pageBoxes().size(), expected.size(), 10000);
        const QStringList held = pageBoxes();
        for (const QString &box : held) {
            const QString id = box.section(QLatin1Char('|'), 0, 0);
            shown << id;
            if (id == QStringLiteral("117"))
                box17 = box;
            else if (id == QStringLiteral("118"))
                box18 = box;
            else if (id == QString::number(100 + kHeld - 1))
                boxLast = box;
        }
        QCOMPARE(shown, expected);
        const QString changed = frames.join(QLatin1Char(' '));
        if (!changed.contains(QStringLiteral("@CEND")))
            QCOMPARE(box17.contains(QStringLiteral("Support")),
                     changed.contains(chatRecord(17, QStringLiteral("Support"))));
        QCOMPARE(box18.contains(QStringLiteral("Chatting To:")),
                 changed.contains(chatRecord(18, QStringLiteral("Sales"), 9)));
        QCOMPARE(boxLast.contains(QStringLiteral("Billing")), changed.contains(QStringLiteral("Billing")));
        // A box handed over is built in its place when its row is in the page: the first box shows it.
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(view,
                      QStringLiteral("document.getElementById('chat100').innerText.indexOf('Support')>=0"),
                      QWebEngineScript::MainWorld)
                .toBool(),
            changed.contains(chatRecord(0, QStringLiteral("Support"))), 10000);
        // The first box names its visitor's place once the visitor is listed with one.
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(
                view,
                QStringLiteral("document.getElementById('chat100').querySelector('.loca').innerText.trim()"),
                QWebEngineScript::MainWorld)
                .toString(),
            changed.contains(QStringLiteral("Norway")) ? QStringLiteral("Norway") : QString(), 10000);
        QCOMPARE(server->ConnectionCount(), 1);
    }

    // With thousands of chats waiting, a tick of the waiting timer costs what changes on screen:
    // one reading of the clock however many chats are held (the waits of the rows or boxes in view
    // are worked out from it), no row written, and the 30-second notice of each chat whose time
    // has come, once. On the board only the boxes in view are written.
    void aTickCostsWhatChangesOnScreen_data()
    {
        QTest::addColumn<bool>("board");
        QTest::newRow("visitors view") << false;
        QTest::newRow("chats-only view") << true;
    }
    void aTickCostsWhatChangesOnScreen()
    {
        QFETCH(bool, board);
        const QDateTime start(QDate(2026, 3, 2), QTime(14, 5, 9));
        // Owned by the clock, which the test gives back before the window goes.
        auto now = std::make_shared<QDateTime>(start);
        auto reads = std::make_shared<int>(0);
        const ScopedClock clock([now, reads] {
            ++*reads;
            return *now;
        });
        modGlobals::Globals->FocusOnChats = board;
        modGlobals::Globals->NotificationChat30 = false;

        QVERIFY(StartHoldingChats());
        ListBox &list = *w->ListChats();
        // What a box's waiting element shows, or would show when scrolled to: only the boxes near
        // the view are in the page; it holds the others' HTML and the last time written for each.
        const auto text = [this](const QString &id) {
            auto value = std::make_shared<QString>();
            w->HTMLChatsList()->View()->page()->runJavaScript(
                QStringLiteral(
                    "(function(id){var e=document.getElementById('wait'+id);if(e){return e.innerText;}"
                    "if(!window.boxData){return '(no board)';}"
                    "if(latest[id]){return latest[id][0];}for(var i=0;i<boxData.length;i++){"
                    "if(boxData[i][0]===id){var d=document.createElement('div');"
                    "d.innerHTML=boxData[i][1];return d.querySelector('#wait'+id).textContent;}}"
                    "return '(none)';})('%1')")
                    .arg(id.mid(4)),
                [value](const QVariant &v) { *value = v.toString(); });
            if (!pagescript::WaitRunning([value] { return !value->isEmpty(); }, 2000))
                qWarning("the board did not answer the script");
            return *value;
        };
        if (board)
            QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("wait%1").arg(100 + kHeld - 1)),
                                      QStringLiteral("19 Seconds"), kStuckMs);
        else
            QTRY_COMPARE_WITH_TIMEOUT(list.model()->rowCount(), kHeld, kStuckMs);
        w->WaitingTimer().stop();
        RowCounts counts(list.model());

        // The chats had waited i % 20 seconds on arrival: their notices fall due from the 11th
        // second on, a few hundred each second.
        // The first tick after the list was made orders the chats by when their notices fall due;
        // every later one looks at the chats told that second and at one that still waits.
        auto &panel = *w->findChild<ChatsListPanel *>();
        int toldBefore = 0;
        for (int elapsed = 5; elapsed <= 32; ++elapsed) {
            *now = start.addSecs(elapsed);
            *reads = 0;
            const qint64 lookedAt = panel.ChatsLookedAt();
            panel.UpdateChatsWaiting();
            list.viewport()->repaint();
            QCOMPARE(*reads, 1);
            int told = 0, due = 0;
            for (int i = 0; i < kHeld; ++i) {
                told += toldOf(i) ? 1 : 0;
                due += i % 20 + elapsed >= 30 ? 1 : 0;
            }
            QCOMPARE(told, due);
            if (elapsed > 5)
                QCOMPARE(panel.ChatsLookedAt() - lookedAt, qint64(told - toldBefore + 1));
            toldBefore = told;
        }
        QCOMPARE(counts.made + counts.removed + counts.resets, 0);
        QVERIFY(counts.rewritten.isEmpty());
        if (board) {
            // The first box is in view and counts on; the last, far below, keeps what it was made with.
            QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("wait100")), QStringLiteral("32 Seconds"), 10000);
            QCOMPARE(text(QStringLiteral("wait%1").arg(100 + kHeld - 1)), QStringLiteral("19 Seconds"));
        } else {
            QCOMPARE(list.Cell(0, 2), QStringLiteral("32 Seconds"));
            // A chat that comes in is queued for its notice as it arrives: no tick walks the
            // chats held to find it, and it is told when its time comes.
            *now = start.addSecs(33);
            w->TheClient().Dispatcher().ProcessDecodedFrame(
                QString(QStringLiteral("@CEV:") + chatRecord(kHeld)));
            QCOMPARE(list.model()->rowCount(), kHeld + 1);
            for (const int elapsed : {40, 64}) {
                *now = start.addSecs(elapsed);
                const qint64 lookedAt = panel.ChatsLookedAt();
                panel.UpdateChatsWaiting();
                QVERIFY2(
                    panel.ChatsLookedAt() - lookedAt <= 2,
                    qPrintable(QStringLiteral("%1 chats looked at").arg(panel.ChatsLookedAt() - lookedAt)));
                QCOMPARE(toldOf(kHeld), elapsed >= 63);
            }
        }
    }

    // On a board of thousands of chats only the boxes of the rows in and near the view are in the
    // page and take part in its layout, so that a waiting time written, a frame drawn, a pointer
    // moved or the engine's clean-up costs tens of boxes, not thousands. Scrolled to the end, the
    // last boxes come into view where the whole flow of boxes puts them, their waiting times and
    // colours written at once, and the first rows leave the page.
    void theBoardLaysOutOnlyTheRowsNearTheView()
    {
        const QDateTime start(QDate(2026, 3, 2), QTime(14, 5, 9));
        // Owned by the clock, which the test gives back before the window goes.
        auto now = std::make_shared<QDateTime>(start);
        const ScopedClock clock([now] { return *now; });
        modGlobals::Globals->FocusOnChats = true;
        modGlobals::Globals->NotificationChat30 = false;
        QVERIFY(StartHoldingChats());
        HtmlView &view = *w->HTMLChatsList()->View();
        const QString last = QStringLiteral("chat%1").arg(100 + kHeld - 1);
        // Which boxes take part in the layout, as "first-last count" of their numbers on the board,
        // and how many boxes the page holds.
        const auto laidOut = [&view] {
            return RunScript(
                       view,
                       QStringLiteral("(function(){var b=document.querySelectorAll('.chat'),f=-1,l=-1,n=0;"
                                      "for(var i=0;i<b.length;i++){if(b[i].getClientRects().length){"
                                      "var k=parseInt(b[i].id.substring(4))-100;if(f<0){f=k;}l=k;++n;}}"
                                      "return f+'-'+l+' '+n+' '+b.length;})()"),
                       QWebEngineScript::MainWorld)
                .toString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(laidOut().startsWith(QStringLiteral("0-")), kStuckMs);
        const QString top = laidOut();
        const int shown = top.section(QLatin1Char(' '), 1, 1).toInt();
        // A contiguous run from the first box, ending far short of the last; no other box in the page.
        QCOMPARE(top.section(QLatin1Char(' '), 0, 0), QStringLiteral("0-%1").arg(shown - 1));
        QVERIFY2(shown > 0 && shown * 10 < kHeld, qPrintable(top));
        QCOMPARE(top.section(QLatin1Char(' '), 2).toInt(), shown);
        const auto shownBy = [&view](const QString &id) {
            return RunScript(
                       view,
                       QStringLiteral("(function(e,w){return e&&w?w.innerText+'|'+e.className:'(none)';})"
                                      "(document.getElementById('chat%1'),document.getElementById('wait%1'))")
                           .arg(id),
                       QWebEngineScript::MainWorld)
                .toString();
        };
        // 40 seconds on: the first box, which had not waited, counts on; the last is not in the page.
        *now = start.addSecs(40);
        QTRY_COMPARE_WITH_TIMEOUT(shownBy(QStringLiteral("100")),
                                  QStringLiteral("40 Seconds|chat waitingchat30"), 10000);
        QCOMPARE(shownBy(last.mid(4)), QStringLiteral("(none)"));
        // The tick stops at the last box in view: of the boxes built below it, none shows the wait
        // of the latest tick, as "built below, written at that tick".
        const QString belowView =
            RunScript(
                view,
                QStringLiteral(
                    "(function(){var b=document.querySelectorAll('.chat'),n=0,w=0;"
                    "for(var i=0;i<b.length;i++){if(b[i].getBoundingClientRect().top<window.innerHeight){"
                    "continue;}++n;var e=b[i].querySelector('[data-waited]');if(e&&e.shownSecs===Math.floor("
                    "(+e.getAttribute('data-waited')+shownAt)/1000)){++w;}}return n+' '+w;})()"),
                QWebEngineScript::MainWorld)
                .toString();
        QVERIFY2(belowView.section(QLatin1Char(' '), 0, 0).toInt() > 0, qPrintable(belowView));
        QCOMPARE(belowView.section(QLatin1Char(' '), 1, 1), QStringLiteral("0"));

        // From here on no tick writes the board: what a box scrolled into view shows, the scroll wrote.
        w->WaitingTimer().stop();
        RunScript(view, QStringLiteral("window.scrollTo(0,document.documentElement.scrollHeight);"),
                  QWebEngineScript::MainWorld);
        const auto lastInView = [&view, &last] {
            return RunScript(
                       view,
                       QStringLiteral("(function(e){var r=e.getBoundingClientRect();return e.getClientRects()"
                                      ".length>0&&r.top>=0&&r.bottom<=window.innerHeight;})"
                                      "(document.getElementById('%1'))")
                           .arg(last),
                       QWebEngineScript::MainWorld)
                .toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(lastInView(), 10000);
        const QString bottom = laidOut();
        QCOMPARE(bottom.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('-'), 1).toInt(), kHeld - 1);
        QVERIFY2(bottom.section(QLatin1Char(' '), 1, 1).toInt() * 10 < kHeld, qPrintable(bottom));
        QVERIFY2(bottom.section(QLatin1Char(' '), 2).toInt() * 10 < kHeld, qPrintable(bottom));
        // It had waited 19 seconds when the page was made.
        QTRY_COMPARE_WITH_TIMEOUT(shownBy(last.mid(4)), QStringLiteral("59 Seconds|chat waitingchat30"),
                                  10000);
        // Written when it came into view (the box is in the page only while its row is near the
        // view): the time it was made with, counted on.
        QTRY_VERIFY_WITH_TIMEOUT(
            RunScript(view,
                      QStringLiteral("document.getElementById('wait%1').shownSecs!==undefined")
                          .arg(100 + kHeld - 1),
                      QWebEngineScript::MainWorld)
                .toBool(),
            10000);
        // A wider view, with more boxes to a row, keeps the box that was first in view in view.
        const QString firstInView =
            RunScript(
                view,
                QStringLiteral("(function(){var b=document.querySelectorAll('.chat');for(var i=0;i<b.length;"
                               "i++){if(b[i].getClientRects().length&&b[i].getBoundingClientRect().bottom>0){"
                               "return b[i].id;}}return '';})()"),
                QWebEngineScript::MainWorld)
                .toString();
        QVERIFY(!firstInView.isEmpty());
        const auto width = [&view] {
            return RunScript(view, QStringLiteral("window.innerWidth"), QWebEngineScript::MainWorld).toInt();
        };
        const QString inView =
            QStringLiteral(
                "(function(e){if(!e){return false;}var r=e.getBoundingClientRect();return e.getClientRects()"
                ".length>0&&r.bottom>0&&r.top<window.innerHeight;})(document.getElementById('%1'))")
                .arg(firstInView);
        // Also as the page handles the new size, before the engine paints it (a listener added after the
        // board's runs right after it): no frame shows the board without the box.
        RunScript(view,
                  QStringLiteral("window.addEventListener('resize',function(){"
                                 "window.seenAtResize=(window.seenAtResize||'')+(%1?'1':'0');});")
                      .arg(inView),
                  QWebEngineScript::MainWorld);
        const int narrow = width();
        w->resize(w->width() + 600, w->height());
        QTRY_VERIFY_WITH_TIMEOUT(width() > narrow, 10000);
        const auto seenAtResize = [&view] {
            return RunScript(view, QStringLiteral("window.seenAtResize||''"), QWebEngineScript::MainWorld)
                .toString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!seenAtResize().isEmpty(), 10000);
        const QString seen = seenAtResize();
        QVERIFY2(!seen.contains(QLatin1Char('0')),
                 qPrintable(QStringLiteral("in view at each resize: ") + seen));
        QTRY_VERIFY_WITH_TIMEOUT(RunScript(view, inView, QWebEngineScript::MainWorld).toBool(), 10000);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestHeldLists)
#include "test_heldlists.moc"
