// The chat window's run-time menus: the transfer entries and the commands each one sends, the
// canned responses put into the input, the visitor's previous chats following the chat shown, and
// a stored file sent into the chat that uploaded it.
#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include "model/chatcannedresponses.h"
#include "model/operators.h"
#include "model/uploadedfiles.h"
#include "support/chatwindowfixtures.h"
#include "support/testmain.h"
#include "ui/chat/chatcommands.h"
#include "ui/chat/chatfiles.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatmenus.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/chatwindowport.h"
#include "ui/chat/windowchats.h"
#include "ui/dialogs/windowsendfile.h"

using namespace chatwindowfixtures;

namespace {

const QChar ESC(27);

QString opRecord(int connection, const QString &name, const QString &department, int status)
{
    QStringList f(12);
    f[0] = QString::number(connection);
    f[2] = name;
    f[3] = department;
    f[4] = QString::number(status);
    return f.join(QLatin1Char('\t'));
}

// Self (5, Sales), Bob (7, R&D, on line), Cy (9, no department, away).
void threeOperators()
{
    modGlobals::Operators->Update(
        QStringList{opRecord(kMe, QStringLiteral("Eve"), QStringLiteral("Sales"), 0),
                    opRecord(7, QStringLiteral("Bob"), QStringLiteral("R&D"), 0),
                    opRecord(9, QStringLiteral("Cy"), QString(), 3)}
            .join(QChar(27)));
}

// What a menu shows, "&" as the operator sees it; "-" for a separator, ">" before a submenu.
QStringList Shown(const QMenu *menu)
{
    QStringList shown;
    for (const QAction *action : menu->actions()) {
        QString text = action->isSeparator() ? QStringLiteral("-") : action->text().replace("&&", "&");
        shown << (action->menu() ? QStringLiteral(">") + text : text);
    }
    return shown;
}

QAction *Entry(const QMenu *menu, const QString &shown)
{
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->text().replace("&&", "&") == shown)
            return action;
    }
    return nullptr;
}

} // namespace

class TestChatMenus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        modGlobals::CreateObjects();
        g().MyConnection = kMe;
        g().MyName = QStringLiteral("Eve");
        g().Greeting = QString();
        g().TransferText = QStringLiteral("Please pick up the chat session for visitor %VISITORNAME%");
        g().MyCannedResponses = std::make_shared<clsChatCannedResponses>();
        addShop();
        sent.clear();
        connected = true;
        ChatWindowNeighbours n;
        n.send = [this](const QString &c) {
            if (connected)
                sent << c;
            return connected;
        };
        n.closeAllChats = [this](bool close) { mainWindow.CloseAllChats(close); };
        n.refreshMainChatsList = [this] { mainWindow.UpdateChatsList(); };
        port = std::make_unique<ChatWindowPort>(n);
    }
    void cleanup()
    {
        if (WindowChats *w = WindowChats::Instance())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g().ChatWindowActive = false;
        port.reset();
    }

    void transferMenus_data()
    {
        QTest::addColumn<bool>("others");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("three operators")
            << true << QStringList{"Bob (R&D) - On Line",         "Cy - Away", "-", "Sales", "R&D", "-",
                                   "Send Transfer Request To All"};
        QTest::newRow("only this operator")
            << false << QStringList{"-", "Sales", "-", "Send Transfer Request To All"};
    }
    void transferMenus()
    {
        QFETCH(bool, others);
        QFETCH(QStringList, entries);
        if (others)
            threeOperators();
        else
            modGlobals::Operators->Update(opRecord(kMe, QStringLiteral("Eve"), QStringLiteral("Sales"), 0));
        WindowChats &w = OpenOn(addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1")));
        w.Menus().CreateTransferMenu();
        QCOMPARE(Shown(w.Menus().TransferDropDown()), entries);
        QCOMPARE(Shown(w.Menus().TransferTopMenu()), entries);
        QCOMPARE(w.Menus().TransferTopMenu()->title(), QStringLiteral("Transfer Chat"));
        if (others)
            QCOMPARE(w.Menus().TransferTopMenu()->actions().first()->text(),
                     QStringLiteral("Bob (R&&D) - On Line"));
    }

    void buildingAgainKeepsOneMenuEach()
    {
        threeOperators();
        modGlobals::CannedResponses->Update(QStringLiteral("Hello|Hi there\t"));
        g().MyCannedResponses->Update(QStringLiteral("Mine|My text\t"));
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        chat->ChatSession.PreviousChatsReceived = true;
        WindowChats &w = OpenOn(chat);
        for (int opening = 0; opening < 2; ++opening) {
            w.Menus().CreateTransferMenu();
            w.Menus().CreateCannedResponseMenu();
        }
        QCOMPARE(TopMenus(w), (QStringList{"miPrevChats", "miTransfer", "miCanned", "miMyCanned"}));
    }

    void transferCommands_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("template_");
        QTest::addColumn<QStringList>("frames");
        const QString msg = QStringLiteral("Please pick up the chat session for visitor Ann");
        const QString tpl = QStringLiteral("Please pick up the chat session for visitor %VISITORNAME%");
        QTest::newRow("operator") << "Bob (R&D) - On Line" << tpl
                                  << QStringList{"@TRANSFER:17:7:" + msg, "@LEAVE:17"};
        QTest::newRow("department") << "R&D" << tpl
                                    << QStringList{"@TRANSFERDEPT:17:R&D:" + msg, "@LEAVE:17"};
        QTest::newRow("all, this operator included")
            << "Send Transfer Request To All" << tpl
            << QStringList{"@TRANSFER:17:5:" + msg, "@TRANSFER:17:7:" + msg, "@TRANSFER:17:9:" + msg,
                           "@LEAVE:17"};
        QTest::newRow("empty message")
            << "Cy - Away" << QString() << QStringList{"@TRANSFER:17:9:", "@LEAVE:17"};
        QTest::newRow("name twice") << "Sales"
                                    << "%VISITORNAME%/%VISITORNAME%"
                                    << QStringList{"@TRANSFERDEPT:17:Sales:Ann/Ann", "@LEAVE:17"};
        QTest::newRow("placeholder in any case")
            << "Sales"
            << "Take %visitorname% (%VisitorName%)"
            << QStringList{"@TRANSFERDEPT:17:Sales:Take Ann (Ann)", "@LEAVE:17"};
    }
    void transferCommands()
    {
        QFETCH(QString, choice);
        QFETCH(QString, template_);
        QFETCH(QStringList, frames);
        threeOperators();
        g().TransferText = template_;
        WindowChats &w = OpenOn(addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1")));
        w.Menus().CreateTransferMenu();
        // The menu bar's entry and the toolbar's drop-down send alike.
        for (QMenu *menu : {w.Menus().TransferTopMenu(), w.Menus().TransferDropDown()}) {
            addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
            w.SetCurrentChat(modGlobals::ChattingVisitors->List().last(), ChatOpening::Asked);
            sent.clear();
            QAction *entry = Entry(menu, choice);
            QVERIFY(entry);
            entry->trigger();
            QCOMPARE(sent, frames);
        }
    }

    void transferWithoutChatSendsNothing()
    {
        threeOperators();
        WindowChats &w = port->OpenWindow();
        w.Menus().TransferChat(QStringLiteral("All"), QStringLiteral("Send Transfer Request To All"));
        QVERIFY(sent.isEmpty());
    }

    void cannedMenus_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QStringList>("menus");
        QTest::newRow("both") << "A|one\t"
                              << "B|two\t" << QStringList{"miCanned", "miMyCanned"};
        QTest::newRow("server's empty") << ""
                                        << "B|two\t" << QStringList{"miMyCanned"};
        QTest::newRow("own empty") << "A|one\t"
                                   << "" << QStringList{"miCanned"};
        QTest::newRow("both empty") << ""
                                    << "" << QStringList{};
    }
    void cannedMenus()
    {
        QFETCH(QString, server);
        QFETCH(QString, mine);
        QFETCH(QStringList, menus);
        modGlobals::CannedResponses->Update(server);
        g().MyCannedResponses->Update(mine);
        WindowChats &w = OpenOn(addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1")));
        w.Menus().CreateCannedResponseMenu();
        QStringList built = TopMenus(w);
        built.removeAll(QStringLiteral("miPrevChats"));
        built.removeAll(QStringLiteral("miTransfer"));
        QCOMPARE(built, menus);
    }

    void cannedEntries()
    {
        const QString long101 = QString(101, QLatin1Char('x'));
        modGlobals::CannedResponses->Update(QStringLiteral("Greet|Hello %NAME%\r\nHow can I help?\tGreet|") +
                                            long101 + QStringLiteral("\tQ&A|Yes\t"));
        modGlobals::CannedResponses->AddSubject(QStringLiteral("Empty"));
        g().MyCannedResponses = std::make_shared<clsChatCannedResponses>();
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = OpenOn(chat);
        w.txtChat()->setPlainText(QStringLiteral("typed"));
        w.Menus().CreateCannedResponseMenu();
        QMenu *top = w.TopMenu(QStringLiteral("miCanned"));
        QVERIFY(top);
        QCOMPARE(top->title(), QStringLiteral("Canned Responses"));
        QCOMPARE(Shown(top), (QStringList{">Greet", ">Q&A"}));
        QMenu *greet = top->actions().first()->menu();
        QCOMPARE(Shown(greet),
                 (QStringList{"Hello %NAME% How can I help?", QString(97, QLatin1Char('x')) + "..."}));
        greet->actions().first()->trigger();
        const QString full = QStringLiteral("Hello %NAME%\r\nHow can I help?");
        // The input box keeps line ends as LF.
        QCOMPARE(w.txtChat()->toPlainText(), QString(full).remove(QLatin1Char('\r')));
        QCOMPARE(chat->ChatSession.OperatorTextToSend, w.txtChat()->toPlainText());
        greet->actions().last()->trigger();
        QCOMPARE(w.txtChat()->toPlainText(), long101);
        QVERIFY(sent.isEmpty());
        QVERIFY(!chat->ChatSession.IsTypingByMe);
    }

    void previousChats_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QStringList>("tags");
        const QString sam = QStringLiteral("2024-03-05 14:07:00\tSam\tu9\tAnn");
        QTest::newRow("one") << "10.0.0.5\n" + sam + ESC << QStringList{"1:u9"};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("short and bad dates skipped")
            << "2024-03-05 14:07:00\tSam\tu1" + QString(ESC) + "5 March\tSam\tu2\tAnn" + ESC +
                   "2024-02-30 10:00:00\tSam\tu3\tAnn" + ESC + sam + ESC + ESC
            << QStringList{"1:u9"};
        QTest::newRow("extra fields ignored, order kept")
            << "2024-03-06 09:00:00\tSam\tu8\tBo\tmore" + QString(ESC) + sam << QStringList{"1:u8", "1:u9"};
    }
    void previousChats()
    {
        QFETCH(QString, records);
        QFETCH(QStringList, tags);
        // The answer's key text before the records is the handler's; the menu reads records only.
        if (records.startsWith(QLatin1String("10.0.0.5\n")))
            records = records.mid(9);
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = OpenOn(chat);
        chat->ChatSession.PreviousChatsReceived = true;
        chat->ChatSession.PreviousChats = records;
        w.FillPreviousChatsMenu();
        w.FillPreviousChatsMenu();
        QCOMPARE(TopMenus(w).count(QStringLiteral("miPrevChats")), 1);
        QMenu *menu = w.TopMenu(QStringLiteral("miPrevChats"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("Previous Chats"));
        QStringList got;
        for (QAction *action : menu->actions())
            got << action->data().toString();
        QCOMPARE(got, tags);
        if (tags.contains(QStringLiteral("1:u9"))) {
            QAction *entry = menu->actions().last();
            const QLocale locale;
            const QDateTime at(QDate(2024, 3, 5), QTime(14, 7));
            QCOMPARE(entry->text(), locale.toString(at.date(), QLocale::ShortFormat) + " " +
                                        locale.toString(at.time(), QLocale::ShortFormat) + " Sam With Ann");
            entry->trigger();
            QCOMPARE(sent, QStringList{"@GETPREVCHAT:1:u9"});
        }
    }

    void previousChatsFollowTheChatShown()
    {
        auto ann = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto bea = addChat(Kind::Own, 18, QStringLiteral("Bea"), QStringLiteral("U2"));
        auto op = addChat(Kind::O2O, 19, QStringLiteral("Olga"), QStringLiteral("U3"));
        ann->ChatSession.PreviousChatsReceived = true;
        ann->ChatSession.PreviousChats = QStringLiteral("2024-03-05 14:07:00\tSam\tu9\tAnn");
        bea->ChatSession.PreviousChatsReceived = true;
        bea->ChatSession.PreviousChats = QStringLiteral("2024-01-01 08:00:00\tBea\tb1\tEve");
        WindowChats &w = OpenOn(ann);
        auto tags = [&w] {
            QStringList got;
            if (QMenu *menu = w.TopMenu(QStringLiteral("miPrevChats"))) {
                for (QAction *action : menu->actions())
                    got << action->data().toString();
            } else {
                got << QStringLiteral("no menu");
            }
            return got;
        };
        QCOMPARE(tags(), QStringList{"1:u9"});
        w.ListChats()->SetListIndex(w.ListChatIndex(QStringLiteral("U2")));
        QCOMPARE(tags(), QStringList{"1:b1"});
        // An operator chat has no past chats; one not yet answered has none to show.
        w.ListChats()->SetListIndex(w.ListChatIndex(QStringLiteral("U3")));
        QCOMPARE(tags(), QStringList{"no menu"});
        bea->ChatSession.PreviousChatsReceived = false;
        w.ListChats()->SetListIndex(w.ListChatIndex(QStringLiteral("U2")));
        QCOMPARE(tags(), QStringList{"no menu"});
        Q_UNUSED(op);
    }

    void previousChatsWithoutSiteHaveNoEntries()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        chat->Domain = QStringLiteral("gone.example");
        chat->ChatSession.PreviousChatsReceived = true;
        chat->ChatSession.PreviousChats = QStringLiteral("2024-03-05 14:07:00\tSam\tu9\tAnn");
        WindowChats &w = OpenOn(chat);
        QMenu *menu = w.TopMenu(QStringLiteral("miPrevChats"));
        QVERIFY(menu);
        QVERIFY(menu->actions().isEmpty());
    }

    void uploadComplete()
    {
        auto ann = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto bea = addChat(Kind::Own, 18, QStringLiteral("Bea"), QStringLiteral("U2"));
        auto cid = addChat(Kind::Own, 19, QStringLiteral("Cid"), QStringLiteral("U3"));
        bea->ChatSession.UploadingFile = QStringLiteral("report.pdf");
        cid->ChatSession.UploadingFile = QStringLiteral("REPORT.pdf");
        auto site = modGlobals::Sites->SiteFromKey(QStringLiteral("1"));
        site->UploadedFiles = QStringLiteral("Report.PDF");
        WindowChats &w = OpenOn(ann);

        // Cancelled: nothing changes.
        w.UploadComplete(QStringLiteral("Report.PDF"), false);
        QCOMPARE(Sheets(&w).size(), 1);
        QCOMPARE(Sheets(&w).first()->text(), QStringLiteral("Send The File: Report.PDF to Bea"));
        QVERIFY(Answer(&w, QStringLiteral("Cancel")));
        QVERIFY(sent.isEmpty());
        QCOMPARE(w.GetCurrentChat(), ann);
        QCOMPARE(bea->ChatSession.ListCount(), 0);

        // Asked again, sent: the first chat uploading it becomes the one shown, its row selected.
        w.UploadComplete(QStringLiteral("Report.PDF"), false);
        QVERIFY(Answer(&w, QStringLiteral("Send File")));
        QCOMPARE(sent, QStringList{"@DOWNLOAD:18:Report.PDF"});
        QCOMPARE(w.GetCurrentChat(), bea);
        QCOMPARE(w.ListChats()->RowTag(w.ListChats()->ListIndex()), QStringLiteral("U2"));
        QCOMPARE(bea->ChatSession.List.last().ChatText, QStringLiteral("File Sent: Report.PDF"));
        QCOMPARE(bea->ChatSession.List.last().OperatorName, QStringLiteral("Eve"));
        QCOMPARE(cid->ChatSession.ListCount(), 0);
        QCOMPARE(site->UploadedFiles, QStringLiteral("Report.PDF"));
    }

    void uploadCompleteAppendsWholeNames()
    {
        auto ann = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        ann->ChatSession.UploadingFile = QStringLiteral("a.txt");
        auto site = modGlobals::Sites->SiteFromKey(QStringLiteral("1"));
        site->UploadedFiles = QStringLiteral("data.txt");
        WindowChats &w = OpenOn(ann);
        w.UploadComplete(QStringLiteral("a.txt"), true);
        QCOMPARE(sent, QStringList{"@DOWNLOAD:17:a.txt"});
        QCOMPARE(site->UploadedFiles, QStringLiteral("data.txt|a.txt"));
    }

    void uploadCompleteDoesNothing_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("domain");
        QTest::newRow("empty name") << QString() << "shop.example";
        QTest::newRow("no chat uploading it") << "other.pdf"
                                              << "shop.example";
        QTest::newRow("chat without site") << "menu.pdf"
                                           << "gone.example";
    }
    void uploadCompleteDoesNothing()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, domain);
        auto ann = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        ann->ChatSession.UploadingFile = QStringLiteral("menu.pdf");
        ann->Domain = domain;
        WindowChats &w = OpenOn(ann);
        w.UploadComplete(fileName, false);
        QVERIFY(Sheets(&w).isEmpty());
        QVERIFY(sent.isEmpty());
    }

    void uploadCompleteNotConnected()
    {
        auto ann = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        ann->ChatSession.UploadingFile = QStringLiteral("menu.pdf");
        WindowChats &w = OpenOn(ann);
        connected = false;
        w.UploadComplete(QStringLiteral("menu.pdf"), false);
        QVERIFY(Answer(&w, QStringLiteral("Send File")));
        QCOMPARE(Sheets(&w).size(), 1);
        QCOMPARE(Sheets(&w).first()->text(), QStringLiteral("Not Connected"));
        QCOMPARE(ann->ChatSession.ListCount(), 0);
    }

    void uploadCompleteForAChatGoneMeanwhile()
    {
        auto ann = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        addChat(Kind::Own, 18, QStringLiteral("Bea"), QStringLiteral("U2"));
        ann->ChatSession.UploadingFile = QStringLiteral("menu.pdf");
        WindowChats &w = OpenOn(ann);
        w.UploadComplete(QStringLiteral("menu.pdf"), false);
        modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("U1"));
        QVERIFY(Answer(&w, QStringLiteral("Send File")));
        QVERIFY(sent.isEmpty());
    }

    void sendFileSheet()
    {
        WindowChats &w = port->OpenWindow();
        w.Files().ShowSendFile();
        QVERIFY(!WindowSendFile::Existing());
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        modGlobals::Sites->SiteFromKey(QStringLiteral("1"))->UploadedFiles = QStringLiteral("menu.pdf");
        OpenOn(chat);
        w.Files().ShowSendFile();
        QPointer<WindowSendFile> sheet = WindowSendFile::Existing();
        QVERIFY(sheet);
        QCOMPARE(sheet->parentWidget(), &w);
        QCOMPARE(sheet->ThisChat(), chat);
        sheet->btnSend()->click();
        QCOMPARE(sent, QStringList{"@DOWNLOAD:17:menu.pdf"});
        QCOMPARE(chat->ChatSession.List.last().ChatText, QStringLiteral("File Sent: menu.pdf"));
        // The sheet goes with the window.
        w.Files().ShowSendFile();
        sheet = WindowSendFile::Existing();
        w.close();
        QTRY_VERIFY(!sheet);
    }

private:
    // The window open on chat, its requests answered; nothing recorded yet.
    WindowChats &OpenOn(const std::shared_ptr<clsChattingVisitor> &chat)
    {
        chat->VisitDetail->Received = true;
        WindowChats &w = port->OpenWindow();
        w.SetCurrentChat(chat, ChatOpening::Asked);
        w.StartChat();
        sent.clear();
        return w;
    }

    QStringList sent;
    bool connected = true;
    MainChatsRecorder mainWindow;
    std::unique_ptr<ChatWindowPort> port;
};

BRELVO_WIDGET_TEST_MAIN(TestChatMenus)
#include "test_chatmenus.moc"
