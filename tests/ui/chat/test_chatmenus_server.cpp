// The chat window's "My Canned Responses" in the running client: the real main window logged in to
// the fake server takes a chat, the operator edits the own responses in Preferences while the chat
// window is open, and the menu offers them as edited, in its place among the run-time menus.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "model/chatcannedresponses.h"
#include "support/chatwindowfixtures.h"
#include "support/chatwindowserver.h"
#include "support/testmain.h"
#include "ui/chat/chatinput.h"
#include "ui/dialogs/windowentertext.h"
#include "ui/settings/preferencesresponsespage.h"
#include "ui/settings/windowpreferences.h"

using chatserver::Accepting;
using chatserver::UpToTheRequest;

namespace {

// Subjects "S=r1,r2;T=" as the settings hold them.
std::shared_ptr<clsChatCannedResponses> Responses(const QString &subjects)
{
    auto own = std::make_shared<clsChatCannedResponses>();
    for (const QString &s : subjects.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        own->Subjects.push_back(std::make_shared<clsChatCannedSubject>());
        own->Subjects.back()->Subject = s.section(QLatin1Char('='), 0, 0);
        for (const QString &r : s.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            auto response = std::make_shared<clsChatCannedResponse>();
            response->Response = r;
            own->Subjects.back()->Responses.push_back(response);
        }
    }
    return own;
}

// "Subject>Response" for every entry of a canned menu, as the operator reads them.
QStringList Offered(const QMenu *menu)
{
    QStringList offered;
    if (!menu)
        return offered;
    for (const QAction *subject : menu->actions()) {
        if (!subject->menu())
            continue;
        for (const QAction *response : subject->menu()->actions())
            offered << QString(subject->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) +
                           QLatin1Char('>') +
                           QString(response->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    return offered;
}

// Answers the open prompt with text.
void Answer(const QString &text)
{
    WindowEnterText *prompt = WindowEnterText::Existing();
    QVERIFY(prompt);
    prompt->txtText()->setText(text);
    prompt->btnOK_Action();
}

} // namespace

class TestChatMenusServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init() { chatserver::FreshOperator(); }
    void cleanup()
    {
        if (WindowPreferences *prefs = WindowPreferences::Existing())
            prefs->close();
        m_chat.Stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void ownResponsesEditedInPreferences_data()
    {
        QTest::addColumn<QString>("start");
        // An operation on the Responses page and the text typed into its prompt: the selected
        // subject or response is the one the page selects by itself (the last).
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("offered"); // empty: no "My Canned Responses" menu
        QTest::newRow("the first subject and response")
            << "" << QStringList{"btnAddSubject=Hours", "btnAddResponse=We open at 9 & close at 5."}
            << QStringList{"Hours>We open at 9 & close at 5."};
        QTest::newRow("a response added")
            << "Hours=We open at 9." << QStringList{"btnAddResponse=We close at 5."}
            << QStringList{"Hours>We open at 9.", "Hours>We close at 5."};
        QTest::newRow("a response changed")
            << "Hours=We open at 9." << QStringList{"listResponses=We open at 8."}
            << QStringList{"Hours>We open at 8."};
        QTest::newRow("a subject renamed") << "Hours=We open at 9." << QStringList{"listSubjects=Opening"}
                                           << QStringList{"Opening>We open at 9."};
        QTest::newRow("a subject added")
            << "Hours=We open at 9." << QStringList{"btnAddSubject=Prices", "btnAddResponse=Free delivery."}
            << QStringList{"Hours>We open at 9.", "Prices>Free delivery."};
        QTest::newRow("a response deleted")
            << "Hours=We open at 9.,We close at 5." << QStringList{"btnDeleteResponse"}
            << QStringList{"Hours>We open at 9."};
        QTest::newRow("the last subject deleted")
            << "Hours=We open at 9." << QStringList{"btnDeleteSubject"} << QStringList{};
    }
    void ownResponsesEditedInPreferences()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, offered);
        modGlobals::Globals->MyCannedResponses = Responses(start);
        // The server's responses and the visitor's previous chats have menus of their own: the
        // operator's stands between them, wherever it was built.
        const QString settings = QStringLiteral("@SERVERSETTINGS:http://shop.example/") + QChar(27) +
                                 QStringLiteral("Greetings|Hello") + QChar(27);
        FakeScript script = UpToTheRequest({settings});
        Accepting(script);
        script.Expect(QStringLiteral("@GETPREVCHATS:1:203.0.113.5"))
            .Send(QStringLiteral("@PREVCHATS:1:203.0.113.5\n2024-03-05 14:07:00\tSam\tu9\tAnn") + QChar(27))
            .Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        QTRY_VERIFY_WITH_TIMEOUT(chat.TopMenu(QStringLiteral("miPrevChats")), 5000);
        QCOMPARE(Offered(chat.TopMenu(QStringLiteral("miMyCanned"))).isEmpty(), start.isEmpty());

        m_chat.window->MenuItem(QStringLiteral("miPreferences"))->trigger();
        WindowPreferences *prefs = WindowPreferences::Existing();
        QVERIFY(prefs);
        auto *page = prefs->findChild<PreferencesResponsesPage *>();
        QVERIFY(page);
        for (const QString &edit : edits) {
            const QString control = edit.section(QLatin1Char('='), 0, 0);
            if (control == QLatin1String("listSubjects"))
                page->listSubjects_DoubleClick();
            else if (control == QLatin1String("listResponses"))
                page->listResponses_DoubleClick();
            else
                page->findChild<QPushButton *>(control)->click();
            if (edit.contains(QLatin1Char('=')))
                Answer(edit.section(QLatin1Char('='), 1));
            QApplication::processEvents();
        }

        // At once, with the preferences still open.
        QVERIFY(prefs->isVisible());
        const QMenu *mine = chat.TopMenu(QStringLiteral("miMyCanned"));
        QCOMPARE(Offered(mine), offered);
        QStringList menus{"miTransfer", "miCanned", "miMyCanned", "miPrevChats"};
        if (offered.isEmpty())
            menus.removeAll(QStringLiteral("miMyCanned"));
        QCOMPARE(chatwindowfixtures::TopMenus(chat), menus);
        if (offered.isEmpty())
            return;
        QCOMPARE(mine->title(), QStringLiteral("My Canned Responses"));
        // The entry is the operator's to use: the response goes into the input.
        QAction *last = mine->actions().last()->menu()->actions().last();
        last->trigger();
        QCOMPARE(chat.txtChat()->toPlainText(), offered.last().section(QLatin1Char('>'), 1));
    }

private:
    chatserver::MainWindowOnServer m_chat;
};

BRELVO_WIDGET_TEST_MAIN(TestChatMenusServer)
#include "test_chatmenus_server.moc"
