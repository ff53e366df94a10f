// The chat window's sending and typing: placeholders, links offered for pushing, line breaks, the
// command for each kind of chat and server build, the typing reports on a fixed clock, and what
// happens when the send routine writes nothing.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>

#include "session/translator.h"
#include "support/chatfixtures.h"
#include "support/chatwindowfixtures.h"
#include "support/scopedclock.h"
#include "support/testmain.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatsending.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"

using namespace chatfixtures;
using namespace chatwindowfixtures;

namespace {

// A QString rather than a plain literal, so that "@SENDTO:17" + TAB + "Hi" in the data rows joins
// as strings; two bare char pointers cannot be added.
const QString TAB = QStringLiteral("\t");

// Answers every translation later, as a web service would.
class LaterTranslator : public Translator
{
public:
    // Keeps every request, answered or not, so its size counts how often the window asked; the
    // tests take entries out of the waiting list but not out of this one.
    QList<Request> asked;
    // The callbacks not yet run. A test plays the service by taking one out and calling it with
    // success or failure and a text.
    QList<Done> waiting;
    // Returns without calling done, so the send that asked stays pending until the test answers
    // it.
    void Translate(const Request &request, Done done) override
    {
        asked << request;
        waiting << std::move(done);
    }
};

} // namespace

// Each test builds a chat in the model, opens the window on it, acts through keys or SendText(),
// and compares bench.sent, the commands written in order. Time stands still unless a test moves
// now, and the typing timer's action is called by hand, so no test waits for real time to pass.
class TestChatSending : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row, so each row
    // starts with a fresh bench and the clock back at T0.
    void init()
    {
        bench.Start();
        now = T0;
        // The lambda reads the member through this, so a later assignment to now moves the clock
        // without installing it again.
        clock.emplace([this] { return now; });
    }
    void cleanup()
    {
        // The reverse of init(): the bench stops while the fixed clock still stands, so whatever
        // reads the time during the stop gets the test's time.
        bench.Stop();
        clock.reset();
    }

    // The rows rely on the survey lines and operator details set in textReplacements(). The
    // visitor is called Ann but gave "Annie" in the survey, which is how a row shows where a name
    // came from.
    void textReplacements_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasSite");
        QTest::addColumn<QString>("expected");
        QTest::newRow("survey field Name beats the visitor's name") << "Hi %NAME%" << true << "Hi Annie";
        QTest::newRow("any letter case") << "Hi %name%, I am %MyName%" << true << "Hi Annie, I am Eve";
        // The greeting's own placeholders are filled in too, but with the visitor's name: "Hello
        // %NAME% from %MYNAME%" becomes "Hello Ann from Eve", not "Annie" as a %NAME% typed
        // directly would.
        QTest::newRow("greeting holding the name") << "%GREETING%" << true << "Hello Ann from Eve";
        QTest::newRow("site name") << "%SITENAME%" << true << "Shop";
        // With no site for the domain there is no name to insert, so %SITENAME% stays as typed,
        // while %DOMAIN% comes from the chat itself and is still replaced.
        QTest::newRow("site name kept without a site")
            << "%SITENAME% %DOMAIN%" << false << "%SITENAME% nowhere.example";
        QTest::newRow("domain") << "%DOMAIN%/p.html" << true << "shop.example/p.html";
        // A survey field with an empty name makes the placeholder "%" + "" + "%", so the "%%" in
        // "100%% sure" is replaced by that field's answer.
        QTest::newRow("empty field name takes %%") << "100%% sure" << true << "100<empty> sure";
        // The survey answer "%MYNAME% Ltd" comes from the visitor, so its placeholder must stay
        // literal; otherwise a visitor's answer could pull in the operator's own values. The
        // %name% after it is still replaced.
        QTest::newRow("outside values are not rescanned")
            << "%COMPANY% %name%" << true << "%MYNAME% Ltd Annie";
        // "%MY%" is no placeholder, so its closing percent sign must remain free to open
        // "%DOMAIN%": "%MY" stays and "shop.example" follows it.
        QTest::newRow("a placeholder across an own value") << "%MY%DOMAIN%" << true << "%MYshop.example";
        QTest::newRow("identity") << "%MYDEPT%|%MYTITLE%|%MYEMAIL%|%MYPHONE%" << true << "Sales|Boss|e@x|123";
    }
    void textReplacements()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasSite);
        QFETCH(QString, expected);
        g().Greeting = QStringLiteral("Hello %NAME% from %MYNAME%");
        g().MyDepartment = QStringLiteral("Sales");
        g().MyTitle = QStringLiteral("Boss");
        g().MyEmail = QStringLiteral("e@x");
        g().MyPhone = QStringLiteral("123");
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        // The fixture's default domain, shop.example, belongs to the site "Shop"; this one belongs
        // to no site.
        if (!hasSite)
            chat->Domain = QStringLiteral("nowhere.example");
        // One line for each survey case in the rows: a name that competes with the visitor's, an
        // empty field name, and a lower-case field name whose answer looks like a placeholder.
        chat->ChatSession.PreChatSurveyLines = {
            surveyRow(QStringLiteral("Name"), QStringLiteral("Annie")),
            surveyRow(QString(), QStringLiteral("<empty>")),
            surveyRow(QStringLiteral("company"), QStringLiteral("%MYNAME% Ltd"))};
        QCOMPARE(ChatSending::TextReplacements(text, *chat, T0), expected);
    }

    // Date and time both come from the one moment passed in, so a send around midnight cannot pair
    // one day's date with the next day's time. The expected text is built with the system locale,
    // so the test holds under any regional setting.
    void dateAndTimeAreReadOnce()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        const QLocale locale = QLocale::system();
        QCOMPARE(ChatSending::TextReplacements(QStringLiteral("%DATE% %time%"), *chat, T0),
                 locale.toString(T0.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                     locale.toString(T0.time(), QLocale::ShortFormat));
    }

    // With server2018 set, the fields after the first are parted by tabs, otherwise by colons. A
    // line into a monitored chat goes out as a whisper, which carries 7 ahead of the chat's own
    // 17.
    void commandByKindAndBuild_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("server2018");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("whisper");
        QTest::newRow("own, 18") << int(Kind::Own) << true << "@SENDTO:17" + TAB + "Hi" << false;
        QTest::newRow("own, 19") << int(Kind::Own) << false << "@SENDTO:17:Hi" << false;
        QTest::newRow("o2o, 18") << int(Kind::O2O) << true << "@SENDTOCLIENT:17" + TAB + "Hi" << false;
        QTest::newRow("o2o, 19") << int(Kind::O2O) << false << "@SENDTOCLIENT:17:Hi" << false;
        QTest::newRow("monitored, 18")
            << int(Kind::Monitored) << true << "@WHISPER:7" + TAB + "17" + TAB + "Hi" << true;
        QTest::newRow("monitored, 19") << int(Kind::Monitored) << false << "@WHISPER:7:17:Hi" << true;
    }
    void commandByKindAndBuild()
    {
        QFETCH(int, kind);
        QFETCH(bool, server2018);
        QFETCH(QString, command);
        QFETCH(bool, whisper);
        g().Server2018 = server2018;
        auto chat = addChat(Kind(kind), 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        chat->ChatSession.PreviousChatsReceived = true;
        chat->VisitDetail->Received = true;
        WindowChats &w = bench.Open();
        w.SetCurrentChat(chat, ChatOpening::Asked);
        w.StartChat();
        QTest::keyClicks(w.txtChat(), QStringLiteral("Hi"));
        // Typing "Hi" has already reported typing; clearing that leaves just what Return writes.
        // The exact comparison below then also proves that no separate "@0:17" goes out with the
        // line.
        bench.sent.clear();
        QTest::keyClick(w.txtChat(), Qt::Key_Return);
        QCOMPARE(bench.sent, QStringList{command});
        const clsChatLine &line = chat->ChatSession.List.last();
        QCOMPARE(line.ChatText, QStringLiteral("Hi"));
        QCOMPARE(line.Whispered, whisper);
        QVERIFY(line.Operator);
        QCOMPARE(line.OperatorName, QStringLiteral("Eve"));
        // A whisper leaves the typing state to the timer.
        QCOMPARE(chat->ChatSession.IsTypingByMe, whisper);
        // The draft lives in two places, the chat's session and the input box, and a successful
        // send must empty both.
        QCOMPARE(chat->ChatSession.OperatorTextToSend, QString());
        QCOMPARE(w.txtChat()->toPlainText(), QString());
    }

    // Line breaks go out as CR LF: an existing pair is kept, a lone LF gains its CR, and a lone CR
    // is dropped, so "a\rb" becomes "ab". A draft of CRs alone shrinks to nothing and is not sent.
    void lineBreaks_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("command");
        QTest::newRow("CR LF") << "a\r\nb"
                               << "@SENDTO:17:a\r\nb";
        QTest::newRow("LF") << "a\nb"
                            << "@SENDTO:17:a\r\nb";
        QTest::newRow("lone CR") << "a\rb"
                                 << "@SENDTO:17:ab";
        QTest::newRow("only CRs") << "\r\r" << QString();
    }
    void lineBreaks()
    {
        QFETCH(QString, draft);
        QFETCH(QString, command);
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        w.txtChat()->setPlainText(draft);
        // Must come after setPlainText(), which stores the box's own version of the text in the
        // same field. SendText() works from this field, so the raw CR reaches it.
        chat->ChatSession.OperatorTextToSend = draft; // the box itself would make CR a line break
        w.Sending().SendText();
        QCOMPARE(bench.sent, command.isEmpty() ? QStringList() : QStringList{command});
        // Nothing sent: the draft stays.
        QCOMPARE(chat->ChatSession.OperatorTextToSend, command.isEmpty() ? draft : QString());
    }

    void linksAreOfferedForPushing_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("offered"); // empty: no sheet
        QTest::newRow("page name") << "see contact.html"
                                   << "http://shop.example/contact.html";
        QTest::newRow("www") << "www.x.com/a"
                             << "http://www.x.com/a";
        QTest::newRow("https elsewhere") << "https://other.example/p"
                                         << "https://other.example/p";
        QTest::newRow("www. alone") << "go to www." << QString();
        QTest::newRow("domain placeholder") << "%DOMAIN%/p.html"
                                            << "http://shop.example/p.html";
    }
    void linksAreOfferedForPushing()
    {
        QFETCH(QString, draft);
        QFETCH(QString, offered);
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        w.txtChat()->setPlainText(draft);
        w.Sending().SendText();
        // Without a link the text goes out at once, with no question asked.
        if (offered.isEmpty()) {
            QVERIFY(Sheets(&w).isEmpty());
            QCOMPARE(bench.sent, QStringList{QStringLiteral("@SENDTO:17:") + draft});
            return;
        }
        QCOMPARE(Sheets(&w).size(), 1);
        QCOMPARE(Sheets(&w).first()->text(),
                 QStringLiteral("Do you want to send ") + offered + QStringLiteral(" as a link?"));
        // While the question is open nothing is written, neither the link nor the text; the answer
        // decides both.
        QVERIFY(bench.sent.isEmpty());
        QVERIFY(Answer(&w, QStringLiteral("Push Page")));
        const QString text = ChatSending::TextReplacements(draft, *chat, T0);
        // The page is pushed before the text that mentions it, and the chat's two lines below
        // follow the same order.
        QCOMPARE(bench.sent, (QStringList{QStringLiteral("@LINKTO:17:") + offered,
                                          QStringLiteral("@SENDTO:17:") + text}));
        QCOMPARE(chat->ChatSession.ListCount(), 2);
        QCOMPARE(chat->ChatSession.List[0].ChatText, QStringLiteral("Pushed Page: ") + offered);
        QCOMPARE(chat->ChatSession.List[1].ChatText, text);
        QCOMPARE(g().LinksSent, offered);
    }

    // Cancel drops the whole send, not just the push: no command, no line in the chat, no entry in
    // LinksSent, and the draft stays for another try.
    void cancelledPushSendsNothing()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        w.txtChat()->setPlainText(QStringLiteral("see www.x.com"));
        w.Sending().SendText();
        QVERIFY(Answer(&w, QStringLiteral("Cancel")));
        QVERIFY(bench.sent.isEmpty());
        QCOMPARE(chat->ChatSession.ListCount(), 0);
        QCOMPARE(w.txtChat()->toPlainText(), QStringLiteral("see www.x.com"));
        QCOMPARE(g().LinksSent, QString());
        // A later Return asks again.
        w.Sending().SendText();
        QCOMPARE(Sheets(&w).size(), 1);
    }

    void linksSentGrowsOnce()
    {
        g().LinksSent = QStringLiteral("http://a.example");
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        for (const QString &draft :
             {QStringLiteral("www.x.com"), QStringLiteral("WWW.X.COM"), QStringLiteral("http://www.x.com")}) {
            w.txtChat()->setPlainText(draft);
            w.Sending().SendText();
            QVERIFY(Answer(&w, QStringLiteral("Push Page")));
        }
        QCOMPARE(g().LinksSent, QStringLiteral("http://a.example|http://www.x.com"));
    }

    void linkCommandByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("command");
        QTest::newRow("own") << int(Kind::Own) << "@LINKTO:17:http://www.x.com";
        // The server's protocol names the holder here: in an operator chat that is this operator.
        QTest::newRow("o2o") << int(Kind::O2O) << "@LINKTOCLIENT:5:http://www.x.com";
        // A monitored chat has no link command of its own here; the address travels as an ordinary
        // whisper.
        QTest::newRow("monitored") << int(Kind::Monitored) << "@WHISPER:7:17:http://www.x.com";
    }
    void linkCommandByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, command);
        // Set on purpose: the expected commands still use colons, so unlike the text commands a
        // push is not switched to tabs by this flag.
        g().Server2018 = true;
        auto chat = addChat(Kind(kind), 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        w.txtChat()->setPlainText(QStringLiteral("www.x.com"));
        w.Sending().SendText();
        QVERIFY(Answer(&w, QStringLiteral("Push Page")));
        // Just the first command is compared, because the text itself follows the push.
        QCOMPARE(bench.sent.first(), command);
        // The pushed-page note is an ordinary operator line in every kind of chat.
        QVERIFY(!chat->ChatSession.List.first().Whispered);
    }

    // Typing is reported once when a spell begins and once when it ends. All three letters are
    // typed at T0, so the pause counts from there: at 2000 ms the spell still runs, at 2100 ms it
    // is over and "@0:17" goes out.
    void typingIsReportedOnAFixedClock()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        QTest::keyClicks(w.txtChat(), QStringLiteral("hel"));
        QCOMPARE(bench.sent, QStringList{"@1:17"});
        now = T0.addMSecs(2000);
        w.Sending().TypingTimer_Action();
        QCOMPARE(bench.sent.size(), 1);
        now = T0.addMSecs(2100);
        w.Sending().TypingTimer_Action();
        QCOMPARE(bench.sent, (QStringList{"@1:17", "@0:17"}));
        // Reaching for a shortcut is not typing.
        QTest::keyClick(w.txtChat(), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(w.txtChat(), Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(bench.sent.size(), 2);

        // Return sends without a new line; the next key starts a new spell.
        bench.sent.clear();
        // The box still holds "hel", so this key both starts a new spell and completes the "hela"
        // sent below.
        QTest::keyClick(w.txtChat(), Qt::Key_A);
        QTest::keyClick(w.txtChat(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(bench.sent, (QStringList{"@1:17", "@SENDTO:17:hela"}));
        // Delete in the now empty box changes no text yet counts as typing; it also shows that the
        // send ended the previous spell, since a running one would not be reported again.
        QTest::keyClick(w.txtChat(), Qt::Key_Delete);
        QCOMPARE(bench.sent.last(), QStringLiteral("@1:17"));
    }

    // Operator chats use their own pair of typing commands, and in a monitored chat nothing is
    // reported, so the people in it get no sign of the operator watching.
    void typingByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("o2o") << int(Kind::O2O) << QStringList{"@C1:17", "@C0:17"};
        QTest::newRow("monitored") << int(Kind::Monitored) << QStringList{};
    }
    void typingByKind()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        auto chat = addChat(Kind(kind), 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        const QString status = w.lblStatus()->text();
        QTest::keyClicks(w.txtChat(), QStringLiteral("x"));
        // Beyond the pause that ends a spell, so the timer has a stop to report where the kind of
        // chat reports typing at all.
        now = T0.addSecs(3);
        w.Sending().TypingTimer_Action();
        QCOMPARE(bench.sent, expected);
        // Our own typing is never shown as the other operator's.
        QCOMPARE(chat->ListFullName(), status);
    }

    // The other operator's typing flag is separate from ours. The timer must not answer it with a
    // stop of our own, and it must not hide the start when we do type.
    void otherOperatorTypingIsNotOurs()
    {
        auto chat = addChat(Kind::O2O, 7, QStringLiteral("Bob"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        chat->ChatSession.IsOperatorTyping = true; // "@C1:7" from the server
        now = T0.addSecs(5);
        w.Sending().TypingTimer_Action();
        QVERIFY(bench.sent.isEmpty());
        QTest::keyClicks(w.txtChat(), QStringLiteral("x"));
        QCOMPARE(bench.sent, QStringList{"@C1:7"});
    }

    // Leaving a chat ends its typing spell at once, with the clock still at T0, and the stop goes
    // to 17, the chat being left. The half-written "x" stays with that chat as its draft.
    void switchingChatsStopsTypingFirst()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.OpenOn(a);
        QTest::keyClicks(w.txtChat(), QStringLiteral("x"));
        w.ListChats()->SetListIndex(1);
        QCOMPARE(bench.sent, (QStringList{"@1:17", "@0:17"}));
        QCOMPARE(w.GetCurrentChat(), b);
        QCOMPARE(a->ChatSession.OperatorTextToSend, QStringLiteral("x"));
    }

    void nothingWrittenKeepsTheDraft()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        w.txtChat()->setPlainText(QStringLiteral("Hi"));
        // Cut after the window is open, so it is the send itself that finds nothing can be
        // written.
        bench.connected = false;
        w.Sending().SendText();
        QCOMPARE(Sheets(&w).size(), 1);
        QCOMPARE(Sheets(&w).first()->text(), QStringLiteral("Not Connected"));
        QCOMPARE(Sheets(&w).first()->informativeText(),
                 QStringLiteral("The text was not sent. It is still in the input box."));
        // The line is added and the draft cleared only once the command is written; doing either
        // earlier would show a line the visitor never got, or lose the text.
        QCOMPARE(chat->ChatSession.ListCount(), 0);
        QCOMPARE(w.txtChat()->toPlainText(), QStringLiteral("Hi"));
        QCOMPARE(chat->ChatSession.OperatorTextToSend, QStringLiteral("Hi"));
    }

    // The connection drops between the question and its answer. The push is the first write, and
    // when it fails the text is not tried either, so there is one notice and the whole draft
    // remains.
    void pushNotWrittenStopsTheSend()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        w.txtChat()->setPlainText(QStringLiteral("see www.x.com"));
        w.Sending().SendText();
        bench.connected = false;
        QVERIFY(Answer(&w, QStringLiteral("Push Page")));
        QCOMPARE(Sheets(&w).size(), 1);
        QCOMPARE(Sheets(&w).first()->text(), QStringLiteral("Not Connected"));
        QVERIFY(bench.sent.isEmpty());
        QCOMPARE(chat->ChatSession.ListCount(), 0);
        QCOMPARE(g().LinksSent, QString());
        QCOMPARE(w.txtChat()->toPlainText(), QStringLiteral("see www.x.com"));
    }

    // While a translation is awaited the send belongs to the chat it was started in, not to the
    // chat on show. This follows one answer that arrives after the operator has moved on, then one
    // that fails.
    void translationAnswersLater()
    {
        LaterTranslator translator;
        bench.SetTranslator(&translator);
        g().MyLanguage = QStringLiteral("en");
        g().TranslationHost = QStringLiteral("translate.example");
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        // The chat's own flag and language ask for translation; the operator's language and the
        // service host set above are what let the service be used.
        a->Translating = true;
        a->Language = QStringLiteral("de");
        WindowChats &w = bench.OpenOn(a);
        w.txtChat()->setPlainText(QStringLiteral("Hello"));
        w.Sending().SendText();
        QCOMPARE(translator.asked.size(), 1);
        QCOMPARE(translator.asked.first().toLanguage, QStringLiteral("de"));
        // A second Return while the first send waits does nothing, and the draft cannot change.
        QVERIFY(w.txtChat()->isReadOnly());
        w.Sending().SendText();
        QCOMPARE(translator.asked.size(), 1);
        // The operator moves on; the answer still goes to the chat it was asked for.
        w.ListChats()->SetListIndex(1);
        w.txtChat()->setPlainText(QStringLiteral("for Bo"));
        // Answers for Ann's chat while Bo's is shown: the command must go to 17, Ann's draft is
        // cleared, and the box, which now holds Bo's draft, is left alone.
        translator.waiting.takeFirst()(true, QStringLiteral("Hallo"));
        QCOMPARE(bench.sent, QStringList{"@SENDTO:17:Hello<translated>Hallo</translated>"});
        QVERIFY(!w.txtChat()->isReadOnly());
        QCOMPARE(a->ChatSession.OperatorTextToSend, QString());
        QCOMPARE(w.txtChat()->toPlainText(), QStringLiteral("for Bo"));
        QCOMPARE(b->ChatSession.OperatorTextToSend, QStringLiteral("for Bo"));

        // A failed translation sends nothing and keeps the text.
        w.ListChats()->SetListIndex(0);
        w.txtChat()->setPlainText(QStringLiteral("Again"));
        w.Sending().SendText();
        // On failure the second argument is an error message, not a translation, so it must not be
        // sent; the count below stays at the one command from before.
        translator.waiting.takeFirst()(false, QStringLiteral("Timed out"));
        QCOMPARE(bench.sent.size(), 1);
        QCOMPARE(a->ChatSession.OperatorTextToSend, QStringLiteral("Again"));
        QCOMPARE(Sheets(&w).size(), 1);
        QVERIFY(!w.txtChat()->isReadOnly());
    }

    // The chat still asks for translation, but without a host the opened window leaves
    // IsTranslating off, so the text goes out as typed instead of waiting for an answer that
    // cannot come.
    void noTranslationServiceSendsUntranslated()
    {
        LaterTranslator translator;
        bench.SetTranslator(&translator);
        g().TranslationHost.clear();
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        a->Translating = true;
        WindowChats &w = bench.OpenOn(a);
        QVERIFY(!a->ChatSession.IsTranslating);
        w.txtChat()->setPlainText(QStringLiteral("Hello"));
        w.Sending().SendText();
        QVERIFY(translator.asked.isEmpty());
        QCOMPARE(bench.sent, QStringList{"@SENDTO:17:Hello"});
    }

    // The window is opened with no chat selected, so Return, an ordinary key and the timer each
    // have to cope with there being no current chat.
    void noCurrentChatReturnDoesNothing()
    {
        WindowChats &w = bench.Open();
        w.txtChat()->setPlainText(QStringLiteral("x"));
        QTest::keyClick(w.txtChat(), Qt::Key_Return);
        QTest::keyClick(w.txtChat(), Qt::Key_B);
        w.Sending().TypingTimer_Action();
        QVERIFY(bench.sent.isEmpty());
    }

    // The send itself asks whether the chat shown still takes his line, whoever asks for it: a chat
    // gone to another operator or back to the queue, ended, or out of the list sends nothing, even
    // with its draft still in it.
    void theSendAsksWhetherTheChatTakesLines_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another operator's") << "another";
        QTest::newRow("back in the queue") << "queue";
        QTest::newRow("ended by the visitor") << "ended";
        QTest::newRow("out of the list") << "removed";
    }
    void theSendAsksWhetherTheChatTakesLines()
    {
        QFETCH(QString, change);
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(a);
        a->ChatSession.OperatorTextToSend = QStringLiteral("Still here?");
        // The chat is changed directly in the model after the window opened on it, and SendText()
        // is called without a key, so the check has to be made in the send and cannot rest on the
        // input box being closed.
        if (change == u"another")
            a->TalkingToConnection = 9;
        else if (change == u"queue")
            a->TalkingToConnection = 0;
        else if (change == u"ended")
            a->ChatSession.EndedByVisitor();
        else
            modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("U1"));
        w.Sending().SendText();
        QCOMPARE(bench.sent, QStringList());
        QCOMPARE(a->ChatSession.ListCount(), 0);
    }

private:
    // Declared before the clock, whose lambda reads it; members are destroyed in reverse order, so
    // the clock is gone before the value it reads.
    QDateTime now;
    // Optional because one test object serves all the tests, while the clock has to be put in
    // place and taken away around each of them.
    std::optional<ScopedClock> clock;
    ChatWindowBench bench;
};

// Supplies the program's main. The moc file is included after it because a Q_OBJECT class defined
// in a .cpp file needs its generated code in the same file.
BRELVO_WIDGET_TEST_MAIN(TestChatSending)
#include "test_chatsending.moc"
