// The operator who has a chat is named in the chats list's "Chatting To" and on the board's box as
// soon as the operators list names him, though the chats came first: in the opening lists and in
// those after a lost connection, "@VISITORS" may come before "@CLIENTS". Through the real main
// window on the fake server; of the list's rows only the one whose name changed is written again.
#include <QApplication>
#include <QSet>
#include <QStandardItemModel>
#include <QWebEnginePage>
#include <algorithm>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/serversession.h"
#include "support/chatfixtures.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/records.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"
#include "ui/main/mainwindow.h"

namespace {

const QString ESC = QString(QChar(27));
constexpr qint64 kMe = 7; // the client's own connection on the fake server
constexpr qint64 kOther = 9;
constexpr qint64 kThird = 11;

QString chat(int i, qint64 talkingTo)
{
    using namespace records::chatevent;
    return records::Record(Size, {{Connection, QString::number(100 + i)},
                                  {Address, QStringLiteral("10.9.0.%1").arg(i)},
                                  {Name, QStringLiteral("Visitor %1").arg(i)},
                                  {Domain, QStringLiteral("shop.example")},
                                  {Seconds, QStringLiteral("5")},
                                  {TalkingTo, QString::number(talkingTo)},
                                  {Uid, QStringLiteral("chat-%1").arg(i)}});
}

// "@CLIENTS" naming the operators on those connections; renamed gives some of them other names.
QString clients(const QList<qint64> &connections, const QHash<qint64, QString> &renamed = {})
{
    static const QHash<qint64, QString> names{
        {kMe, QStringLiteral("Ann")}, {kOther, QStringLiteral("Olga")}, {kThird, QStringLiteral("Tom")}};
    QStringList records;
    for (const qint64 connection : connections)
        records << chatfixtures::operatorRecord(connection,
                                                renamed.value(connection, names.value(connection)));
    return QStringLiteral("@CLIENTS:") + records.join(ESC);
}

// The rows of a list model rewritten since the set was last cleared, and whether any row came or went.
struct Rewritten
{
    QSet<int> rows;
    bool madeOrRemoved = false;

    explicit Rewritten(QAbstractItemModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 rows.insert(row);
                         });
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            QObject::connect(model, signal, model, [this] { madeOrRemoved = true; });
    }
};

} // namespace

class TestChattingTo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // known: the holder's name in an operators list before the chats (empty: not in it); name: his
    // name in the one after them.
    void namedOnceTheOperatorsAreKnown_data()
    {
        QTest::addColumn<bool>("board");
        QTest::addColumn<bool>("reconnect");
        QTest::addColumn<qint64>("holder");
        QTest::addColumn<QString>("known");
        QTest::addColumn<QString>("name");
        QTest::newRow("opening list, this operator") << false << false << kMe << ""
                                                     << "Ann";
        QTest::newRow("opening list, another operator") << false << false << kOther << ""
                                                        << "Olga";
        QTest::newRow("operators first, this operator") << false << false << kMe << "Ann"
                                                        << "Ann";
        QTest::newRow("operators first, renamed") << false << false << kOther << "Olga"
                                                  << "Olga Berg";
        QTest::newRow("after a reconnect, this operator") << false << true << kMe << ""
                                                          << "Ann";
        QTest::newRow("after a reconnect, another operator") << false << true << kOther << ""
                                                             << "Olga";
        QTest::newRow("board, this operator") << true << false << kMe << ""
                                              << "Ann";
        QTest::newRow("board, operators first, renamed") << true << false << kOther << "Olga"
                                                         << "Olga Berg";
        QTest::newRow("board after a reconnect, another operator") << true << true << kOther << ""
                                                                   << "Olga";
    }
    void namedOnceTheOperatorsAreKnown()
    {
        QFETCH(bool, board);
        QFETCH(bool, reconnect);
        QFETCH(qint64, holder);
        QFETCH(QString, known);
        QFETCH(QString, name);

        modGlobals::CreateObjects();
        auto &g = *modGlobals::Globals;
        g.AppName = QStringLiteral("Brelvo");
        g.FocusOnChats = board;
        // Chat 0 is held by the operator the row is about, chat 1 waits, chat 2 is held by a third
        // operator the client already knows; chat 3, waiting, tells the later list from the first.
        const QStringList held{chat(0, holder), chat(1, 0), chat(2, kThird)};
        const QString first = QStringLiteral("@VISITORS:") + held.join(ESC);
        const QString visitors = QStringLiteral("@VISITORS:") + (held + QStringList{chat(3, 0)}).join(ESC);
        QList<FakeScript> scripts;
        if (reconnect) {
            // The names were shown before the connection dropped; the chats given again after it
            // come before the operators.
            FakeScript before = FakeScript::FullLogin();
            before.Send({clients({kMe, kOther, kThird}), first})
                .Expect(QStringLiteral("@FIRSTSHOWN"))
                .Close();
            scripts << before;
        }
        const QList<qint64> knownFirst =
            known.isEmpty() ? QList<qint64>{kThird} : QList<qint64>{kThird, holder};
        FakeScript s = FakeScript::FullLogin();
        s.Send({clients(knownFirst, {{holder, known}}), visitors})
            .Expect(QStringLiteral("@CHATSSHOWN"))
            .Send(clients({kMe, kOther, kThird}, {{holder, name}}))
            .Expect(QStringLiteral("@NEVER"));
        scripts << s;
        // The later operators list has been handled.
        const auto allKnown = [] { return modGlobals::Operators->ListCount() == 3; };
        FakeServer server;
        QVERIFY(server.ListenPlain());
        server.SetScripts(scripts);
        LogInToFakeServer(server);
        MainWindow w;
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();
        ListBox &list = *w.ListChats();

        if (board) {
            const auto page = std::make_shared<QString>();
            const auto holds = [&w, page](const QString &text) {
                w.HTMLChatsList()->View()->page()->toHtml([page](const QString &html) { *page = html; });
                return page->contains(text);
            };
            const QString named = QStringLiteral("class=\"opname\">") + name + QStringLiteral("</div>");
            if (reconnect) {
                QTRY_VERIFY_WITH_TIMEOUT(holds(named), kStuckMs);
                QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@FIRSTSHOWN")));
                QTRY_COMPARE_WITH_TIMEOUT(server.ConnectionCount(), 2, kStuckMs);
            }
            // The box of chat 0 is there, its operator not yet named; the third operator is.
            const QString before = QStringLiteral("class=\"opname\">") + known + QStringLiteral("</div>");
            QTRY_VERIFY_WITH_TIMEOUT(holds(QStringLiteral("id=\"chat103\"")) &&
                                         page->contains(QStringLiteral("class=\"opname\">Tom</div>")),
                                     kStuckMs);
            QCOMPARE(page->contains(named), known == name);
            QVERIFY(known.isEmpty() || page->contains(before));
            QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@CHATSSHOWN")));
            QTRY_VERIFY_WITH_TIMEOUT(allKnown(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(holds(named), 10000);
            QVERIFY(known.isEmpty() || known == name || !page->contains(before));
            return;
        }

        if (reconnect) {
            QTRY_COMPARE_WITH_TIMEOUT(list.Cell(0, 3), name, kStuckMs);
            QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@FIRSTSHOWN")));
            QTRY_COMPARE_WITH_TIMEOUT(server.ConnectionCount(), 2, kStuckMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(list.model()->rowCount(), 4, kStuckMs);
        QTRY_COMPARE_WITH_TIMEOUT(list.Cell(2, 3), QStringLiteral("Tom"), kStuckMs);
        QCOMPARE(list.RowTag(0), QStringLiteral("chat-0"));
        QCOMPARE(list.Cell(0, 3), known);
        Rewritten rewritten(list.model());
        QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@CHATSSHOWN")));
        QTRY_VERIFY_WITH_TIMEOUT(allKnown(), 10000);
        QCOMPARE(list.Cell(0, 3), name);
        // Only the row whose operator got his name, or another one, is written again.
        QCOMPARE(rewritten.rows, known == name ? QSet<int>{} : QSet<int>{0});
        QVERIFY(!rewritten.madeOrRemoved);
        QCOMPARE(list.Cell(1, 3), QString());
        QCOMPARE(list.Cell(2, 3), QStringLiteral("Tom"));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestChattingTo)
#include "test_chattingto.moc"
