// The chat window on its own: frame and layout, opening and showing a chat, the chats list, the
// input box and the close handling. The main window is a recording stand-in here; the real one
// drives the window in test_chatwindowserver.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "model/modglobals.h"
#include "support/chatfixtures.h"
#include "support/chatwindowfixtures.h"
#include "support/httpresponder.h"
#include "support/pagescript.h"
#include "support/scopedclock.h"
#include "support/testmain.h"
#include "ui/chat/chatcommands.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/conversationpage.h"
#include "ui/chat/windowchats.h"
#include "ui/common/htmlview.h"
#include "ui/common/widgethelpers.h"
#include "ui/dialogs/windowpushpage.h"

using namespace chatfixtures;
using namespace chatwindowfixtures;

namespace {

// QIcon has no comparison of its own, so an icon is drawn at 16 by 16 in one fixed pixel format
// and two pictures can be compared with QCOMPARE. A null icon gives a null image, so a row without
// a picture equals an expected picture without a name.
QImage Image(const QIcon &icon)
{
    return icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The expected side of a picture check. The name is looked up in the program's own resources under
// :/lists/, and an empty name stands for no picture at all, which Image() also gives for a null
// icon.
QImage ListPicture(const QString &name)
{
    return name.isEmpty() ? QImage() : Image(QIcon(QStringLiteral(":/lists/") + name));
}

// The control may sit in nested parents, so its corner is mapped up to the content area rather
// than read from geometry(). mapTo() needs the content area to be an ancestor of the control.
QRect InContent(const WindowChats &w, const QWidget *control)
{
    return QRect(control->mapTo(w.Content(), QPoint(0, 0)), control->size());
}

// Sends a real mouse click to the middle of a row, so that the selection passes through the list's
// own mouse handling and not through a setter. The row has to exist and be in view, as the point
// is in viewport coordinates.
void Click(ChatsList *list, int row)
{
    // Item views take mouse events on their viewport, and visualItemRect() answers in that
    // widget's coordinates, so rectangle and click target belong together.
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// Each private slot is one test; a slot whose name ends in _data fills the rows for the test of
// the same name, and init() and cleanup() run around every row. The tests share nothing but the
// bench, so a test that changes a global setting relies on init() to set it again for the next.
class TestWindowChats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        bench.Start();
        g().Greeting = QStringLiteral("Hello %NAME%. My name is %MYNAME% how can I help you?");
        // A translation service is set up: the chats keep the server's translation flag.
        g().TranslationHost = QStringLiteral("translate.example");
    }
    void cleanup()
    {
        bench.Stop();
        // A closed window may need the event loop to go away, so this turns it until no instance
        // is left. Otherwise the next test could open on the window of the last one.
        QTRY_VERIFY(!WindowChats::Instance());
    }

    // ---- Frame and layout

    void layoutFollowsTheWindowSize_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::newRow("creation size") << QSize(1122, 608);
        QTest::newRow("200 wider, 100 taller") << QSize(1322, 708);
        QTest::newRow("600 wide: no visit pane") << QSize(600, 608);
        // The visit pane starts at 656, so a content 657 wide leaves 657 - 656 = 1 point for it,
        // the narrowest pane that is still shown. The row with 600 lies on the other side of that
        // limit.
        QTest::newRow("657 wide: one point of pane") << QSize(657, 500);
    }
    void layoutFollowsTheWindowSize()
    {
        QFETCH(QSize, content);
        WindowChats &w = bench.Open();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Chats"));
        QCOMPARE(w.Content()->size(), QSize(1122, 608));
        // resize() takes the size of the whole window, while the rows give the size of the content
        // area. Adding the difference keeps whatever lies around the content: for 1322 by 708 the
        // window grows by 200 and 100, for 600 by 608 it shrinks by 522 in width only.
        w.resize(w.size() + content - w.Content()->size());
        QTRY_COMPARE(w.Content()->size(), content);
        const int W = content.width();
        const int H = content.height();

        // The list starts at 41 and is H - 42 high, so it ends at H - 1, one point above the foot.
        // At a height of 608 that is 566 high, ending at 607.
        QCOMPARE(InContent(w, w.ListChats()), QRect(7, 41, 205, H - 42));
        // Conversation, status strip and input stand one above the other with one point between
        // them. With H = 608 the conversation covers 16 to 480, the strip 481 to 510 and the input
        // 511 to 607. Only the conversation takes up a change of height, the other two move with
        // the foot.
        QCOMPARE(InContent(w, w.HTMLChat()), QRect(213, 16, 442, H - 144));
        QCOMPARE(InContent(w, w.RectChatTop()), QRect(213, H - 127, 441, 29));
        QCOMPARE(InContent(w, w.lblStatus()), QRect(220, H - 122, 423, 19));
        // The input stays 96 high at the foot.
        QCOMPARE(InContent(w, w.txtChat()), QRect(213, H - 97, 442, 96));
        // The separator stands where the conversation ends, 213 + 442 = 655, and the visit pane
        // follows at 656. Neither moves with the width; all the extra width goes to the pane.
        QCOMPARE(InContent(w, w.SeparatorVisitDetail()).left(), 655);
        QCOMPARE(w.HTMLVisitDetail()->isVisible(), W > 656);
        if (W > 656)
            QCOMPARE(InContent(w, w.HTMLVisitDetail()), QRect(656, 16, W - 656, H - 16));
        QCOMPARE(w.lblChats()->text(), QStringLiteral("My Chats"));
        QCOMPARE(w.lblStatus()->text(), QStringLiteral("Chatting To"));
        QCOMPARE(w.TypingTimer().interval(), 2000);
        // The timer already runs in a window that has just opened and shows no chat.
        QVERIFY(w.TypingTimer().isActive());
    }

    // Flag and instance pointer are cleared within close() itself, while the window object goes
    // later in the event loop. A window opened in between must be a new one and not the one about
    // to be deleted.
    void openAndCloseFollowTheFlag()
    {
        QVERIFY(!WindowChats::Instance());
        QVERIFY(!g().ChatWindowActive);
        WindowChats *first = &bench.Open();
        QVERIFY(g().ChatWindowActive);
        // Opening while the window is there gives the same object back, so callers need not check
        // first whether it is open.
        QCOMPARE(&bench.Open(), first);
        QVERIFY(first->isVisible());
        // QPointer turns null when the object is destroyed, which makes the deletion visible
        // without touching the window afterwards.
        QPointer<WindowChats> gone(first);
        first->close();
        QVERIFY(!g().ChatWindowActive);
        QVERIFY(!WindowChats::Instance());
        QTRY_VERIFY(!gone); // deleted on close
        // The whole list is compared, so both the order and the number of calls count: the chats
        // are closed first, the main window's list is updated after that, and each happens once.
        QCOMPARE(bench.mainWindow.calls, (QStringList{"CloseAllChats(0)", "UpdateChatsList"}));

        // A fresh window after the close: no current chat, empty list.
        addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &second = bench.Open();
        QVERIFY(!second.GetCurrentChat());
        // Ann's chat is in the model by now, yet opening alone lists nothing. Rows come from
        // UpdateChatsList(), UpdateListForChat() or the opening of a chat.
        QCOMPARE(second.ListChats()->ListCount(), 0);
    }

    void closeRunsOncePerOpening()
    {
        WindowChats &w = bench.Open();
        // A dialog still open on the window must neither hold up the close nor make it report
        // twice. open() returns at once, unlike exec(), so the test can go on and close the window
        // under it.
        auto *sheet = new QDialog(&w);
        sheet->open();
        QVERIFY(sheet->isVisible());
        w.close();
        // Read directly after close(), before the event loop turns again: the dialog is the
        // window's child and is deleted together with it.
        QVERIFY(!sheet->isVisible());
        QCOMPARE(bench.mainWindow.calls, (QStringList{"CloseAllChats(0)", "UpdateChatsList"}));
        // A window the shut-down closes after clearing the flag sends nothing.
        bench.mainWindow.calls.clear();
        WindowChats &again = bench.Open();
        // The flag decides whether close() has anything to report. Cleared beforehand, the window
        // closes without a call to the main window and without a frame to the server.
        g().ChatWindowActive = false;
        again.close();
        QVERIFY(bench.mainWindow.calls.isEmpty());
        QVERIFY(bench.sent.isEmpty());
    }

    // Both views load from a small local web server that keeps the request headers, so the test
    // reads the browser name as a web site would receive it. Qt WebEngine keeps the user agent per
    // profile, which is why the two views must not share one.
    void visitPaneNamesTheClientTheConversationDoesNot()
    {
        HttpResponder web;
        HttpResponder::Reply page;
        page.body = "<html><body>page</body></html>";
        page.contentType = "text/html";
        web.SetReply(QStringLiteral("/visit"), page);
        web.SetReply(QStringLiteral("/chat"), page);
        WindowChats &w = bench.Open();
        QSignalSpy visitLoaded(w.HTMLVisitDetail(), &HtmlView::PageLoaded);
        QSignalSpy chatLoaded(w.HTMLChat(), &HtmlView::PageLoaded);
        w.HTMLVisitDetail()->LoadURL(web.BaseUrl() + QStringLiteral("visit"));
        w.HTMLChat()->LoadURL(web.BaseUrl() + QStringLiteral("chat"));
        // wait() sees only signals that arrive while it waits, so the count is asked as well in
        // case the page had loaded already.
        QVERIFY(visitLoaded.wait(20000) || visitLoaded.count() > 0);
        // The conversation's page may have finished during the wait for the other one. Its count
        // is polled for that reason, as a second wait() could miss a signal that came earlier.
        QTRY_VERIFY_WITH_TIMEOUT(chatLoaded.count() > 0, 20000);
        QCOMPARE(web.HeaderValues("User-Agent", QStringLiteral("/visit")),
                 QList<QByteArray>{"Mozilla/5.0 (Brelvo)"});
        const QList<QByteArray> chatAgent = web.HeaderValues("User-Agent", QStringLiteral("/chat"));
        // One request and no more; it also makes sure that first() below has an element to give.
        QCOMPARE(chatAgent.size(), 1);
        QVERIFY(chatAgent.first() != "Mozilla/5.0 (Brelvo)");
        // The visit pane keeps nothing on disk, as its profile is off the record, while the
        // conversation uses the default profile.
        QVERIFY(w.HTMLVisitDetail()->page()->profile()->isOffTheRecord());
        QCOMPARE(w.HTMLChat()->page()->profile(), QWebEngineProfile::defaultProfile());
    }

    // ---- The input box

    void inputStopsAt2000Characters()
    {
        WindowChats &w = bench.Open();
        ChatInput *input = w.txtChat();
        input->setPlainText(QString(1999, QLatin1Char('a')));
        // setPlainText() leaves the cursor at the start, so it is moved to the end before keys are
        // typed.
        input->moveCursor(QTextCursor::End);
        // From 1999 characters the "b" fills the last place and the "c" is dropped, so the text
        // ends in "ab" and not in "bc".
        QTest::keyClicks(input, QStringLiteral("bc"));
        QCOMPARE(input->toPlainText().size(), 2000);
        QVERIFY(input->toPlainText().endsWith(QLatin1String("ab")));

        // Pasting fills up to the limit; a selection's room counts.
        input->setPlainText(QString(1990, QLatin1Char('a')));
        input->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QString(50, QLatin1Char('p')));
        // 1990 characters leave room for 10 of the 50 on the clipboard; the paste is cut to fit
        // and not refused as a whole.
        input->paste();
        QCOMPARE(input->toPlainText().size(), 2000);
        input->selectAll();
        // With everything selected the 2000 characters are about to be replaced, so the room is
        // the full limit and all 50 go in.
        input->paste();
        QCOMPARE(input->toPlainText(), QString(50, QLatin1Char('p')));

        // Text set by code may be longer.
        input->setPlainText(QString(2500, QLatin1Char('x')));
        QCOMPARE(input->toPlainText().size(), 2500);
        // Return inserts nothing; it asks for a send.
        QSignalSpy send(input, &ChatInput::SendRequested);
        input->setPlainText(QStringLiteral("hi"));
        // Shift with Return makes no line break here either, and Key_Enter is the one on the
        // number pad. Both ask for a send, which gives the count of two, and the text stays until
        // whoever handles the signal takes it.
        QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(input, Qt::Key_Enter);
        QCOMPARE(send.count(), 2);
        QCOMPARE(input->toPlainText(), QStringLiteral("hi"));
    }

    // ---- Opening and showing a chat

    void startChatGreetsAndAsks()
    {
        auto ann = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        ann->IPAddress = QStringLiteral("10.0.0.5");
        // Taken, it waits for his first line.
        modGlobals::ChattingVisitors->ReachedMe(ann);
        WindowChats &w = bench.Open();
        w.activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus check further down needs this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // StartChat() takes no chat and works on the current one, so the chat is made current
        // first. Asked means that the operator wants to see it, in contrast to ByItself.
        w.SetCurrentChat(ann, ChatOpening::Asked);
        w.StartChat();
        const QString greeting = QStringLiteral("Hello Ann. My name is Eve how can I help you?");
        QCOMPARE(w.txtChat()->toPlainText(), greeting);
        // The greeting is also kept in the chat as its draft, so it survives a switch to another
        // chat and back just as typed text does.
        QCOMPARE(ann->ChatSession.OperatorTextToSend, greeting);
        // The cursor stands behind the last character, so the operator can type on or send at
        // once.
        QCOMPARE(w.txtChat()->textCursor().position(), int(greeting.size()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.txtChat()));
        QCOMPARE(bench.sent, (QStringList{"@GETPREVCHATS:1:10.0.0.5", "@GETCHATVISIT:1:10.0.0.5::U1"}));
        // Nobody called UpdateChatsList() here: opening the chat also put it in the list and
        // selected its row.
        QCOMPARE(w.ListChats()->ListIndex(), 0);
        QCOMPARE(w.lblStatus()->text(), ann->ListFullName());

        // Not yet answered: asked again; what the operator typed stays.
        bench.sent.clear();
        w.txtChat()->setPlainText(QStringLiteral("typed"));
        // A second start repeats both requests as long as no answer has come. It must not write
        // the greeting again, since the input is no longer empty.
        w.StartChat();
        QCOMPARE(bench.sent, (QStringList{"@GETPREVCHATS:1:10.0.0.5", "@GETCHATVISIT:1:10.0.0.5::U1"}));
        QCOMPARE(w.txtChat()->toPlainText(), QStringLiteral("typed"));

        // Answered: never again.
        bench.sent.clear();
        // Two answers are outstanding, the earlier chats and the visit detail, and each has its
        // own mark. With both set there is nothing left to ask.
        ann->ChatSession.PreviousChatsReceived = true;
        ann->VisitDetail->Received = true;
        w.StartChat();
        QVERIFY(bench.sent.isEmpty());
    }

    // The greeting goes only into the empty input of a visitor chat that waits for his first line:
    // not into one he answered (its line went out, or its transcript holds one of his after he
    // left it and took it again), nor one monitored or with another operator.
    void startChatByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hasSite");
        QTest::addColumn<QString>("state"); // waits, answered, his line kept, typed
        QTest::addColumn<bool>("greeted");
        QTest::addColumn<bool>("asks");
        QTest::newRow("own") << int(Kind::Own) << true << "waits" << true << true;
        QTest::newRow("own, answered") << int(Kind::Own) << true << "answered" << false << true;
        QTest::newRow("own, taken again, his line in it")
            << int(Kind::Own) << true << "his line kept" << false << true;
        QTest::newRow("own, typed for") << int(Kind::Own) << true << "typed" << false << true;
        QTest::newRow("monitored") << int(Kind::Monitored) << true << "typed" << false << true;
        QTest::newRow("operator to operator") << int(Kind::O2O) << false << "typed" << false << false;
        // Greeting and requests are decided apart. Without a known site the visitor is still
        // greeted, but no request goes out.
        QTest::newRow("own, site unknown") << int(Kind::Own) << false << "waits" << true << false;
    }
    void startChatByKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, hasSite);
        QFETCH(QString, state);
        QFETCH(bool, greeted);
        QFETCH(bool, asks);
        auto chat = addChat(Kind(kind), 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        // No site has this domain, so the chat ends up without one, and that is all the row
        // changes.
        if (!hasSite)
            chat->Domain = QStringLiteral("nowhere.example");
        const QString typed = state == u"typed" ? QStringLiteral("earlier") : QString();
        // The draft is set before the window opens, as starting the chat fills the input from it.
        // It is empty in every state but "typed".
        chat->ChatSession.OperatorTextToSend = typed;
        // The line goes into the transcript before ReachedMe(), which gives the case of a chat
        // that is taken again with his earlier words in it. It waits then like a new one, and only
        // the transcript keeps the greeting away.
        if (state == u"his line kept")
            chat->ChatSession.AddLineFromOperator(QStringLiteral("Let me see"), g().MyName);
        // Without this call the chat does not count as waiting, which is what "answered" stands
        // for here.
        if (state != u"answered")
            modGlobals::ChattingVisitors->ReachedMe(chat);
        chat->Translating = true;
        WindowChats &w = bench.Open();
        w.SetCurrentChat(chat, ChatOpening::Asked);
        w.StartChat();
        // Where no greeting is due the input shows the draft as it was: "earlier" in the rows with
        // typed text, otherwise nothing.
        QCOMPARE(w.txtChat()->toPlainText(),
                 greeted ? QStringLiteral("Hello Ann. My name is Eve how can I help you?") : typed);
        // The two requests go out together or not at all.
        QCOMPARE(bench.sent.size(), asks ? 2 : 0);
        // A site with translation on keeps the server's flag; no site means no translation.
        QCOMPARE(chat->ChatSession.IsTranslating, hasSite);
    }

    void startChatTakesVisitNumberAndTranslation()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        chat->Translating = true;
        chat->Language = QStringLiteral("de");
        chat->VisitNumber = 3;
        // The server asks for translation and the site has it switched off. The site wins, so
        // IsTranslating ends up false, while the language is taken over all the same.
        modGlobals::Sites->List().front()->TranslationActive = false;
        WindowChats &w = bench.Open();
        w.SetCurrentChat(chat, ChatOpening::Asked);
        w.StartChat();
        QVERIFY(!chat->ChatSession.IsTranslating);
        QCOMPARE(chat->ChatSession.Language, QStringLiteral("de"));
        // No live visitor: the number stays.
        QCOMPARE(chat->VisitNumber, qint64(3));
    }

    // Placeholders are found in any letter case and filled in one pass. Filled one after the
    // other, the visitor's name "%MYNAME% & <b>" would itself be replaced and the text would begin
    // with "Hi Eve". The input is plain text, so the ampersand and the tag are not escaped either.
    void greetingLeavesNamesAsTheyStand()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("%MYNAME% & <b>"), QStringLiteral("U1"));
        modGlobals::ChattingVisitors->ReachedMe(chat);
        g().Greeting = QStringLiteral("Hi %name%, %MyName% here");
        WindowChats &w = bench.Open();
        w.SetCurrentChat(chat, ChatOpening::Asked);
        w.StartChat();
        QCOMPARE(w.txtChat()->toPlainText(), QStringLiteral("Hi %MYNAME% & <b>, Eve here"));
    }

    // ---- The chats list

    void rebuildListsTheOperatorsChats_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status"); // the other operator's, for an operator-to-operator chat
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QColor>("colour");
        const QColor grey(0x33, 0x33, 0x33), blue(0x00, 0x00, 0xFF), slate(0x33, 0x66, 0x99);
        QTest::newRow("own live, waiting") << int(Kind::Own) << 0 << true << true << "Ann"
                                           << "comment-ok-gray.png" << grey;
        QTest::newRow("own live, answered") << int(Kind::Own) << 0 << false << true << "Ann"
                                            << "chat-user_symbol_grey.png" << grey;
        // A finished chat gets no picture from a rebuild even when it is marked as waiting. The
        // word Closed is added to an own chat only; the monitored rows say Monitored whether
        // finished or not.
        QTest::newRow("own finished") << int(Kind::OwnFinished) << 0 << true << true << "Ann (Closed)"
                                      << "" << grey;
        QTest::newRow("monitored") << int(Kind::Monitored) << 0 << false << true << "Ann (Monitored)"
                                   << "chat-user_symbol_grey.png" << slate;
        QTest::newRow("monitored finished")
            << int(Kind::MonitoredFinished) << 0 << false << true << "Ann (Monitored)"
            << "" << slate;
        // For a chat between operators the picture follows the other operator's status and not the
        // waiting mark, which is true in all these rows. A status outside 0 to 3 gives no picture.
        QTest::newRow("o2o online") << int(Kind::O2O) << 0 << true << true << "Ann"
                                    << "employee_man_small_grey-online.png" << blue;
        QTest::newRow("o2o busy") << int(Kind::O2O) << 1 << true << true << "Ann"
                                  << "employee_man_small_grey-busy.png" << blue;
        QTest::newRow("o2o brb") << int(Kind::O2O) << 2 << true << true << "Ann"
                                 << "employee_man_small_grey-brb.png" << blue;
        QTest::newRow("o2o away") << int(Kind::O2O) << 3 << true << true << "Ann"
                                  << "employee_man_small_grey-away.png" << blue;
        QTest::newRow("o2o unknown status") << int(Kind::O2O) << 7 << true << true << "Ann"
                                            << "" << blue;
        // Chats that are not the operator's leave the list empty. The test returns early for them,
        // so their text, picture and colour are not looked at.
        QTest::newRow("waiting") << int(Kind::Waiting) << 0 << true << false << ""
                                 << "" << grey;
        QTest::newRow("another's") << int(Kind::Others) << 0 << true << false << ""
                                   << "" << grey;
    }
    void rebuildListsTheOperatorsChats()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(bool, waiting);
        QFETCH(bool, listed);
        QFETCH(QString, text);
        QFETCH(QString, picture);
        QFETCH(QColor, colour);
        QStringList record = operatorRecord(17, QStringLiteral("Ann")).split(QLatin1Char('\t'));
        // The status is the fifth field of the tab-separated record, index 4. The operator has the
        // same number 17 as the chat, which ties the two together.
        record[4] = QString::number(status);
        setOperators({record.join(QLatin1Char('\t'))});
        auto chat = addChat(Kind(kind), 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        chat->ChatSession.IsWaitingForResponse = waiting;
        // Set on purpose although no row expects a flag: a refresh would mark the row with "T", so
        // the empty tag checked below shows that a rebuild leaves flags alone.
        chat->ChatSession.IsTyping = true;

        WindowChats &w = bench.Open();
        w.UpdateChatsList();
        QCOMPARE(w.ListChats()->ListCount(), listed ? 1 : 0);
        if (!listed) {
            QVERIFY(!w.GetCurrentChat());
            return;
        }
        QCOMPARE(w.ListChats()->Cell(0), text);
        QCOMPARE(w.ListChats()->RowTag(0), QStringLiteral("U1"));
        QCOMPARE(Image(w.ListChats()->RowPicture(0)), ListPicture(picture));
        // A rebuild sets no flag.
        QCOMPARE(w.ListChats()->CellTag(0), QString());
        // No current chat: row 0 becomes current and is drawn bold.
        QCOMPARE(w.GetCurrentChat(), chat);
        QCOMPARE(w.ListChats()->ListIndex(), 0);
        QCOMPARE(w.ListChats()->Look(0).colour, colour);
        QVERIFY(w.ListChats()->Look(0).bold);
    }

    void refreshSetsFlagAndPlainName_data()
    {
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QColor>("strip");
        QTest::addColumn<QString>("status");
        QTest::newRow("typing") << true << false << "T" << QColor(0, 200, 0, 205)
                                << "Chatting With A&B <i> (Has Left The Chat) (Typing)";
        QTest::newRow("waiting") << false << true << "W" << QColor(200, 0, 0, 205)
                                 << "Chatting With A&B <i> (Has Left The Chat) (Waiting)";
        // The row has room for one flag and typing takes it, with the green strip. The status line
        // has no such limit and names both, typing first.
        QTest::newRow("both: typing wins") << true << true << "T" << QColor(0, 200, 0, 205)
                                           << "Chatting With A&B <i> (Has Left The Chat) (Typing) (Waiting)";
        // No flag gives an invalid QColor, which stands for no strip at all.
        QTest::newRow("neither") << false << false << "" << QColor()
                                 << "Chatting With A&B <i> (Has Left The Chat)";
    }
    void refreshSetsFlagAndPlainName()
    {
        QFETCH(bool, typing);
        QFETCH(bool, waiting);
        QFETCH(QString, flag);
        QFETCH(QColor, strip);
        QFETCH(QString, status);
        auto chat = addChat(Kind::OwnFinished, 17, QStringLiteral("A&B <i>"), QStringLiteral("U1"));
        WindowChats &w = bench.Open();
        // A rebuild and a refresh write the same row differently. The rebuild adds "(Closed)" to
        // the name of a finished chat, and the refresh after it puts the bare name back, so the
        // order of the two calls decides what the row says.
        w.UpdateChatsList();
        QCOMPARE(w.ListChats()->Cell(0), QStringLiteral("A&B <i> (Closed)"));
        QCOMPARE(w.GetCurrentChat(), chat);
        chat->ChatSession.IsTyping = typing;
        chat->ChatSession.IsWaitingForResponse = waiting;
        w.UpdateListForChat(chat);
        QCOMPARE(w.ListChats()->CellTag(0), flag);
        QCOMPARE(ChatsList::StripColour(flag), strip);
        // The refresh writes the plain name, and a finished chat's row gets its picture back.
        QCOMPARE(w.ListChats()->Cell(0), QStringLiteral("A&B <i>"));
        // Only the waiting mark chooses the picture here; typing has no influence on it, and
        // neither has the fact that the chat is finished.
        QCOMPARE(Image(w.ListChats()->RowPicture(0)),
                 ListPicture(waiting ? "comment-ok-gray.png" : "chat-user_symbol_grey.png"));
        QCOMPARE(w.lblStatus()->text(), status);
        // The name holds an ampersand and a tag. A label left to detect the format by itself could
        // take them for markup.
        QCOMPARE(w.lblStatus()->textFormat(), Qt::PlainText);
    }

    void refreshAddsMissingRowsAndSkipsOthers()
    {
        // The window is opened before there are any chats, so the rows seen later can only come
        // from the refresh.
        WindowChats &w = bench.Open();
        auto mine = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto others = addChat(Kind::Others, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        w.UpdateListForChat(others);
        QCOMPARE(w.ListChats()->ListCount(), 0);
        w.UpdateListForChat(mine);
        QCOMPARE(w.ListChats()->ListCount(), 1);
        QCOMPARE(w.ListChats()->RowTag(0), QStringLiteral("U1"));
        // Added without selecting it.
        QCOMPARE(w.ListChats()->ListIndex(), -1);
        QVERIFY(!w.GetCurrentChat());
        // Letter case of the UID does not matter.
        QCOMPARE(w.ListChatIndex(QStringLiteral("u1")), 0);
        // A chat that exists but has no row is answered with -1, the same value the list gives for
        // no selection.
        QCOMPARE(w.ListChatIndex(QStringLiteral("U2")), -1);
    }

    void rebuildKeepsOrPicksTheCurrentChat()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        auto c = addChat(Kind::Monitored, 19, QStringLiteral("Cy"), QStringLiteral("U3"));
        WindowChats &w = bench.Open();
        w.UpdateChatsList();
        QCOMPARE(w.ListChats()->ListCount(), 3);
        QCOMPARE(w.GetCurrentChat(), a);
        QCOMPARE(w.lblStatus()->text(), a->ListFullName());

        // A chat made current by the operator stays current through the rebuild, and the selection
        // follows it to row 1 instead of falling back to the first row.
        w.SetCurrentChat(b, ChatOpening::Asked);
        w.UpdateChatsList();
        QCOMPARE(w.ListChats()->ListIndex(), 1);
        QCOMPARE(w.GetCurrentChat(), b);

        // The current chat is no longer listed: no row selected, the view kept.
        const QString shown = w.lblStatus()->text();
        // Bo now talks to another connection, so the rebuild drops his row and Ann and Cy remain.
        // The first row is not chosen in his place, since there still is a current chat; only a
        // window without one picks row 0.
        b->TalkingToConnection = 9;
        w.UpdateChatsList();
        QCOMPARE(w.ListChats()->ListCount(), 2);
        QCOMPARE(w.ListChats()->ListIndex(), -1);
        QCOMPARE(w.GetCurrentChat(), b);
        QCOMPARE(w.lblStatus()->text(), shown);
        Q_UNUSED(c);
    }

    // The input is shared by all chats. On a switch its text is saved in the chat being left, and
    // the draft of the chat being entered is filled in.
    void switchingChatsKeepsEachDraft()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.Open();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.UpdateChatsList();
        QCOMPARE(w.GetCurrentChat(), a);
        w.txtChat()->setPlainText(QStringLiteral("for Ann"));
        Click(w.ListChats(), 1);
        QCOMPARE(w.GetCurrentChat(), b);
        // Bo does not wait for a first line, as ReachedMe() was not called for him, so no greeting
        // appears and his empty draft shows.
        QCOMPARE(w.txtChat()->toPlainText(), QString());
        w.txtChat()->setPlainText(QStringLiteral("for Bo"));
        Click(w.ListChats(), 0);
        QCOMPARE(w.GetCurrentChat(), a);
        QCOMPARE(w.txtChat()->toPlainText(), QStringLiteral("for Ann"));
        QCOMPARE(b->ChatSession.OperatorTextToSend, QStringLiteral("for Bo"));

        // Clicking the selected row refills nothing; nor can a click clear the selection.
        a->ChatSession.OperatorTextToSend = QStringLiteral("changed behind the view");
        Click(w.ListChats(), 0);
        // In an ordinary list a click with Ctrl takes the selected row out of the selection, and a
        // click on the empty space below the rows clears it. Both are tried, the second at a point
        // just above the foot of the list, and the chat shown must stay selected.
        QTest::mouseClick(w.ListChats()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          w.ListChats()->visualItemRect(w.ListChats()->topLevelItem(0)).center());
        QTest::mouseClick(w.ListChats()->viewport(), Qt::LeftButton, {},
                          QPoint(5, w.ListChats()->viewport()->height() - 3));
        QCOMPARE(w.ListChats()->ListIndex(), 0);
        QCOMPARE(w.txtChat()->toPlainText(), QStringLiteral("for Ann"));
    }

    // A chat that came by itself waits beside the chat shown, whatever the operator does there:
    // keys that follow his emptying of the input, a chat he chooses, the visitor ending the chat
    // shown, his next line and a minute with the keys left alone bring nothing forward. Leaving the
    // chat shown, or choosing the waiting chat, shows it; it waits for his line still.
    void aChatThatCameByItselfWaitsBesideTheChatShown_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("typed again at once") << "typed again";
        QTest::newRow("another chat chosen at once") << "chosen";
        QTest::newRow("chat shown ended by the visitor") << "ended";
    }
    void aChatThatCameByItselfWaitsBesideTheChatShown()
    {
        QFETCH(QString, meanwhile);
        // The program's clock runs ahead of the real one by this many milliseconds. The closure
        // holds a share of the value, so the test can move time on later without waiting for it.
        const auto shift = std::make_shared<qint64>(0);
        ScopedClock clock([shift] { return QDateTime::currentDateTime().addMSecs(*shift); });
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        auto c = addChat(Kind::Own, 19, QStringLiteral("Cy"), QStringLiteral("U3"));
        WindowChats &w = bench.OpenOn(a);
        ChatInput *input = w.txtChat();
        input->setPlainText(QStringLiteral("Let me see"));
        QVERIFY(modGlobals::ChattingVisitors->ReachedMe(b));
        // ByItself is the difference to the other tests: the chat shown stays where it is and Bo
        // is left waiting, although StartChat() is called as usual.
        w.SetCurrentChat(b, ChatOpening::ByItself);
        w.StartChat();
        QCOMPARE(w.GetCurrentChat(), a);
        QVERIFY(b->WaitsFor(modGlobals::Globals->MyConnection));
        // The keys are queued first and delivered together, so nothing else gets a turn between
        // the emptying of the input and the next letter. postEvent() takes ownership of the
        // events, which is why they are made with new.
        const auto post = [input](Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text) {
            QCoreApplication::postEvent(input, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
            QCoreApplication::postEvent(input, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
        };
        std::shared_ptr<clsChattingVisitor> shown = a;
        if (meanwhile == u"typed again") {
            // Ctrl+A and Backspace empty the input for a moment. That moment must not be taken for
            // the operator being done with Ann.
            post(Qt::Key_A, Qt::ControlModifier, QString());
            post(Qt::Key_Backspace, Qt::NoModifier, QString());
            post(Qt::Key_O, Qt::NoModifier, QStringLiteral("o"));
            post(Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
            QCoreApplication::sendPostedEvents();
            QCOMPARE(input->toPlainText(), QStringLiteral("ok"));
        } else if (meanwhile == u"chosen") {
            post(Qt::Key_A, Qt::ControlModifier, QString());
            post(Qt::Key_Backspace, Qt::NoModifier, QString());
            // Only the input's events are delivered, so anything the emptying may have queued
            // elsewhere is still pending when the next chat is clicked.
            QCoreApplication::sendPostedEvents(input);
            QCOMPARE(input->toPlainText(), QString());
            Click(w.ListChats(), w.ListChatIndex(QStringLiteral("U3")));
            shown = c;
        } else {
            // The model is marked first and the window told afterwards, as EndChat() shows the
            // state it finds in the chat.
            a->ChatSession.EndedByVisitor();
            w.EndChat(a);
            QVERIFY(input->isReadOnly());
        }
        // Gives queued and briefly delayed work time to run, so that a chat coming forward late
        // would be noticed.
        QTest::qWait(100);
        QCOMPARE(w.GetCurrentChat(), shown);
        QVERIFY(b->WaitsFor(modGlobals::Globals->MyConnection));
        QVERIFY(!c->WaitsFor(modGlobals::Globals->MyConnection));

        // An ended chat has a read-only input, so there is no line to send. Leaving it is what
        // brings Bo forward.
        if (meanwhile == u"ended") {
            w.LeaveChat(false);
        } else {
            // Cy does not wait, so his input is empty and needs some text before Return. In the
            // other case "ok" is still there.
            if (shown == c)
                QTest::keyClicks(input, QStringLiteral("Hi"));
            QTest::keyClick(input, Qt::Key_Return);
            QCOMPARE(bench.sent.filter(QStringLiteral("@SENDTO:")).size(), 1);
            *shift += 60000;
            QTest::qWait(600);
            QCOMPARE(w.GetCurrentChat(), shown);
            QVERIFY(b->WaitsFor(modGlobals::Globals->MyConnection));
            Click(w.ListChats(), w.ListChatIndex(QStringLiteral("U2")));
        }
        QCOMPARE(w.GetCurrentChat(), b);
        QCOMPARE(w.ListChats()->ListIndex(), w.ListChatIndex(QStringLiteral("U2")));
        // The greeting is filled in only now, when Bo is shown with an empty input and still
        // waits.
        QCOMPARE(input->toPlainText(), QStringLiteral("Hello Bo. My name is Eve how can I help you?"));
        QVERIFY(b->WaitsFor(modGlobals::Globals->MyConnection));
        QTest::keyClick(input, Qt::Key_Return);
        // Showing the greeting left him waiting; sending it is what ends the wait.
        QVERIFY(!b->WaitsFor(modGlobals::Globals->MyConnection));
    }

    // What the operator sends to a chat that waits for him ends its wait: a line, a link pushed, a
    // file sent. What does not reach the visitor, or asks him for something, does not.
    void whatEndsTheWait_data()
    {
        QTest::addColumn<QString>("act");
        QTest::addColumn<bool>("waits");
        QTest::newRow("a line") << "line" << false;
        QTest::newRow("a link pushed with the line") << "push" << false;
        QTest::newRow("a page pushed from its sheet") << "push page" << false;
        QTest::newRow("a file sent") << "file" << false;
        QTest::newRow("a line not sent: not connected") << "line offline" << true;
        QTest::newRow("a link not pushed") << "no push" << true;
        QTest::newRow("a file requested") << "request" << true;
    }
    void whatEndsTheWait()
    {
        QFETCH(QString, act);
        QFETCH(bool, waits);
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        QVERIFY(modGlobals::ChattingVisitors->ReachedMe(a));
        // Names the file that the "file" row reports as uploaded further down.
        a->ChatSession.UploadingFile = QStringLiteral("a.txt");
        WindowChats &w = bench.OpenOn(a);
        QVERIFY(a->WaitsFor(modGlobals::Globals->MyConnection));
        ChatInput *input = w.txtChat();
        // Matches both "line" and "line offline". The connection is up only for the exact word,
        // and without it the window shows a message that has to be answered before the test can go
        // on.
        if (act.startsWith(u"line")) {
            bench.connected = act == u"line";
            input->setPlainText(QStringLiteral("Hi"));
            QTest::keyClick(input, Qt::Key_Return);
            if (!bench.connected)
                QVERIFY(Answer(&w, QStringLiteral("OK")));
        } else if (act.endsWith(u"push")) {
            input->setPlainText(QStringLiteral("www.shop.example/sizes.html"));
            QTest::keyClick(input, Qt::Key_Return);
            QVERIFY(Answer(&w, act == u"push" ? QStringLiteral("Push Page") : QStringLiteral("Cancel")));
        } else if (act == u"push page") {
            g().ServerConnected = true;
            w.Commands().RunCommand(QStringLiteral("miPushPage"));
            // The sheet is looked up after the command and not created here, so a null pointer
            // means that the command opened none.
            WindowPushPage *sheet = WindowPushPage::Existing();
            QVERIFY(sheet);
            sheet->cmboPage()->setEditText(QStringLiteral("offer.html"));
            QTest::mouseClick(sheet->btnOK(), Qt::LeftButton);
            QCOMPARE(bench.sent.filter(QStringLiteral("@LINKTO:17")).size(), 1);
        } else if (act == u"file") {
            w.UploadComplete(QStringLiteral("a.txt"), true);
            // The visitor is offered the file with one frame, and that counts as reaching him. The
            // frame in the branch below asks him for a file and leaves the wait as it was.
            QCOMPARE(bench.sent, QStringList{"@DOWNLOAD:17:a.txt"});
        } else {
            w.Commands().RunCommand(QStringLiteral("miRequestFile"));
            QCOMPARE(bench.sent, QStringList{"@FILEREQUEST:17"});
        }
        QCOMPARE(a->WaitsFor(modGlobals::Globals->MyConnection), waits);
        // The window title counts the waiting chats in front of the word Chats and drops the
        // number at zero.
        QCOMPARE(w.windowTitle(), waits ? QStringLiteral("(1) Chats") : QStringLiteral("Chats"));
    }

    // A monitoring granted and a chat another operator started wait until the operator looks at
    // them: shown, they wait no more, though nothing was sent.
    void aMonitoringOrOperatorChatWaitsUntilSeen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("monitored") << int(Kind::Monitored);
        QTest::newRow("with another operator") << int(Kind::O2O);
    }
    void aMonitoringOrOperatorChatWaitsUntilSeen()
    {
        QFETCH(int, kind);
        setOperators({operatorRecord(20, QStringLiteral("Dee"))});
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind(kind), 20, QStringLiteral("Dee"), QStringLiteral("U2"));
        WindowChats &w = bench.OpenOn(a);
        QVERIFY(modGlobals::ChattingVisitors->ReachedMe(b));
        w.SetCurrentChat(b, ChatOpening::ByItself);
        w.StartChat();
        QCOMPARE(w.GetCurrentChat(), a);
        QVERIFY(b->WaitsFor(modGlobals::Globals->MyConnection));
        // A chat that came by itself is counted once the frames in hand have been handled.
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("(1) Chats"));
        // Unlike an own visitor's chat, which waits until something is sent to him, these chats
        // stop waiting the moment they are shown. The filter at the end proves that no line went
        // out.
        Click(w.ListChats(), w.ListChatIndex(QStringLiteral("U2")));
        QCOMPARE(w.GetCurrentChat(), b);
        QVERIFY(!b->WaitsFor(modGlobals::Globals->MyConnection));
        QCOMPARE(w.windowTitle(), QStringLiteral("Chats"));
        QCOMPARE(bench.sent.filter(QStringLiteral("@SEND")), QStringList());
    }

    // With the keyboard in the chats list, only the arrows, Home, End and the page keys choose a
    // chat: a letter that begins another visitor's name, or a space, chooses none.
    void theListChoosesByMovingKeysOnly_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The letters are the first ones of Bo and Cy. Qt's item views jump to a matching row when
        // a letter is typed, and in this list that would switch the chat under the operator's
        // hands.
        QTest::newRow("a letter") << Qt::Key_B << "b"
                                  << "U1";
        QTest::newRow("a capital letter") << Qt::Key_C << "C"
                                          << "U1";
        QTest::newRow("a space") << Qt::Key_Space << " "
                                 << "U1";
        QTest::newRow("Return") << Qt::Key_Return << "\r"
                                << "U1";
        QTest::newRow("down") << Qt::Key_Down << ""
                              << "U2";
        QTest::newRow("end") << Qt::Key_End << ""
                             << "U3";
        // Three rows fit on one page, so Page Down reaches the last one, just as End does.
        QTest::newRow("page down") << Qt::Key_PageDown << ""
                                   << "U3";
    }
    void theListChoosesByMovingKeysOnly()
    {
        QFETCH(Qt::Key, key);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        addChat(Kind::Own, 19, QStringLiteral("Cy"), QStringLiteral("U3"));
        WindowChats &w = bench.OpenOn(a);
        w.ListChats()->setFocus();
        QTest::keyClick(w.ListChats(), key, text == u"C" ? Qt::ShiftModifier : Qt::NoModifier);
        // The chat shown and the selected row are checked apart, since a key could move the one
        // without the other.
        QCOMPARE(w.GetCurrentChat()->ChatSession.ChatUID, shown);
        QCOMPARE(w.ListChats()->RowTag(w.ListChats()->ListIndex()), shown);
        QCOMPARE(bench.sent.filter(QStringLiteral("@SENDTO:")), QStringList());
    }

    // The line above the conversation names held visitors as they wrote their names, whether the
    // line has the room for them or cuts them and shows them whole in its tooltip.
    void heldNamesShowAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        QTest::newRow("room for it") << QStringLiteral("<i>Bo</i>") << false;
        QTest::newRow("cut") << QStringLiteral("<b>Bartholomew</b> <img src=x>Hughes") << true;
    }
    // Both names contain tags and both go to three places: the line, its tooltip and the button.
    // Each has its own rule for markup, so each is checked by itself.
    void heldNamesShowAsWritten()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, name, QStringLiteral("U2"));
        WindowChats &w = bench.OpenOn(a);
        w.txtChat()->setPlainText(QStringLiteral("Let me see"));
        QVERIFY(modGlobals::ChattingVisitors->ReachedMe(b));
        w.SetCurrentChat(b, ChatOpening::ByItself);
        w.StartChat();
        QTRY_VERIFY(w.WaitingBar()->isVisible());
        const QString whole = QStringLiteral("Waiting for you: ") + name;
        // The label may show a shortened text, so the full one is asked for separately and
        // compared in both rows.
        QCOMPARE(modGlobals::WholeText(w.lblWaiting()), whole);
        QCOMPARE(w.lblWaiting()->textFormat(), Qt::PlainText);
        const QString tip = w.lblWaiting()->toolTip();
        // Shortened text and tooltip belong together: the name that fits has neither, the long one
        // has both.
        QCOMPARE(w.lblWaiting()->text() != whole, cut);
        QCOMPARE(!tip.isEmpty(), cut);
        if (!tip.isEmpty()) {
            QTextDocument shown;
            // Qt shows a tooltip that looks like HTML as rich text, so the name has to be escaped
            // in it. Read as HTML, the tip must give back exactly the letters the visitor wrote.
            shown.setHtml(tip);
            QCOMPARE(shown.toPlainText(), whole);
        }
        // Both names begin with "<". An escaped one would make the button start with "Show &lt;"
        // instead.
        QVERIFY2(w.btnShowWaiting()->text().startsWith(QStringLiteral("Show <")),
                 qPrintable(w.btnShowWaiting()->text()));
    }

    // The visitor ends a chat (the chats model marks it so): only its own input closes, read-only
    // with the reason, and only when it is the chat shown.
    void endChatClosesOnlyTheCurrentInput()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.Open();
        w.SetCurrentChat(a, ChatOpening::Asked);
        w.StartChat();
        w.txtChat()->setPlainText(QStringLiteral("draft"));

        // Another chat ends: the input is untouched, its cursor where the operator left it.
        QTextCursor cursor = w.txtChat()->textCursor();
        // Position 2 lies inside "draft", so filling the input again would be seen by the cursor
        // moving, even if the text came out the same.
        cursor.setPosition(2);
        w.txtChat()->setTextCursor(cursor);
        b->ChatSession.EndedByVisitor();
        w.EndChat(b);
        QCOMPARE(w.ListChats()->Cell(1), QStringLiteral("Bo (Closed)"));
        QCOMPARE(w.txtChat()->toPlainText(), QStringLiteral("draft"));
        QCOMPARE(w.txtChat()->textCursor().position(), 2);
        QVERIFY(!w.txtChat()->isReadOnly());

        // Set beforehand so that the ending has something to clear; the status line must then come
        // without "(Typing)".
        a->ChatSession.IsTyping = true;
        a->ChatSession.EndedByVisitor();
        w.EndChat(a);
        QCOMPARE(w.ListChats()->Cell(0), QStringLiteral("Ann (Closed)"));
        QVERIFY(!a->ChatSession.IsTyping);
        QVERIFY(!a->ChatSession.IsWaitingForResponse);
        QCOMPARE(w.lblStatus()->text(), QStringLiteral("Chatting With Ann (Has Left The Chat)"));
        // The draft is not kept in view, because nothing can be sent to this visitor any more and
        // the placeholder needs an empty input to show.
        QCOMPARE(w.txtChat()->toPlainText(), QString());
        QVERIFY(w.txtChat()->isReadOnly());
        QCOMPARE(w.txtChat()->placeholderText(), QStringLiteral("The visitor has left this chat."));
    }

    void addNewLineNeedsALine()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.Open();
        w.SetCurrentChat(a, ChatOpening::Asked);
        w.StartChat();
        // The first load has to be over, otherwise IsLoading() could not tell whether AddNewLine()
        // started another.
        QTRY_VERIFY_WITH_TIMEOUT(!w.HTMLChat()->IsLoading(), 20000);
        // The chat has no line that the page lacks, so this call has nothing to append and must
        // not load the page again.
        w.AddNewLine();
        QVERIFY(!w.HTMLChat()->IsLoading());
        a->ChatSession.AddLineFromVisitor(QStringLiteral("Hi"), QStringLiteral("Ann"));
        w.AddNewLine();
        // The line is appended to the page shown, which is not loaded again.
        QVERIFY(!w.HTMLChat()->IsLoading());
        QCOMPARE(w.Conversation().Appended(), 1);
        // The script runs in the page's own process and its effect comes later, so the text is
        // polled instead of read once.
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(*w.HTMLChat(), "document.querySelector('#chatbox .linevisitor').textContent"),
            QVariant(QStringLiteral("Hi")), 10000);
    }

    // Lines after the page was made are appended to it without a load, and the page then holds
    // exactly what a page made afresh holds: every text escaped as the page escapes it, shown as
    // text, nothing in it run.
    void newLinesAreAppendedAsTheWholePageShowsThem()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.Open();
        w.SetCurrentChat(a, ChatOpening::Asked);
        // The spy is set before StartChat() and stays for the whole test, so its count later tells
        // how many loads there were.
        QSignalSpy loaded(w.HTMLChat(), &HtmlView::PageLoaded);
        a->ChatSession.AddLineFromVisitor(QStringLiteral("Hello"), QStringLiteral("Ann"));
        w.StartChat();
        QVERIFY(loaded.wait(20000));
        // Each text tries another way out of being text: a tag, an event attribute, the end of a
        // single-quoted, a double-quoted or a template string, a closing div with a second
        // preview, and line separators, entities and %1 marks. Those with script write their own
        // number into data-ran, which would tell them apart.
        const QStringList hostile = {
            QStringLiteral("<script>document.body.setAttribute('data-ran','1')</script>"),
            QStringLiteral("<img src=x onerror=\"document.body.setAttribute('data-ran','2')\">"),
            QStringLiteral("');document.body.setAttribute('data-ran','3');('"),
            QStringLiteral("\\\");document.body.setAttribute('data-ran','4');//"),
            QStringLiteral("`${document.body.setAttribute('data-ran','5')}`"),
            QStringLiteral("</div></div><b>bold</b><div id='preview'>"),
            QStringLiteral("one\ntwo  three\tfour \u2028 \u2029 &amp; &lt; %1 %2"),
        };
        for (const QString &text : hostile) {
            a->ChatSession.PreviewMessage = QStringLiteral("typing <i>");
            a->ChatSession.AddLineFromVisitor(text, QStringLiteral("Ann <b>"));
            w.AddNewLine();
            QVERIFY(!w.HTMLChat()->IsLoading());
        }
        a->ChatSession.AddLineFromOperator(QStringLiteral("Hi <u>Ann</u>\r\nsee"), QStringLiteral("Eve"));
        a->ChatSession.AddLinkFromVisitor(QStringLiteral("http://shop.example/a?b='c'&d=<e>"),
                                          QStringLiteral("Ann"), QStringLiteral("list <b>.pdf"));
        a->ChatSession.PreviewMessage = QStringLiteral("still <typing>");
        w.AddNewLine();
        QVERIFY(!w.HTMLChat()->IsLoading());
        // Counts what was appended since the page was made: the seven texts, the operator's line
        // and the link, nine in all. "Hello" was there when the page was made and is not counted.
        QCOMPARE(w.Conversation().Appended(), hostile.size() + 2);
        QCOMPARE(loaded.count(), 1);

        const QString chatbox = QStringLiteral("document.getElementById('chatbox').innerHTML");
        // Also nine, but from other lines: "Hello", the seven texts and the link. The operator's
        // line has another class and is left out.
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(*w.HTMLChat(), "document.querySelectorAll('#chatbox .linevisitor').length").toInt(),
            int(hostile.size()) + 2, 10000);
        // An image that fails to load runs its handler only some time later, so the page gets a
        // moment before it is examined.
        QTest::qWait(100);
        // Had any of the texts been read as markup, at least one of these elements would now be in
        // the conversation.
        QCOMPARE(RunScript(*w.HTMLChat(), "document.querySelectorAll('#chatbox script, #chatbox img, "
                                          "#chatbox b, #chatbox i, #chatbox u').length")
                     .toInt(),
                 0);
        // The text with the closing divs carries a preview element of its own, so two would mean
        // that it had been taken as markup.
        QCOMPARE(RunScript(*w.HTMLChat(), "document.querySelectorAll('#preview').length").toInt(), 1);
        const QString appended = RunScript(*w.HTMLChat(), chatbox).toString();

        // The same chat, its page made whole.
        w.FillCurrentChat();
        QVERIFY(loaded.wait(20000));
        // Comparing the inner HTML covers escaping, line breaks and order at once. Any change to
        // how a line is written has to be made for both ways, appending and making the page whole,
        // or this check fails.
        QCOMPARE(RunScript(*w.HTMLChat(), chatbox).toString(), appended);
        QVERIFY(!RunScript(*w.HTMLChat(), "document.body.hasAttribute('data-ran')").toBool());
    }

    // A line that comes when the page no longer matches the chat makes the whole page again.
    void aPageThatNoLongerMatchesIsMadeAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reload");
        QTest::newRow("a line only") << "" << false;
        QTest::newRow("wrap-up form due") << "wrap-up" << true;
        QTest::newRow("transcript replaced") << "replaced" << true;
        QTest::newRow("page given up") << "given up" << true;
        QTest::newRow("another chat made current") << "other chat" << true;
    }
    void aPageThatNoLongerMatchesIsMadeAgain()
    {
        QFETCH(QString, change);
        QFETCH(bool, reload);
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.Open();
        w.SetCurrentChat(a, ChatOpening::Asked);
        a->ChatSession.AddLineFromVisitor(QStringLiteral("first"), QStringLiteral("Ann"));
        w.StartChat();
        QTRY_VERIFY_WITH_TIMEOUT(!w.HTMLChat()->IsLoading(), 20000);

        auto chat = a;
        if (change == u"wrap-up") {
            clsChat &s = a->ChatSession;
            s.WrapUpEnabled = true;
            s.WrapUpType = QStringLiteral("buttons");
            s.WrapUpOptions = QStringLiteral("Sale|No Sale");
            s.WrapUpMessage = QStringLiteral("Outcome?");
        } else if (change == u"replaced") {
            // The page holds one line and the transcript will hold two after the next line is
            // added, so by number alone this looks like one new line. The page must still be made
            // again, because its first line is no longer the chat's.
            a->ChatSession.List.clear();
            a->ChatSession.AddLineFromVisitor(QStringLiteral("read again"), QStringLiteral("Ann"));
        } else if (change == u"given up") {
            // Sends the signal of a failed load by hand. The window then no longer relies on the
            // page, although it is in fact still there.
            emit w.HTMLChat()->PageLoaded(false);
        } else if (change == u"other chat") {
            // Bo is made current without StartChat(), so the page still shows Ann's conversation
            // when his line arrives.
            w.SetCurrentChat(b, ChatOpening::Asked);
            chat = b;
        }
        chat->ChatSession.AddLineFromVisitor(QStringLiteral("second"), chat->Name);
        w.AddNewLine();
        QCOMPARE(w.HTMLChat()->IsLoading(), reload);
        QCOMPARE(w.Conversation().Appended(), reload ? 0 : 1);
        QTRY_VERIFY_WITH_TIMEOUT(!w.HTMLChat()->IsLoading(), 20000);
        // All visitor lines are joined into one string, which shows a missing line, a doubled one
        // and a wrong order alike.
        QTRY_COMPARE_WITH_TIMEOUT(RunScript(*w.HTMLChat(),
                                            "[].map.call(document.querySelectorAll('#chatbox .linevisitor'),"
                                            "function(e){return e.textContent;}).join('|')"),
                                  QVariant(chat == b               ? QStringLiteral("second")
                                           : change == u"replaced" ? QStringLiteral("read again|second")
                                                                   : QStringLiteral("first|second")),
                                  10000);
        // The form is part of the whole page, which is why its becoming due cannot be met by
        // appending a line.
        QCOMPARE(RunScript(*w.HTMLChat(), "document.querySelectorAll('#wrapup').length").toInt(),
                 change == u"wrap-up" ? 1 : 0);
    }

    void previewIsShownAsTextWithoutReload()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.Open();
        w.SetCurrentChat(a, ChatOpening::Asked);
        QSignalSpy loaded(w.HTMLChat(), &HtmlView::PageLoaded);
        w.StartChat();
        QVERIFY(loaded.wait(20000));
        // Holds an apostrophe and a backslash, which matter inside a script string, a line break
        // that would end one, and tags that would close the preview.
        const QString hostile = QStringLiteral("It's a \\ test\r\n</div><b>x");
        a->ChatSession.PreviewMessage = hostile;
        w.PreviewUpdated(a);
        QVERIFY(!w.HTMLChat()->IsLoading());
        // Shown literally; the page's parser makes CR LF one line break.
        const QVariant shown(QString(hostile).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QTRY_COMPARE_WITH_TIMEOUT(RunScript(*w.HTMLChat(), "document.getElementById('preview').textContent"),
                                  shown, 10000);
        // No child elements means that the tag in the text was kept as letters.
        QCOMPARE(RunScript(*w.HTMLChat(), "document.getElementById('preview').children.length").toInt(), 0);

        // Another chat's preview runs nothing.
        b->ChatSession.PreviewMessage = QStringLiteral("other");
        w.PreviewUpdated(b);
        // A script for the wrong chat would take effect with a delay, so time is given before the
        // preview is read again.
        QTest::qWait(200);
        QCOMPARE(RunScript(*w.HTMLChat(), "document.getElementById('preview').textContent"), shown);
        QCOMPARE(loaded.count(), 1);
    }

    void visitDetailOnlyForTheCurrentChat()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.Open();
        w.SetCurrentChat(a, ChatOpening::Asked);
        w.StartChat();
        // StartChat() loads the visit pane too. That load must be finished, or the loading seen
        // after the last call could be the old one.
        QTRY_VERIFY_WITH_TIMEOUT(!w.HTMLVisitDetail()->IsLoading(), 20000);
        w.VisitDetailReceived(b);
        QVERIFY(!w.HTMLVisitDetail()->IsLoading());
        w.VisitDetailReceived(a);
        QVERIFY(w.HTMLVisitDetail()->IsLoading());
        w.close();
    }

private:
    // One bench serves all tests, with init() and cleanup() starting and stopping it. It records
    // what the window asks of the main window in mainWindow.calls and the frames it sends in sent,
    // and both are filled in the order things happened.
    ChatWindowBench bench;
};

// The class with Q_OBJECT is declared in a source file and not in a header, so its generated moc
// code has to be included here, behind the class it describes.
BRELVO_WIDGET_TEST_MAIN(TestWindowChats)
#include "test_windowchats.moc"
