// The visit-detail pane: when it asks the server for a visit's detail and when it shows a stored
// one, where the answers and the form events go (the visitor, the chat, the pane), and, through the
// main window, a selection in the grid that reaches the server.
#include <QApplication>

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitors.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "support/testmain.h"
#include "ui/common/listbox.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/maincommands.h"
#include "ui/main/mainwindow.h"

namespace {

const QString ESC = QString(QChar(27));

QString siteRecord(const QString &key, const QString &domain)
{
    QStringList f(30);
    f[0] = key;
    f[1] = QStringLiteral("Shop");
    f[2] = domain;
    return f.join(QLatin1Char('\t'));
}

// A visitor record: key, visit number, user name.
QString visitorRecord(const QString &key, int visit, const QString &userName = QString())
{
    QStringList f{key,
                  "41",
                  QString::number(visit),
                  "0",
                  "3",
                  "200",
                  "host.example",
                  "example",
                  userName,
                  "/a",
                  "",
                  "2026-12-14 09:00:00",
                  "Firefox",
                  "Linux",
                  QString(15, QLatin1Char('n')),
                  "",
                  "",
                  "",
                  "",
                  "Norway",
                  "",
                  "2026-12-14 08:59:00",
                  "0"};
    return f.join(QLatin1Char('\t'));
}

// A visit-detail record whose page holds marker among its form fields.
QString detailRecord(const QString &marker)
{
    QStringList f(44);
    f[0] = QStringLiteral("12345");
    return f.join(QLatin1Char('\t')) + ESC + QStringLiteral("2026-12-14 09:30:00\t/index.html") + ESC +
           QStringLiteral("order\tmarker\t") + marker;
}

} // namespace

class TestVisitDetailPane : public QObject
{
    Q_OBJECT

    QStringList log;
    std::optional<QString> selected;
    std::unique_ptr<VisitDetailPane> pane;

    clsGlobals &g() { return *modGlobals::Globals; }
    std::shared_ptr<clsVisitor> visitor(const QString &key)
    {
        return modGlobals::Visitors->VisitorFromKey(key);
    }
    // What the pane was given since the last look: "sent ..." or "page <marker>".
    QStringList take() { return std::exchange(log, {}); }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        modGlobals::Sites->Update(siteRecord(QStringLiteral("1"), QStringLiteral("shop.example")));
        modGlobals::Visitors->UpDate(
            QStringList{visitorRecord("1:10.0.0.1", 1, "ann"), visitorRecord("1:10.0.0.2", 3)}.join(ESC));
        g().VisitDetailVisible = true;
        g().ChatWindowActive = false;
        selected.reset();
        log.clear();
        VisitDetailPane::Hooks hooks;
        hooks.selectedRowTag = [this] { return selected; };
        hooks.loadPage = [this](const QString &html) {
            // The newest form row for the field "marker" names the page.
            const QString cell = QStringLiteral("marker</td><td>");
            const qsizetype at = html.lastIndexOf(cell);
            const qsizetype from = at + cell.size();
            log << QStringLiteral("page ") +
                       (at < 0 ? QStringLiteral("?") : html.mid(from, html.indexOf('<', from) - from));
        };
        hooks.send = [this](const QString &c) { log << QStringLiteral("sent ") + c; };
        hooks.chatDetailReceived = [this](const std::shared_ptr<clsChattingVisitor> &chat) {
            log << QStringLiteral("chat window ") + chat->ChatSession.ChatUID;
        };
        pane = std::make_unique<VisitDetailPane>(hooks);
    }

    void whenTheServerIsAsked_data()
    {
        QTest::addColumn<bool>("paneShown");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("effect");
        using L = QStringList;
        QTest::newRow("pane hidden: nothing") << false << "1:10.0.0.1" << L{};
        QTest::newRow("no row selected: nothing") << true << QString() << L{};
        QTest::newRow("group heading row: nothing") << true << "F" << L{};
        QTest::newRow("departing row: nothing") << true << "R" << L{};
        QTest::newRow("visitor gone meanwhile: nothing") << true << "1:10.0.0.99" << L{};
        QTest::newRow("named visitor") << true << "1:10.0.0.1" << L{"sent @GETVISIT:1:10.0.0.1:ann:1"};
        QTest::newRow("anonymous visitor: empty third part")
            << true << "1:10.0.0.2" << L{"sent @GETVISIT:1:10.0.0.2::3"};
    }
    void whenTheServerIsAsked()
    {
        QFETCH(bool, paneShown);
        QFETCH(QString, row);
        QFETCH(QStringList, effect);
        g().VisitDetailVisible = paneShown;
        if (!row.isEmpty())
            selected = row;
        pane->ShowVisitDetail();
        QCOMPARE(take(), effect);
    }

    void eachSelectionAsksUntilTheAnswerComesThenMemoryServes()
    {
        selected = QStringLiteral("1:10.0.0.2");
        pane->ShowVisitDetail();
        pane->ShowVisitDetail();
        // No pending flag: an unanswered request is asked again.
        QCOMPARE(take(), (QStringList{"sent @GETVISIT:1:10.0.0.2::3", "sent @GETVISIT:1:10.0.0.2::3"}));

        pane->UpdateVisitDetail(QStringLiteral("1:10.0.0.2:"), detailRecord(QStringLiteral("first")));
        QCOMPARE(take(), QStringList{"page first"});
        QVERIFY(visitor("1:10.0.0.2")->VisitDetail()->Received);
        QCOMPARE(visitor("1:10.0.0.2")->VisitDetail()->Site, modGlobals::Sites->SiteFromKey("1"));

        pane->ShowVisitDetail();
        QCOMPARE(take(), QStringList{"page first"});
    }

    void anAnswerForAnotherVisitorIsStoredNotShown()
    {
        selected = QStringLiteral("1:10.0.0.2");
        pane->UpdateVisitDetail(QStringLiteral("1:10.0.0.1:ann"), detailRecord(QStringLiteral("anns")));
        QVERIFY(take().isEmpty());
        QVERIFY(visitor("1:10.0.0.1")->VisitDetail()->Received);

        // Selected later, it shows at once without a request.
        selected = QStringLiteral("1:10.0.0.1");
        pane->ShowVisitDetail();
        QCOMPARE(take(), QStringList{"page anns"});
    }

    void answersThatChangeNothing_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("data");
        QTest::newRow("empty data") << "1:10.0.0.2:" << QString();
        QTest::newRow("no visitor and no chat") << "1:10.0.0.77:" << detailRecord("x");
        QTest::newRow("no address") << "1" << detailRecord("x");
        QTest::newRow("no header") << QString() << detailRecord("x");
    }
    void answersThatChangeNothing()
    {
        QFETCH(QString, header);
        QFETCH(QString, data);
        selected = QStringLiteral("1:10.0.0.2");
        pane->UpdateVisitDetail(header, data);
        QVERIFY(take().isEmpty());
        QVERIFY(!visitor("1:10.0.0.2")->VisitDetail());
    }

    void answersReachTheChatAndItsWindow_data()
    {
        QTest::addColumn<bool>("chatWindowOpen");
        QTest::addColumn<QStringList>("effect");
        QTest::newRow("chat window open") << true << QStringList{"chat window chat1", "page both"};
        QTest::newRow("chat window closed") << false << QStringList{"page both"};
    }
    void answersReachTheChatAndItsWindow()
    {
        QFETCH(bool, chatWindowOpen);
        QFETCH(QStringList, effect);
        auto chat = std::make_shared<clsChattingVisitor>();
        chat->Connection = 5;
        chat->ChatSession.ChatUID = QStringLiteral("chat1");
        chat->Domain = QStringLiteral("SHOP.example");
        chat->IPAddress = QStringLiteral("10.0.0.2");
        const auto chatDetail = chat->VisitDetail;
        modGlobals::ChattingVisitors->Append(chat);
        g().ChatWindowActive = chatWindowOpen;
        selected = QStringLiteral("1:10.0.0.2");

        // The chat window's own request ("@VISITDETAILCHAT") also gives the grid visitor its detail.
        feedDetail(QStringLiteral("@VISITDETAILCHAT:1:10.0.0.2:\n") + detailRecord(QStringLiteral("both")));
        QCOMPARE(take(), effect);
        // The chat's detail is updated in place; the visitor's is its own.
        QCOMPARE(chat->VisitDetail, chatDetail);
        QVERIFY(chatDetail->Received);
        QVERIFY(visitor("1:10.0.0.2")->VisitDetail() != chatDetail);
        QVERIFY(visitor("1:10.0.0.2")->VisitDetail()->Received);

        // A page the chat's visitor moves to reaches the window the same way.
        pane->ChatVisitDetailGrew(chat);
        QCOMPARE(take(), effect.mid(0, chatWindowOpen ? 1 : 0));
    }

    void formEvents_data()
    {
        QTest::addColumn<bool>("received");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("effect");
        QTest::addColumn<QString>("formFields");
        using L = QStringList;
        QTest::newRow("received detail grows at once")
            << true << "1:10.0.0.2:\torder\tmarker\tnew" << L{"page new"} << "order\tmarker\tnew\r";
        QTest::newRow("a value holding a TAB stays whole") << true << "1:10.0.0.2:\torder\tmarker\tnew\tmore"
                                                           << L{"page new"} << "order\tmarker\tnew\tmore\r";
        QTest::newRow("no received detail: nothing")
            << false << "1:10.0.0.2:\torder\tmarker\tnew" << L{} << "";
        QTest::newRow("too few fields: nothing") << true << "1:10.0.0.2:\torder\tmarker" << L{} << "";
        QTest::newRow("unknown visit: nothing") << true << "1:10.0.0.9:\torder\tmarker\tnew" << L{} << "";
    }
    void formEvents()
    {
        QFETCH(bool, received);
        QFETCH(QString, data);
        QFETCH(QStringList, effect);
        QFETCH(QString, formFields);
        selected = QStringLiteral("1:10.0.0.2");
        if (received) {
            pane->UpdateVisitDetail(QStringLiteral("1:10.0.0.2:"), detailRecord(QStringLiteral("old")));
            take();
        }
        pane->UpdateFormEvent(data);
        QCOMPARE(take(), effect);
        if (received)
            QCOMPARE(visitor("1:10.0.0.2")->VisitDetail()->NewFormFields, formFields);
    }

    void theNextAnswerDropsWhatWasAddedLive()
    {
        auto chat = std::make_shared<clsChattingVisitor>();
        chat->ChatSession.ChatUID = QStringLiteral("chat1");
        chat->Domain = QStringLiteral("shop.example");
        chat->IPAddress = QStringLiteral("10.0.0.2");
        modGlobals::ChattingVisitors->Append(chat);
        g().ChatWindowActive = true;
        selected = QStringLiteral("1:10.0.0.1");

        pane->UpdateVisitDetail(QStringLiteral("1:10.0.0.2:"), detailRecord(QStringLiteral("old")));
        pane->UpdateFormEvent(QStringLiteral("1:10.0.0.2:\torder\tcolour\tred"));
        // Not the selected visitor: the pane stays; the chat and its window hear of it.
        QCOMPARE(take(), (QStringList{"chat window chat1", "chat window chat1"}));
        QCOMPARE(chat->VisitDetail->NewFormFields, QStringLiteral("order\tcolour\tred\r"));
        QCOMPARE(visitor("1:10.0.0.2")->VisitDetail()->NewFormFields, QStringLiteral("order\tcolour\tred\r"));

        pane->UpdateVisitDetail(QStringLiteral("1:10.0.0.2:"), detailRecord(QStringLiteral("new")));
        QVERIFY(visitor("1:10.0.0.2")->VisitDetail()->NewFormFields.isEmpty());
        QVERIFY(chat->VisitDetail->NewFormFields.isEmpty());
    }

    void theWindowAsksForTheSelectedVisitor()
    {
        MainWindow w;
        w.TheClient().Session().StartTimer.stop();
        QStringList sent;
        w.TheClient().SetCommandSink([&sent](const QString &c) { sent << c; });
        g().VisitDetailVisible = false;
        auto feed = [&w](const QString &frame) {
            w.TheClient().Dispatcher().ProcessServerData(frame.toUtf8());
        };
        feed(QStringLiteral("@SD:") + siteRecord(QStringLiteral("1"), QStringLiteral("shop.example")));
        feed(QStringLiteral("@CV:") +
             QStringList{visitorRecord("1:10.0.0.1", 1, "ann"), visitorRecord("1:10.0.0.2", 3)}.join(ESC));
        ListBox *grid = w.VisitorGrid().List();
        QTRY_VERIFY(grid->model()->rowCount() > 0);
        int annRow = -1;
        int otherRow = -1;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->RowTag(row) == QLatin1String("1:10.0.0.1"))
                annRow = row;
            else if (grid->RowTag(row) == QLatin1String("1:10.0.0.2"))
                otherRow = row;
        }
        QVERIFY(annRow >= 0 && otherRow >= 0);
        auto select = [grid](int row) {
            grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                                    QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
        };

        // Hidden pane: selecting sends nothing; switching it on asks for the selected visitor.
        select(annRow);
        QVERIFY(sent.filter(QStringLiteral("@GETVISIT")).isEmpty());
        w.Commands().RunCommand(QStringLiteral("miVisitDetail"));
        QCOMPARE(sent.filter(QStringLiteral("@GETVISIT")), QStringList{"@GETVISIT:1:10.0.0.1:ann:1"});

        // Once received, selecting the visitor again asks nothing more; the other visitor is asked for.
        feed(QStringLiteral("@VISITDETAIL:1:10.0.0.1:ann\n") + detailRecord(QStringLiteral("ann")));
        QVERIFY(visitor("1:10.0.0.1")->VisitDetail()->Received);
        select(otherRow);
        select(annRow);
        QCOMPARE(sent.filter(QStringLiteral("@GETVISIT")),
                 (QStringList{"@GETVISIT:1:10.0.0.1:ann:1", "@GETVISIT:1:10.0.0.2::3"}));
        w.close();
    }

private:
    void feedDetail(const QString &frame)
    {
        const ServerDispatcher::Command c = ServerDispatcher::Split(frame);
        pane->UpdateVisitDetail(c.header, c.data);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestVisitDetailPane)
#include "test_visitdetailpane.moc"
