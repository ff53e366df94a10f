// The chat window's "Responses" in the running client: the real main window logged in to the fake
// server takes a chat, and one press shows the suggested responses or puts them away, however the
// operator closed them before.
#include <QAction>
#include <QApplication>
#include <QWindow>

#include "support/chatwindowserver.h"
#include "support/testmain.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chattoolbar.h"

using chatserver::Accepting;
using chatserver::UpToTheRequest;

namespace {

// A click on the chat window's "Responses", as the mouse does it.
void PressResponses(WindowChats &chat)
{
    QWidget *button = chat.ToolbarChat()->widgetForAction(chat.ToolButton(QStringLiteral("miCanned")));
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
}

bool Shown()
{
    return WindowSuggestedCanned::Existing() && WindowSuggestedCanned::Existing()->isVisible();
}

} // namespace

class TestSuggestionsToggleServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init() { chatserver::FreshOperator(); }
    void cleanup()
    {
        m_chat.Stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void onePressShowsThem_data()
    {
        QTest::addColumn<QString>("before"); // how the suggestions were put away before the press
        QTest::newRow("never shown") << "";
        QTest::newRow("closed by Responses") << "Responses";
        QTest::newRow("closed by their title bar") << "title bar";
        QTest::newRow("closed by their title bar twice") << "title bar twice";
    }
    void onePressShowsThem()
    {
        QFETCH(QString, before);
        FakeScript script = UpToTheRequest();
        Accepting(script);
        script.Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();

        const int closings = before == QLatin1String("title bar twice") ? 2 : before.isEmpty() ? 0 : 1;
        for (int i = 0; i < closings; ++i) {
            PressResponses(chat);
            QVERIFY(Shown());
            if (before == QLatin1String("Responses")) {
                PressResponses(chat);
            } else {
                // As the window manager closes it.
                QVERIFY(WindowSuggestedCanned::Existing()->windowHandle()->close());
            }
            QTRY_VERIFY(!Shown());
        }

        PressResponses(chat);
        QVERIFY(Shown());
        QVERIFY(chat.GetCannedResponsesActive());
        QCOMPARE(WindowSuggestedCanned::Existing()->ThisChat(), chat.GetCurrentChat());
        // And the next press puts them away for good.
        PressResponses(chat);
        QTRY_VERIFY(!Shown());
        QVERIFY(!chat.GetCannedResponsesActive());
    }

private:
    chatserver::MainWindowOnServer m_chat;
};

BRELVO_WIDGET_TEST_MAIN(TestSuggestionsToggleServer)
#include "test_suggestionstoggle_server.moc"
