// The chat window's leaving and closing (wrap-up rule, confirmation, commands, what stays listed,
// automatic busy, the window's own close), its conversation links (wrap-up choices, web and mail
// addresses) and its visit pane with co-browsing.
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>

#include "core/debugnotes.h"
#include "support/chatfixtures.h"
#include "support/chatwindowfixtures.h"
#include "support/recordingopener.h"
#include "support/testmain.h"
#include "ui/chat/chatlinks.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/common/htmlview.h"

using namespace chatfixtures;
using namespace chatwindowfixtures;

namespace {

enum class WrapUp { None, RequiredUndone, Done };

void SetWrapUp(clsChat &session, WrapUp wrap)
{
    if (wrap == WrapUp::None)
        return;
    session.WrapUpEnabled = true;
    session.WrapUpRequired = true;
    session.WrapUpType = QStringLiteral("buttons");
    session.WrapUpOptions = QStringLiteral("Sale Done|No Sale");
    session.WrapUpShow = QStringLiteral("window close");
    if (wrap == WrapUp::Done) {
        session.WrapUpDone = true;
        session.WrapUpValue = QStringLiteral("Sale Done");
    }
}

} // namespace

class TestChatLeaving : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { bench.Start(); }
    void cleanup() { bench.Stop(); }

    void leaveChat_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("close");
        QTest::addColumn<int>("wrap");
        QTest::addColumn<QString>("sheet"); // "", "demand" or "confirm" (confirmed)
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("talkingTo");
        const int none = int(WrapUp::None), undone = int(WrapUp::RequiredUndone), done = int(WrapUp::Done);
        const QString complete = QStringLiteral("@CHATWRAPUPCOMPLETE:1:U1:Sale Done");
        const int own = int(Kind::Own), finished = int(Kind::OwnFinished), monitored = int(Kind::Monitored),
                  o2o = int(Kind::O2O);
        QTest::newRow("own, leave") << own << false << false << none << "" << QStringList{"@LEAVE:17"} << true
                                    << 0;
        QTest::newRow("own, leave, wrap-up undone")
            << own << false << false << undone << "" << QStringList{"@LEAVE:17"} << true << 0;
        QTest::newRow("own, leave, wrap-up done")
            << own << false << false << done << "" << QStringList{"@LEAVE:17"} << true << 0;
        QTest::newRow("own, close") << own << false << true << none << "confirm"
                                    << QStringList{"@CLOSECHAT:17"} << false << 0;
        QTest::newRow("own, close, wrap-up undone")
            << own << false << true << undone << "demand" << QStringList{} << true << kMe;
        QTest::newRow("own, close, wrap-up done") << own << false << true << done << "confirm"
                                                  << QStringList{complete, "@CLOSECHAT:17"} << false << 0;
        QTest::newRow("finished, leave")
            << finished << false << false << none << "" << QStringList{} << false << 0;
        QTest::newRow("finished, leave, wrap-up undone")
            << finished << false << false << undone << "demand" << QStringList{} << true << kMe;
        QTest::newRow("finished, close, wrap-up done")
            << finished << false << true << done << "" << QStringList{complete} << false << 0;
        QTest::newRow("monitored, leave")
            << monitored << false << false << none << "" << QStringList{"@STOPMONITOR:17"} << true << 7;
        QTest::newRow("monitored, close is a leave")
            << monitored << false << true << undone << "" << QStringList{"@STOPMONITOR:17"} << true << 7;
        QTest::newRow("o2o, leave") << o2o << false << false << none << "" << QStringList{} << false << 0;
        QTest::newRow("o2o, close") << o2o << false << true << none << "" << QStringList{} << false << 0;
        QTest::newRow("blocked, leave, wrap-up undone")
            << own << true << false << undone << "" << QStringList{"@CLOSECHAT:17"} << false << 0;
        QTest::newRow("blocked, leave, wrap-up done")
            << own << true << false << done << "" << QStringList{complete, "@CLOSECHAT:17"} << false << 0;
    }
    void leaveChat()
    {
        QFETCH(int, kind);
        QFETCH(bool, blocked);
        QFETCH(bool, close);
        QFETCH(int, wrap);
        QFETCH(QString, sheet);
        QFETCH(QStringList, frames);
        QFETCH(bool, kept);
        QFETCH(int, talkingTo);
        auto chat = addChat(Kind(kind), 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        SetWrapUp(chat->ChatSession, WrapUp(wrap));
        chat->ChatSession.CloseOnUnload = blocked;
        // A second own chat keeps the window open.
        auto other = addChat(Kind::Own, 30, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.OpenOn(chat);
        w.LeaveChat(close);
        if (sheet == QLatin1String("confirm")) {
            QCOMPARE(Sheets(&w).size(), 1);
            QCOMPARE(Sheets(&w).first()->text(),
                     QStringLiteral("Are you sure you want to close this chat session?"));
            QVERIFY(bench.sent.isEmpty());
            QVERIFY(Answer(&w, QStringLiteral("Close Chat With Ann")));
        } else if (sheet == QLatin1String("demand")) {
            QCOMPARE(Sheets(&w).size(), 1);
            QCOMPARE(Sheets(&w).first()->text(),
                     QStringLiteral("Please complete the chat wrap up before closing this chat session."));
            QVERIFY(Answer(&w, QStringLiteral("Complete Chat Wrap Up")));
            QVERIFY(chat->ChatSession.IsClosing);
            QCOMPARE(w.GetCurrentChat(), chat);
            // The page now offers the form.
            QVERIFY(!chat->ChatSession.WrapUpHTML().isEmpty());
        } else {
            QVERIFY(Sheets(&w).isEmpty());
        }
        QCOMPARE(bench.sent, frames);
        QCOMPARE(modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("U1")) != nullptr,
                 kept);
        QCOMPARE(chat->TalkingToConnection, qint64(talkingTo));
        QVERIFY(WindowChats::Instance());
        if (sheet != QLatin1String("demand")) {
            QCOMPARE(w.GetCurrentChat(), other);
            QVERIFY(!chat->ChatSession.IsMonitoredByMe);
            QCOMPARE(bench.mainWindow.calls, QStringList{"UpdateChatsList"});
        }
    }

    void cancelledCloseLeavesTheChatAsItWas()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        w.LeaveChat(true);
        QVERIFY(Answer(&w, QStringLiteral("Cancel")));
        QVERIFY(bench.sent.isEmpty());
        QVERIFY(!chat->ChatSession.IsClosing);
        // Still found by its connection: its next lines reach it.
        QCOMPARE(modGlobals::ChattingVisitors->ChattingVisitorFromConnection(17), chat);
        w.LeaveChat(false);
        QVERIFY(Sheets(&w).isEmpty());
        QCOMPARE(bench.sent, QStringList{"@LEAVE:17"});
    }

    // The confirmation is open when the chat goes to another operator or back to the queue: his
    // "Close Chat With Ann" then sends nothing and writes nothing into it; the window lets it go.
    void aCloseConfirmedAfterTheChatLeftHimSendsNothing_data()
    {
        QTest::addColumn<qint64>("holder");
        QTest::newRow("to another operator") << qint64(9);
        QTest::newRow("back to the queue") << qint64(0);
    }
    void aCloseConfirmedAfterTheChatLeftHimSendsNothing()
    {
        QFETCH(qint64, holder);
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto other = addChat(Kind::Own, 30, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.OpenOn(chat);
        w.LeaveChat(true);
        QCOMPARE(Sheets(&w).size(), 1);
        chat->TalkingToConnection = holder;
        chat->Changed();
        QVERIFY(Answer(&w, QStringLiteral("Close Chat With Ann")));
        QVERIFY(bench.sent.isEmpty());
        QCOMPARE(chat->TalkingToConnection, holder);
        QVERIFY(!chat->ChatSession.IsClosing);
        QCOMPARE(modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("U1")), chat);
        QCOMPARE(w.GetCurrentChat(), other);
    }

    void windowClosesWithoutOwnLiveChats()
    {
        auto own = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        addChat(Kind::Monitored, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        addChat(Kind::OwnFinished, 19, QStringLiteral("Cy"), QStringLiteral("U3"));
        WindowChats &w = bench.OpenOn(own);
        QPointer<WindowChats> window(&w);
        w.LeaveChat(false);
        QVERIFY(!WindowChats::Instance());
        QVERIFY(!g().ChatWindowActive);
        // The close handling leaves the rest through the main window.
        QCOMPARE(bench.mainWindow.calls,
                 (QStringList{"UpdateChatsList", "CloseAllChats(0)", "UpdateChatsList"}));
    }

    void automaticBusyEnds_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("busy set by the client") << true << QStringList{"0,0"};
        QTest::newRow("not set by the client") << false << QStringList{};
    }
    void automaticBusyEnds()
    {
        QFETCH(bool, active);
        QFETCH(QStringList, expected);
        g().AutoBusyActive = active;
        g().AutoBusyNumber = 3;
        // The busy the rule set.
        g().MyStatus = 1;
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        addChat(Kind::Own, 19, QStringLiteral("Cy"), QStringLiteral("U3"));
        a->ChatSession.IsFinishedByVisitor = true;
        WindowChats &w = bench.OpenOn(a);
        w.LeaveChat(true);
        QCOMPARE(bench.statuses, expected);
        QVERIFY(!g().AutoBusyActive);
    }

    void anotherChatOpenedDuringTheQuestionStaysCurrent()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.OpenOn(a);
        w.LeaveChat(true);
        // The main window opens B while A's question is up.
        w.SetCurrentChat(b, ChatOpening::Asked);
        w.StartChat();
        bench.sent.clear();
        QVERIFY(Answer(&w, QStringLiteral("Close Chat With Ann")));
        QCOMPARE(bench.sent, QStringList{"@CLOSECHAT:17"});
        QVERIFY(!modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("U1")));
        QCOMPARE(w.GetCurrentChat(), b);
    }

    void questionForAChatGoneMeanwhileDoesNothing()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.OpenOn(a);
        w.LeaveChat(true);
        modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("U1"));
        QVERIFY(Answer(&w, QStringLiteral("Close Chat With Ann")));
        QVERIFY(bench.sent.isEmpty());
    }

    void contextMenuOffersCloseOnlyForOwnChats_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("own") << int(Kind::Own)
                             << QStringList{"Leave This Chat Session", "Close This Chat Session"};
        QTest::newRow("monitored") << int(Kind::Monitored) << QStringList{"Leave This Chat Session"};
    }
    void contextMenuOffersCloseOnlyForOwnChats()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, items);
        auto chat = addChat(Kind(kind), 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        emit w.ListChats()->customContextMenuRequested(QPoint(5, 5));
        QMenu *menu = w.findChild<QMenu *>(QStringLiteral("ListChatsMenu"));
        QVERIFY(menu);
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        QCOMPARE(texts, items);
        menu->close();
    }

    // ---- The conversation's links

    void wrapUpChoiceCompletesAPendingClose()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        SetWrapUp(chat->ChatSession, WrapUp::RequiredUndone);
        WindowChats &w = bench.OpenOn(chat);
        w.LeaveChat(true);
        QVERIFY(Answer(&w, QStringLiteral("Complete Chat Wrap Up")));
        QVERIFY(bench.sent.isEmpty());
        // A visitor's forged link is no choice of the form.
        QVERIFY(w.Links().HTMLChat_CancelLoad(QStringLiteral("wrap://Forged")));
        QVERIFY(!chat->ChatSession.WrapUpDone);
        QVERIFY(Sheets(&w).isEmpty());
        QVERIFY(w.Links().HTMLChat_CancelLoad(QStringLiteral("wrap://Sale%20Done")));
        QCOMPARE(chat->ChatSession.WrapUpValue, QStringLiteral("Sale Done"));
        QVERIFY(Answer(&w, QStringLiteral("Close Chat With Ann")));
        QCOMPARE(bench.sent, (QStringList{"@CHATWRAPUPCOMPLETE:1:U1:Sale Done", "@CLOSECHAT:17"}));
    }

    void wrapUpChoiceInALiveChatOnlyRecords()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        SetWrapUp(chat->ChatSession, WrapUp::RequiredUndone);
        chat->ChatSession.WrapUpType = QStringLiteral("list");
        chat->ChatSession.WrapUpShow = QStringLiteral("always");
        chat->ChatSession.WrapUpOptions = QStringLiteral("Ça & Co+1|No Sale");
        WindowChats &w = bench.OpenOn(chat);
        QVERIFY(w.Links().HTMLChat_CancelLoad(QStringLiteral("wrap://%C3%87a%20%26%20Co+1")));
        QCOMPARE(chat->ChatSession.WrapUpValue, QStringLiteral("Ça & Co+1"));
        QVERIFY(chat->ChatSession.WrapUpDone);
        QVERIFY(bench.sent.isEmpty());
        QVERIFY(Sheets(&w).isEmpty());
        // Done: a second choice counts no more.
        QVERIFY(w.Links().HTMLChat_CancelLoad(QStringLiteral("wrap://No%20Sale")));
        QCOMPARE(chat->ChatSession.WrapUpValue, QStringLiteral("Ça & Co+1"));
    }

    void wrapUpHyperlinkOpensItsAddress_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("opened"); // empty: nothing opened, nothing recorded
        QTest::newRow("placeholders, first only")
            << "https://crm.example/c?n={name}&m={name}&u={chatuid}&k={SITEKEY}"
            << "https://crm.example/c?n=A%26B%20%231&m={name}&u=U1&k=1";
        QTest::newRow("file template") << "file:///etc/passwd?{name}" << QString();
    }
    void wrapUpHyperlinkOpensItsAddress()
    {
        QFETCH(QString, templ);
        QFETCH(QString, opened);
        RecordingOpener opener;
        auto chat = addChat(Kind::Own, 17, QStringLiteral("A&B #1"), QStringLiteral("U1"));
        SetWrapUp(chat->ChatSession, WrapUp::RequiredUndone);
        chat->ChatSession.WrapUpType = QStringLiteral("hyperlink");
        chat->ChatSession.WrapUpShow = QStringLiteral("always");
        chat->ChatSession.WrapUpOptions = templ + QStringLiteral("|CRM");
        WindowChats &w = bench.OpenOn(chat);
        const QString link =
            QStringLiteral("wrapurl://") + QString::fromLatin1(QUrl::toPercentEncoding(templ));
        QVERIFY(w.Links().HTMLChat_CancelLoad(link));
        QCOMPARE(opener.opened.size(), opened.isEmpty() ? 0 : 1);
        QCOMPARE(chat->ChatSession.WrapUpDone, !opened.isEmpty());
        if (!opened.isEmpty())
            QCOMPARE(chat->ChatSession.WrapUpValue, opened);
        // Any other template is no choice of the form.
        QVERIFY(w.Links().HTMLChat_CancelLoad(QStringLiteral("wrapurl://https%3A%2F%2Fevil.example")));
        QCOMPARE(opener.opened.size(), opened.isEmpty() ? 0 : 1);
    }

    void conversationLinksLeaveOnlyForTheWebAndMail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://shop.example/a" << true;
        QTest::newRow("HTTP in capitals") << "HTTP://shop.example/a" << true;
        QTest::newRow("mailto") << "mailto:ann@example.com" << true;
        QTest::newRow("smb hiding http") << "smb://h/s#http://a" << false;
        QTest::newRow("file hiding http") << "file:x?http://a" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }
    void conversationLinksLeaveOnlyForTheWebAndMail()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        RecordingOpener opener;
        WindowChats &w = bench.Open();
        QVERIFY(w.Links().HTMLChat_CancelLoad(address));
        QCOMPARE(opener.opened.size(), opened ? 1 : 0);
        // The visit pane opens web addresses only.
        opener.opened.clear();
        QVERIFY(w.Links().HTMLVisitDetail_CancelLoad(address));
        QCOMPARE(opener.opened.size(), opened && !address.startsWith(QLatin1String("mailto")) ? 1 : 0);
    }

    // ---- The visit pane and co-browsing

    void coBrowseAddress_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("address");
        QTest::newRow("live visitor over SSL") << true << true << "shop.example"
                                               << "/x.html"
                                               << "https://shop.example/x.html";
        QTest::newRow("live visitor, title after the page") << true << false << "shop.example"
                                                            << "x.html<title>X</title>"
                                                            << "http://shop.example/x.html";
        QTest::newRow("visitor gone: the detail's page") << false << false << "shop.example"
                                                         << "last.html"
                                                         << "http://shop.example/last.html";
        QTest::newRow("domain ending in /") << false << false << "shop.example/"
                                            << "/last.html"
                                            << "http://shop.example/last.html";
    }
    void coBrowseAddress()
    {
        QFETCH(bool, live);
        QFETCH(bool, ssl);
        QFETCH(QString, domain);
        QFETCH(QString, page);
        QFETCH(QString, address);
        modGlobals::Sites->List().front()->Domain = domain;
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        chat->Domain = domain;
        chat->VisitDetail->LastPage = page;
        if (live) {
            // "@EV": field 9 the page, the 15th flag the page's SSL.
            QStringList record(23);
            record[0] = QStringLiteral("1:") + chat->IPAddress;
            record[9] = page;
            record[14] = QString(14, QLatin1Char('n')) + (ssl ? QLatin1Char('y') : QLatin1Char('n'));
            QVERIFY(modGlobals::Visitors->UpdateVisitor(record.join(QLatin1Char('\t'))));
        }
        QCOMPARE(ChatLinks::CurrentPageAddress(*chat), address);
        // No site: no address, the pane is kept.
        chat->Domain = QStringLiteral("nowhere.example");
        QCOMPARE(ChatLinks::CurrentPageAddress(*chat), QString());
    }

    void coBrowsingKeepsLinksInThePane()
    {
        RecordingOpener opener;
        WindowChats &w = bench.Open();
        w.SetCobrowseActive(true);
        QVERIFY(!w.Links().HTMLVisitDetail_CancelLoad(QStringLiteral("https://shop.example/next.html")));
        QVERIFY(w.Links().HTMLVisitDetail_CancelLoad(QStringLiteral("javascript:alert(1)")));
        QVERIFY(opener.opened.isEmpty());
        w.SetCobrowseActive(false);
        QVERIFY(w.Links().HTMLVisitDetail_CancelLoad(QStringLiteral("https://shop.example/next.html")));
        QCOMPARE(opener.opened, QStringList{"https://shop.example/next.html"});
    }

private:
    ChatWindowBench bench;
};

BRELVO_WIDGET_TEST_MAIN(TestChatLeaving)
#include "test_chatleaving.moc"
