// A past chat read from the server's reply: the chat UID from the sub-key, the record through the
// chat parsers, the window title with and without a known site, and broken replies.
#include "core/debugnotes.h"
#include "model/chattingvisitors.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/previouschat.h"
#include "model/sites.h"
#include "support/testmain.h"

namespace {

const QString ESC = QString(QChar(27));
// Ends one chat line and starts the next inside the middle part of a record.
const QString CR = QStringLiteral("\r");

QString record(const QString &siteKey)
{
    // ESC parts the record into the visitor's fields, the chat lines and the survey answers. Here
    // that gives two chat lines and one answer, the counts that the tests expect.
    return siteKey + QStringLiteral(":203.0.113.5:jdoe\tJane Doe\tAnn\t2016-12-05 10:15:00\t\t") + ESC +
           QStringLiteral("2016-12-05 10:15:05\t0\tHello") + CR +
           QStringLiteral("2016-12-05 10:15:20\t1\tHi") + ESC + QStringLiteral("Email\tjane@example.com") +
           ESC;
}

} // namespace

class TestPreviousChat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        modGlobals::CreateObjects();
        // A site record needs its fields by position, so the unused ones stay as empty strings.
        // Key 12 is the only site added here, which makes 99 the unknown one.
        QStringList site(30);
        site[0] = QStringLiteral("12");
        site[1] = QStringLiteral("Shop");
        site[2] = QStringLiteral("shop.example");
        modGlobals::Sites->Update(site.join(QLatin1Char('\t')));
        // The titles hold a date in the locale's short form, 05/12/2016 for 2016-12-05. Without a
        // fixed locale they would follow the machine's.
        HistoryDates::SetLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    // reply() compares the exact number of notes, so those of the set-up and of earlier rows must
    // be gone.
    void init() { DebugNotes::Clear(); }

    void reply_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("notes");
        QTest::newRow("known site") << "12:C-1001" << record("12") << "C-1001"
                                    << "Chat With Jane Doe On Site Shop On 05/12/2016" << 2 << 0;
        QTest::newRow("unknown site") << "99:C-1001" << record("99") << "C-1001"
                                      << "Chat With Jane Doe On 05/12/2016" << 2 << 0;
        QTest::newRow("third part ignored") << "12:C-1001:x" << record("12") << "C-1001"
                                            << "Chat With Jane Doe On Site Shop On 05/12/2016" << 2 << 0;
        QTest::newRow("no chat UID") << "12" << record("12") << ""
                                     << "Chat With Jane Doe On Site Shop On 05/12/2016" << 2 << 1;
        // With no ESC there are no chat lines, and with no date the title ends in a space after
        // "On".
        QTest::newRow("record without ESC") << "12:C-1001"
                                            << "12:1.2.3.4:x\tJane"
                                            << "C-1001"
                                            << "Chat With Jane On Site Shop On " << 0 << 2;
        // Even an empty reply gives a chat. The missing name leaves two spaces in the title.
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "Chat With  On " << 0 << 3;
    }

    void reply()
    {
        QFETCH(QString, header);
        QFETCH(QString, data);
        QFETCH(QString, uid);
        QFETCH(QString, title);
        QFETCH(int, lines);
        QFETCH(int, notes);
        const auto chat = PreviousChat::Read(header, data);
        QVERIFY(chat);
        QCOMPARE(chat->ChatSession.ChatUID, uid);
        QCOMPARE(PreviousChat::Title(*chat), title);
        QCOMPARE(chat->ChatSession.ListCount(), lines);
        // Counted after Title and before ChatHTMLForPrevious, so notes made by the first would
        // count and notes made by the second do not.
        QCOMPARE(DebugNotes::Recent().size(), notes);
        QVERIFY(!chat->ChatHTMLForPrevious().isEmpty());
    }

    void eachReplyIsANewChat()
    {
        const auto first = PreviousChat::Read(QStringLiteral("12:C-1"), record("12"));
        const auto second = PreviousChat::Read(QStringLiteral("12:C-2"), record("12"));
        QVERIFY(first != second);
        // Read only after the second reply has been parsed, so a chat object shared between
        // replies would show C-2 here.
        QCOMPARE(first->ChatSession.ChatUID, QStringLiteral("C-1"));
        QCOMPARE(first->IPAddress, QStringLiteral("203.0.113.5"));
        QCOMPARE(first->ChatSession.PreChatSurveyListCount(), 1);
    }
};

BRELVO_TEST_MAIN(TestPreviousChat)
#include "test_previouschat.moc"
