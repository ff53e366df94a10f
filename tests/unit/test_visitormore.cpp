// The properties a visitor holds apart from its record, made on the first write: the contact texts
// follow every record (also back to empty), and a copy of a visitor holds a block of its own.
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitdetail.h"
#include "model/visitors.h"
#include "support/testmain.h"

namespace {

// Builds a record of 23 tab-joined fields, indexes 0 to 22, always under the key 7:10.0.0.1. The
// contact fields 8 and 15 to 18 start empty. An index in the map must lie within that range, since
// it is used on the list unchecked.
QString visitorRecord(const QMap<int, QString> &with)
{
    QStringList f = {"7:10.0.0.1",
                     "41",
                     "1",
                     "0",
                     "1",
                     "200",
                     "dsl-1.example.net",
                     "example.net",
                     "",
                     "/index.html",
                     "Home",
                     "2026-12-14 09:00:00",
                     "CH99",
                     "Linux",
                     "nnnnnnnnnnnnnnn",
                     "",
                     "",
                     "",
                     "",
                     "France",
                     "",
                     "2026-12-14 08:59:00",
                     "0"};
    for (auto it = with.cbegin(); it != with.cend(); ++it)
        f[it.key()] = it.value();
    return f.join(QLatin1Char('\t'));
}

// Every contact text of the visitor, so that a value written to one shows in no other.
QStringList contactTexts(const clsVisitor &v)
{
    return {v.UserName(), v.FriendlyName(), v.Company(), v.Email(), v.Telephone()};
}

} // namespace

class TestVisitorMore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Site 7 has to be known before a record arrives, because the visitor key names it.
    void init()
    {
        modGlobals::CreateObjects();
        modGlobals::Visitors->Constructor();
        modGlobals::Sites->Update(QStringLiteral("7\tShop\tshop.example"));
    }

    // "field" is the index in the record and "position" the index in the list that contactTexts
    // returns; the two must be kept in step.
    void contactTextsFollowTheRecords_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("position");
        QTest::newRow("user name") << 8 << 0;
        QTest::newRow("friendly name") << 15 << 1;
        QTest::newRow("company") << 16 << 2;
        QTest::newRow("email") << 17 << 3;
        QTest::newRow("telephone") << 18 << 4;
    }

    void contactTextsFollowTheRecords()
    {
        QFETCH(int, field);
        QFETCH(int, position);
        clsVisitors &list = *modGlobals::Visitors;
        // Gives five empty texts with the value at the tested position, so a text that lands in a
        // second place fails as well.
        const auto expect = [position](const QString &value) {
            QStringList texts(5);
            texts[position] = value;
            return texts;
        };

        // The pointer is kept through all later records: they change this same visitor in place,
        // so it shows each new state.
        const auto v = list.UpdateVisitor(visitorRecord({}));
        QVERIFY(v);
        QCOMPARE(contactTexts(*v), expect(QString()));
        // The value mixes spaces, a letter outside ASCII and an at sign, and must come back
        // unchanged.
        list.UpdateVisitor(visitorRecord({{field, QStringLiteral("Ann Berg \u00e5 ann@example.com")}}));
        QCOMPARE(contactTexts(*v), expect(QStringLiteral("Ann Berg \u00e5 ann@example.com")));
        // A record without the text takes it away again.
        list.UpdateVisitor(visitorRecord({}));
        QCOMPARE(contactTexts(*v), expect(QString()));
        list.UpdateVisitor(visitorRecord({{field, QStringLiteral("42")}}));
        QCOMPARE(contactTexts(*v), expect(QStringLiteral("42")));
    }

    // A copy takes over the texts and points to the same visit detail, yet later writes to either
    // visitor must not show in the other.
    void copyHoldsItsOwnBlock()
    {
        clsVisitor original;
        original.SetEmail(QStringLiteral("ann@example.com"));
        original.SetVisitDetail(std::make_shared<clsVisitDetail>());
        clsVisitor copy = original;
        QCOMPARE(copy.Email(), QStringLiteral("ann@example.com"));
        QCOMPARE(copy.VisitDetail(), original.VisitDetail());

        // Clears one text, drops the detail and sets a text the original lacks, so a shared block
        // would show in each of the three checks below.
        copy.SetEmail(QString());
        copy.SetVisitDetail(nullptr);
        copy.SetFriendlyName(QStringLiteral("Ann"));
        QCOMPARE(original.Email(), QStringLiteral("ann@example.com"));
        QVERIFY(original.VisitDetail());
        QCOMPARE(original.FriendlyName(), QString());

        clsVisitor assigned;
        // The telephone is set first to show that assignment replaces the whole block: the
        // original has none, so it must be gone afterwards.
        assigned.SetTelephone(QStringLiteral("+47 22 33 44 55"));
        assigned = original;
        QCOMPARE(contactTexts(assigned), contactTexts(original));
        assigned.SetEmail(QStringLiteral("bo@example.com"));
        QCOMPARE(original.Email(), QStringLiteral("ann@example.com"));
    }
};

BRELVO_TEST_MAIN(TestVisitorMore)
#include "test_visitormore.moc"
