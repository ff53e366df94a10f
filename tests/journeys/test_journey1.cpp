// Journey 1: a working day on a server of build 18.0.5. The operator logs in (the test certificate
// refused, then trusted by its fingerprint), watches the lists, takes a chat from its notification
// and answers in the chat window, takes a second chat from the main window and hands it on to Bob,
// closes the first after its wrap-up, opens the day's chats and a missed one, raises a ticket and
// sends its transcript by server command, sees the missed chat read in a new chats list, and quits.
// The client's frames equal the golden list.
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "core/textescape.h"
#include "journeys/journeybench.h"
#include "model/chattingvisitors.h"
#include "model/readmarksstore.h"
#include "platform/badge.h"
#include "support/pagescript.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/chattoolbar.h"
#include "ui/chat/windowchats.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/chats/chattakingpanel.h"
#include "ui/common/htmlview.h"
#include "ui/common/listbox.h"
#include "ui/history/chatslistmodel.h"
#include "ui/history/chatslistview.h"
#include "ui/history/historytoolbar.h"
#include "ui/history/windowchatslist.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/lists/operatorspanel.h"
#include "ui/lists/sitespanel.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/maintoolbar.h"
#include "ui/settings/windowconnect.h"
#include "ui/tickets/toolticket.h"
#include "ui/tickets/windowaddticket.h"
#include "ui/tickets/windowemailchat.h"

namespace {

template<typename T> T *shown()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    }
    return nullptr;
}

QMessageBox *shownBox(const QString &title)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w);
            box && box->isVisible() && box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

// The window's sheet that says the text, while it shows; nullptr while none does.
QMessageBox *sheet(QWidget *window, const QString &text)
{
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
        if (box->isVisible() && box->text() == text)
            return box;
    }
    return nullptr;
}

// Clicks the box's button of that caption; false when it has none.
bool clickButton(QMessageBox *box, const QString &caption)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == caption) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// The main window's chats list row of the chat, or -1.
int chatRow(ListBox *list, const QString &uid)
{
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->RowTag(r) == uid)
            return r;
    return -1;
}

// Types the server, user and password into the login dialog and presses OK.
void logIn(WindowConnect *login, quint16 port)
{
    login->findChild<QLineEdit *>("txtServerName")->clear();
    QTest::keyClicks(login->findChild<QLineEdit *>("txtServerName"),
                     QStringLiteral("127.0.0.1:%1").arg(port));
    login->findChild<QLineEdit *>("txtUserName")->clear();
    QTest::keyClicks(login->findChild<QLineEdit *>("txtUserName"), QStringLiteral("op"));
    login->findChild<QLineEdit *>("txtPassword")->clear();
    QTest::keyClicks(login->findChild<QLineEdit *>("txtPassword"), QStringLiteral("secret"));
    QTest::mouseClick(login->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
}

QStringList column(QAbstractItemModel *model, int column, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data(role).toString();
    return out;
}

bool bold(WindowChatsList *list, int row)
{
    return list->ListChats()->model()->index(row, 0).data(Qt::FontRole).value<QFont>().bold();
}

// The tickets as the server decodes them.
QStringList tickets(const JourneyBench &bench)
{
    return bench.Received().filter(QRegularExpression(QStringLiteral("^@ADDTICKET:")));
}

} // namespace

class TestJourney1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWorkingDay()
    {
        const QDate today = QDate::currentDate();
        JourneyBench bench;
        QString error;
        QVERIFY2(bench.Start(journeys::Journey1(today), &error), qPrintable(error));
        // An empty greeting: the chat input starts empty.
        QVERIFY(JourneyBench::WriteSettings({
            {"ServerName", "127.0.0.1"},
            {"ServerPortSSL", QString::number(bench.server.Port())},
            {"ServerUseSSL", "True"},
            {"AutoLogin", "False"},
            {"NotificationNew", "True"},
            {"NotificationChat", "True"},
            {"MyName", "Me"},
            {"Greeting", ""},
        }));
        MainWindow &w = bench.Launch();

        // The login dialog; the test certificate is refused and trusted by its fingerprint.
        WindowConnect *login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = shown<WindowConnect>()) != nullptr, 20000);
        logIn(login, bench.server.Port());
        QMessageBox *trust = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((trust = shownBox(QStringLiteral("Certificate Not Trusted"))) != nullptr,
                                 20000);
        QVERIFY(trust->informativeText().remove(QLatin1Char('\n')).contains(bench.fingerprint));
        QAbstractButton *trustButton = nullptr;
        for (QAbstractButton *b : trust->buttons())
            if (b->text() == QLatin1String("Trust Certificate"))
                trustButton = b;
        QVERIFY(trustButton);
        QTest::mouseClick(trustButton, Qt::LeftButton);
        // The login dialog again, then the session.
        QTRY_VERIFY_WITH_TIMEOUT((login = shown<WindowConnect>()) != nullptr, 20000);
        QTest::mouseClick(login->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.lblStatus()->text(),
                                  QStringLiteral("Connected To Brelvo 18.0.5 (Secure)"), kStuckMs);
        QCOMPARE(bench.server.ConnectionCount(), 1);
        // The start-up tick's "@GET" follows the canned responses' fetch; waiting for it keeps it
        // in one place among the frames.
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@GET"));

        // Sites, operators and visitors listed; the "@EV" moves one visitor to another page.
        QTRY_COMPARE_WITH_TIMEOUT(w.Sites().List()->model()->rowCount(), 1, 20000);
        ClickRow(w.Sites().List(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(column(w.Operators().List()->model(), 0),
                                  (QStringList{"Me (On Line)", "Bob (On Line)"}), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(w.VisitorGrid().List()->model()->rowCount(), 3, 20000);
        // Grouped by page, the grid shows where each visitor is.
        w.MenuItem(QStringLiteral("miGroupByPage"))->trigger();
        QTRY_VERIFY2_WITH_TIMEOUT(
            column(w.VisitorGrid().List()->model(), 0).contains(QStringLiteral("/tools/shears")),
            qPrintable(column(w.VisitorGrid().List()->model(), 0).join(" | ") + " / " +
                       bench.server.AllReceived().join(" | ")),
            10000);
        QVERIFY(column(w.VisitorGrid().List()->model(), 0).contains(QStringLiteral("/roses/climbing")));

        // The chat request: one notification with "take", the desktop entry named; the badge counts it.
        QTRY_COMPARE_WITH_TIMEOUT(bench.notifications->notifications.size(), 1, 20000);
        const FakeNotifications::Shown request = bench.notifications->notifications.first();
        QVERIFY(request.actions.contains(QStringLiteral("take")));
        QCOMPARE(request.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("BrelvoClient"));
        QTRY_VERIFY(!bench.badge->updates.isEmpty() && bench.badge->updates.last().count == 1);
        QCOMPARE(bench.badge->updates.last().uri, QStringLiteral("application://BrelvoClient.desktop"));

        // "take" clicked on the notification.
        QTRY_COMPARE(w.findChild<ChatAlertsPanel *>()->NotificationM()->DeliveredKeys().size(), 1);
        bench.notifications->InvokeAction(request.id, QStringLiteral("take"));
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@CHAT:17"));
        QTRY_COMPARE_WITH_TIMEOUT(bench.notifications->closeCalls, QList<uint>{request.id}, 20000);
        QTRY_VERIFY(bench.badge->updates.last().count == 0);
        // The chat window opens on Ann and asks for her earlier chats and her visit.
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@GETPREVCHATS:1:198.51.100.7"));
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@GETCHATVISIT:1:198.51.100.7::U1"));
        QTRY_VERIFY_WITH_TIMEOUT(WindowChats::Instance() && WindowChats::Instance()->isVisible(), 20000);
        WindowChats *chat = WindowChats::Instance();
        // The status line may say the visitor waits for an answer after the name.
        QVERIFY2(chat->lblStatus()->text().startsWith(QLatin1String("Chatting With Ann")),
                 qPrintable(chat->lblStatus()->text()));
        QCOMPARE(chat->ListChats()->ListCount(), 1);
        QCOMPARE(chat->ListChats()->Cell(0), QStringLiteral("Ann"));
        // It came up by itself, without the keyboard; once it has settled, the operator clicks
        // into it.
        QTRY_VERIFY(!chat->findChild<QObject *>(QStringLiteral("brelvoKeyboardKeeper")));
        chat->activateWindow();
        QTRY_VERIFY(chat->isActiveWindow());

        // Ann's line shows in the conversation; the operator answers with Return.
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(chat->HTMLChat(), page, QStringLiteral("Hello ü")), 20000);
        QCOMPARE(chat->txtChat()->toPlainText(), QString());
        QTest::keyClicks(chat->txtChat(), QStringLiteral("Hi Ann "));
        // The key of a keyboard that has "ü" (key clicks by letter know ASCII only).
        QTest::sendKeyEvent(QTest::Click, chat->txtChat(), Qt::Key_Udiaeresis, QStringLiteral("ü"),
                            Qt::NoModifier);
        QTest::keyClick(chat->txtChat(), Qt::Key_Return);
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@SENDTO:17\tHi Ann ü"));
        // On the wire the line beyond ASCII goes escaped: a marker, then each UTF-16 unit in hex.
        QVERIFY(bench.server.AllReceived().contains(
            QChar(2) +
            QStringLiteral("004000530045004E00440054004F003A0031003700090048006900200041006E006E002000FC")));
        QCOMPARE(chat->txtChat()->toPlainText(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(chat->HTMLChat(), page, QStringLiteral("Hi Ann ü")), 20000);

        // Sam asks to chat; the operator takes him from the main window's list.
        int samRow = -1;
        QTRY_VERIFY_WITH_TIMEOUT((samRow = chatRow(w.ListChats(), QStringLiteral("U3"))) >= 0, 20000);
        ClickRow(w.ListChats(), samRow);
        QVERIFY(ClickToolButton(w.ToolbarMain(), w.ToolButton(QStringLiteral("miChat"))));
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@CHAT:18"));
        // The chat window asks for Sam's earlier chats and visit. The operator's hands were on the
        // keys a moment ago: it holds Sam for him above the conversation, and he shows Sam (a
        // machine slow enough to leave ten quiet seconds shows Sam by itself).
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@GETCHATVISIT:1:192.0.2.44::U3"));
        QCOMPARE(WindowChats::Instance(), chat);
        const auto samShown = [chat] {
            return chat->lblStatus()->text().startsWith(QLatin1String("Chatting With Sam"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(chat->WaitingBar()->isVisible() || samShown(), 20000);
        if (!samShown()) {
            QCOMPARE(chat->btnShowWaiting()->text(), QStringLiteral("Show Sam"));
            QTest::mouseClick(chat->btnShowWaiting(), Qt::LeftButton);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(chat->lblStatus()->text().startsWith(QLatin1String("Chatting With Sam")),
                                  qPrintable(chat->lblStatus()->text()), 20000);
        QCOMPARE(chat->ListChats()->ListCount(), 2);

        // Sam goes to Bob through the toolbar's Transfer drop-down, chosen among the entries it shows.
        QMenu *transfer = chat->ToolbarChat()->TransferButton()->menu();
        QVERIFY(transfer);
        transfer->popup(chat->ToolbarChat()->TransferButton()->mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(transfer->isVisible());
        QAction *bob = nullptr;
        for (QAction *a : transfer->actions()) {
            if (a->data().toStringList().value(0) == QString::number(journeys::kBobConnection))
                bob = a;
        }
        QVERIFY(bob);
        QVERIFY2(bob->text().startsWith(QLatin1String("Bob")), qPrintable(bob->text()));
        QTest::mouseClick(transfer, Qt::LeftButton, {}, transfer->actionGeometry(bob).center());
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@LEAVE:18"));
        // Ann's chat stays, and is shown again.
        QCOMPARE(WindowChats::Instance(), chat);
        QCOMPARE(chat->ListChats()->ListCount(), 1);
        QVERIFY2(chat->lblStatus()->text().startsWith(QLatin1String("Chatting With Ann")),
                 qPrintable(chat->lblStatus()->text()));

        // Ann's wrap-up has come: Close asks for it and sends nothing.
        const auto ann = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("U1"));
        QVERIFY(ann);
        QTRY_VERIFY_WITH_TIMEOUT(ann->ChatSession.WrapUpEnabled, 20000);
        // The operator acts on the page he sees: Ann's conversation, shown again for the wrap-up.
        QTRY_VERIFY_WITH_TIMEOUT(!chat->HTMLChat()->IsLoading(), 20000);
        const qsizetype beforeClose = WithoutPolls(bench.server.AllReceived()).size();
        QVERIFY(ClickToolButton(chat->ToolbarChat(), chat->ToolbarChat()->Item(QStringLiteral("miClose"))));
        QMessageBox *ask = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (ask = sheet(chat, QStringLiteral(
                                   "Please complete the chat wrap up before closing this chat session."))) !=
                nullptr,
            20000);
        QVERIFY(clickButton(ask, QStringLiteral("Complete Chat Wrap Up")));
        // The conversation now offers the choices; "Sale Done" is clicked in the page.
        QTRY_VERIFY2_WITH_TIMEOUT(PageHolds(chat->HTMLChat(), page, QStringLiteral("wrap://Sale%20Done")),
                                  qPrintable(QStringLiteral("loading %1, closing %2, page:\n%3")
                                                 .arg(chat->HTMLChat()->IsLoading())
                                                 .arg(ann->ChatSession.IsClosing)
                                                 .arg(page->right(1500))),
                                  20000);
        QCOMPARE(WithoutPolls(bench.server.AllReceived()).size(), beforeClose);
        RunScript(*chat->HTMLChat(),
                  QStringLiteral("Array.from(document.querySelectorAll('#wrapup button'))"
                                 ".find(b => b.textContent == 'Sale Done').click();"),
                  QWebEngineScript::MainWorld);
        QMessageBox *confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (confirm = sheet(chat, QStringLiteral("Are you sure you want to close this chat session?"))) !=
                nullptr,
            20000);
        QVERIFY(clickButton(confirm, QStringLiteral("Close Chat With Ann")));
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@CLOSECHAT:17"));
        // No chat of the operator's is left: the chat window closes.
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 20000);

        // The day's chats: U1 mine, U2 missed and unread in bold.
        QVERIFY(ClickToolButton(w.ToolbarMain(), w.ToolButton(QStringLiteral("miChatsList"))));
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@GETCHATS:1:") + today.toString(Qt::ISODate));
        WindowChatsList *list = WindowChatsList::Existing();
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(column(list->ListChats()->model(), ChatsListRow::VisitorName),
                                  (QStringList{"Ann", "Jane Doe"}), 20000);
        QVERIFY(!bold(list, 0));
        QVERIFY(bold(list, 1));
        ClickRow(list->ListChats(), 1);
        QVERIFY(ClickToolButton(list->ToolbarChatsList(), list->ToolbarChatsList()->miView()));
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@GETPREVCHAT:1:U2"));
        {
            ReadMarksStore disk;
            QCOMPARE(disk.OpenReadDB(App::SettingsFolderPath()), ReadMarksStore::OpenResult::Connected);
            QVERIFY(disk.IsRead(QStringLiteral("1:U2")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            WindowPreviousChat::Existing() && WindowPreviousChat::Existing()->isVisible(), 20000);
        WindowPreviousChat *viewer = WindowPreviousChat::Existing();

        // Raise Ticket, Submit: the server decodes the header block and the transcript.
        QVERIFY(ClickToolButton(viewer->ToolbarPrevChat(), viewer->ToolbarPrevChat()->miTicket()));
        QTRY_VERIFY_WITH_TIMEOUT(
            WindowAddTicket::Instance() && !WindowAddTicket::Instance()->HTML()->IsLoading(), 20000);
        WindowAddTicket *form = WindowAddTicket::Instance();
        QVERIFY(ClickToolButton(form->ToolBarTicket(), form->ToolBarTicket()->miSend()));
        QTRY_COMPARE_WITH_TIMEOUT(tickets(bench).size(), 1, 20000);
        QMessageBox *submitted = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((submitted = shown<QMessageBox>()) != nullptr, 20000);
        QCOMPARE(submitted->text(), QStringLiteral("New Ticket Submitted"));
        QTest::mouseClick(submitted->buttons().first(), Qt::LeftButton);
        const QString ticket = tickets(bench).first().mid(int(qstrlen("@ADDTICKET:")));
        const qsizetype headerEnd = ticket.indexOf(QLatin1String("\r\n\r\n"));
        const QStringList header = ticket.left(headerEnd).split(QLatin1String("\r\n"));
        QCOMPARE(header.first(), QStringLiteral("Subject: Missed Chat With Jane Doe On Site shop.example"));
        for (const char *line : {"X-Brelvo-sitekey: 1", "X-Brelvo-name: Jane Doe", "X-Brelvo-chatuid: U2"})
            QVERIFY2(header.contains(QLatin1String(line)), line);
        QVERIFY(ticket.mid(headerEnd).contains(QStringLiteral("Is the rose food in stock? ü")));

        // Email, OK: the transcript by server command.
        QVERIFY(ClickToolButton(viewer->ToolbarPrevChat(), viewer->ToolbarPrevChat()->miEmail()));
        QTRY_VERIFY(WindowEmailChat::Instance() && WindowEmailChat::Instance()->isVisible());
        WindowEmailChat *dialog = WindowEmailChat::Instance();
        dialog->txtFrom()->clear();
        QTest::keyClicks(dialog->txtFrom(), QStringLiteral("me@shop.example"));
        dialog->txtEmail()->clear();
        QTest::keyClicks(dialog->txtEmail(), QStringLiteral("jane@example.com"));
        QTest::mouseClick(dialog->btnOK(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!bench.Received().filter(QRegularExpression("^@SENDTRANSCRIPT:")).isEmpty(),
                                 20000);

        // A new chats list: U2 read now, in normal type.
        list->close();
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChatsList::Existing(), 20000);
        QVERIFY(ClickToolButton(w.ToolbarMain(), w.ToolButton(QStringLiteral("miChatsList"))));
        QTRY_COMPARE_WITH_TIMEOUT(
            bench.Received().count(QStringLiteral("@GETCHATS:1:") + today.toString(Qt::ISODate)), 2, 20000);
        list = WindowChatsList::Existing();
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(column(list->ListChats()->model(), ChatsListRow::VisitorName),
                                  (QStringList{"Ann", "Jane Doe"}), 20000);
        QVERIFY(!bold(list, 0));
        QVERIFY(!bold(list, 1));

        // Quitting: the disconnect, no chat command, and the program's event loop ends with 0 (a
        // loop of the test's own stands in for it).
        QSignalSpy closed(&bench.server, &FakeServer::connectionClosed);
        QEventLoop running;
        QTimer::singleShot(0, &w, [&w] { w.MenuItem(QStringLiteral("FileQuit"))->trigger(); });
        QTimer::singleShot(20000, &running, [&running] { running.exit(-1); });
        QCOMPARE(running.exec(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!closed.isEmpty(), 20000);
        bench.app->Event_Close();

        QString report;
        const QStringList frames = bench.Frames(today);
        const QStringList golden{"@NOENCRYPTION",
                                 "@ENCODING:BASE64UTF8",
                                 "@LOGIN:<masked>",
                                 "@GETSITES",
                                 "@GETSD:1",
                                 "@GETSKILLS",
                                 "@STARTEVENTS",
                                 "@GET",
                                 "@CHAT:17",
                                 "@GETPREVCHATS:1:198.51.100.7",
                                 "@GETCHATVISIT:1:198.51.100.7::U1",
                                 "@1:17",
                                 "@SENDTO:17\tHi Ann ü",
                                 "@CHAT:18",
                                 "@GETPREVCHATS:1:192.0.2.44",
                                 "@GETCHATVISIT:1:192.0.2.44::U3",
                                 "@TRANSFER:18:7:Please pick up the chat session for visitor Sam",
                                 "@LEAVE:18",
                                 "@CHATWRAPUPCOMPLETE:1:U1:Sale Done",
                                 "@CLOSECHAT:17",
                                 "@GETCHATS:1:<today>",
                                 "@GETPREVCHAT:1:U2",
                                 "@ADDTICKET:<masked>",
                                 "@SENDTRANSCRIPT:1\tU2\tjane@example.com\tme@shop.example\tMissed Chat With "
                                 "Jane Doe On shop.example\tN",
                                 "@GETCHATS:1:<today>"};
        QVERIFY2(JourneyBench::SameFrames(frames, golden, &report), qPrintable(report));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BrelvoClient"));
    AppShell::SetDesktopIdentity();
    TestJourney1 tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_journey1.moc"
