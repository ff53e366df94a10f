// The main window's chats: the offers the server makes ("@CHAT", "@ACCEPTCHAT", "@TRANSFER",
// "@REQUESTMONITOR") and its visitor alerts ("@POPUP") as user notifications on a stand-in
// notification server, with their sounds; taking a chat's notifications away; the chats list and
// board with their waiting timer, colours and selection; the badge; and one request end to end
// from the fake server.
#include <QApplication>
#include <QFont>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>

#include "core/debugnotes.h"
#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "platform/badge.h"
#include "platform/desktopbus.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "support/chatevents.h"
#include "support/chatfixtures.h"
#include "support/chatsbench.h"
#include "support/chatwindowserver.h"
#include "support/fakelogind.h"
#include "support/fakenotifications.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/pagescript.h"
#include "support/recordingchatwindow.h"
#include "support/scopedclock.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "support/textcontrast.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/windowchats.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/chats/chattakingpanel.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/main/mainwindow.h"

using chatevents::cev;
using chatevents::Chat;

namespace {

const QStringList kCapabilities{"actions", "body", "body-markup", "sound"};

QString shown(const FakeNotifications::Shown &n)
{
    QStringList hints = n.hints.keys();
    hints.sort();
    return n.summary + QStringLiteral(" / ") + n.body + QStringLiteral(" / ") +
           n.actions.join(QLatin1Char(',')) + QStringLiteral(" / ") + hints.join(QLatin1Char('+'));
}

QString soundName(SoundPlayer::Sound s)
{
    return s == SoundPlayer::Sound::ChatRequest ? QStringLiteral("chatreq") : QStringLiteral("chatline");
}

QString clients(const QList<QPair<qint64, QString>> &operators)
{
    QStringList records;
    for (const auto &[connection, name] : operators)
        records << chatfixtures::operatorRecord(connection, name);
    return QStringLiteral("@CLIENTS:") + records.join(modGlobals::vbEscape);
}

bool samePicture(const QIcon &icon, const QString &resource)
{
    const QImage want = QImage(resource).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return icon.pixmap(want.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) == want;
}

} // namespace

class TestMainChats : public QObject
{
    Q_OBJECT

    ChatsBench bench;
    std::unique_ptr<MainWindow> &w = bench.w;
    std::unique_ptr<FakeNotifications> &server = bench.server;
    QStringList &sounds = bench.sounds;
    QStringList &sent = bench.sent;

    clsGlobals &g() { return *modGlobals::Globals; }
    void feed(const QString &frame) { w->TheClient().Dispatcher().ProcessServerData(frame.toUtf8()); }
    std::shared_ptr<clsChattingVisitor> chat(const QString &uid)
    {
        return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(uid);
    }
    QStringList listRows() const
    {
        QStringList out;
        const ListBox &list = *w->ListChats();
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 9; ++column)
                cells << list.Cell(row, column);
            out << list.RowTag(row) + QLatin1Char('=') + cells.join(QLatin1Char('|'));
        }
        return out;
    }
    void selectRow(int row)
    {
        w->ListChats()->selectionModel()->setCurrentIndex(w->ListChats()->model()->index(row, 0),
                                                          QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    }
    QString selectedTag() const
    {
        const int row = w->ListChats()->ListIndex();
        return row < 0 ? QString() : w->ListChats()->RowTag(row);
    }
private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(bench.Start());
    }
    void init() { bench.Open(); }
    void cleanup() { bench.Close(); }

    void offersAndAlerts_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("settings"); // letters: c NotificationChat off, n NotificationNew off,
                                               // u unavailable, w chat window open, t no right to
                                               // take chats, m no right to monitor
        QTest::addColumn<QStringList>("notifications");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("played");
        QTest::addColumn<QStringList>("window");

        const QString take =
            QStringLiteral(" / default,Show,take,Take / desktop-entry+resident+suppress-sound");
        const QString pictured =
            QStringLiteral(" / default,Show,%1 / desktop-entry+image-data+resident+suppress-sound");
        const QStringList none, chatreq{"chatreq"};
        const QStringList alice{cev(Chat{})};
        const QString bob = clients({{9, "Bob"}});
        const QString monitor = pictured.arg("monitor,Monitor");
        const QString alert = QStringLiteral(" / default,Show / desktop-entry+image-data+sound-name");

        QTest::newRow("@CHAT with a note")
            << none << "@CHAT:17:shop.example:Alice:VIP"
            << "" << QStringList{"New Chat Request On shop.example / Alice (VIP) Wants To Chat" + take}
            << QStringList{"@CHAT:17"} << chatreq << none;
        QTest::newRow("@CHAT without a note")
            << none << "@CHAT:17:shop.example:Alice:"
            << "" << QStringList{"New Chat Request On shop.example / Alice Wants To Chat" + take}
            << QStringList{"@CHAT:17"} << chatreq << none;
        QTest::newRow("@CHAT short of its note")
            << none << "@CHAT:17:shop.example:Alice"
            << "" << QStringList{"New Chat Request On shop.example / Alice Wants To Chat" + take}
            << QStringList{"@CHAT:17"} << chatreq << none;
        // A button that would do nothing is left out; the request is still told and heard.
        QTest::newRow("@CHAT without the right to take")
            << none << "@CHAT:17:shop.example:Alice:"
            << "t"
            << QStringList{"New Chat Request On shop.example / Alice Wants To Chat / default,Show / "
                           "desktop-entry+suppress-sound"}
            << QStringList{"@CHAT:17"} << chatreq << none;
        QTest::newRow("@TRANSFER without the right to take")
            << QStringList{bob, cev(Chat{})} << "@TRANSFER:17:9"
            << "t"
            << QStringList{"Brelvo Chat Transfer / Please pick up Alice from Bob / default,Show / "
                           "desktop-entry+image-data+suppress-sound"}
            << QStringList{"@CHAT:17"} << chatreq << none;
        QTest::newRow("@REQUESTMONITOR without the right to monitor")
            << none << "@REQUESTMONITOR:shop.example\t17\tAlice\tBob"
            << "m"
            << QStringList{"Chat Monitor Request / Bob requests that you montor\nAlice on shop.example / "
                           "default,Show / desktop-entry+image-data+suppress-sound"}
            << QStringList{"@MONITOR:17"} << chatreq << none;
        QTest::newRow("@CHAT with the setting off") << none << "@CHAT:17:shop.example:Alice:"
                                                    << "c" << none << none << none << none;
        QTest::newRow("@CHAT number with leading zeros")
            << none << "@CHAT:017:shop.example:Alice:"
            << "" << QStringList{"New Chat Request On shop.example / Alice Wants To Chat" + take}
            << QStringList{"@CHAT:17"} << chatreq << none;
        // Given to him outright, the chat waits for him, and a silent notice says so beside the
        // request's.
        const QString aliceWaits =
            QStringLiteral("Chat Waiting For You / Alice Is Waiting For You / "
                           "default,Show,show,Show Chat / desktop-entry+resident+suppress-sound");
        QTest::newRow("@ACCEPTCHAT, chat window open")
            << alice << "@ACCEPTCHAT:17:shop.example:Alice:"
            << "w" << QStringList{"New Chat Request On shop.example / Alice Wants To Chat" + take, aliceWaits}
            << QStringList{"@CHAT:17", "@SHOW:UID-17"} << chatreq
            << QStringList{"SetCurrentChat Alice by itself", "StartChat"};
        QTest::newRow("@ACCEPTCHAT, setting off, window open")
            << alice << "@ACCEPTCHAT:17:shop.example:Alice:"
            << "cw" << none << none << none << QStringList{"SetCurrentChat Alice by itself", "StartChat"};
        QTest::newRow("@ACCEPTCHAT, chat window closed")
            << alice << "@ACCEPTCHAT:17:shop.example:Alice:"
            << "" << QStringList{"New Chat Request On shop.example / Alice Wants To Chat" + take, aliceWaits}
            << QStringList{"@CHAT:17", "@SHOW:UID-17"} << chatreq << none;
        QTest::newRow("@ACCEPTCHAT for an unknown chat") << none << "@ACCEPTCHAT:17:shop.example:Alice:"
                                                         << "cw" << none << none << none << none;
        QTest::newRow("@TRANSFER of an unknown chat") << QStringList{bob} << "@TRANSFER:17:9"
                                                      << "" << none << none << none << none;
        QTest::newRow("@TRANSFER") << QStringList{bob, cev(Chat{})} << "@TRANSFER:17:9"
                                   << ""
                                   << QStringList{"Brelvo Chat Transfer / Please pick up Alice from Bob" +
                                                  pictured.arg("take,Take")}
                                   << QStringList{"@CHAT:17"} << chatreq << none;
        QTest::newRow("@TRANSFER from an unknown operator")
            << alice << "@TRANSFER:17:9"
            << "" << QStringList{"Brelvo Chat Transfer / Please pick up Alice" + pictured.arg("take,Take")}
            << QStringList{"@CHAT:17"} << chatreq << none;
        QTest::newRow("@REQUESTMONITOR with a message")
            << none << "@REQUESTMONITOR:shop.example\t017\tAlice\tBob\rPlease watch\nclosely"
            << ""
            << QStringList{"Chat Monitor Request / Please watch\nclosely\nAlice on shop.example" + monitor}
            << QStringList{"@MONITOR:17"} << chatreq << none;
        QTest::newRow("@REQUESTMONITOR, bare CR")
            << none << "@REQUESTMONITOR:shop.example\t17\tAlice\tBob\r"
            << ""
            << QStringList{"Chat Monitor Request / Bob requests that you montor\nAlice on shop.example" +
                           monitor}
            << QStringList{"@MONITOR:17"} << chatreq << none;
        QTest::newRow("@REQUESTMONITOR, no CR")
            << none << "@REQUESTMONITOR:shop.example\t17\tAlice\tBob"
            << ""
            << QStringList{"Chat Monitor Request / Bob requests that you montor\nAlice on shop.example" +
                           monitor}
            << QStringList{"@MONITOR:17"} << chatreq << none;
        QTest::newRow("@POPUP new visitor")
            << none << "@POPUP:A\t[VIP] Ann from Oslo"
            << "" << QStringList{"Brelvo New Visitor / VIP\nAnn from Oslo" + alert} << QStringList{""} << none
            << none;
        QTest::newRow("@POPUP new prospect")
            << none << "@POPUP:P\t[VIP] x\textra"
            << "" << QStringList{"Brelvo New Prospect / VIP\nx" + alert} << QStringList{""} << none << none;
        QTest::newRow("@POPUP other kind")
            << none << "@POPUP:Z\t[VIP] x"
            << "" << QStringList{"VIP / x / default,Show / desktop-entry+suppress-sound"} << QStringList{""}
            << none << none;
        QTest::newRow("@POPUP empty brackets")
            << none << "@POPUP:A\t  [] x  "
            << "" << QStringList{"Brelvo New Visitor / x" + alert} << QStringList{""} << none << none;
        QTest::newRow("@POPUP unclosed bracket")
            << none << "@POPUP:A\t[x"
            << "" << QStringList{"Brelvo New Visitor / [x" + alert} << QStringList{""} << none << none;
        QTest::newRow("@POPUP one field")
            << none << "@POPUP:A"
            << "" << QStringList{"Brelvo New Visitor / " + alert} << QStringList{""} << none << none;
        QTest::newRow("@POPUP, alerts off") << none << "@POPUP:A\t[VIP] x"
                                            << "n" << none << none << none << none;
        QTest::newRow("@POPUP, notifications unavailable") << none << "@POPUP:A\t[VIP] x"
                                                           << "u" << none << none << none << none;
    }

    void offersAndAlerts()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, frame);
        QFETCH(QString, settings);
        QFETCH(QStringList, notifications);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, played);
        QFETCH(QStringList, window);

        g().NotificationChat = !settings.contains('c');
        g().NotificationNew = !settings.contains('n');
        if (settings.contains('u'))
            g().NotificationsAvailable = false;
        g().CanChat = !settings.contains('t');
        g().CanTrain = !settings.contains('m');
        RecordingChatWindow chatWindow(bench.w->ChatWindows(), settings.contains('w'));
        chatWindow.calls.clear();
        for (const QString &f : before)
            feed(f);
        feed(frame);
        bench.Settle(int(notifications.size()));
        QStringList got;
        for (const auto &n : server->notifications)
            got << shown(n);
        QCOMPARE(got, notifications);
        QCOMPARE(w->findChild<ChatAlertsPanel *>()->NotificationM()->DeliveredKeys(), keys);
        QCOMPARE(sounds, played);
        QCOMPARE(chatWindow.calls, window);
        QVERIFY(sent.isEmpty());
    }

    void takingAChatAwayItsNotifications_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("removing 17") << "remove" << QStringList{"@MONITOR:17", "@CHAT:18"};
        QTest::newRow("another operator takes 17") << "taken" << QStringList{"@MONITOR:17", "@CHAT:18"};
        // Alice's 30-second notice took the place of her request's: one request notice a chat.
        QTest::newRow("a chat arriving taken")
            << "arrives" << QStringList{"@CHAT:17", "@CHAT:17", "@CHAT:17", "@MONITOR:17", "@CHAT:18"};
    }

    void takingAChatAwayItsNotifications()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, left);
        feed(clients({{9, "Bob"}}));
        feed(cev(Chat{}));
        feed(cev(Chat{"UID-18", 18, "Carol"}));
        const auto alice = chat("UID-17");
        feed("@CHAT:17:shop.example:Alice:");
        w->findChild<ChatAlertsPanel *>()->NotificationChat(alice);
        feed("@TRANSFER:17:9");
        w->findChild<ChatAlertsPanel *>()->NotificationNewMessage(alice, QStringLiteral("Hello"));
        feed("@REQUESTMONITOR:shop.example\t17\tAlice\tBob");
        feed("@CHAT:18:shop.example:Carol:");
        bench.Settle(6, 5);

        if (how == QLatin1String("remove"))
            w->findChild<ChatAlertsPanel *>()->RemoveChatNotice(17);
        else if (how == QLatin1String("taken"))
            feed(cev(Chat{"UID-17", 17, "Alice", 9}));
        else
            feed(cev(Chat{"UID-19", 19, "Dora", 9}));
        QTRY_COMPARE(w->findChild<ChatAlertsPanel *>()->NotificationM()->DeliveredKeys(), left);
        QTRY_COMPARE(server->Open().size(), left.size());
    }

    void listRowsTagsPicturesAndPane()
    {
        feed(clients({{9, "Bob"}}));
        QVERIFY(w->ListChats()->isHidden());
        QVERIFY(!g().ChatListVisible);
        QVERIFY(!w->WaitingTimer().isActive());

        feed(cev(Chat{}));
        Chat carol{"UID-18", 18, "Carol", 9, "blog.example"};
        carol.monitoredBy = QStringLiteral("Dan");
        carol.language = QStringLiteral("de");
        carol.translating = true;
        feed(cev(carol));
        auto other = std::make_shared<clsChattingVisitor>();
        other->Connection = 9;
        other->Name = QStringLiteral("Bob");
        other->ChatSession.ChatUID = QStringLiteral("O9");
        other->ChatSession.IsOtherOperator = true;
        modGlobals::ChattingVisitors->Append(other);
        w->findChild<ChatsListPanel *>()->UpdateChatsList();

        QCOMPARE(listRows(), (QStringList{"UID-17=Alice (Waiting)|shop.example|||en||Sales||Billing",
                                          "UID-18=Carol|blog.example||Bob|de|Yes|Sales|Dan|Billing"}));
        auto *model = qobject_cast<QStandardItemModel *>(w->ListChats()->model());
        QVERIFY(samePicture(model->item(0, 0)->icon(), QStringLiteral(":/lists/bluedelay.png")));
        QVERIFY(samePicture(model->item(1, 0)->icon(), QStringLiteral(":/lists/chatting.png")));
        QCOMPARE(model->item(0, 2)->data(ChatsListPanel::CellTagRole).toString(), QStringLiteral("0"));
        QVERIFY(!w->ListChats()->isHidden());
        QVERIFY(!w->SeparatorChats()->isHidden());
        QVERIFY(g().ChatListVisible);
        QVERIFY(w->WaitingTimer().isActive());

        // Only the operator chat left: the pane goes and the timer stops.
        modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("UID-17"));
        modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("UID-18"));
        w->findChild<ChatsListPanel *>()->UpdateChatsList();
        QVERIFY(listRows().isEmpty());
        QVERIFY(w->ListChats()->isHidden());
        QVERIFY(w->SeparatorChats()->isHidden());
        QVERIFY(!g().ChatListVisible);
        QVERIFY(!w->WaitingTimer().isActive());
    }

    // The rows of one operator's chats follow his name through every operators list, also once
    // they were written while the board showed the chats: the list comes back with his rows named
    // one at a time, and a later list that gives him his earlier name again reaches all of them.
    void anOperatorsRowsFollowHisNameAcrossTheBoard()
    {
        const auto named = [this] {
            return QStringList{w->ListChats()->Cell(0, 3), w->ListChats()->Cell(1, 3)};
        };
        feed(clients({{9, "Bob"}}));
        feed(cev(Chat{"UID-17", 17, "Alice", 9}));
        feed(cev(Chat{"UID-18", 18, "Carol", 9}));
        QCOMPARE(named(), (QStringList{"Bob", "Bob"}));
        g().FocusOnChats = true;
        w->ChangeView();
        feed(clients({{9, "Bobby"}}));
        g().FocusOnChats = false;
        w->ChangeView();
        QCOMPARE(named(), (QStringList{"Bobby", "Bobby"}));
        feed(clients({{9, "Bob"}}));
        QCOMPARE(named(), (QStringList{"Bob", "Bob"}));
    }

    void theSelectionFollowsTheChat()
    {
        g().CanChat = true;
        feed(cev(Chat{}));
        feed(cev(Chat{"UID-18", 18, "Carol"}));
        QVERIFY(selectedTag().isEmpty());
        feed(cev(Chat{"UID-19", 19, "Dora"}));
        QCOMPARE(w->ListChats()->ListIndex(), -1);

        selectRow(0);
        feed(cev(Chat{"UID-20", 20, "Eve"}));
        QCOMPARE(selectedTag(), QStringLiteral("UID-17"));
        QCOMPARE(w->ListChats()->ListIndex(), 0);

        selectRow(1);
        modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("UID-17"));
        w->findChild<ChatsListPanel *>()->UpdateChatsList();
        QCOMPARE(selectedTag(), QStringLiteral("UID-18"));
        QCOMPARE(w->ListChats()->ListIndex(), 0);

        // Another operator takes the selected chat: no click, yet Chat must no longer offer it.
        QVERIFY(w->MenuItem(QStringLiteral("miChat"))->isEnabled());
        feed(cev(Chat{"UID-18", 18, "Carol", 9}));
        QCOMPARE(selectedTag(), QStringLiteral("UID-18"));
        QVERIFY(!w->MenuItem(QStringLiteral("miChat"))->isEnabled());

        modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("UID-18"));
        w->findChild<ChatsListPanel *>()->UpdateChatsList();
        QCOMPARE(w->ListChats()->ListIndex(), -1);
        QVERIFY(!w->MenuItem(QStringLiteral("miChat"))->isEnabled());
    }

    // Rows that something else has moved or taken away no longer stand for the chats in order: the
    // next change of a chat writes every row again, each from its own chat.
    void rowsMovedElsewhereAreWrittenAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("sorted") << "sorted";
        QTest::newRow("a row taken out and put back") << "moved";
        QTest::newRow("emptied") << "emptied";
    }
    void rowsMovedElsewhereAreWrittenAgain()
    {
        QFETCH(QString, how);
        feed(cev(Chat{}));
        feed(cev(Chat{"UID-18", 18, "Carol"}));
        feed(cev(Chat{"UID-19", 19, "Dora"}));
        auto *model = qobject_cast<QStandardItemModel *>(w->ListChats()->model());
        if (how == QLatin1String("sorted")) {
            model->sort(0, Qt::DescendingOrder);
        } else if (how == QLatin1String("moved")) {
            model->insertRow(2, model->takeRow(0));
        } else {
            w->ListChats()->DeleteAllRows();
        }
        Chat carol{"UID-18", 18, "Carol"};
        carol.language = QStringLiteral("de");
        feed(cev(carol));
        QCOMPARE(listRows(), (QStringList{"UID-17=Alice (Waiting)|shop.example|||en||Sales||Billing",
                                          "UID-18=Carol (Waiting)|shop.example|||de||Sales||Billing",
                                          "UID-19=Dora (Waiting)|shop.example|||en||Sales||Billing"}));
    }

    void frequentChangesDoNotHoldTheWaitingTimerBack()
    {
        QSignalSpy ticks(&w->WaitingTimer(), &QTimer::timeout);
        feed(cev(Chat{}));
        QVERIFY(w->WaitingTimer().isActive());
        for (int i = 0; i < 8 && ticks.isEmpty(); ++i) {
            QTest::qWait(100);
            feed(cev(Chat{"UID-18", 18, "Carol"}));
        }
        QVERIFY(!ticks.isEmpty());
    }

    // The tick goes on only while a chat waits: the first tick after the last waiting chat was
    // taken, or went from the list while something still holds it, stops it, in the list and on
    // the board alike. A chat that still waits keeps it going. A taken chat stays in the list
    // throughout, so that no rebuild empties the list and stops the timer on its own.
    void theTickStopsOnceNoChatWaits_data()
    {
        QTest::addColumn<bool>("board");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("anotherWaits");
        for (const bool board : {false, true}) {
            const char *view = board ? "board, " : "list, ";
            QTest::addRow("%staken by another operator", view) << board << "another" << false;
            QTest::addRow("%staken by me", view) << board << "mine" << false;
            QTest::addRow("%sgone, still waiting", view) << board << "gone" << false;
            QTest::addRow("%staken, another still waits", view) << board << "another" << true;
        }
    }
    void theTickStopsOnceNoChatWaits()
    {
        QFETCH(bool, board);
        QFETCH(QString, how);
        QFETCH(bool, anotherWaits);
        g().FocusOnChats = board;
        w->ChangeView();
        auto &panel = *w->findChild<ChatsListPanel *>();
        feed(chatevents::inState(QStringLiteral("another"), 18, QStringLiteral("Carol")));
        feed(chatevents::inState(QStringLiteral("waiting")));
        if (anotherWaits)
            feed(chatevents::inState(QStringLiteral("waiting"), 19, QStringLiteral("Dora")));
        QVERIFY(w->WaitingTimer().isActive());
        // The ticks find Alice waiting: the first waiting chat of the list, which a walk meets first.
        panel.WaitingTimer_Action();
        panel.WaitingTimer_Action();
        QVERIFY(w->WaitingTimer().isActive());

        // Kept alive past its removal, as a notice or the chat window may keep it.
        const auto alice = chat(QStringLiteral("UID-17"));
        if (how == QLatin1String("gone")) {
            modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("UID-17"));
            panel.UpdateChatsList();
        } else {
            feed(chatevents::inState(how));
        }
        QVERIFY(alice);
        QCOMPARE(modGlobals::ChattingVisitors->ListCount(), anotherWaits ? 3 : 2 - int(how == "gone"));
        panel.WaitingTimer_Action();
        QCOMPARE(w->WaitingTimer().isActive(), anotherWaits);
        panel.WaitingTimer_Action();
        QCOMPARE(w->WaitingTimer().isActive(), anotherWaits);
    }

    // A chat he took that waits for him keeps the tick going, in the list and on the board, and
    // starts it when no chat waits in the queue, whether the board takes its box alone or is made
    // whole (another chat went from the list meanwhile); the first tick after it stopped waiting
    // (his line went out) has the list or board written again and stops. A chat merely taken here,
    // not waiting for him, keeps no tick going.
    void aChatWaitingForHimKeepsTheTickGoing_data()
    {
        QTest::addColumn<bool>("board");
        QTest::addColumn<bool>("whole");
        QTest::newRow("list") << false << false;
        QTest::newRow("list, walked") << false << true;
        QTest::newRow("board") << true << false;
        QTest::newRow("board, made whole") << true << true;
    }
    void aChatWaitingForHimKeepsTheTickGoing()
    {
        QFETCH(bool, board);
        QFETCH(bool, whole);
        QDateTime now = chatfixtures::T0;
        const ScopedClock clock([&now] { return now; });
        g().FocusOnChats = board;
        w->ChangeView();
        auto &panel = *w->findChild<ChatsListPanel *>();
        Chat alice;
        alice.talkingTo = g().MyConnection;
        feed(cev(alice));
        feed(cev(Chat{"UID-18", 18, "Carol", 9}));
        panel.WaitingTimer_Action();
        QVERIFY(!w->WaitingTimer().isActive());

        QVERIFY(modGlobals::ChattingVisitors->ReachedMe(chat(QStringLiteral("UID-17"))));
        if (whole)
            modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("UID-18"));
        const qint64 noted = panel.BoxesNoted();
        panel.UpdateChatsList();
        // Made whole, the board notes every box again; otherwise only hands Alice's over.
        if (board)
            QCOMPARE(panel.BoxesNoted() - noted, qint64(whole ? 1 : 0));
        QVERIFY(w->WaitingTimer().isActive());
        now = now.addSecs(5);
        panel.WaitingTimer_Action();
        QVERIFY(w->WaitingTimer().isActive());

        modGlobals::ChattingVisitors->AnsweredByMe(*chat(QStringLiteral("UID-17")));
        now = now.addSecs(5);
        const qint64 written = panel.BoxesWritten();
        panel.WaitingTimer_Action();
        QVERIFY(!w->WaitingTimer().isActive());
        if (board)
            QCOMPARE(panel.BoxesWritten(), written + 1);
        else
            QCOMPARE(w->ListChats()->Cell(0, 2), QStringLiteral("5 Seconds"));
    }

    // A tick draws again only the cells on screen whose text it changes: a waiting time changes
    // once a second and the tick comes twice; the row of a taken chat holds still.
    void aTickDrawsOnlyTheCellsItChanges()
    {
        QDateTime now = chatfixtures::T0;
        const ScopedClock clock([&now] { return now; });
        feed(cev(Chat{}));
        feed(cev(Chat{"UID-18", 18, "Carol", 9}));
        // The ticks come from the test, and the window is laid out with its web views and active
        // before anything is counted: each of those draws the whole list again.
        w->WaitingTimer().stop();
        w->HTMLChatsList()->View();
        w->VisitDetail().Page().View();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        ListBox &list = *w->ListChats();
        auto &panel = *w->findChild<ChatsListPanel *>();
        struct Paints : QObject
        {
            QRegion region;
            int count = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint) {
                    region += static_cast<QPaintEvent *>(event)->region();
                    ++count;
                }
                return false;
            }
        } paints;
        list.viewport()->installEventFilter(&paints);
        const auto drawn = [&paints] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const QRegion region = paints.region;
            paints.region = QRegion();
            paints.count = 0;
            return region;
        };
        // The first tick learns what the rows on screen show. Then the window settles (a layout
        // after its first show draws the whole list again): nothing is drawn for a second.
        panel.UpdateChatsWaiting();
        QTRY_VERIFY(paints.count > 0);
        QElapsedTimer quiet;
        quiet.start();
        int seen = paints.count;
        const auto settled = [&] {
            if (paints.count != seen) {
                seen = paints.count;
                quiet.start();
            }
            return quiet.elapsed() > 1000;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kStuckMs);
        drawn();

        const QRect waited = list.visualRect(list.model()->index(0, 2));
        now = now.addMSecs(500);
        panel.UpdateChatsWaiting();
        QCOMPARE(list.Cell(0, 2), QString());
        QVERIFY(drawn().isEmpty());
        now = now.addMSecs(500);
        panel.UpdateChatsWaiting();
        QCOMPARE(list.Cell(0, 2), QStringLiteral("1 Seconds"));
        QTRY_VERIFY(paints.count > 0);
        const QRegion region = drawn();
        QVERIFY(region.contains(waited));
        for (const auto &[row, column] : {std::pair(0, 0), std::pair(0, 1), std::pair(1, 0), std::pair(1, 2)})
            QVERIFY2(!region.intersects(list.visualRect(list.model()->index(row, column))),
                     qPrintable(QStringLiteral("row %1, column %2 drawn").arg(row).arg(column)));
    }

    void listColours_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("column");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor white(Qt::white), blue(0x11, 0x51, 0xE6), green(0x00, 0xFF, 0x00), red(0xFF, 0x00, 0x00),
            grey(0x33, 0x33, 0x33), black(Qt::black);
        QTest::newRow("29 s") << "29" << false << false << 2 << white << grey;
        QTest::newRow("30 s") << "30" << false << false << 2 << green << black;
        QTest::newRow("59 s") << "59" << false << false << 2 << green << black;
        QTest::newRow("60 s") << "60" << false << false << 2 << red << black;
        QTest::newRow("600 s, another column") << "600" << false << false << 1 << white << grey;
        QTest::newRow("60 s, Chatting To filled") << "60" << true << false << 2 << white << grey;
        QTest::newRow("29 s, selected") << "29" << false << true << 2 << blue << white;
        QTest::newRow("30 s, selected") << "30" << false << true << 2 << green << black;
        QTest::newRow("60 s, selected") << "60" << false << true << 2 << red << black;
        QTest::newRow("selected, another column") << "60" << false << true << 0 << blue << white;
    }

    void listColours()
    {
        QFETCH(QString, tag);
        QFETCH(bool, taken);
        QFETCH(bool, selected);
        QFETCH(int, column);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        feed(clients({{9, "Bob"}}));
        feed(cev(Chat{"UID-17", 17, "Alice", taken ? 9 : 0}));
        feed(cev(Chat{"UID-18", 18, "Carol"}));
        auto *model = qobject_cast<QStandardItemModel *>(w->ListChats()->model());
        model->item(0, 2)->setData(tag, ChatsListPanel::CellTagRole);
        if (selected)
            selectRow(0);
        const ChatsListPanel *panel = w->findChild<ChatsListPanel *>();
        const QColor paintedBackground = panel->ListChats_CellBackgroundPaint(0, column);
        const QColor paintedText = panel->ListChats_CellTextPaint(0, column);
        QCOMPARE(paintedBackground, background);
        QCOMPARE(paintedText, text);
        // Every cell's text reads on it, on the waiting colours too.
        QVERIFY(textcontrast::Contrast(paintedText, paintedBackground) >= 4.5);
        // Below the last row: the plain background.
        QCOMPARE(w->findChild<ChatsListPanel *>()->ListChats_CellBackgroundPaint(5, 2), QColor(Qt::white));
    }

    void waitingTimesColourTheCell()
    {
        const chatfixtures::FixedClock clock;
        feed(cev(Chat{}));
        chat("UID-17")->ConnectedDate = chatfixtures::T0.addSecs(-45);
        w->findChild<ChatsListPanel *>()->UpdateChatsList();
        QCOMPARE(w->ListChats()->Cell(0, 2), QStringLiteral("45 Seconds"));
        QCOMPARE(w->findChild<ChatsListPanel *>()->ListChats_CellBackgroundPaint(0, 2),
                 QColor(0x00, 0xFF, 0x00));
    }

    // A chat taken here and not yet started shows the wait as it was at the last change of the
    // list; every later change brings it up to date, whichever chat it was that changed.
    void aTakenChatsWaitFollowsEveryChange()
    {
        QDateTime now = chatfixtures::T0;
        const ScopedClock clock([&now] { return now; });
        Chat alice;
        alice.talkingTo = g().MyConnection;
        alice.seconds = 20;
        feed(cev(alice));
        const auto waited = [this] {
            return w->ListChats()->Cell(0, 2) + QLatin1Char('/') +
                   w->ListChats()->model()->index(0, 2).data(ChatsListPanel::CellTagRole).toString();
        };
        QCOMPARE(waited(), QStringLiteral("20 Seconds/20"));
        now = now.addSecs(15);
        feed(cev(Chat{"UID-18", 18, "Carol"}));
        QCOMPARE(waited(), QStringLiteral("35 Seconds/35"));
        chat("UID-17")->ChatSession.HasStartedChatting = true;
        chat("UID-17")->ChatSession.StartDate = now;
        chat("UID-17")->Changed();
        now = now.addSecs(15);
        feed(cev(Chat{"UID-18", 18, "Carol", 0, "blog.example"}));
        QCOMPARE(waited(), QStringLiteral("35 Seconds/35"));
    }

    // Fields of megabytes show cut, with the chat's marks still behind the name, and the notice at
    // 30 seconds names the visitor cut too; the chats model keeps them whole. The tick changes no
    // cell: the waiting cells read their chat when painted, so they show the time all the same.
    void longFieldsShownCutAndTheTickRewritesNothing()
    {
        QDateTime now = chatfixtures::T0;
        const ScopedClock clock([&now] { return now; });
        g().NotificationChat30 = true;
        const QString name(10 << 20, QLatin1Char('n'));
        const QString domain(1 << 20, QLatin1Char('d'));
        Chat alice;
        alice.name = name;
        alice.domain = domain;
        alice.seconds = 20;
        feed(cev(alice));
        feed(QStringLiteral("@1:17"));
        const QString cutName = name.left(1000) + QChar(0x2026);
        QCOMPARE(w->ListChats()->Cell(0, 0), cutName + QStringLiteral(" (Typing) (Waiting)"));
        QCOMPARE(w->ListChats()->Cell(0, 1), domain.left(1000) + QChar(0x2026));
        QCOMPARE(chat("UID-17")->Name, name);
        QCOMPARE(w->ListChats()->Cell(0, 2), QStringLiteral("20 Seconds"));

        QSignalSpy changed(w->ListChats()->model(), &QAbstractItemModel::dataChanged);
        now = now.addSecs(15);
        w->findChild<ChatsListPanel *>()->UpdateChatsWaiting();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(w->ListChats()->Cell(0, 2), QStringLiteral("35 Seconds"));
        QCOMPARE(w->ListChats()->model()->index(0, 2).data(ChatsListPanel::CellTagRole).toString(),
                 QStringLiteral("35"));
        bench.Settle(1);
        QCOMPARE(server->notifications.size(), 1);
        QCOMPARE(server->notifications.first().body, cutName + QStringLiteral(" Is Waiting"));
    }

    void theBoard()
    {
        g().FocusOnChats = true;
        w->ChangeView();
        w->findChild<ChatsListPanel *>()->UpdateChatsList();
        QVERIFY(!w->WaitingTimer().isActive());
        QVERIFY(w->ListChats()->isHidden());
        QVERIFY(!g().ChatListVisible);

        // A chat I monitor is shown, but nobody waits for me.
        feed(cev(Chat{}));
        chat("UID-17")->ChatSession.IsMonitoredByMe = true;
        chat("UID-17")->Changed();
        w->WaitingTimer().stop();
        w->findChild<ChatsListPanel *>()->UpdateChatsList();
        QVERIFY(!w->WaitingTimer().isActive());

        feed(cev(Chat{"UID-18", 18, "Carol"}));
        QVERIFY(w->WaitingTimer().isActive());
        const auto page = std::make_shared<QString>();
        // The view is made here: its first page is waited for as long as a start may take.
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(w->HTMLChatsList()->View(), page, QStringLiteral("id=\"chat18\"")),
                                 kStuckMs);
        QVERIFY(page->contains(QStringLiteral("Carol")));

        modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("UID-17"));
        modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("UID-18"));
        w->findChild<ChatsListPanel *>()->UpdateChatsList();
        QVERIFY(!w->WaitingTimer().isActive());
    }

    // The board counts its waiting times on by itself, and they turn over with the whole seconds
    // since its page was made: the tick, twice a second, hands the page the time only when such a
    // second has begun (each hand-over is a round trip to the engine's renderer), and a page made
    // again gets the first tick whatever second the old one was at. "handed" is the time the page
    // holds after each tick (ms since it was made).
    void theBoardIsHandedTheTimeOncePerSecond_data()
    {
        QTest::addColumn<QList<int>>("ticks");   // ms after the page in view was made
        QTest::addColumn<int>("madeAgainAfter"); // the tick after which the page is made again; -1 none
        QTest::addColumn<QList<int>>("handed");
        QTest::newRow("twice a second")
            << QList<int>{0, 500, 1000, 1500, 2000, 2500} << -1 << QList<int>{0, 0, 1000, 1000, 2000, 2000};
        QTest::newRow("uneven ticks") << QList<int>{300, 999, 1000, 1999, 2600, 2601} << -1
                                      << QList<int>{300, 300, 1000, 1000, 2600, 2600};
        QTest::newRow("a late tick") << QList<int>{400, 2900, 3100} << -1 << QList<int>{400, 2900, 3100};
        QTest::newRow("the clock set back")
            << QList<int>{1500, 200, 700, -300, -900} << -1 << QList<int>{1500, 200, 200, -300, -300};
        QTest::newRow("the page made again")
            << QList<int>{1200, 1300, 1700} << 0 << QList<int>{1200, 1300, 1300};
    }
    void theBoardIsHandedTheTimeOncePerSecond()
    {
        QFETCH(QList<int>, ticks);
        QFETCH(int, madeAgainAfter);
        QFETCH(QList<int>, handed);
        QDateTime now = chatfixtures::T0;
        const ScopedClock clock([&now] { return now; });
        g().FocusOnChats = true;
        w->ChangeView();
        feed(cev(Chat{}));
        feed(cev(Chat{"UID-18", 18, "Carol"}));
        // The ticks come from the test only: the timer would tick while the page loads.
        w->WaitingTimer().stop();
        HtmlView &view = *w->HTMLChatsList()->View();
        QVERIFY(WaitPageUp(view));
        auto &panel = *w->findChild<ChatsListPanel *>();
        QDateTime made = now;
        QList<int> got;
        for (int k = 0; k < ticks.size(); ++k) {
            now = made.addMSecs(ticks[k]);
            panel.UpdateChatsWaiting();
            got << RunScript(view, QStringLiteral("shownAt"), QWebEngineScript::MainWorld).toInt();
            if (k == madeAgainAfter) {
                RunScript(view, QStringLiteral("window.oldPage=true"), QWebEngineScript::MainWorld);
                modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("UID-18"));
                panel.UpdateChatsList();
                w->WaitingTimer().stop();
                made = now;
                QVERIFY(WaitPageUp(view));
                QCOMPARE(RunScript(view, QStringLiteral("typeof oldPage"), QWebEngineScript::MainWorld),
                         QVariant(QStringLiteral("undefined")));
            }
        }
        QCOMPARE(got, handed);
    }

    void theBadge()
    {
        BadgeSpy spy(bench.NextConnection(QStringLiteral("spy")));
        const QString title = w->windowTitle();
        feed(cev(Chat{}));
        feed(cev(Chat{"UID-18", 18, "Carol"}));
        feed(cev(Chat{"UID-19", 19, "Dora"}));
        QCOMPARE(w->findChild<ChatAlertsPanel *>()->DockBadge()->Count(), 3);
        feed(cev(Chat{"UID-18", 18, "Carol", 9}));
        chat("UID-19")->ChatSession.IsMonitoredByMe = true;
        chat("UID-19")->Changed();
        w->findChild<ChatsListPanel *>()->UpdateChatsList();
        QCOMPARE(w->findChild<ChatAlertsPanel *>()->DockBadge()->Count(), 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("(1) ") + title);
        chat("UID-17")->ChatSession.IsFinishedByVisitor = true;
        chat("UID-17")->Changed();
        w->findChild<ChatsListPanel *>()->UpdateChatsList();
        QCOMPARE(w->findChild<ChatAlertsPanel *>()->DockBadge()->Count(), 0);
        QCOMPARE(w->windowTitle(), title);
        QTRY_COMPARE(spy.updates.size(), 6); // 1, 2, 3, 2, 1, 0
        QCOMPARE(spy.updates.last().count, 0);
        QVERIFY(!spy.updates.last().visible);
        QCOMPARE(spy.updates.first().uri, QStringLiteral("application://BrelvoClient.desktop"));
    }

    void theWayOutTakesEveryNotificationAway()
    {
        feed(cev(Chat{}));
        feed("@CHAT:17:shop.example:Alice:");
        feed("@REQUESTMONITOR:shop.example\t18\tCarol\tBob");
        bench.Settle(2);
        w->close();
        QTRY_COMPARE(server->closeCalls.size(), 2);
        QVERIFY(server->Open().isEmpty());
    }
};

// One request from the fake server to the operator: notification with its button, the sound, the
// badge and the title, a box on the board; and alike after the connection was lost and made again.
// A chat he took, waiting for him until his first line goes out.
class TestMainChatsLive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aRequestReachesTheOperator()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        PrivateBus bus;
        if (!bus.Start())
            QFAIL(qPrintable(bus.Error()));
        // Connection names are process-wide: these must not be the other test's.
        const QDBusConnection client = bus.Connect(QStringLiteral("live-client"));
        DesktopBus::SetSession(&client);
        FakeNotifications notifications(bus.Connect(QStringLiteral("live-server")), kCapabilities);
        QVERIFY(notifications.Register());
        BadgeSpy badge(bus.Connect(QStringLiteral("live-spy")));

        modGlobals::CreateObjects();
        auto &g = *modGlobals::Globals;
        g.AppName = QStringLiteral("Brelvo");
        g.NotificationChat = true;
        g.FocusOnChats = true;
        FakeServer server;
        QVERIFY(server.ListenPlain());
        FakeScript first = FakeScript::FullLogin();
        first.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
            .Pause(100)
            .Send(cev(Chat{}))
            .Send(QStringLiteral("@CHAT:17:shop.example:Alice:"))
            .Expect(QStringLiteral("@NEVER"));
        FakeScript second = FakeScript::FullLogin();
        second.Pause(100)
            .Send(cev(Chat{"UID-18", 18, "Carol"}))
            .Send(QStringLiteral("@CHAT:18:shop.example:Carol:"))
            .Expect(QStringLiteral("@NEVER"));
        server.SetScripts({first, second});
        LogInToFakeServer(server);

        DebugNotes::Clear();
        MainWindow w;
        QStringList played;
        connect(w.findChild<ChatAlertsPanel *>()->Sounds(), &SoundPlayer::played, &w,
                [&played](SoundPlayer::Sound s) { played << soundName(s); });
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();

        QVERIFY(WaitLoggedIn(server));
        QTRY_COMPARE_WITH_TIMEOUT(notifications.notifications.size(), 1, 10000);
        QCOMPARE(shown(notifications.notifications.first()),
                 QStringLiteral(
                     "New Chat Request On shop.example / Alice Wants To Chat / default,Show,take,Take / "
                     "desktop-entry+resident+suppress-sound"));
        QCOMPARE(played, QStringList{"chatreq"});
        // The program's own sounds were read from its resources.
        for (const QString &note : DebugNotes::Recent())
            QVERIFY2(!note.contains(QStringLiteral("stays silent")), qPrintable(note));
        QTRY_COMPARE(badge.updates.size(), 1);
        QCOMPARE(badge.updates.first().count, 1);
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("(1) Brelvo Client")));
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(w.HTMLChatsList()->View(), page, QStringLiteral("id=\"chat17\"")),
                                 10000);

        // The connection drops; the client logs in again on its own and the next request is notified alike.
        server.CloseAll();
        QTRY_COMPARE_WITH_TIMEOUT(notifications.notifications.size(), 2, 15000);
        QCOMPARE(notifications.notifications.last().summary,
                 QStringLiteral("New Chat Request On shop.example"));
        QCOMPARE(notifications.notifications.last().body, QStringLiteral("Carol Wants To Chat"));
        QCOMPARE(played, (QStringList{"chatreq", "chatreq"}));
        QTRY_COMPARE(w.findChild<ChatAlertsPanel *>()->DockBadge()->Count(), 1);
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("(1) Brelvo Client")));
        w.close();
        DesktopBus::SetSession(nullptr);
    }

    // He takes Alice's chat on the fake server: while it waits for him, its wait in the main window
    // counts on with the clock from her request, in the list or on the board; his first line stops
    // it there, where it stays, and the tick, which went on for it alone, stops.
    void aChatWaitingForHimCountsUntilHisLine_data()
    {
        QTest::addColumn<bool>("board");
        QTest::newRow("list") << false;
        QTest::newRow("board") << true;
    }
    void aChatWaitingForHimCountsUntilHisLine()
    {
        QFETCH(bool, board);
        QApplication::setQuitOnLastWindowClosed(false);
        const auto now = std::make_shared<QDateTime>(chatfixtures::T0);
        const ScopedClock clock([now] { return *now; });
        chatserver::FreshOperator();
        modGlobals::Globals->FocusOnChats = board;
        FakeScript script = chatserver::UpToTheRequest();
        chatserver::Accepting(script);
        script.Expect(QStringLiteral("@NEVER"));
        chatserver::MainWindowOnServer on;
        MainWindow &w = on.LogIn(script);
        const auto stop = qScopeGuard([&on] { on.Stop(); });
        WindowChats &chatWindow = on.Take();
        const auto alice = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("UID-17"));
        QVERIFY(alice && alice->WaitsFor(modGlobals::Globals->MyConnection));
        auto &panel = *w.findChild<ChatsListPanel *>();
        // What the main window shows as her wait: the list's cell, or the box's waiting element.
        const auto shown = [&]() -> QString {
            if (!board) {
                const ListBox &list = *w.ListChats();
                for (int row = 0; row < list.model()->rowCount(); ++row) {
                    if (list.RowTag(row) == u"UID-17")
                        return list.Cell(row, 2);
                }
                return QStringLiteral("(no row)");
            }
            return RunScript(*w.HTMLChatsList()->View(),
                             QStringLiteral("(function(){var e=document.getElementById('wait17');"
                                            "return e?e.textContent:'(no box)';})()"),
                             QWebEngineScript::MainWorld)
                .toString();
        };
        const auto at = [&](int seconds) {
            *now = chatfixtures::T0.addSecs(seconds);
            panel.UpdateChatsWaiting();
        };
        // The main window marks her as waiting for him at its next rebuild, which the chat window,
        // shown at once on his take, asks for as it opens.
        const auto marked = [&]() {
            if (board)
                return RunScript(*w.HTMLChatsList()->View(),
                                 QStringLiteral("(function(){var b=document.getElementById('chat17');"
                                                "return !!b && b.classList.contains('waitingforyou');})()"),
                                 QWebEngineScript::MainWorld)
                    .toBool();
            const ListBox &list = *w.ListChats();
            for (int row = 0; row < list.model()->rowCount(); ++row) {
                if (list.RowTag(row) == u"UID-17")
                    return list.model()->index(row, 0).data(Qt::FontRole).value<QFont>().bold();
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(marked(), 5000);
        at(25);
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringLiteral("25 Seconds"), 5000);
        QVERIFY(w.WaitingTimer().isActive());
        at(40);
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringLiteral("40 Seconds"), 5000);

        chatWindow.txtChat()->clear();
        QTest::keyClicks(chatWindow.txtChat(), QStringLiteral("Hi there"));
        QTest::keyClick(chatWindow.txtChat(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(on.server->AllReceived().contains(QStringLiteral("@SENDTO:17\tHi there")),
                                 5000);
        QVERIFY(!alice->WaitsFor(modGlobals::Globals->MyConnection));
        at(70);
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringLiteral("40 Seconds"), 5000);
        QVERIFY(!w.WaitingTimer().isActive());
        at(90);
        QTest::qWait(200);
        QCOMPARE(shown(), QStringLiteral("40 Seconds"));
    }
};

BRELVO_WIDGET_TEST_MAIN2(TestMainChats, TestMainChatsLive)
#include "test_mainchats.moc"
