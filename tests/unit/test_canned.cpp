/*
 * Checks how canned responses are read from text made of "subject|response" pieces parted by TABs,
 * and how they are written back. Update replaces the whole collection and merges subjects and
 * responses that differ only in letter case, while AsString yields text that Update can read
 * again. The flat picture of the nested structure lets one comparison cover order, grouping and
 * spelling.
 */
#include <QtTest>

#include "model/chatcannedresponses.h"
#include "support/testmain.h"

class TestCanned : public QObject
{
    Q_OBJECT
private slots:
    void update_data();
    void update();
    void asStringLeavesOutUntitledAndEmpty();
    void roundTripKeepsOrder();
    void addSubjectAndResponse();
};

// The collection as "Subject: r1 / r2; Other: r3", to compare whole structures in one line.
static QString picture(const clsChatCannedResponses &c)
{
    QStringList subjects;
    for (const auto &s : c.Subjects) {
        QStringList rs;
        for (const auto &r : s->Responses)
            rs << r->Response;
        subjects << s->Subject + QStringLiteral(": ") + rs.join(QStringLiteral(" / "));
    }
    return subjects.join(QStringLiteral("; "));
}

void TestCanned::update_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("one subject two responses") << "Sales|Hello\tSales|Bye\t"
                                               << "Sales: Hello / Bye";
    QTest::newRow("subject case merges, first spelling kept") << "Sales|Hi\tSALES|Yo\t"
                                                              << "Sales: Hi / Yo";
    QTest::newRow("response case merges") << "A|Hello\ta|HELLO\t"
                                          << "A: Hello";
    // Only the first bar parts subject from response, so "Links|see a|b" gives the subject "Links"
    // and the response "see a|b".
    QTest::newRow("bar inside a response") << "Links|see a|b\t"
                                           << "Links: see a|b";
    QTest::newRow("empty response keeps the subject") << "Empty|\tX|y\t"
                                                      << "Empty: ; X: y";
    QTest::newRow("empty title holds responses") << "|orphan\t"
                                                 << ": orphan";
    QTest::newRow("piece without bar skipped") << "junk\tA|b"
                                               << "A: b";
    QTest::newRow("no trimming") << " A | b \t"
                                 << " A :  b ";
}

void TestCanned::update()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    clsChatCannedResponses c;
    // Loaded first so that each row also shows that Update drops what was there; for the empty
    // text nothing may remain.
    c.Update(QStringLiteral("Old|gone\t"));
    c.Update(text);
    QCOMPARE(picture(c), expected);
}

void TestCanned::asStringLeavesOutUntitledAndEmpty()
{
    // Update does keep the untitled subject and the one without responses, as the rows above show;
    // they are left out only when writing.
    clsChatCannedResponses c;
    c.Update(QStringLiteral("|orphan\tEmpty|\tSales|Hello\tSales|Bye\t"));
    QCOMPARE(c.AsString(), QStringLiteral("Sales|Hello\tSales|Bye\t"));
    c.Subjects.clear();
    QCOMPARE(c.AsString(), QString());
}

void TestCanned::roundTripKeepsOrder()
{
    clsChatCannedResponses c;
    c.AddSubject(QStringLiteral("Zeta"));
    c.AddSubject(QStringLiteral("Alpha"));
    // The order is deliberately not alphabetical, so sorting in either direction would be noticed.
    // The bar and the line feed inside responses survive because only a TAB ends a piece.
    c.Subjects[0]->AddResponse(QStringLiteral("z2"));
    c.Subjects[0]->AddResponse(QStringLiteral("z1 | with bar"));
    c.Subjects[1]->AddResponse(QStringLiteral("a1\nsecond line é"));
    clsChatCannedResponses back;
    back.Update(c.AsString());
    QCOMPARE(picture(back), picture(c));
    QCOMPARE(back.AsString(), c.AsString());
}

void TestCanned::addSubjectAndResponse()
{
    clsChatCannedResponses c;
    c.AddSubject(QStringLiteral("Sales"));
    c.AddSubject(QStringLiteral("sALES"));
    c.AddSubject(QString());
    QCOMPARE(c.SubjectsCount(), 1);
    auto sales = c.FindSubject(QStringLiteral("SALES"));
    QVERIFY(sales);
    // An empty response is refused with null, while a known one in other letters returns the
    // object already held.
    QVERIFY(!sales->AddResponse(QString()));
    auto hello = sales->AddResponse(QStringLiteral("Hello"));
    QCOMPARE(sales->AddResponse(QStringLiteral("HELLO")), hello);
    // Add with a ready object follows the same rule: "hello" is a duplicate of "Hello", so the
    // object with ID 7 is dropped and the first one, with ID 0, stays.
    auto other = std::make_shared<clsChatCannedResponse>();
    other->Response = QStringLiteral("hello");
    other->ID = 7;
    sales->Add(other);
    QCOMPARE(sales->ResponsesCount(), 1);
    QCOMPARE(sales->Responses[0]->ID, 0);
}

BRELVO_TEST_MAIN(TestCanned)
#include "test_canned.moc"
