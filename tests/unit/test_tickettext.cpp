// The ticket's mail text as the server receives it, and the rows of the form's two lists.
#include <QFile>

#include "core/tickettext.h"
#include "support/testmain.h"

using TicketText::Fields;
Q_DECLARE_METATYPE(Fields)

namespace {

// The ticket of the golden file: Important on, a past chat (visit number 0), category 0, the
// default time zone.
Fields goldenFields()
{
    Fields f;
    f.subject = QStringLiteral("Chat With Jane Doe And Operator Ann On Site example.com");
    f.email = QStringLiteral("jane@example.com");
    f.important = true;
    f.siteKey = QStringLiteral("12");
    f.createdBy = QStringLiteral("opuser");
    f.category = Fields::Category{QStringLiteral("0"), QStringLiteral("Billing")};
    f.requestedDept = QStringLiteral("Billing");
    f.name = QStringLiteral("Jane Doe");
    f.company = QStringLiteral("Acme");
    f.timeZone = TicketText::TimeZoneLabel(TicketText::TimeZones().at(0));
    Fields::Chat chat;
    chat.visitorIP = QStringLiteral("203.0.113.5");
    chat.visitorUserName = QStringLiteral("jdoe");
    chat.chatUID = QStringLiteral("C-1001");
    chat.takenByUser = QStringLiteral("Ann");
    chat.takenByDept = QStringLiteral("Billing");
    f.chat = chat;
    f.body = QStringLiteral("<html><head><title>Brelvo Chat</title></head>\n"
                            "<body><p></p><p>Chat Transcript:</p><p>Hello</p></body></html>");
    return f;
}

// The lines before the empty line that ends the fields.
QStringList fieldLines(const QString &text)
{
    return text.left(text.indexOf(QLatin1String("\r\n\r\n"))).split(QLatin1String("\r\n"));
}

} // namespace

class TestTicketText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void golden()
    {
        QFile file(qEnvironmentVariable("BRELVO_TEST_DATA") + QStringLiteral("/ticket-golden.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(TicketText::Compose(goldenFields()).toUtf8(), file.readAll());
    }

    void fields_data()
    {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QStringList>("present"); // whole lines, in this order
        QTest::addColumn<QStringList>("absent");  // field names that must not appear

        Fields f = goldenFields();
        QTest::newRow("important") << f << QStringList{"X-Priority: 1", "X-Brelvo-priority: 5"}
                                   << QStringList{};
        f.important = false;
        QTest::newRow("not important")
            << f << QStringList{"X-Brelvo-Status: 0", "X-Priority: 3"} << QStringList{"X-Brelvo-priority"};

        f = goldenFields();
        f.chat.reset();
        QTest::newRow("site without a chat")
            << f << QStringList{"X-Brelvo-sitekey: 12", "X-Brelvo-source: Brelvo Client"}
            << QStringList{"X-Brelvo-visitorip", "X-Brelvo-visitorusername", "X-Brelvo-chatuid",
                           "X-Brelvo-takenbyuser", "X-Brelvo-takenbydept"};

        f = goldenFields();
        f.chat->visitNumber = 3;
        f.chat->takenBySkillId = QStringLiteral("7");
        QTest::newRow("visit number 3, skills")
            << f
            << QStringList{"X-Brelvo-visitorusername: jdoe", "X-Brelvo-visitorvisitno: 3",
                           "X-Brelvo-chatuid: C-1001", "X-Brelvo-takenbyskillid: 7"}
            << QStringList{};
        QTest::newRow("visit number 0") << goldenFields() << QStringList{}
                                        << QStringList{"X-Brelvo-visitorvisitno", "X-Brelvo-takenbyskillid"};

        f = goldenFields();
        f.category.reset();
        QTest::newRow("no category") << f << QStringList{}
                                     << QStringList{"X-Brelvo-category", "X-Brelvo-categorydesc"};

        f = goldenFields();
        f.topic = QStringLiteral("Refund");
        f.phone = QStringLiteral("+43 1 234");
        f.country = QStringLiteral("Austria  ");
        QTest::newRow("optional fields filled, country as typed")
            << f << QStringList{"X-Brelvo-topic: Refund",           "X-Brelvo-requesteddept: Billing",
                                "X-Brelvo-company: Acme",           "X-Brelvo-country: Austria  ",
                                "X-Brelvo-email: jane@example.com", "X-Brelvo-phone: +43 1 234",
                                "X-Brelvo-timezone: Default"}
            << QStringList{};

        f = goldenFields();
        f.requestedDept.clear();
        f.company.clear();
        f.timeZone.clear();
        f.createdBy.clear();
        f.siteKey.clear();
        QTest::newRow("optional fields empty; site key and creator always")
            << f << QStringList{"X-Brelvo-sitekey: ", "X-Brelvo-createdby: "}
            << QStringList{"X-Brelvo-topic",   "X-Brelvo-requesteddept", "X-Brelvo-company",
                           "X-Brelvo-country", "X-Brelvo-phone",         "X-Brelvo-timezone"};

        f = goldenFields();
        f.email.clear();
        QTest::newRow("no e-mail: empty From") << f << QStringList{"From: "} << QStringList{"X-Brelvo-email"};
    }

    void fields()
    {
        QFETCH(Fields, fields);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QStringList lines = fieldLines(TicketText::Compose(fields));
        QCOMPARE(lines.at(0), QStringLiteral("Subject: ") + fields.subject);
        QCOMPARE(lines.at(1), QStringLiteral("From: ") + fields.email);
        QCOMPARE(lines.mid(lines.size() - 2),
                 (QStringList{"Content-type: text/html;", "Content-transfer-encoding: 7bit"}));
        qsizetype after = -1;
        for (const QString &line : present) {
            const qsizetype at = lines.indexOf(line);
            QVERIFY2(at > after, qPrintable(line));
            after = at;
        }
        for (const QString &name : absent) {
            for (const QString &line : lines)
                QVERIFY2(!line.startsWith(name + QLatin1Char(':')), qPrintable(line));
        }
    }

    void bodyLineEnds_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("tail"); // what follows the empty line after the fields
        QTest::newRow("LF") << "<p>a</p>\n<p>b</p>"
                            << "<p>a</p>\r\n<p>b</p>\r\n.";
        QTest::newRow("lone CR") << "a\rb"
                                 << "a\r\nb\r\n.";
        QTest::newRow("CR LF stays one line end") << "a\r\nb"
                                                  << "a\r\nb\r\n.";
        QTest::newRow("CR CR LF") << "a\r\r\nb"
                                  << "a\r\n\r\nb\r\n.";
        QTest::newRow("final LF leaves an empty line") << "a\n"
                                                       << "a\r\n\r\n.";
        QTest::newRow("non-ASCII stays raw") << "Grüße 😀"
                                             << "Grüße 😀\r\n.";
    }

    void bodyLineEnds()
    {
        QFETCH(QString, body);
        QFETCH(QString, tail);
        Fields f = goldenFields();
        f.body = body;
        const QString text = TicketText::Compose(f);
        QCOMPARE(text.mid(text.indexOf(QLatin1String("\r\n\r\n")) + 4), tail);
    }

    void controlCharactersInValuesBecomeBlanks()
    {
        Fields f = goldenFields();
        f.name = QStringLiteral("Jane\r\nX-Brelvo-sitekey: 99");
        f.subject = QStringLiteral("Chat With Jane\r\nX-Brelvo-sitekey: 99 On Site example.com");
        f.category = Fields::Category{QStringLiteral("0"), QStringLiteral("A\nB")};
        f.company = QStringLiteral("Tab\tNul") + QChar(0) + QStringLiteral("Esc") + QChar(27);
        const QString text = TicketText::Compose(f);
        const QStringList lines = fieldLines(text);

        QCOMPARE(lines.filter(QRegularExpression("^X-Brelvo-sitekey:")), QStringList{"X-Brelvo-sitekey: 12"});
        QCOMPARE(lines.filter(QRegularExpression("^X-Brelvo-name:")),
                 QStringList{"X-Brelvo-name: Jane  X-Brelvo-sitekey: 99"});
        QCOMPARE(lines.filter(QRegularExpression("^Subject:")),
                 QStringList{"Subject: Chat With Jane  X-Brelvo-sitekey: 99 On Site example.com"});
        QVERIFY(lines.contains("X-Brelvo-categorydesc: A B"));
        QVERIFY(lines.contains("X-Brelvo-company: Tab Nul Esc "));
        // One empty line only: the one before the body.
        QCOMPARE(text.count(QLatin1String("\r\n\r\n")), 1);
    }

    void timeZoneLabels_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::newRow("row 0") << 0 << "Default";
        QTest::newRow("row 5: only the first ) counts") << 5 << "GMT -8:00";
        QTest::newRow("row 10") << 10 << "GMT -3:30";
        QTest::newRow("row 14") << 14 << "GMT";
    }

    void timeZoneLabels()
    {
        QFETCH(int, row);
        QFETCH(QString, label);
        QCOMPARE(TicketText::TimeZoneLabel(TicketText::TimeZones().at(row)), label);
    }

    void lists()
    {
        const QStringList &zones = TicketText::TimeZones();
        QCOMPARE(zones.size(), 32);
        for (const QString &zone : zones) {
            QVERIFY2(zone.startsWith('(') && zone.contains(')'), qPrintable(zone));
            QVERIFY(zone.size() <= 54);
        }

        const QStringList &countries = TicketText::Countries();
        QCOMPARE(countries.size(), 239);
        QCOMPARE(countries.at(20), QStringLiteral("Austria"));
        QCOMPARE(countries.at(21), QStringLiteral("Australia"));
        QCOMPARE(countries.at(238), QStringLiteral("Zimbabwe"));
        // Each common country again at its place in the alphabet.
        const QList<int> second{222, 221, 78, 86, 195, 108, 151, 44, 21};
        for (int i = 0; i < 9; ++i)
            QCOMPARE(countries.at(second.at(i)), countries.at(i));
        // The full list is alphabetical but for Austria ahead of Australia.
        QStringList full = countries.mid(9);
        full.swapItemsAt(11, 12);
        QStringList sorted = full;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(full, sorted);
    }
};

BRELVO_TEST_MAIN(TestTicketText)
#include "test_tickettext.moc"
