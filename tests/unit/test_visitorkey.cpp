/*
 * Checks how splitVisitorKey cuts a colon-separated visitor key into site key, address, user name
 * and further fields. Each row gives a key, the number of fields the caller expects after the
 * address, and the parts that must come out. An expected number of -1 leaves the count open, so
 * the address itself has to show where it ends. This matters for IPv6, whose own colons look like
 * separators.
 */
#include "model/visitorkey.h"
#include "support/testmain.h"

class TestVisitorKey : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void split_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<int>("fields");

        const QStringList none;
        QTest::newRow("ipv4 site:ip") << "12:203.0.113.7" << 0 << "12"
                                      << "203.0.113.7"
                                      << "" << none << 0;
        // The same key as in the row before must give the same parts when the count is left open.
        QTest::newRow("ipv4 open") << "12:203.0.113.7" << -1 << "12"
                                   << "203.0.113.7"
                                   << "" << none << 0;
        QTest::newRow("ipv4 with user") << "12:203.0.113.7:ann" << 1 << "12"
                                        << "203.0.113.7"
                                        << "ann" << none << 1;
        // A trailing colon counts as a field though nothing follows it: fields is 1 with an empty
        // user, against 0 for the key without that colon.
        QTest::newRow("ipv4 empty user") << "12:203.0.113.7:" << 1 << "12"
                                         << "203.0.113.7"
                                         << "" << none << 1;
        QTest::newRow("ipv4 user and connection") << "7:10.0.0.1:ann:4711" << -1 << "7"
                                                  << "10.0.0.1"
                                                  << "ann" << QStringList{"4711"} << 2;
        // The expected number is a hint, not a demand: one field is asked for, none is there, and
        // the result reports 0 with the address whole.
        QTest::newRow("ipv4 user expected but missing") << "7:10.0.0.1" << 1 << "7"
                                                        << "10.0.0.1"
                                                        << "" << none << 0;
        // Expecting one field does not let the user swallow the rest: "a:b" is still cut at its
        // colon, which gives two fields.
        QTest::newRow("ipv4 user with colon keeps old reading") << "7:10.0.0.1:a:b" << 1 << "7"
                                                                << "10.0.0.1"
                                                                << "a" << QStringList{"b"} << 2;
        QTest::newRow("ipv6 site:ip") << "12:2001:db8::1" << 0 << "12"
                                      << "2001:db8::1"
                                      << "" << none << 0;
        QTest::newRow("ipv6 open") << "12:2001:db8::1" << -1 << "12"
                                   << "2001:db8::1"
                                   << "" << none << 0;
        // The address has all its eight groups, so the ninth piece can only be a field after it.
        QTest::newRow("ipv6 full form with user") << "3:2001:db8:0:0:0:0:0:1:bob" << -1 << "3"
                                                  << "2001:db8:0:0:0:0:0:1"
                                                  << "bob" << none << 1;
        QTest::newRow("ipv6 with user") << "12:2001:db8::1:bob" << 1 << "12"
                                        << "2001:db8::1"
                                        << "bob" << none << 1;
        // "beef" is a valid hexadecimal group too, so 2001:db8::1:beef would read as one address;
        // the expected number 1 settles that it is a user.
        QTest::newRow("ipv6 hex-like user, shape known") << "12:2001:db8::1:beef" << 1 << "12"
                                                         << "2001:db8::1"
                                                         << "beef" << none << 1;
        QTest::newRow("ipv6 empty user") << "12:2001:db8::1:" << 1 << "12"
                                         << "2001:db8::1"
                                         << "" << none << 1;
        QTest::newRow("ipv6 user and connection") << "7:fe80::2:ann:4711" << 2 << "7"
                                                  << "fe80::2"
                                                  << "ann" << QStringList{"4711"} << 2;
        // With the count open, "ann" ends the address because it is no hexadecimal group; 4711
        // could be one, but it comes after that end.
        QTest::newRow("ipv6 user and connection, open") << "7:fe80::2:ann:4711" << -1 << "7"
                                                        << "fe80::2"
                                                        << "ann" << QStringList{"4711"} << 2;
        // Cutting a field off the end would leave "2001:db8:", which is no address, so the last
        // group must stay.
        QTest::newRow("ipv6 user expected but missing") << "12:2001:db8::1" << 1 << "12"
                                                        << "2001:db8::1"
                                                        << "" << none << 0;
        // Of the three colons in a row, the first ends the site key and the other two open the
        // address.
        QTest::newRow("loopback") << "5:::1:ann" << 1 << "5"
                                  << "::1"
                                  << "ann" << none << 1;
        // The dotted tail belongs to the IPv6 address and must not be taken for a user.
        QTest::newRow("mapped ipv4") << "5:::ffff:192.0.2.1:ann" << -1 << "5"
                                     << "::ffff:192.0.2.1"
                                     << "ann" << none << 1;
        QTest::newRow("site key only") << "12" << 0 << "12"
                                       << ""
                                       << "" << none << 0;
        QTest::newRow("empty") << "" << -1 << ""
                               << ""
                               << "" << none << 0;
        // Without a valid address the text is cut at plain colons: the first piece stands as the
        // address, the next as the user.
        QTest::newRow("not an address") << "12:abc:def" << -1 << "12"
                                        << "abc"
                                        << "def" << none << 1;
    }
    void split()
    {
        QFETCH(QString, key);
        QFETCH(int, after);
        const VisitorKeyParts parts = splitVisitorKey(key, after);
        QTEST(parts.SiteKey, "site");
        QTEST(parts.IPAddress, "ip");
        QTEST(parts.UserName, "user");
        QTEST(parts.More, "more");
        // The count takes in the user as well as the entries of More, so "ann:4711" gives 2.
        QTEST(parts.FieldsAfterAddress, "fields");
    }
};

BRELVO_TEST_MAIN(TestVisitorKey)
#include "test_visitorkey.moc"
