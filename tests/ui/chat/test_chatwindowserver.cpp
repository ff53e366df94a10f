// The chat window in the running client: the real main window logged in to the fake server takes a
// chat, and what the operator does in the chat window reaches the server's wire byte for byte.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEnginePage>

#include "model/modglobals.h"
#include "session/serversession.h"
#include "support/chatevents.h"
#include "support/chatwindowfixtures.h"
#include "support/chatwindowserver.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/pagescript.h"
#include "support/records.h"
#include "support/scopedclock.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatlinks.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/chats/chattakingpanel.h"
#include "ui/common/htmlview.h"
#include "ui/common/listbox.h"
#include "ui/common/widgethelpers.h"
#include "ui/main/mainwindow.h"

using chatevents::cev;
using chatevents::Chat;
using chatserver::Accepting;
using chatserver::PageHolds;
using chatserver::UpToTheRequest;
using chatserver::WithoutPolls;

namespace {

const QChar kEsc(27);

// Alice's visit as the grid knows it, on page path.
QString AliceOn(const QString &path, const QString &when)
{
    using namespace records::visitor;
    return records::Record(Size, {{Connection, QStringLiteral("1:203.0.113.5")},
                                  {Page, path},
                                  {PageTime, when},
                                  {Flags, QString(15, QLatin1Char('n'))}});
}

// The visit detail of Alice's chat: the page she came in on and the marker among its form fields.
QString AliceDetail()
{
    QStringList head(44);
    head[0] = QStringLiteral("12345");
    return QStringLiteral("@VISITDETAILCHAT:1:203.0.113.5:\n") + head.join(QLatin1Char('\t')) + kEsc +
           QStringLiteral("2026-12-14 09:30:00\t/landing.html") + kEsc +
           QStringLiteral("order\tmarker\tdetail");
}

const QString kGreeting = QStringLiteral("Hello Alice. My name is Eve how can I help you?");
const QString kWrapUp = QStringLiteral("@CHATWRAPUP:17\n<Message>Outcome?</Message><Type>buttons</Type>"
                                       "<Options>Sale Done|No Sale</Options><Required>True</Required>"
                                       "<Show>window close</Show>");

// The key events that type text, as a keyboard sends them.
void PostKeys(QWidget *to, const QString &text)
{
    for (const QChar c : text) {
        const char ascii = c.toLatin1();
        const Qt::Key key = QTest::asciiToKey(ascii);
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
    }
}

// The commands the server received after the first one that begins with from.
QStringList ReceivedAfter(const FakeServer &server, const QString &from)
{
    const QStringList all = server.AllReceived();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i).startsWith(from))
            return all.mid(i + 1);
    }
    return {};
}

// Of those, the ones for a visitor's connection: a line, a link, a typing notice.
QStringList CommandsFor(const FakeServer &server, const QString &from, qint64 connection)
{
    QStringList commands;
    for (const QString &command : ReceivedAfter(server, from)) {
        // The test's own "@LETGO:" that releases an acceptance is none of the client's.
        if (command.section(QLatin1Char(':'), 1, 1).section(QLatin1Char('\t'), 0, 0) ==
                QString::number(connection) &&
            !command.startsWith(QLatin1String("@LETGO:")))
            commands << command;
    }
    return commands;
}

// The colour a row of the chats list is painted with, beside its text.
QColor RowColour(ChatsList &list, int row)
{
    const QImage image = list.viewport()->grab().toImage();
    const QRect rect = list.visualItemRect(list.topLevelItem(row));
    return image.pixelColor(list.header()->sectionPosition(1) - 3, rect.top() + 5);
}

} // namespace

class TestChatWindowServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        chatserver::FreshOperator(QStringLiteral("Hello %NAME%. My name is %MYNAME% how can I help you?"));
    }
    void cleanup()
    {
        m_window.reset();
        m_server.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Take → the window shows the chat; Return → the text on the wire; the visitor's line shows;
    // Leave → "@LEAVE:" and the window closes.
    void takeSendHearAndLeave()
    {
        FakeScript script = UpToTheRequest();
        Accepting(script);
        script.Expect(QStringLiteral("@GETCHATVISIT:"))
            .Expect(QStringLiteral("@SENDTO:17"))
            .Send(QStringLiteral("@MESSAGE:17\nI need <b>help</b>"))
            .Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);

        WindowChats &chat = m_chat.Take();
        QCOMPARE(chat.GetCurrentChat()->ChatSession.ChatUID, QStringLiteral("UID-17"));
        QCOMPARE(chat.txtChat()->toPlainText(), kGreeting);
        QCOMPARE(chat.txtChat()->textCursor().position(), kGreeting.size());
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->AllReceived().contains(QStringLiteral("@GETCHATVISIT:1:203.0.113.5::UID-17")), 5000);
        QVERIFY(m_server->AllReceived().contains(QStringLiteral("@GETPREVCHATS:1:203.0.113.5")));

        chat.txtChat()->clear();
        QTest::keyClicks(chat.txtChat(), QStringLiteral("Hi there"));
        QTest::keyClick(chat.txtChat(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(ReceivedAfter(*m_server, QStringLiteral("@GETCHATVISIT:"))
                                     .contains(QStringLiteral("@SENDTO:17\tHi there")),
                                 5000);
        QVERIFY(m_server->AllReceived().contains(QStringLiteral("@1:17")));
        QCOMPARE(chat.txtChat()->toPlainText(), QString());

        // The visitor's line shows in the conversation, as text.
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(chat.HTMLChat(), page, QStringLiteral("I need &lt;b&gt;help")),
                                 10000);

        chat.LeaveChat(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->AllReceived().contains(QStringLiteral("@LEAVE:17")), 5000);
        QVERIFY(!WindowChats::Instance());
        QVERIFY(!modGlobals::Globals->ChatWindowActive);
        // Left once: the window's close handling found nothing more to end.
        QTest::qWait(200);
        const QStringList after = ReceivedAfter(*m_server, QStringLiteral("@LEAVE:17"));
        QVERIFY2(after.filter(QStringLiteral("17")).isEmpty(), qPrintable(after.join(QLatin1Char('|'))));
    }

    // A required wrap-up shown at the window's close: Close asks for it and sends nothing; the form's
    // button (clicked in the page) completes it, the confirmation closes the chat on the wire.
    void closeWaitsForTheWrapUp()
    {
        FakeScript script = UpToTheRequest();
        Accepting(script);
        script.Expect(QStringLiteral("@GETCHATVISIT:"))
            .Send(kWrapUp)
            .Expect(QStringLiteral("@CLOSECHAT:17"))
            .Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        const auto alice = chat.GetCurrentChat();
        QTRY_VERIFY_WITH_TIMEOUT(alice->ChatSession.WrapUpEnabled, 5000);
        const int before = int(m_server->AllReceived().size());

        chat.LeaveChat(true);
        QVERIFY(chatwindowfixtures::Answer(&chat, QStringLiteral("Complete Chat Wrap Up")));
        QTest::qWait(100);
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(before)), QStringList());

        // A visitor's forged link is no choice of the form.
        QVERIFY(chat.Links().HTMLChat_CancelLoad(QStringLiteral("wrap://Forged")));
        QVERIFY(!alice->ChatSession.WrapUpDone);

        // The page now offers the choices; its "Sale Done" button is pressed.
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(chat.HTMLChat(), page, QStringLiteral("wrap://Sale%20Done")),
                                 10000);
        chat.HTMLChat()->ExecuteJavaScript(
            QStringLiteral("document.querySelector('#wrapup button').click();"));
        QTRY_VERIFY_WITH_TIMEOUT(chatwindowfixtures::Sheets(&chat).size() == 1, 10000);
        QCOMPARE(alice->ChatSession.WrapUpValue, QStringLiteral("Sale Done"));
        QVERIFY(chatwindowfixtures::Answer(&chat, QStringLiteral("Close Chat With Alice")));

        QTRY_VERIFY_WITH_TIMEOUT(m_server->AllReceived().contains(QStringLiteral("@CLOSECHAT:17")), 5000);
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(before)),
                 (QStringList{"@CHATWRAPUPCOMPLETE:1:UID-17:Sale Done", "@CLOSECHAT:17"}));
        QVERIFY(!WindowChats::Instance());
        QVERIFY(!modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("UID-17")));
    }

    // A lost connection closes the chat window without a word to any server; a line for the chat
    // after that opens nothing.
    void lostConnectionClosesTheWindow()
    {
        modGlobals::Globals->FocusOnChats = true;
        FakeScript script = UpToTheRequest();
        Accepting(script);
        script.Expect(QStringLiteral("@GETCHATVISIT:")).Pause(200).Close();
        FakeScript again = FakeScript::FullLogin();
        again.Pause(200).Send(QStringLiteral("@MESSAGE:17\nstill there?")).Expect(QStringLiteral("@NEVER"));
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->ListenPlain());
        m_server->SetScripts({script, again});
        m_chat.Start();
        // The window opens on the chat; the connection goes before the operator clicks into it.
        QPointer<WindowChats> chat = &m_chat.Take(17, false);
        QVERIFY(chat && chat->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 10000);
        QVERIFY(!modGlobals::Globals->ChatWindowActive);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->ConnectionCount(), 2, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->ConnectionAt(1).received.contains(QStringLiteral("@GETSITES")),
                                 kStuckMs);
        QTest::qWait(500);
        QVERIFY(!WindowChats::Instance());
        // Nothing ended a chat on either connection: the first had nothing left to send it over.
        for (const QString &command : m_server->AllReceived()) {
            QVERIFY2(!command.startsWith(QLatin1String("@LEAVE")) &&
                         !command.startsWith(QLatin1String("@CLOSE")),
                     qPrintable(command));
        }
    }

    // Whether the session wrote a command: not before it connects, yes while connected, not after
    // the connection is gone.
    // The chat's visitor moving to another page in the grid's events reaches the open chat
    // window's visit detail, once the chat's own detail has arrived.
    void aVisitorsNewPageReachesTheChatWindow()
    {
        FakeScript script =
            UpToTheRequest({QStringLiteral("@CV:") + AliceOn(QStringLiteral("/landing.html"), "09:30")});
        Accepting(script);
        script.Expect(QStringLiteral("@GETCHATVISIT:"))
            .Send(AliceDetail())
            .Pause(300)
            .Send(QStringLiteral("@EV:") + AliceOn(QStringLiteral("/checkout.html"), "09:31"))
            .Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);

        WindowChats &chat = m_chat.Take();
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(chat.HTMLVisitDetail(), page, QStringLiteral("/checkout.html")),
                                 10000);
        QVERIFY(page->contains(QStringLiteral("/landing.html")));
    }

    void sendSaysWhetherItWrote()
    {
        FakeScript script = FakeScript::FullLogin();
        script.Expect(QStringLiteral("@PING")).Close();
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->ListenPlain());
        m_server->SetScript(script);
        LogInToFakeServer(*m_server);
        m_window = std::make_unique<MainWindow>();
        MainWindow &w = *m_window;
        QVERIFY(!w.TCPSend(QStringLiteral("@EARLY")));
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();
        QVERIFY(WaitLoggedIn(*m_server));
        QVERIFY(w.TCPSend(QStringLiteral("@PING")));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->ConnectionAt(0).received.last(), QStringLiteral("@PING"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.TheClient().Session().IsConnected(), 10000);
        QVERIFY(!w.TCPSend(QStringLiteral("@LATE")));
        QVERIFY(!m_server->AllReceived().contains(QStringLiteral("@EARLY")));
    }

    // A visitor's line reaches the open conversation without its page being loaded again: the
    // engine starts no load, and a mark set in the page stays. The line's mark-up shows as text.
    void aVisitorsLineIsAppendedToThePageShown()
    {
        const QString hostile =
            QStringLiteral("<script>document.body.setAttribute('data-ran','1')</script>second');//");
        FakeScript script = UpToTheRequest();
        Accepting(script);
        script.Expect(QStringLiteral("@GETCHATVISIT:"))
            .Send(QStringLiteral("@MESSAGE:17\nfirst line"))
            .Expect(QStringLiteral("@MARKED"))
            .Send(QStringLiteral("@MESSAGE:17\n") + hostile)
            .Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);

        WindowChats &chat = m_chat.Take();
        HtmlView &view = *chat.HTMLChat();
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(&view, page, QStringLiteral("first line")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!view.IsLoading(), 20000);
        RunScript(view, "document.body.setAttribute('data-mark','kept')");
        QSignalSpy started(view.page(), &QWebEnginePage::loadStarted);
        QSignalSpy loaded(&view, &HtmlView::PageLoaded);
        QVERIFY(m_window->TCPSend(QStringLiteral("@MARKED")));

        QTRY_COMPARE_WITH_TIMEOUT(RunScript(view,
                                            "[].map.call(document.querySelectorAll('#chatbox .linevisitor'),"
                                            "function(e){return e.textContent;}).join('|')"),
                                  QVariant(QStringLiteral("first line|") + hostile), 10000);
        QCOMPARE(started.count(), 0);
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(RunScript(view, "document.body.getAttribute('data-mark')"),
                 QVariant(QStringLiteral("kept")));
        QVERIFY(!RunScript(view, "document.body.hasAttribute('data-ran')").toBool());
        QCOMPARE(RunScript(view, "document.querySelectorAll('#chatbox script').length").toInt(), 0);
    }

    // The operator is writing to Alice when the server accepts Bert, whom he took a moment before
    // from a notification (which leaves the keyboard where it was) and has typed since (or, with
    // nothing to type, pressed Shift): the acceptance no longer answers his act. Keys typed before
    // the acceptance, pressed while the client handles it, or typed after it all stay in Alice's
    // input and go out to Alice alone; Bert is listed, marked, with his greeting waiting for him.
    // So too after a pause of any length, and with the keyboard on the chats list or in the main
    // window while Bert came. However long the operator then leaves the keys alone, Alice stays
    // shown: Bert shows when he chooses him, and waits for his first line still.
    void anAcceptanceWhileTypingLeavesTheChatTypedIn_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("pauseSeconds");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("sent");
        const QString input = QStringLiteral("input");
        QTest::newRow("keys before") << "Hello Alice, one moment"
                                     << ""
                                     << "" << 0 << input << false;
        QTest::newRow("keys at") << "Hello Alice, "
                                 << "one moment"
                                 << "" << 0 << input << false;
        QTest::newRow("keys after") << "Hello Alice, "
                                    << ""
                                    << "one moment" << 0 << input << false;
        QTest::newRow("keys throughout") << "Hello "
                                         << "Alice, "
                                         << "one moment" << 0 << input << false;
        QTest::newRow("typing paused") << "Hello Alice"
                                       << ""
                                       << "" << 6 << input << false;
        // Return empties the input: nothing is left to carry over.
        QTest::newRow("line just sent") << "Hello Alice"
                                        << ""
                                        << "" << 0 << input << true;
        // Nothing of the operator's in the input: the greeting waits in Alice's draft.
        QTest::newRow("greeting as it was put in") << ""
                                                   << ""
                                                   << "" << 0 << input << false;
        // Half a sentence, a pause to look something up, the rest of it.
        for (const int pause : {0, 5, 7, 30}) {
            for (const QString &focus :
                 {input, QStringLiteral("chats list"), QStringLiteral("main window")}) {
                QTest::addRow("keys after a pause of %d s, focus in the %s", pause, qPrintable(focus))
                    << "I will look that"
                    << ""
                    << " up, it takes a minute" << pause << focus << false;
            }
        }
    }
    void anAcceptanceWhileTypingLeavesTheChatTypedIn()
    {
        QFETCH(QString, before);
        QFETCH(QString, at);
        QFETCH(QString, after);
        QFETCH(int, pauseSeconds);
        QFETCH(QString, focus);
        QFETCH(bool, sent);
        const auto shift = std::make_shared<qint64>(0);
        ScopedClock clock([shift] { return QDateTime::currentDateTime().addMSecs(*shift); });
        FakeScript script = UpToTheRequest();
        Accepting(script);
        // The acceptance waits until the test lets it go.
        script.Expect(QStringLiteral("@GETCHATVISIT:"))
            .Send(chatevents::inState(QStringLiteral("waiting"), 18, QStringLiteral("Bert")))
            .Send(QStringLiteral("@CHAT:18:shop.example:Bert:"))
            .Expect(QStringLiteral("@CHAT:18"))
            .Expect(QStringLiteral("@LETGO"))
            .Send(QStringLiteral("@CHATACCEPTED:UID-18"))
            .Expect(QStringLiteral("@NEVER"));
        // Bert's request comes with its notice, whose Take he uses.
        modGlobals::Globals->NotificationChat = true;
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        const auto alice = chat.GetCurrentChat();
        const QString bertsKey = QStringLiteral("@CHAT:18");
        QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<ChatAlertsPanel *>()->NamedChat(bertsKey), 10000);
        const auto bert = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("UID-18"));
        QTRY_VERIFY_WITH_TIMEOUT(chat.txtChat()->hasFocus(), 10000);
        ChatInput *input = chat.txtChat();
        // The notification's Take.
        m_window->findChild<ChatTakingPanel *>()->NotificationActivated(QStringLiteral("take"), bertsKey);

        if (!before.isEmpty())
            input->clear();
        QTest::keyClicks(input, before);
        if (before.isEmpty())
            QTest::keyClick(input, Qt::Key_Shift);
        if (sent)
            QTest::keyClick(input, Qt::Key_Return);
        *shift = pauseSeconds * 1000;
        // Meanwhile the operator reads the list, or works in the main window.
        if (focus == u"chats list") {
            chat.ListChats()->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(chat.ListChats()->hasFocus(), 10000);
        } else if (focus == u"main window") {
            m_window->activateWindow();
            QTRY_VERIFY_WITH_TIMEOUT(m_window->isActiveWindow(), 10000);
        }
        // Keys pressed while the client reads the acceptance reach the input right after it.
        const auto once = std::make_shared<bool>(false);
        const QPointer<ChatInput> to(input);
        const QMetaObject::Connection hook =
            connect(chat.ListChats()->model(), &QAbstractItemModel::rowsInserted, input, [once, to, at] {
                if (!*once && to)
                    PostKeys(to, at);
                *once = true;
            });
        QVERIFY(m_window->TCPSend(QStringLiteral("@LETGO")));
        QTRY_VERIFY_WITH_TIMEOUT(
            bert->ChatSession.HasStartedChatting && chat.ListChatIndex(QStringLiteral("UID-18")) >= 0, 10000);
        QCoreApplication::sendPostedEvents();
        disconnect(hook);
        const QString bertsGreeting = QStringLiteral("Hello Bert. My name is Eve how can I help you?");
        const int row = chat.ListChatIndex(QStringLiteral("UID-18"));
        if (sent || before.isEmpty()) {
            QCOMPARE(chat.GetCurrentChat(), alice);
            QCOMPARE(input->toPlainText(), sent ? QString() : kGreeting);
            QVERIFY(bert->WaitsFor(modGlobals::Globals->MyConnection));
            QCOMPARE(bert->ChatSession.OperatorTextToSend, bertsGreeting);
            *shift += 60000;
            QTest::qWait(1100);
            QCOMPARE(chat.GetCurrentChat(), alice);
            QVERIFY(bert->WaitsFor(modGlobals::Globals->MyConnection));
            return;
        }
        QCOMPARE(chat.GetCurrentChat(), alice);
        QCOMPARE(input->toPlainText(), before + at);
        if (focus != u"input") {
            // Back to Alice's input for the rest of the sentence.
            chat.activateWindow();
            input->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(input->hasFocus(), 10000);
        }
        QTest::keyClicks(input, after);

        QCOMPARE(chat.GetCurrentChat(), alice);
        QCOMPARE(input->toPlainText(), before + at + after);
        QVERIFY(input->hasFocus());
        QCOMPARE(bert->ChatSession.OperatorTextToSend, bertsGreeting);
        QVERIFY(row != chat.ListChats()->ListIndex());
        QVERIFY(bert->WaitsFor(modGlobals::Globals->MyConnection));
        QVERIFY(chat.ListChats()->Look(row).bold);

        QTest::keyClick(input, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->AllReceived().contains(QStringLiteral("@SENDTO:17\t") + before + at + after), 5000);
        // Nothing went out for Bert's connection but the take: no line, no typing notice.
        for (const QString &command : ReceivedAfter(*m_server, QStringLiteral("@CHAT:18"))) {
            const QString connection =
                command.section(QLatin1Char(':'), 1, 1).section(QLatin1Char('\t'), 0, 0);
            QVERIFY2(connection != QLatin1String("18"), qPrintable(command));
        }
        QCOMPARE(alice->ChatSession.OperatorTextToSend, QString());

        // Alice's line gone and the keys left alone however long, Alice stays shown.
        *shift += 60000;
        QTest::qWait(1100);
        QCOMPARE(chat.GetCurrentChat(), alice);
        QVERIFY(bert->WaitsFor(modGlobals::Globals->MyConnection));

        // Chosen from the list, Bert shows as his acceptance would have shown him: selected, his
        // greeting in the input with the keyboard; he waits for that line still, and nothing went
        // out for him.
        chat.ListChats()->SetListIndex(row);
        QCOMPARE(chat.GetCurrentChat(), bert);
        QCOMPARE(chat.ListChats()->ListIndex(), row);
        QCOMPARE(input->toPlainText(), bertsGreeting);
        QCOMPARE(input->textCursor().position(), bertsGreeting.size());
        QCOMPARE(chat.focusWidget(), input);
        QVERIFY(chat.lblStatus()->text().startsWith(QStringLiteral("Chatting With Bert")));
        QVERIFY(bert->WaitsFor(modGlobals::Globals->MyConnection));
        QTest::qWait(200);
        QCOMPARE(CommandsFor(*m_server, QStringLiteral("@CHAT:18"), 18), QStringList());
    }

    // Two chats waiting beside Alice's while the operator's reply to her waits: Cleo taken first,
    // then Bert (listed in the order they asked). Each stands apart from the chat shown. Alice's
    // line going out or her input emptied changes nothing, however long the keys are then left
    // alone; when he leaves her chat, the chat waiting longest shows as its acceptance would have
    // shown it, and the next when he leaves that one. A waiting chat that ends or goes to another
    // operator meanwhile is passed over.
    void chatsWaitingShowInTurnWhenTheChatShownIsLeft_data()
    {
        QTest::addColumn<QString>("turn");
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("line sent") << "sent"
                                   << "";
        QTest::newRow("input emptied") << "emptied"
                                       << "";
        QTest::newRow("chat shown left") << "left"
                                         << "";
        QTest::newRow("first waiting chat ended") << "left"
                                                  << "ended";
        QTest::newRow("first waiting chat taken over") << "left"
                                                       << "another";
    }
    void chatsWaitingShowInTurnWhenTheChatShownIsLeft()
    {
        QFETCH(QString, turn);
        QFETCH(QString, meanwhile);
        const auto shift = std::make_shared<qint64>(0);
        ScopedClock clock([shift] { return QDateTime::currentDateTime().addMSecs(*shift); });
        FakeScript script = UpToTheRequest();
        Accepting(script);
        script.Expect(QStringLiteral("@GETCHATVISIT:"))
            .Send(chatevents::inState(QStringLiteral("waiting"), 18, QStringLiteral("Bert")))
            .Send(QStringLiteral("@CHAT:18:shop.example:Bert:"))
            .Send(chatevents::inState(QStringLiteral("waiting"), 19, QStringLiteral("Cleo")))
            .Send(QStringLiteral("@CHAT:19:shop.example:Cleo:"))
            .Expect(QStringLiteral("@CHAT:19"))
            .Expect(QStringLiteral("@LETGO:19"))
            .Send(QStringLiteral("@CHATACCEPTED:UID-19"))
            .Expect(QStringLiteral("@CHAT:18"))
            .Expect(QStringLiteral("@LETGO:18"))
            .Send(QStringLiteral("@CHATACCEPTED:UID-18"));
        if (meanwhile == u"ended")
            script.Expect(QStringLiteral("@MARK")).Send(QStringLiteral("@CEND:UID-19"));
        else if (meanwhile == u"another")
            script.Expect(QStringLiteral("@MARK"))
                .Send(chatevents::inState(QStringLiteral("another"), 19, QStringLiteral("Cleo")));
        script.Expect(QStringLiteral("@NEVER"));
        // The requests come with their notices, whose Take he uses.
        modGlobals::Globals->NotificationChat = true;
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        ChatsList &list = *chat.ListChats();
        ChatInput *input = chat.txtChat();
        const auto alice = chat.GetCurrentChat();
        const auto chatFor = [](const char *uid) {
            return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QLatin1String(uid));
        };
        QTRY_VERIFY_WITH_TIMEOUT(chatFor("UID-18") && chatFor("UID-19"), 10000);
        const auto bert = chatFor("UID-18");
        const auto cleo = chatFor("UID-19");
        QTRY_VERIFY_WITH_TIMEOUT(input->hasFocus(), 10000);
        // Alice has her greeting; the operator's next line for her waits in the input.
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->AllReceived().contains(QStringLiteral("@SENDTO:17\t") + kGreeting),
                                 5000);
        QTest::keyClicks(input, QStringLiteral("Let me check that"));

        ChatTakingPanel *taking = m_window->findChild<ChatTakingPanel *>();
        for (const auto &held : {cleo, bert}) {
            // He takes it from its notice and, before the server accepts, presses Shift in Alice's
            // input: the acceptance comes by itself.
            const QString key = QStringLiteral("@CHAT:%1").arg(held->Connection);
            QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<ChatAlertsPanel *>()->NamedChat(key), 10000);
            taking->NotificationActivated(QStringLiteral("take"), key);
            QTest::keyClick(input, Qt::Key_Shift);
            QVERIFY(m_window->TCPSend(QStringLiteral("@LETGO:%1").arg(held->Connection)));
            QTRY_VERIFY_WITH_TIMEOUT(held->ChatSession.HasStartedChatting &&
                                         chat.ListChatIndex(held->ChatSession.ChatUID) >= 0,
                                     10000);
        }
        const auto rowOf = [&chat](const std::shared_ptr<clsChattingVisitor> &c) {
            return chat.ListChatIndex(c->ChatSession.ChatUID);
        };
        QCOMPARE(chat.GetCurrentChat(), alice);
        QCOMPARE(input->toPlainText(), QStringLiteral("Let me check that"));
        QCOMPARE(list.ListIndex(), rowOf(alice));
        QVERIFY(rowOf(bert) < rowOf(cleo));
        // Each waiting row stands apart from the current one, drawn and told alike.
        for (const auto &held : {bert, cleo}) {
            QVERIFY(held->WaitsFor(modGlobals::Globals->MyConnection));
            QVERIFY(list.Look(rowOf(held)).background.isValid());
            QVERIFY(RowColour(list, rowOf(held)) != RowColour(list, rowOf(alice)));
        }
        QVERIFY(!list.Look(rowOf(alice)).background.isValid());

        if (!meanwhile.isEmpty()) {
            QVERIFY(m_window->TCPSend(QStringLiteral("@MARK")));
            if (meanwhile == u"ended")
                QTRY_VERIFY_WITH_TIMEOUT(cleo->ChatSession.IsFinishedByVisitor, 10000);
            else
                QTRY_COMPARE_WITH_TIMEOUT(cleo->TalkingToConnection, qint64(9), 10000);
            QVERIFY(!cleo->WaitsFor(modGlobals::Globals->MyConnection));
            QVERIFY(rowOf(cleo) == -1 || !list.Look(rowOf(cleo)).background.isValid());
            QCOMPARE(chat.GetCurrentChat(), alice);
        }

        // The operator's turn in the chat shown: his line goes out, he empties the input, or he
        // leaves the chat; then he leaves the keys alone for a minute.
        const auto takeTurn = [&](const std::shared_ptr<clsChattingVisitor> &shown, const QString &how) {
            const QString from = QStringLiteral("@SENDTO:%1").arg(shown->Connection);
            if (how == u"sent") {
                const QString line = input->toPlainText();
                QTest::keyClick(input, Qt::Key_Return);
                QTRY_VERIFY_WITH_TIMEOUT(m_server->AllReceived().contains(from + QLatin1Char('\t') + line),
                                         5000);
            } else if (how == u"emptied") {
                QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(input, Qt::Key_Backspace);
            } else {
                chat.LeaveChat(false);
                QTRY_VERIFY_WITH_TIMEOUT(
                    m_server->AllReceived().contains(QStringLiteral("@LEAVE:%1").arg(shown->Connection)),
                    5000);
            }
            *shift += 60000;
            QTest::qWait(1100);
        };
        // The chat shows as its acceptance would have shown it; it waits for his line still.
        const auto forward = [&](const std::shared_ptr<clsChattingVisitor> &next) {
            QTRY_COMPARE_WITH_TIMEOUT(chat.GetCurrentChat(), next, 5000);
            QCOMPARE(list.ListIndex(), rowOf(next));
            const QString greeting =
                QStringLiteral("Hello %1. My name is Eve how can I help you?").arg(next->Name);
            QCOMPARE(input->toPlainText(), greeting);
            QCOMPARE(input->textCursor().position(), greeting.size());
            QCOMPARE(chat.focusWidget(), input);
            QVERIFY(next->WaitsFor(modGlobals::Globals->MyConnection));
            QVERIFY(!modGlobals::WholeText(chat.lblWaiting()).contains(next->Name));
        };

        takeTurn(alice, turn);
        if (turn != u"left") {
            // Nothing changes by itself.
            QCOMPARE(chat.GetCurrentChat(), alice);
            QCOMPARE(list.ListIndex(), rowOf(alice));
            QVERIFY(cleo->WaitsFor(modGlobals::Globals->MyConnection) &&
                    bert->WaitsFor(modGlobals::Globals->MyConnection));
            QCOMPARE(modGlobals::WholeText(chat.lblWaiting()), QStringLiteral("Waiting for you: Cleo, Bert"));
            return;
        }
        if (!meanwhile.isEmpty()) {
            // Cleo is passed over: Bert is the one waiting.
            forward(bert);
            QCOMPARE(CommandsFor(*m_server, QStringLiteral("@CHAT:18"), 19), QStringList());
            return;
        }
        forward(cleo);
        // One at a time: Bert stays waiting, apart from the chat shown and from Alice's row.
        QCOMPARE(chat.GetCurrentChat(), cleo);
        QVERIFY(bert->WaitsFor(modGlobals::Globals->MyConnection));
        QVERIFY(RowColour(list, rowOf(bert)) != RowColour(list, rowOf(cleo)));
        if (rowOf(alice) != -1)
            QVERIFY(RowColour(list, rowOf(bert)) != RowColour(list, rowOf(alice)));
        QCOMPARE(CommandsFor(*m_server, QStringLiteral("@CHAT:18"), 18), QStringList());

        // A line to Cleo changes nothing; leaving her chat shows Bert.
        takeTurn(cleo, QStringLiteral("sent"));
        QCOMPARE(chat.GetCurrentChat(), cleo);
        takeTurn(cleo, QStringLiteral("left"));
        forward(bert);
        QCOMPARE(CommandsFor(*m_server, QStringLiteral("@CHAT:18"), 18), QStringList());
    }

private:
    chatserver::MainWindowOnServer m_chat;
    std::unique_ptr<FakeServer> &m_server = m_chat.server;
    std::unique_ptr<MainWindow> &m_window = m_chat.window;
};

BRELVO_WIDGET_TEST_MAIN(TestChatWindowServer)
#include "test_chatwindowserver.moc"
