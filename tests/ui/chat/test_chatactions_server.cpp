// The chat window's menu bar, toolbar and run-time menus in the running client: the real main window
// logged in to the fake server takes a chat, the operator clicks, and the server receives the frames
// byte for byte; the windows the commands open are the client's own.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebEnginePage>

#include "model/modglobals.h"
#include "model/sites.h"
#include "model/uploadedfiles.h"
#include "session/serversession.h"
#include "support/chatevents.h"
#include "support/chatfixtures.h"
#include "support/chatwindowfixtures.h"
#include "support/chatwindowserver.h"
#include "support/fakeserver.h"
#include "support/httpresponder.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatlinks.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/chattoolbar.h"
#include "ui/chat/windowchats.h"
#include "ui/common/htmlview.h"
#include "ui/dialogs/windowpushpage.h"
#include "ui/dialogs/windowselectskill.h"
#include "ui/dialogs/windowsendfile.h"
#include "ui/main/mainwindow.h"
#include "ui/tickets/windowaddticket.h"
#include "ui/tickets/windowemailchat.h"

using chatevents::inState;
using chatfixtures::operatorRecord;
using chatserver::Accepting;
using chatserver::PageHolds;
using chatserver::UpToTheRequest;
using chatserver::WithoutPolls;
using chatwindowfixtures::Answer;
using chatwindowfixtures::ClickOpeningMenu;
using chatwindowfixtures::Sheets;

namespace {

const QString kWrapUp = QStringLiteral("@CHATWRAPUP:17\n<Message>Outcome?</Message><Type>buttons</Type>"
                                       "<Options>Sale Done|No Sale</Options><Required>True</Required>");
const QString kTransferText = QStringLiteral("Please pick up the chat session for visitor %VISITORNAME%");

// This operator (7, "Sales"), Bob (8, "R&D", on line) and Cy (9, no department, away).
QString ThreeOperators()
{
    return QStringLiteral("@CLIENTS:") + QStringList{operatorRecord(7, "Eve", "eve", "Sales", 0),
                                                     operatorRecord(8, "Bob", "bob", "R&D", 0),
                                                     operatorRecord(9, "Cy", "cy", QString(), 3)}
                                             .join(QChar(27));
}

// A click on the toolbar button, as the mouse does it.
void Click(toolChat *bar, QAction *item)
{
    QWidget *button = bar->widgetForAction(item);
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
}

// Opens the menu the item belongs to (its enabling runs) and chooses the item.
void Choose(WindowChats &window, const QString &name)
{
    QAction *item = window.MenuItem(name);
    QVERIFY(item);
    auto *menu = qobject_cast<QMenu *>(item->parent());
    QVERIFY(menu);
    emit menu->aboutToShow();
    QVERIFY2(item->isEnabled(), qPrintable(name));
    item->trigger();
}

// The texts of a menu's entries as shown, "-" for a separator.
QStringList Entries(const QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QAction *Entry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A visible widget of the class, wherever it stands.
QWidget *Showing(const char *className)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), className) == 0)
            return widget;
    }
    return nullptr;
}

// The pages of a PDF file: its page objects, not the page tree ("/Pages").
int PdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString pdf = QString::fromLatin1(file.readAll());
    return int(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
}

QByteArray DocumentWriteReply(const QByteArray &result)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope><soap12:Body><DocumentWriteResponse>"
           "<DocumentWriteResult>" +
           result + "</DocumentWriteResult></DocumentWriteResponse></soap12:Body></soap12:Envelope>";
}

} // namespace

class TestChatActionsServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        // The previous chats menu shows dates in the system's short form.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void init()
    {
        clsGlobals &g = chatserver::FreshOperator(QStringLiteral("Hello %NAME%."));
        g.TransferText = kTransferText;
    }
    void cleanup()
    {
        m_chat.Stop();
        m_http.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The commands of the toolbar and the menu bar that only talk to the server or toggle.
    void commandsReachTheWire_data()
    {
        QTest::addColumn<bool>("toolbar"); // false: the menu bar
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("line"); // the conversation's newest line afterwards; empty: none added
        QTest::newRow("Request Monitoring twice")
            << false << "miRequestMonitoring" << 2 << QStringList{"@REQUESTMONITOR:17", "@REQUESTMONITOR:17"}
            << QString();
        QTest::newRow("Request File, toolbar")
            << true << "miRequestFile" << 1 << QStringList{"@FILEREQUEST:17"} << "Requested Upload Of File ";
        QTest::newRow("Request File, menu")
            << false << "miRequestFile" << 1 << QStringList{"@FILEREQUEST:17"} << "Requested Upload Of File ";
        QTest::newRow("Co Browse twice") << true << "miCoBrowse" << 2 << QStringList{} << QString();
        QTest::newRow("Leave Chat") << true << "miExit" << 1 << QStringList{"@LEAVE:17"} << QString();
    }
    void commandsReachTheWire()
    {
        QFETCH(bool, toolbar);
        QFETCH(QString, item);
        QFETCH(int, clicks);
        QFETCH(QStringList, frames);
        QFETCH(QString, line);
        WindowChats &chat = TakeAlice();
        const auto alice = chat.GetCurrentChat();
        const int lines = alice->ChatSession.ListCount();
        const int mark = Settled();

        for (int i = 0; i < clicks; ++i) {
            if (toolbar)
                Click(chat.ToolbarChat(), chat.ToolButton(item));
            else
                Choose(chat, item);
        }
        QTRY_VERIFY_WITH_TIMEOUT(WithoutPolls(m_server->AllReceived().mid(mark)).size() >= frames.size(),
                                 5000);
        QTest::qWait(200);
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), frames);

        if (frames.contains(QStringLiteral("@LEAVE:17"))) {
            // The last chat of his own left: the window goes, the main window stays connected.
            QTRY_VERIFY(!WindowChats::Instance());
            QVERIFY(m_window->TheClient().Session().IsConnected());
            return;
        }
        QCOMPARE(chat.GetCurrentChat(), alice);
        // Co-browsing pressed and released again.
        QVERIFY(!chat.CobrowseActive());
        QVERIFY(!chat.ToolButton(QStringLiteral("miCoBrowse"))->isChecked());
        if (line.isEmpty()) {
            QCOMPARE(alice->ChatSession.ListCount(), lines);
        } else {
            QCOMPARE(alice->ChatSession.List.last().ChatText, line);
            const auto page = std::make_shared<QString>();
            QTRY_VERIFY_WITH_TIMEOUT(PageHolds(chat.HTMLChat(), page, line.trimmed()), 10000);
        }
    }

    // The windows the commands open are the client's own, for the current chat.
    void commandsOpenTheirWindows_data()
    {
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("Email, toolbar") << true << "miEmail"
                                        << "WindowEmailChat";
        QTest::newRow("Send Via Email, menu") << false << "miEmail"
                                              << "WindowEmailChat";
        QTest::newRow("Raise Ticket, toolbar") << true << "miTicket"
                                               << "WindowAddTicket";
        QTest::newRow("Raise Ticket, menu") << false << "miTicket"
                                            << "WindowAddTicket";
        QTest::newRow("Reassign Skills") << false << "miReassign"
                                         << "WindowSelectSkill";
        QTest::newRow("Push Page") << true << "miPushPage"
                                   << "WindowPushPage";
        QTest::newRow("Send File, toolbar") << true << "miUpload"
                                            << "WindowSendFile";
        QTest::newRow("Send File, menu") << false << "miSendFile"
                                         << "WindowSendFile";
        QTest::newRow("Print, toolbar") << true << "miPrint"
                                        << "QPrintDialog";
        QTest::newRow("Print, menu") << false << "miPrint"
                                     << "QPrintDialog";
    }
    void commandsOpenTheirWindows()
    {
        QFETCH(bool, toolbar);
        QFETCH(QString, item);
        QFETCH(QString, window);
        WindowChats &chat = TakeAlice();
        const auto alice = chat.GetCurrentChat();
        const int mark = Settled();

        if (toolbar)
            Click(chat.ToolbarChat(), chat.ToolButton(item));
        else
            Choose(chat, item);
        QWidget *opened = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((opened = Showing(window.toLatin1().constData())) != nullptr, 5000);
        if (auto *mail = qobject_cast<WindowEmailChat *>(opened))
            QCOMPARE(mail->ThisChattingVisitor(), alice);
        if (auto *ticket = qobject_cast<WindowAddTicket *>(opened))
            QCOMPARE(ticket->ThisChat(), alice);
        if (auto *push = qobject_cast<WindowPushPage *>(opened))
            QCOMPARE(push->ThisChat(), alice);
        if (auto *file = qobject_cast<WindowSendFile *>(opened))
            QCOMPARE(file->ThisChat(), alice);
        // Opening a window says nothing to the server.
        QTest::qWait(100);
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), QStringList());
        opened->close();
    }

    // Push Page: the sheet's OK sends the chat's push and notes it in the conversation.
    void pushPageSendsThePush()
    {
        WindowChats &chat = TakeAlice();
        const int mark = Settled();
        Click(chat.ToolbarChat(), chat.ToolbarChat()->Item(QStringLiteral("miPushPage")));
        QTRY_VERIFY(WindowPushPage::Existing() && WindowPushPage::Existing()->isVisible());
        WindowPushPage &sheet = *WindowPushPage::Existing();
        sheet.cmboPage()->setEditText(QStringLiteral("offers.htm"));
        sheet.btnOK()->click();
        QTRY_COMPARE(WithoutPolls(m_server->AllReceived().mid(mark)),
                     QStringList{"@LINKTO:17:http://shop.example/offers.htm"});
        QCOMPARE(chat.GetCurrentChat()->ChatSession.List.last().ChatText,
                 QStringLiteral("Pushed Page: http://shop.example/offers.htm"));
        QTRY_VERIFY(!WindowPushPage::Existing());
    }

    // A name that is no stored document: the real "Invalid Filename" box stands over the chat
    // window once the sheet has closed, in both modes (the document store on servers of build 18,
    // the site's list on others); nothing goes out.
    void sendingAnUnknownFileSaysSo_data()
    {
        QTest::addColumn<QString>("build");
        QTest::newRow("document store") << "18.0.5";
        QTest::newRow("site's list") << "19.1";
    }
    void sendingAnUnknownFileSaysSo()
    {
        QFETCH(QString, build);
        FakeScript script = UpToTheRequest({}, build);
        Accepting(script);
        script.Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        const int mark = Settled();
        Click(chat.ToolbarChat(), chat.ToolButton(QStringLiteral("miUpload")));
        QTRY_VERIFY(WindowSendFile::Existing() && WindowSendFile::Existing()->isVisible());
        QPointer<WindowSendFile> sheet = WindowSendFile::Existing();
        sheet->cmboFIles()->setEditText(QStringLiteral("menu.pdf"));
        QTest::mouseClick(sheet->btnSend(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QList<QMessageBox *> boxes = Sheets(&chat);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->text(), QStringLiteral("Invalid Filename"));
        QCOMPARE(boxes.first()->parentWidget(), &chat);
        QCOMPARE(boxes.first()->windowModality(), Qt::WindowModal);
        QTest::qWait(100);
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), QStringList());
        QVERIFY(Answer(&chat, QStringLiteral("OK")));
    }

    // A remembered address is offered, never forced on what the operator typed: typed in other
    // letter case and sent with Return, the address goes out as typed.
    void pushPageSendsTheAddressAsTyped()
    {
        WindowChats &chat = TakeAlice();
        const int mark = Settled();
        Click(chat.ToolbarChat(), chat.ToolbarChat()->Item(QStringLiteral("miPushPage")));
        QTRY_VERIFY(WindowPushPage::Existing() && WindowPushPage::Existing()->isVisible());
        WindowPushPage::Existing()->cmboPage()->setEditText(QStringLiteral("contact.html"));
        WindowPushPage::Existing()->btnOK()->click();
        QTRY_VERIFY(!WindowPushPage::Existing());

        Click(chat.ToolbarChat(), chat.ToolbarChat()->Item(QStringLiteral("miPushPage")));
        QTRY_VERIFY(WindowPushPage::Existing() && WindowPushPage::Existing()->isVisible());
        WindowPushPage &sheet = *WindowPushPage::Existing();
        QCOMPARE(sheet.cmboPage()->count(), 1);
        QLineEdit *field = sheet.cmboPage()->lineEdit();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("HTTP://SHOP.example/Contact.html"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(WithoutPolls(m_server->AllReceived().mid(mark)),
                     (QStringList{"@LINKTO:17:http://shop.example/contact.html",
                                  "@LINKTO:17:HTTP://SHOP.example/Contact.html"}));
        QCOMPARE(chat.GetCurrentChat()->ChatSession.List.last().ChatText,
                 QStringLiteral("Pushed Page: HTTP://SHOP.example/Contact.html"));
        QTRY_VERIFY(!WindowPushPage::Existing());
    }

    // Blocking from the menu: the block, any wrap-up already chosen, the close; no wrap-up demand and
    // no confirmation stand in the way, and the window of the last chat closes.
    void blockFromTheMenu_data()
    {
        QTest::addColumn<bool>("wrapUpDone");
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("required wrap-up not chosen")
            << false << QStringList{"@BLOCK:203.0.113.5", "@CLOSECHAT:17"};
        QTest::newRow("wrap-up chosen")
            << true
            << QStringList{"@BLOCK:203.0.113.5", "@CHATWRAPUPCOMPLETE:1:UID-17:Sale Done", "@CLOSECHAT:17"};
    }
    void blockFromTheMenu()
    {
        QFETCH(bool, wrapUpDone);
        QFETCH(QStringList, frames);
        FakeScript script = UpToTheRequest();
        Accepting(script);
        script.Expect(QStringLiteral("@GETCHATVISIT:")).Send(kWrapUp).Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        const auto alice = chat.GetCurrentChat();
        QTRY_VERIFY_WITH_TIMEOUT(alice->ChatSession.WrapUpEnabled, 5000);
        if (wrapUpDone) {
            // The form's "Sale Done" link, as the page hands it over.
            QVERIFY(chat.Links().HTMLChat_CancelLoad(QStringLiteral("wrap://Sale%20Done")));
            QVERIFY(alice->ChatSession.WrapUpDone);
        }
        const int mark = Settled();

        Choose(chat, QStringLiteral("miBlock"));
        QCOMPARE(Sheets(&chat).size(), 1);
        QVERIFY(Answer(&chat, QStringLiteral("Block Visitor")));
        QTRY_VERIFY_WITH_TIMEOUT(WithoutPolls(m_server->AllReceived().mid(mark)).size() >= frames.size(),
                                 5000);
        QTest::qWait(200);
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), frames);
        QTRY_VERIFY(!WindowChats::Instance());
        QVERIFY(m_window->TheClient().Session().IsConnected());
    }

    // Ctrl+Q in the chat window quits that window only: its chats are left, the main window stays
    // logged in.
    void quitKeyClosesOnlyTheChatWindow()
    {
        FakeScript script = UpToTheRequest();
        Accepting(script);
        script.Expect(QStringLiteral("@NEVER"));
        MainWindow &w = m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        const int mark = Settled();
        chat.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&chat));
        QTest::keyClick(&chat, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!WindowChats::Instance());
        QTRY_COMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), QStringList{"@LEAVE:17"});
        QVERIFY(w.isVisible());
        QTest::qWait(300);
        QVERIFY(w.TheClient().Session().IsConnected());
        QVERIFY(modGlobals::Globals->ServerConnected);
    }

    // The window before its first chat: Raise Ticket gives the form without a chat, Email nothing.
    void withoutACurrentChat()
    {
        FakeScript script = UpToTheRequest();
        script.Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->ServerConnected, kStuckMs);
        m_chat.window->ChatWindows().Open();
        WindowChats &chat = *WindowChats::Instance();
        QVERIFY(!chat.GetCurrentChat());
        Click(chat.ToolbarChat(), chat.ToolbarChat()->Item(QStringLiteral("miTicket")));
        QTRY_VERIFY(WindowAddTicket::Instance() && WindowAddTicket::Instance()->isVisible());
        QVERIFY(!WindowAddTicket::Instance()->ThisChat());
        WindowAddTicket::Instance()->close();
        Click(chat.ToolbarChat(), chat.ToolbarChat()->Item(QStringLiteral("miEmail")));
        QTest::qWait(100);
        QVERIFY(!WindowEmailChat::Instance());
        QVERIFY(!chat.ToolButton(QStringLiteral("miPushPage"))->isEnabled());
    }

    // The conversation printed into a PDF file is one page, with a chat or without one.
    void printsToPdf_data()
    {
        QTest::addColumn<bool>("withChat");
        QTest::newRow("a chat") << true;
        QTest::newRow("no current chat") << false;
    }
    void printsToPdf()
    {
        QFETCH(bool, withChat);
        FakeScript script = UpToTheRequest();
        if (withChat) {
            Accepting(script);
            script.Expect(QStringLiteral("@GETCHATVISIT:"))
                .Send(QStringLiteral("@MESSAGE:17\nMy order is late"));
        }
        script.Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats *chat = nullptr;
        if (withChat) {
            chat = &m_chat.Take();
            const auto page = std::make_shared<QString>();
            QTRY_VERIFY_WITH_TIMEOUT(PageHolds(chat->HTMLChat(), page, QStringLiteral("My order is late")),
                                     10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->ServerConnected, kStuckMs);
            m_chat.window->ChatWindows().Open();
            chat = WindowChats::Instance();
            QVERIFY(!chat->GetCurrentChat());
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("chat.pdf"));
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The engine draws each page as an image at the printer's resolution, which only the number
        // of pages is read from here: at a PDF file's 1200 dots an inch a page takes 8 s on a quiet
        // machine and over a minute on a loaded one, at 150 a second and five.
        printer->setResolution(150);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        QSignalSpy finished(chat->HTMLChat(), &QWebEngineView::printFinished);
        chat->HTMLChat()->PrintTo(std::move(printer));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(PdfPages(file), 1);
    }

    // The transfer drop-down lists the operators of the moment the window opened; each kind of
    // target sends its transfer, then the chat is left.
    void transferFromTheDropDown_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("frames");
        const QString message = QStringLiteral("Please pick up the chat session for visitor Alice");
        QTest::newRow("an operator") << "Bob (R&&D) - On Line" << kTransferText
                                     << QStringList{"@TRANSFER:17:8:" + message, "@LEAVE:17"};
        QTest::newRow("a department")
            << "R&&D" << kTransferText << QStringList{"@TRANSFERDEPT:17:R&D:" + message, "@LEAVE:17"};
        QTest::newRow("everyone") << "Send Transfer Request To All" << kTransferText
                                  << QStringList{"@TRANSFER:17:7:" + message, "@TRANSFER:17:8:" + message,
                                                 "@TRANSFER:17:9:" + message, "@LEAVE:17"};
        QTest::newRow("the name's placeholder in lower case")
            << "Bob (R&&D) - On Line"
            << "Please take %visitorname%" << QStringList{"@TRANSFER:17:8:Please take Alice", "@LEAVE:17"};
    }
    void transferFromTheDropDown()
    {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(QStringList, frames);
        modGlobals::Globals->TransferText = text;
        FakeScript script = UpToTheRequest({ThreeOperators()});
        Accepting(script);
        script.Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        QMenu *drop = chat.ToolbarChat()->TransferButton()->menu();
        QVERIFY(drop);
        QCOMPARE(Entries(drop), (QStringList{"Bob (R&&D) - On Line", "Cy - Away", "-", "Sales", "R&&D", "-",
                                             "Send Transfer Request To All"}));
        const int mark = Settled();
        QAction *target = Entry(drop, entry);
        QVERIFY(target);
        target->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(WithoutPolls(m_server->AllReceived().mid(mark)).size() >= frames.size(),
                                 5000);
        QTest::qWait(200);
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), frames);
        QTRY_VERIFY(!WindowChats::Instance());
    }

    // The transfer menus follow the operators list the server sends while the window is open: the
    // toolbar's "Transfer" (a click anywhere on it opens its menu, nothing else) and the menu bar's
    // "Transfer Chat" offer the operators of the moment with their statuses, and a choice among
    // them reaches the one chosen.
    void transferMenusFollowTheOperators_data()
    {
        QTest::addColumn<QStringList>("others"); // the new list after this operator's own record
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("frame"); // the transfer the choice sends, before the leave
        const QString message = QStringLiteral("Please pick up the chat session for visitor Alice");
        const QString bob = operatorRecord(8, "Bob", "bob", "R&D", 0);
        const QString cy = operatorRecord(9, "Cy", "cy", QString(), 3);
        QTest::newRow("one logs in") << QStringList{bob, cy, operatorRecord(11, "Dee", "dee", "Sales", 0)}
                                     << QStringList{"Bob (R&&D) - On Line",
                                                    "Cy - Away",
                                                    "Dee (Sales) - On Line",
                                                    "-",
                                                    "Sales",
                                                    "R&&D",
                                                    "-",
                                                    "Send Transfer Request To All"}
                                     << "Dee (Sales) - On Line"
                                     << "@TRANSFER:17:11:" + message;
        QTest::newRow("statuses change")
            << QStringList{operatorRecord(8, "Bob", "bob", "R&D", 1),
                           operatorRecord(9, "Cy", "cy", QString(), 2)}
            << QStringList{"Bob (R&&D) - Busy",           "Cy - Be Right Back", "-", "Sales", "R&&D", "-",
                           "Send Transfer Request To All"}
            << "Cy - Be Right Back"
            << "@TRANSFER:17:9:" + message;
        QTest::newRow("one logs off, his department with him")
            << QStringList{cy} << QStringList{"Cy - Away", "-", "Sales", "-", "Send Transfer Request To All"}
            << "Send Transfer Request To All"
            << "@TRANSFER:17:7:" + message + "\n@TRANSFER:17:9:" + message;
        QTest::newRow("every other one logs off")
            << QStringList{} << QStringList{"-", "Sales", "-", "Send Transfer Request To All"} << "Sales"
            << "@TRANSFERDEPT:17:Sales:" + message;
    }
    void transferMenusFollowTheOperators()
    {
        QFETCH(QStringList, others);
        QFETCH(QStringList, entries);
        QFETCH(QString, choice);
        QFETCH(QString, frame);
        FakeScript script = UpToTheRequest({ThreeOperators()});
        Accepting(script);
        script.Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        const auto alice = chat.GetCurrentChat();
        const QStringList opening{"Bob (R&&D) - On Line",        "Cy - Away", "-", "Sales", "R&&D", "-",
                                  "Send Transfer Request To All"};
        QToolButton *button = chat.ToolbarChat()->TransferButton();
        QMenu *top = chat.TopMenu(QStringLiteral("miTransfer"));
        QVERIFY(top);
        const QPoint onTop = chat.menuBar()->actionGeometry(top->menuAction()).center();
        const int mark = Settled();

        // Both menus shown once with the list of the opening.
        auto shown = ClickOpeningMenu(button);
        QTRY_VERIFY(shown->menu);
        QCOMPARE(shown->menu.data(), button->menu());
        QCOMPARE(shown->entries, opening);
        shown = ClickOpeningMenu(chat.menuBar(), onTop);
        QTRY_VERIFY(shown->menu);
        QCOMPARE(shown->menu.data(), top);
        QCOMPARE(shown->entries, opening);
        // Opening them sends nothing and keeps the chat.
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), QStringList());
        QCOMPARE(chat.GetCurrentChat(), alice);

        const QString list =
            QStringLiteral("@CLIENTS:") +
            (QStringList{operatorRecord(7, "Eve", "eve", "Sales", 0)} + others).join(QChar(27));
        // Every list read makes its operators afresh: this operator's record says it has arrived.
        const auto me = modGlobals::Operators->Item(1);
        m_server->SendRaw(list.toUtf8().toBase64() + '\0');
        QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Operators->Item(1) != me, 5000);
        QCOMPARE(modGlobals::Operators->ListCount(), 1 + others.size());
        shown = ClickOpeningMenu(button);
        QTRY_VERIFY(shown->menu);
        QCOMPARE(shown->entries, entries);
        shown = ClickOpeningMenu(chat.menuBar(), onTop);
        QTRY_VERIFY(shown->menu);
        QCOMPARE(shown->entries, entries);
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), QStringList());

        QAction *chosen = Entry(top, choice);
        QVERIFY(chosen);
        chosen->trigger();
        const QStringList frames = frame.split(QLatin1Char('\n')) << QStringLiteral("@LEAVE:17");
        QTRY_VERIFY_WITH_TIMEOUT(WithoutPolls(m_server->AllReceived().mid(mark)).size() >= frames.size(),
                                 5000);
        QTest::qWait(200);
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), frames);
    }

    // Another opening of the window builds its menus afresh: each run-time menu once, none left
    // from the first opening, the operators of the moment offered.
    void anotherOpeningBuildsEachMenuOnce()
    {
        const QString withDee = ThreeOperators() + QChar(27) + operatorRecord(11, "Dee", "dee", "Sales", 0);
        FakeScript script = UpToTheRequest({ThreeOperators()});
        Accepting(script);
        script.Expect(QStringLiteral("@GETPREVCHATS:"))
            .Send(withDee)
            .Expect(QStringLiteral("@LEAVE:17"))
            .Send(inState(QStringLiteral("waiting"), 18, QStringLiteral("Ben")))
            .Send(QStringLiteral("@CHAT:18:shop.example:Ben:"));
        Accepting(script, 18, QStringLiteral("Ben"));
        script.Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats *chat = &m_chat.Take();
        QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Operators->List().size() == 4, 5000);

        chat->LeaveChat(false);
        QTRY_VERIFY(!WindowChats::Instance());
        chat = &m_chat.Take(18);
        QStringList menus;
        for (QAction *top : chat->menuBar()->actions())
            menus << top->text();
        QCOMPARE(menus, (QStringList{"&File", "&Edit", "Chat Session", "Transfer Chat"}));
        QVERIFY(Entries(chat->ToolbarChat()->TransferButton()->menu()).contains("Dee (Sales) - On Line"));
        QVERIFY(Entries(chat->TopMenu(QStringLiteral("miTransfer"))).contains("Dee (Sales) - On Line"));
    }

    // The server's answers fill the run-time menus: the visitor's previous chats (asked for when the
    // chat opens) and the canned responses of the session.
    void previousChatsAndCannedResponses()
    {
        const QString answer = QStringLiteral("@PREVCHATS:1:203.0.113.5\n2024-03-05 14:07:00\tSam\tu9\tAnn") +
                               QChar(27) + QStringLiteral("yesterday\tSam\tu8\tAnn") + QChar(27);
        const QString settings = QStringLiteral("@SERVERSETTINGS:http://shop.example/") + QChar(27) +
                                 QStringLiteral("Greetings|Hello & welcome\tGreetings|See you") + QChar(27);
        FakeScript script = UpToTheRequest({settings});
        Accepting(script);
        script.Expect(QStringLiteral("@GETPREVCHATS:1:203.0.113.5"))
            .Send(answer)
            .Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        QTRY_VERIFY_WITH_TIMEOUT(chat.TopMenu(QStringLiteral("miPrevChats")), 5000);
        const QMenu *previous = chat.TopMenu(QStringLiteral("miPrevChats"));
        // The record without a date is skipped, the other kept.
        QCOMPARE(previous->actions().size(), 1);
        QVERIFY2(previous->actions().first()->text().endsWith(QStringLiteral(" Sam With Ann")),
                 qPrintable(previous->actions().first()->text()));
        const int mark = Settled();
        previous->actions().first()->trigger();
        QTRY_COMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), QStringList{"@GETPREVCHAT:1:u9"});

        const QMenu *canned = chat.TopMenu(QStringLiteral("miCanned"));
        QVERIFY(canned);
        QCOMPARE(Entries(canned), QStringList{"Greetings"});
        const QMenu *greetings = canned->actions().first()->menu();
        QCOMPARE(Entries(greetings), (QStringList{"Hello && welcome", "See you"}));
        const int before = Settled();
        greetings->actions().first()->trigger();
        QCOMPARE(chat.txtChat()->toPlainText(), QStringLiteral("Hello & welcome"));
        QCOMPARE(chat.GetCurrentChat()->ChatSession.OperatorTextToSend, QStringLiteral("Hello & welcome"));
        // Choosing a response neither sends it nor reports typing.
        QTest::qWait(300);
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(before)), QStringList());
    }

    // A server that keeps a list of files per site (any build but 18): Send File uploads through the
    // connection. The server's "@UPLOADED" arrives while the operator shows another chat: the "Send
    // File" question names the uploading chat, and its answer sends the file there and shows that
    // chat with its row selected.
    void sendFileThroughTheConnection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("menu.pdf"));
        FakeScript script = UpToTheRequest({}, QStringLiteral("19.1"));
        Accepting(script);
        script.Send(inState(QStringLiteral("waiting"), 18, QStringLiteral("Ben")))
            .Send(QStringLiteral("@CHAT:18:shop.example:Ben:"));
        Accepting(script, 18, QStringLiteral("Ben"));
        script.Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        const auto alice = chat.GetCurrentChat();
        m_chat.Take(18);
        const auto ben = chat.GetCurrentChat();
        QVERIFY(!modGlobals::Globals->Server2018);
        const auto show = [&chat](const QString &uid) {
            chat.ListChats()->SetListIndex(chat.ListChatIndex(uid));
            return chat.GetCurrentChat();
        };
        QCOMPARE(show(QStringLiteral("UID-17")), alice);
        const int mark = Settled();

        WindowSendFile &sheet = OpenSendFile(chat, path);
        QVERIFY(Answer(&sheet, QStringLiteral("Upload File")));
        QTRY_COMPARE(WithoutPolls(m_server->AllReceived().mid(mark)),
                     QStringList{"@UPLOAD:1:menu.pdf\naGVsbG8="});
        QCOMPARE(show(QStringLiteral("UID-18")), ben);
        m_server->SendRaw(QByteArray("@UPLOADED:1:menu.pdf").toBase64() + '\0');
        QTRY_VERIFY_WITH_TIMEOUT(Sheets(&chat).size() == 1, 10000);
        QCOMPARE(Sheets(&chat).first()->text(), QStringLiteral("Send The File: menu.pdf to Alice"));
        QVERIFY(Answer(&chat, QStringLiteral("Send File")));
        QTRY_COMPARE(WithoutPolls(m_server->AllReceived().mid(mark)),
                     (QStringList{"@UPLOAD:1:menu.pdf\naGVsbG8=", "@DOWNLOAD:17:menu.pdf"}));
        QCOMPARE(chat.GetCurrentChat(), alice);
        QCOMPARE(chat.ListChats()->RowTag(chat.ListChats()->ListIndex()), QStringLiteral("UID-17"));
        QCOMPARE(alice->ChatSession.List.last().ChatText, QStringLiteral("File Sent: menu.pdf"));
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(chat.HTMLChat(), page, QStringLiteral("File Sent: menu.pdf")),
                                 10000);
        QCOMPARE(modGlobals::Sites->SiteFromKey(QStringLiteral("1"))->UploadedFiles,
                 QStringLiteral("menu.pdf"));
    }

    // A server of build 18: Send File uploads into the document store through the web service and
    // sends the stored document's address into the chat.
    void sendFileThroughTheDocumentStore()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Report.txt"));
        m_http = std::make_unique<HttpResponder>();
        m_http->SetReply(QStringLiteral("/CannedResponseService.asmx"), 200,
                         DocumentWriteReply("http://files.example/get?f=abc123&amp;v=2"));
        WindowChats &chat = TakeAlice();
        QVERIFY(modGlobals::Globals->Server2018);
        // The start-up fetch of canned responses and documents reads the web-service address when
        // its timer fires after the login (waited for above); its "@GET" says it is over.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->AllReceived().contains(QStringLiteral("@GET")), 20000);
        // The fake server's session values name no web service of its own: the responder stands in.
        modGlobals::Globals->WebChartsURL = m_http->BaseUrl();
        const auto alice = chat.GetCurrentChat();
        const int mark = Settled();
        const qsizetype requests = m_http->requests.size();

        WindowSendFile &sheet = OpenSendFile(chat, path);
        QVERIFY(Answer(&sheet, QStringLiteral("Upload File")));
        const QString url = QStringLiteral("http://files.example/get?f=abc123&v=2");
        QTRY_COMPARE_WITH_TIMEOUT(WithoutPolls(m_server->AllReceived().mid(mark)),
                                  QStringList{"@DOWNLOAD2:17\tReport.txt\t" + url}, 10000);
        QCOMPARE(m_http->requests.size(), requests + 1);
        const HttpResponder::Request &post = m_http->requests.last();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.target, QStringLiteral("/CannedResponseService.asmx?AspxAutoDetectCookieSupport=1"));
        QCOMPARE(post.Header("SoapAction"), QByteArray("http://127.0.0.1/webservices/kb/DocumentWrite"));
        QVERIFY(post.body.contains("<Contents>aGVsbG8=</Contents>"));
        QVERIFY(post.body.contains("<FileName>Report.txt</FileName>"));
        QVERIFY(alice->ChatSession.List.last().ChatText.contains(url));
        QVERIFY(modGlobals::UploadedFiles->FileForFileName(QStringLiteral("Report.txt")));
        QTRY_VERIFY(!WindowSendFile::Existing());
    }

private:
    // Logs in, Alice asks to chat, the operator takes her chat; the server waits from then on.
    WindowChats &TakeAlice()
    {
        FakeScript script = UpToTheRequest();
        Accepting(script);
        script.Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        return m_chat.Take();
    }

    // Waits until the chat window's own requests are out and the line is quiet; the number of
    // commands received so far.
    int Settled()
    {
        if (WindowChats *window = WindowChats::Instance(); window && window->GetCurrentChat()) {
            const bool asked = QTest::qWaitFor(
                [this] {
                    const QStringList all = m_server->AllReceived();
                    return !all.filter(QStringLiteral("@GETCHATVISIT:")).isEmpty() &&
                           !all.filter(QStringLiteral("@GETPREVCHATS:")).isEmpty();
                },
                5000);
            if (!asked)
                qWarning("the chat window did not ask for the visit and the previous chats");
        }
        QTest::qWait(200);
        return int(m_server->AllReceived().size());
    }

    // A file of five bytes ("hello") at path; the toolbar's Send File sheet with the file chooser
    // answering path; the upload question open.
    WindowSendFile &OpenSendFile(WindowChats &chat, const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("hello") != 5)
            qFatal("the file to upload could not be written");
        file.close();
        Click(chat.ToolbarChat(), chat.ToolbarChat()->Item(QStringLiteral("miUpload")));
        if (!QTest::qWaitFor(
                [] { return WindowSendFile::Existing() && WindowSendFile::Existing()->isVisible(); }, 5000))
            qFatal("the Send File sheet did not open");
        WindowSendFile &sheet = *WindowSendFile::Existing();
        sheet.SetChooseFile([path](std::function<void(const QString &)> chosen) { chosen(path); });
        sheet.btnUpload()->click();
        return sheet;
    }

    chatserver::MainWindowOnServer m_chat;
    std::unique_ptr<FakeServer> &m_server = m_chat.server;
    std::unique_ptr<MainWindow> &m_window = m_chat.window;
    std::unique_ptr<HttpResponder> m_http;
};

BRELVO_WIDGET_TEST_MAIN(TestChatActionsServer)
#include "test_chatactions_server.moc"
