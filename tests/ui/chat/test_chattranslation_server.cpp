// Translation and the suggested responses in the running client: the real main window logged in to
// the fake server takes chats into the chat window, a local translation service answers over TLS,
// and the suggestions window stands beside the chat window.
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>

#include "core/debugnotes.h"
#include "core/stopwords.h"
#include "model/chatcannedresponses.h"
#include "model/modglobals.h"
#include "session/translationservice.h"
#include "support/chatevents.h"
#include "support/chatfixtures.h"
#include "support/chatwindowfixtures.h"
#include "support/chatwindowserver.h"
#include "support/fakeserver.h"
#include "support/httpresponder.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/messageboxes.h"
#include "support/pagescript.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/canned/windownewcanned.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/chattoolbar.h"
#include "ui/chat/windowchats.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/chats/chattakingpanel.h"
#include "ui/common/htmlview.h"
#include "ui/common/listbox.h"
#include "ui/main/mainwindow.h"

using chatevents::cev;
using chatevents::Chat;

namespace {

const QString kPath = QStringLiteral("/dkvtranslationservices.asmx");

// Alice (connection 17) writes German and wants her chat translated.
Chat Alice(const QString &language = QStringLiteral("de"), bool translating = true)
{
    Chat c;
    c.language = language;
    c.translating = translating;
    return c;
}

// Bob (connection 18) writes French; his chat starts untranslated.
Chat Bob()
{
    Chat c;
    c.uid = QStringLiteral("UID-18");
    c.connection = 18;
    c.name = QStringLiteral("Bob");
    c.language = QStringLiteral("fr");
    return c;
}

// Site 1, "Shop" on shop.example, translation on or off, with the credentials "tu" / "tp".
QString SiteRecord(bool translation)
{
    QStringList fields(30);
    fields[0] = QStringLiteral("1");
    fields[1] = QStringLiteral("Shop");
    fields[2] = QStringLiteral("shop.example");
    fields[9] = translation ? QStringLiteral("Y") : QStringLiteral("N");
    fields[10] = QStringLiteral("tu");
    fields[11] = QStringLiteral("tp");
    return fields.join(QLatin1Char('\t'));
}

// The login, the rights to take chats, site 1, and every visitor asking to chat.
FakeScript Requests(const QList<Chat> &visitors, bool siteTranslates = true)
{
    FakeScript script = FakeScript::FullLogin({QStringLiteral("1")}, QStringLiteral("18.0.5"));
    script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
        .Expect(QStringLiteral("@GETSD:1"))
        .Send(QStringLiteral("@SD:") + SiteRecord(siteTranslates))
        .Pause(100);
    for (const Chat &c : visitors)
        script.Send(cev(c)).Send(QStringLiteral("@CHAT:%1:shop.example:%2:").arg(c.connection).arg(c.name));
    return script;
}

// The server's side of the operator taking the chat: it is his from now on; the chat window then
// asks for the visit.
FakeScript &Accepting(FakeScript &script, Chat c)
{
    c.talkingTo = 7;
    return script.Expect(QStringLiteral("@CHAT:%1").arg(c.connection))
        .Send(cev(c))
        .Send(QStringLiteral("@CHATACCEPTED:") + c.uid)
        .Expect(QStringLiteral("@GETCHATVISIT:"));
}

QByteArray Answer(const QByteArray &result)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>)"
           R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)"
           R"(<TranslateResponse xmlns="http://ns.example/dkvtranslate/"><TranslateResult>)" +
           result + "</TranslateResult></TranslateResponse></soap:Body></soap:Envelope>";
}

// The texts the operator sent to visitors, as the server received them.
QStringList Sent(const FakeServer &server)
{
    return server.AllReceived().filter(QRegularExpression(QStringLiteral("^@SENDTO:")));
}

// A real mouse click on the toolbar's button of that item.
void Click(QToolBar *bar, QAction *item)
{
    QWidget *button = bar->widgetForAction(item);
    QVERIFY(button && button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

Q_DECLARE_METATYPE(HttpResponder::Reply)

class TestChatTranslationServer : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<HttpResponder> http;
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<MainWindow> m_window;

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        modGlobals::LoadStopWords();
        http = std::make_unique<HttpResponder>();
        QVERIFY(http->ListenTls(folder.path()));
    }

    void init()
    {
        modGlobals::CreateObjects();
        DebugNotes::Clear();
        clsGlobals &g = *modGlobals::Globals;
        g.AppName = QStringLiteral("Brelvo");
        g.MyName = QStringLiteral("Eve");
        g.MyLanguage = QStringLiteral("en");
        g.Greeting.clear();
        g.FocusOnChats = false;
        g.TranslationHost = QStringLiteral("127.0.0.1:%1").arg(http->Port());
        g.TranslationNamespaceHost = QStringLiteral("ns.example");
        http->requests.clear();
        http->SetReply(kPath, 200, Answer("Hallo"));
    }
    void cleanup()
    {
        // The main window's quit closes the chat window and everything beside it.
        if (m_window)
            m_window->close();
        m_window.reset();
        m_server.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The visitor's line shows with the translation the server sent along; the operator's goes
    // out translated only when the service says more than the text.
    void conversationTranslated_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("frame");
        QTest::newRow("translation") << QByteArray("Hallo")
                                     << "@SENDTO:17\tHello<translated>Hallo</translated>";
        QTest::newRow("the service's error") << QByteArray("Error [12] quota") << "@SENDTO:17\tHello";
        QTest::newRow("the text in capitals") << QByteArray("HELLO") << "@SENDTO:17\tHello";
    }
    void conversationTranslated()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, frame);
        http->SetReply(kPath, 200, Answer(result));
        FakeScript script = Requests({Alice()});
        Accepting(script, Alice())
            .Send(QStringLiteral("@MESSAGE:17\nGuten <b>Tag</b><translated>Good day</translated>"))
            .Expect(QStringLiteral("@SENDTO:17"))
            .Expect(QStringLiteral("@NEVER"));
        LogIn(script);
        WindowChats &chat = Take(QStringLiteral("UID-17"));
        QVERIFY(chat.GetCurrentChat()->ChatSession.IsTranslating);
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(
            PageHolds(chat.HTMLChat(), page, QStringLiteral("Guten &lt;b&gt;Tag&lt;/b&gt;&nbsp;(Good day)")),
            10000);

        Type(chat, QStringLiteral("Hello"));
        QTRY_COMPARE_WITH_TIMEOUT(Sent(*m_server), QStringList{frame}, 10000);
        QCOMPARE(chat.txtChat()->toPlainText(), QString());
        // The site's credentials and the two languages went to the service.
        QCOMPARE(http->requests.size(), 1);
        const QByteArray body = http->requests.first().body;
        for (const char *part : {"<UserName>tu</UserName>", "<Password>tp</Password>", "<Text>Hello</Text>",
                                 "<FromLanguage>en</FromLanguage>", "<ToLanguage>de</ToLanguage>"})
            QVERIFY2(body.contains(part), part);
        if (frame.contains(QLatin1String("<translated>")))
            QTRY_VERIFY_WITH_TIMEOUT(PageHolds(chat.HTMLChat(), page, QStringLiteral("(Hallo)")), 10000);
    }

    // No translation: no frame, the sheet, the draft kept and still editable, the visitor's line
    // shown meanwhile; once the service is back the same draft goes out translated.
    void failedTranslationSendsNothing_data()
    {
        QTest::addColumn<HttpResponder::Reply>("reply");
        QTest::addColumn<bool>("trusted");
        HttpResponder::Reply fault;
        fault.status = 500;
        fault.body =
            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
            "<soap:Fault><faultstring>bad password tp</faultstring></soap:Fault></soap:Body></soap:Envelope>";
        HttpResponder::Reply silent;
        silent.silent = true;
        HttpResponder::Reply dropped;
        dropped.drop = true;
        HttpResponder::Reply fine;
        fine.body = Answer("Hallo");
        QTest::newRow("fault") << fault << true;
        QTest::newRow("no answer in time") << silent << true;
        QTest::newRow("dropped connection") << dropped << true;
        QTest::newRow("untrusted certificate") << fine << false;
    }
    void failedTranslationSendsNothing()
    {
        QFETCH(HttpResponder::Reply, reply);
        QFETCH(bool, trusted);
        http->SetReply(kPath, reply);
        FakeScript script = Requests({Alice()});
        // The visitor writes while the translation waits: the client is not frozen.
        Accepting(script, Alice())
            .Expect(QStringLiteral("@1:17"))
            .Send(QStringLiteral("@MESSAGE:17\nStill there?"))
            .Expect(QStringLiteral("@SENDTO:17"))
            .Expect(QStringLiteral("@NEVER"));
        LogIn(script, trusted);
        // The service that never answers is given up on after a second; every other answer comes
        // well within the client's own limit, however loaded the machine.
        if (reply.silent)
            m_window->TheClient().Translation().SetTimeoutMs(1000);
        WindowChats &chat = Take(QStringLiteral("UID-17"));

        Type(chat, QStringLiteral("Hello"));
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(chat.HTMLChat(), page, QStringLiteral("Still there?")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(chatwindowfixtures::Sheets(&chat).size(), 1, 10000);
        QCOMPARE(chatwindowfixtures::Sheets(&chat).first()->text(), QStringLiteral("Translation Failed"));
        QVERIFY(Sent(*m_server).isEmpty());
        QCOMPARE(chat.txtChat()->toPlainText(), QStringLiteral("Hello"));
        QVERIFY(!chat.txtChat()->isReadOnly());
        const QString notes = DebugNotes::Recent().join('\n');
        QVERIFY2(notes.contains(QStringLiteral("Translation failed")), qPrintable(notes));
        QVERIFY2(!notes.contains(QRegularExpression(QStringLiteral("\\btp\\b|Hello"))), qPrintable(notes));

        // Nothing was lost: the service answers again, the same draft goes out. (The network keeps
        // the connection it made to the untrusted host for a while, so that row stops here.)
        QVERIFY(chatwindowfixtures::Answer(&chat, QStringLiteral("OK")));
        if (!trusted)
            return;
        http->SetReply(kPath, 200, Answer("Hallo"));
        QTest::keyClick(chat.txtChat(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(Sent(*m_server),
                                  QStringList{"@SENDTO:17\tHello<translated>Hallo</translated>"}, 10000);
        QCOMPARE(chat.txtChat()->toPlainText(), QString());
    }

    // The chat goes to another operator while the operator's line is out for translation: the
    // answer that comes then sends nothing into the other operator's chat.
    void aTranslationForAChatGoneSendsNothing()
    {
        HttpResponder::Reply later;
        later.body = Answer("Hallo");
        later.held = true;
        http->SetReply(kPath, later);
        FakeScript script = Requests({Alice()});
        Chat another = Alice();
        another.talkingTo = 9;
        Accepting(script, Alice())
            .Expect(QStringLiteral("@MARK"))
            .Send(cev(another))
            .Expect(QStringLiteral("@NEVER"));
        LogIn(script);
        WindowChats &chat = Take(QStringLiteral("UID-17"));
        Type(chat, QStringLiteral("Hello"));
        QTRY_COMPARE_WITH_TIMEOUT(http->requests.size(), 1, 10000);
        QVERIFY(m_window->TCPSend(QStringLiteral("@MARK")));
        QTRY_COMPARE_WITH_TIMEOUT(chat.GetCurrentChat()->TalkingToConnection, qint64(9), 10000);
        QCOMPARE(http->ReleaseHeld(), 1);
        // The answer comes and goes: the input stays closed, saying why, and nothing went out.
        QTest::qWait(500);
        QCOMPARE(Sent(*m_server), QStringList());
        QVERIFY(chat.txtChat()->isReadOnly());
        QVERIFY(chat.txtChat()->placeholderText().startsWith(QStringLiteral("This chat is now with")));
        QTest::keyClick(chat.txtChat(), Qt::Key_Return);
        QTest::qWait(200);
        QCOMPARE(Sent(*m_server), QStringList());
    }

    // A translation is text: an answer with mark-up in it, or longer than the operator could
    // type, is refused like a failed one; nothing goes out and the draft stays.
    void translationThatIsNoTextRefused_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("reason");
        QTest::newRow("mark-up ending the translation early")
            << QByteArray(
                   "Hallo&lt;/translated&gt;&lt;link&gt;&lt;url&gt;http://evil.example/x.png&lt;/url&gt;"
                   "&lt;name&gt;x.png&lt;/name&gt;&lt;/link&gt;&lt;translated&gt;")
            << "mark-up";
        QTest::newRow("longer than the input box takes") << QByteArray(2001, 'a') << "2000 characters";
    }
    void translationThatIsNoTextRefused()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, reason);
        http->SetReply(kPath, 200, Answer(result));
        FakeScript script = Requests({Alice()});
        Accepting(script, Alice()).Expect(QStringLiteral("@NEVER"));
        LogIn(script);
        WindowChats &chat = Take(QStringLiteral("UID-17"));
        const int lines = chat.GetCurrentChat()->ChatSession.ListCount();

        Type(chat, QStringLiteral("Hello"));
        QTRY_COMPARE_WITH_TIMEOUT(chatwindowfixtures::Sheets(&chat).size(), 1, 10000);
        QMessageBox *sheet = chatwindowfixtures::Sheets(&chat).first();
        QCOMPARE(sheet->text(), QStringLiteral("Translation Failed"));
        QVERIFY2(sheet->informativeText().contains(reason), qPrintable(sheet->informativeText()));
        QCOMPARE(http->requests.size(), 1);
        QTest::qWait(200);
        QVERIFY(Sent(*m_server).isEmpty());
        QCOMPARE(chat.GetCurrentChat()->ChatSession.ListCount(), lines);
        QCOMPARE(chat.txtChat()->toPlainText(), QStringLiteral("Hello"));
        QVERIFY(!chat.txtChat()->isReadOnly());
    }

    // Chats that are not translated go out as written without a word to the service; without a
    // service the operator cannot switch translation on either.
    void untranslatedChats_data()
    {
        QTest::addColumn<bool>("translating");
        QTest::addColumn<bool>("service");
        QTest::newRow("translation off for the chat") << false << true;
        QTest::newRow("no translation service") << true << false;
    }
    void untranslatedChats()
    {
        QFETCH(bool, translating);
        QFETCH(bool, service);
        if (!service)
            modGlobals::Globals->TranslationHost.clear();
        FakeScript script = Requests({Alice(QStringLiteral("de"), translating)});
        Accepting(script, Alice(QStringLiteral("de"), translating))
            .Expect(QStringLiteral("@SENDTO:17"))
            .Expect(QStringLiteral("@NEVER"));
        LogIn(script);
        WindowChats &chat = Take(QStringLiteral("UID-17"));
        QVERIFY(!chat.GetCurrentChat()->ChatSession.IsTranslating);
        QAction *item = chat.MenuItem(QStringLiteral("miTranslate"));
        QVERIFY(item);
        QCOMPARE(item->isEnabled(), service);
        QVERIFY(!item->isChecked());
        // A chat marked translated that cannot be says so, once; one not marked says nothing. The
        // notice came by itself: the operator types on in the chat, and it waits for him.
        QMessageBox *notice = nullptr;
        if (translating && !service) {
            QTRY_VERIFY_WITH_TIMEOUT((notice = ShownMessageBox()) != nullptr, 10000);
            QCOMPARE(notice->text(), QStringLiteral("Translation Not Available"));
            // It holds no window of his.
            QCOMPARE(notice->windowModality(), Qt::NonModal);
            QVERIFY(notice->informativeText().contains(QStringLiteral("TranslationHost")));
        }
        // Each key to whatever has the keyboard.
        QVERIFY(chat.txtChat()->hasFocus());
        chat.txtChat()->clear();
        for (const QChar c : QStringLiteral("Hello"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1(), Qt::NoModifier, 20);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(Sent(*m_server), QStringList{"@SENDTO:17\tHello"}, 10000);
        if (notice) {
            QVERIFY(notice->isVisible());
            QTest::mouseClick(notice->button(QMessageBox::Ok), Qt::LeftButton);
            QTRY_VERIFY(!ShownMessageBox());
            chat.StartChat();
        }
        QTest::qWait(100);
        QVERIFY(!ShownMessageBox());
        QTest::qWait(200);
        QVERIFY(http->requests.isEmpty());
    }

    // "Enable Translation" is offered only where a translation makes sense.
    void translationItemOffered_data()
    {
        QTest::addColumn<bool>("siteTranslates");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("offered");
        QTest::newRow("another language") << true << "de" << true;
        QTest::newRow("site without translation") << false << "de" << false;
        QTest::newRow("no language") << true << "" << false;
        QTest::newRow("the operator's language, other case") << true << "EN" << false;
    }
    void translationItemOffered()
    {
        QFETCH(bool, siteTranslates);
        QFETCH(QString, language);
        QFETCH(bool, offered);
        const Chat alice = Alice(language, false);
        FakeScript script = Requests({alice}, siteTranslates);
        Accepting(script, alice).Expect(QStringLiteral("@NEVER"));
        LogIn(script);
        WindowChats &chat = Take(QStringLiteral("UID-17"));
        QAction *item = chat.MenuItem(QStringLiteral("miTranslate"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Enable Translation"));
        QVERIFY(item->isCheckable());
        QCOMPARE(item->isEnabled(), offered);
        QVERIFY(!item->isChecked());
    }

    // Two chats: the operator switches translation per chat, each keeps its own as he goes between
    // them, and each text goes out by its chat's flag and language.
    void eachChatKeepsItsTranslation()
    {
        http->SetReply(kPath, 200, Answer("Bonjour"));
        FakeScript script = Requests({Alice(), Bob()});
        Accepting(script, Alice());
        Accepting(script, Bob())
            .Expect(QStringLiteral("@SENDTO:18"))
            .Expect(QStringLiteral("@SENDTO:17"))
            .Expect(QStringLiteral("@NEVER"));
        LogIn(script);
        WindowChats &chat = Take(QStringLiteral("UID-17"));
        QAction *item = chat.MenuItem(QStringLiteral("miTranslate"));
        QVERIFY(item->isEnabled() && item->isChecked());
        Take(QStringLiteral("UID-18"));
        QCOMPARE(WindowChats::Instance(), &chat);
        QVERIFY(item->isEnabled() && !item->isChecked());

        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(chat.GetCurrentChat()->ChatSession.IsTranslating);
        ShowChat(chat, QStringLiteral("UID-17"));
        QVERIFY(item->isChecked());
        item->trigger();
        QVERIFY(!item->isChecked());
        ShowChat(chat, QStringLiteral("UID-18"));
        QVERIFY(item->isChecked());

        Type(chat, QStringLiteral("Hello"));
        QTRY_COMPARE_WITH_TIMEOUT(Sent(*m_server),
                                  QStringList{"@SENDTO:18\tHello<translated>Bonjour</translated>"}, 10000);
        QCOMPARE(http->requests.size(), 1);
        QVERIFY(http->requests.first().body.contains("<ToLanguage>fr</ToLanguage>"));

        ShowChat(chat, QStringLiteral("UID-17"));
        QVERIFY(!item->isChecked());
        Type(chat, QStringLiteral("Hi"));
        QTRY_COMPARE_WITH_TIMEOUT(Sent(*m_server).size(), 2, 10000);
        QCOMPARE(Sent(*m_server).last(), QStringLiteral("@SENDTO:17\tHi"));
        QCOMPARE(http->requests.size(), 1);
    }

    // The toolbar's "Responses" opens the suggestions beside the chat window on the chat shown;
    // they follow the operator to another chat and every new line of the chat shown; after the
    // window's own close button the next line brings them back; "Responses" again ends them.
    void suggestionsFollowTheChat()
    {
        FakeScript script = Requests({Alice(QStringLiteral("de"), false), Bob()});
        Accepting(script, Alice(QStringLiteral("de"), false));
        Accepting(script, Bob())
            .Expect(QStringLiteral("@MARK:1"))
            .Send(QStringLiteral("@MESSAGE:17\nI want a refund"))
            .Expect(QStringLiteral("@MARK:2"))
            .Send(QStringLiteral("@MESSAGE:18\nAnd the delivery?"))
            .Expect(QStringLiteral("@NEVER"));
        LogIn(script);
        modGlobals::CannedResponses = chatfixtures::cannedResponses(
            {"Billing|We refund every order.", "Shipping|Delivery is free.", "Other|Thank you!"});
        WindowChats &chat = Take(QStringLiteral("UID-17"));
        Take(QStringLiteral("UID-18"));
        ShowChat(chat, QStringLiteral("UID-17"));
        const auto alice = chat.GetCurrentChat();

        Click(chat.ToolbarChat(), chat.ToolbarChat()->Item(QStringLiteral("miCanned")));
        QVERIFY(chat.GetCannedResponsesActive());
        WindowSuggestedCanned *suggestions = WindowSuggestedCanned::Existing();
        QVERIFY(suggestions);
        QVERIFY(suggestions->isVisible());
        // The window's pages start with it.
        QVERIFY(WaitPageUp(*suggestions->Keywords()));
        QVERIFY(WaitPageUp(*suggestions->Responses()));
        QCOMPARE(suggestions->parentWidget(), &chat);
        QCOMPARE(suggestions->ThisChat(), alice);
        QCOMPARE(suggestions->Suggestions().ResponseList.size(), 3);
        // Beside the chat window, pushed back onto the screen when there is no room.
        const int screen = QGuiApplication::primaryScreen()->geometry().width();
        const QRect frame = chat.geometry();
        QCOMPARE(suggestions->geometry().top(), frame.top());
        QCOMPARE(suggestions->geometry().height(), frame.height());
        QCOMPARE(suggestions->geometry().left(),
                 qMax(0, qMin(frame.right() + 6, screen - suggestions->geometry().width())));

        // A new line of the chat shown brings its word.
        m_window->TCPSend(QStringLiteral("@MARK:1"));
        QTRY_VERIFY_WITH_TIMEOUT(
            suggestions->Suggestions().ChatKeywords.contains(QStringLiteral("refund"), Qt::CaseInsensitive),
            10000);
        const auto chips = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(suggestions->Keywords(), chips, QStringLiteral("kw://")) &&
                                     chips->contains(QStringLiteral("refund"), Qt::CaseInsensitive),
                                 10000);

        // Another chat shown: its suggestions.
        ShowChat(chat, QStringLiteral("UID-18"));
        QCOMPARE(WindowSuggestedCanned::Existing(), suggestions);
        QCOMPARE(suggestions->ThisChat(), chat.GetCurrentChat());
        QVERIFY(
            !suggestions->Suggestions().ChatKeywords.contains(QStringLiteral("refund"), Qt::CaseInsensitive));

        // Closed by its own button: back with the next line, beside the chat window.
        suggestions->close();
        QTRY_VERIFY(!WindowSuggestedCanned::Existing());
        QVERIFY(chat.GetCannedResponsesActive());
        m_window->TCPSend(QStringLiteral("@MARK:2"));
        QTRY_VERIFY_WITH_TIMEOUT(WindowSuggestedCanned::Existing(), 10000);
        suggestions = WindowSuggestedCanned::Existing();
        QCOMPARE(suggestions->ThisChat(), chat.GetCurrentChat());
        QCOMPARE(suggestions->ThisChat()->Name, QStringLiteral("Bob"));
        QVERIFY(suggestions->Suggestions().ChatKeywords.contains(QStringLiteral("delivery"),
                                                                 Qt::CaseInsensitive));
        QCOMPARE(suggestions->geometry().top(), chat.geometry().top());

        // "Responses" again: closed for good.
        Click(chat.ToolbarChat(), chat.ToolbarChat()->Item(QStringLiteral("miCanned")));
        QTRY_VERIFY(!WindowSuggestedCanned::Existing());
        QVERIFY(!chat.GetCannedResponsesActive());
        ShowChat(chat, QStringLiteral("UID-17"));
        QTest::qWait(100);
        QVERIFY(!WindowSuggestedCanned::Existing());
    }

    // A response clicked in the suggestions goes into the chat's input filled in for the visitor,
    // and Return sends it.
    void chosenResponseIsSent()
    {
        FakeScript script = Requests({Alice(QStringLiteral("de"), false)});
        Accepting(script, Alice(QStringLiteral("de"), false))
            .Expect(QStringLiteral("@SENDTO:17"))
            .Expect(QStringLiteral("@NEVER"));
        LogIn(script);
        modGlobals::CannedResponses = chatfixtures::cannedResponses(
            {"Billing|We refund every order, %NAME%.", "Shipping|Delivery is free."});
        WindowChats &chat = Take(QStringLiteral("UID-17"));
        chat.txtChat()->setPlainText(QStringLiteral("typed before"));

        Click(chat.ToolbarChat(), chat.ToolbarChat()->Item(QStringLiteral("miCanned")));
        WindowSuggestedCanned *suggestions = WindowSuggestedCanned::Existing();
        QVERIFY(suggestions);
        const qsizetype index = suggestions->Suggestions().ResponseList.indexOf(
            QRegularExpression(QStringLiteral(".*We refund.*")));
        QVERIFY(index >= 0);
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(suggestions->Responses(), page, QStringLiteral("We refund")),
                                 10000);
        QVERIFY(ClickLink(*suggestions->Responses(), QStringLiteral("http://resp%1").arg(index)));
        QTRY_COMPARE_WITH_TIMEOUT(chat.txtChat()->toPlainText(),
                                  QStringLiteral("We refund every order, Alice."), 10000);
        QVERIFY(Sent(*m_server).isEmpty());

        QTest::keyClick(chat.txtChat(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(Sent(*m_server), QStringList{"@SENDTO:17\tWe refund every order, Alice."},
                                  10000);
    }

    // "Add New" opens the new canned response window with the chat input's text; quitting closes
    // it together with the suggestions.
    void addNewTakesTheInput()
    {
        FakeScript script = Requests({Alice(QStringLiteral("de"), false)});
        Accepting(script, Alice(QStringLiteral("de"), false)).Expect(QStringLiteral("@NEVER"));
        LogIn(script);
        WindowChats &chat = Take(QStringLiteral("UID-17"));
        Click(chat.ToolbarChat(), chat.ToolbarChat()->Item(QStringLiteral("miCanned")));
        WindowSuggestedCanned *suggestions = WindowSuggestedCanned::Existing();
        QVERIFY(suggestions);
        QVERIFY(!suggestions->miAdd()->icon().pixmap(24, 24).isNull());

        chat.txtChat()->setPlainText(QStringLiteral("Our hours are 9 to 5."));
        Click(suggestions->ToolbarCanned(), suggestions->miAdd());
        WindowNewCanned *added = WindowNewCanned::Existing();
        QVERIFY(added);
        QVERIFY(added->isVisible());
        QCOMPARE(added->txtResponse()->toPlainText(), QStringLiteral("Our hours are 9 to 5."));
        // Filed through the session's web services, handed down from the client by the chat window.
        QCOMPARE(added->Services(), &m_window->TheClient().Web());

        m_window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!WindowSuggestedCanned::Existing(), 10000);
        QTRY_VERIFY(!WindowNewCanned::Existing());
        QVERIFY(!WindowChats::Instance());
    }

private:
    void LogIn(const FakeScript &script, bool trusted = true)
    {
        m_server = std::make_unique<FakeServer>();
        if (!m_server->ListenPlain())
            qFatal("the fake server does not listen");
        m_server->SetScript(script);
        LogInToFakeServer(*m_server);
        m_window = std::make_unique<MainWindow>();
        if (trusted)
            m_window->TheClient().Translation().SetSslConfiguration(http->TrustingClient());
        StartSessionPromptly(*m_window);
        m_window->SetupWindow();
        m_window->show();
    }

    // Takes the chat from the main window's list, as the operator's Take does, and waits until the
    // chat window shows it and has asked for its visit. The chat request comes after the login,
    // which may be slow; the take has limits of its own.
    WindowChats &Take(const QString &uid)
    {
        const bool listed = QTest::qWaitFor(
            [&uid] { return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(uid) != nullptr; },
            kStuckMs);
        if (!listed)
            qFatal("the chat request did not arrive");
        ListBox &list = *m_window->ListChats();
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            if (list.RowTag(row) == uid)
                list.selectionModel()->setCurrentIndex(list.model()->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        }
        m_window->findChild<ChatTakingPanel *>()->StartChat();
        const bool shown = QTest::qWaitFor([&uid] { return chatserver::ShownOrChosen(uid); }, 10000);
        if (!shown)
            qFatal("the chat window does not show the chat");
        chatserver::ClickInto(*WindowChats::Instance());
        const bool asked = QTest::qWaitFor(
            [this, &uid] {
                for (const QString &command : m_server->AllReceived()) {
                    if (command.startsWith(QLatin1String("@GETCHATVISIT:")) &&
                        command.endsWith(QLatin1Char(':') + uid))
                        return true;
                }
                return false;
            },
            10000);
        if (!asked)
            qFatal("the chat window did not ask for the visit");
        // The conversation's first page in the new window: a start.
        if (!WaitPageUp(*WindowChats::Instance()->HTMLChat()))
            qFatal("the chat window's page did not come up");
        return *WindowChats::Instance();
    }

    // The operator picks the chat in the chat window's list.
    static void ShowChat(WindowChats &chat, const QString &uid)
    {
        chat.ListChats()->SetListIndex(chat.ListChatIndex(uid));
        QCOMPARE(chat.GetCurrentChat()->ChatSession.ChatUID, uid);
    }

    static void Type(WindowChats &chat, const QString &text)
    {
        chat.txtChat()->clear();
        QTest::keyClicks(chat.txtChat(), text);
        QTest::keyClick(chat.txtChat(), Qt::Key_Return);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestChatTranslationServer)
#include "test_chattranslation_server.moc"
