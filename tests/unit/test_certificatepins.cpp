// The trusted certificates of the servers: each server (host and port) has its own pin, and a pin
// for the host alone, as older settings files hold them, serves the host's servers without one.
#include "session/certificatepins.h"
#include "support/testmain.h"

namespace {
// Fingerprints as the client writes them, each of one hex pair repeated.
QString fingerprint(const QString &pair)
{
    // A fingerprint is 32 pairs joined by 31 colons, 95 characters in all.
    QStringList pairs;
    for (int i = 0; i < 32; ++i)
        pairs << pair;
    return pairs.join(QLatin1Char(':'));
}
const QString AA = fingerprint("AA");
const QString BB = fingerprint("BB");
// Differs from the pins the rows start with, so finding it in a result proves that WithPin wrote
// it.
const QString NEW = fingerprint("9F");
} // namespace

class TestCertificatePins : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The pins are one text of "name=fingerprint" entries parted by semicolons, where a name is
    // "host:port" or the host alone. The server's own entry wins over the host's wherever it
    // stands, which is why both orders are tried. An empty result means that no pin applies.
    void pinFor_data()
    {
        QTest::addColumn<QString>("pins");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("pinned");
        QTest::newRow("none") << ""
                              << "chat.example.org" << 9011 << "";
        QTest::newRow("own pin") << "chat.example.org:9011=" + AA << "chat.example.org" << 9011 << AA;
        QTest::newRow("host's pin from an older file")
            << "chat.example.org=" + AA << "chat.example.org" << 9011 << AA;
        QTest::newRow("own pin before the host's, host's first")
            << "chat.example.org=" + AA + ";chat.example.org:9011=" + BB << "chat.example.org" << 9011 << BB;
        QTest::newRow("own pin before the host's, own first")
            << "chat.example.org:9011=" + BB + ";chat.example.org=" + AA << "chat.example.org" << 9011 << BB;
        QTest::newRow("the host's pin for a port without its own")
            << "chat.example.org=" + AA + ";chat.example.org:9011=" + BB << "chat.example.org" << 9443 << AA;
        QTest::newRow("another port's pin is not this one's")
            << "chat.example.org:9443=" + AA << "chat.example.org" << 9011 << "";
        QTest::newRow("two ports, each its own")
            << "chat.example.org:9011=" + AA + ";chat.example.org:9443=" + BB << "chat.example.org" << 9443
            << BB;
        QTest::newRow("another host's pin") << "other.example.org:9011=" + AA + ";other.example.org=" + BB
                                            << "chat.example.org" << 9011 << "";
        // The stored name begins with the host asked for, so a comparison by prefix would wrongly
        // accept it.
        QTest::newRow("a host named like the start of another")
            << "chat.example.org.evil:9011=" + AA << "chat.example.org" << 9011 << "";
        QTest::newRow("host without letter case")
            << "Chat.Example.ORG:9011=" + AA << "chat.EXAMPLE.org" << 9011 << AA;
        QTest::newRow("blanks around names") << " chat.example.org:9011 = " + AA + " "
                                             << "chat.example.org " << 9011 << AA;
        // The first entry has no "=" and so no value. It must not stop the search, which goes on
        // to the host's pin.
        QTest::newRow("an entry without fingerprint is skipped")
            << "chat.example.org:9011;chat.example.org=" + AA << "chat.example.org" << 9011 << AA;
        // An address with a port is written in brackets, because its own colons could not be told
        // from the one before the port. The host's pin is the bare address.
        QTest::newRow("IPv6 address, own pin") << "[fe80::1]:9011=" + AA << "FE80::1" << 9011 << AA;
        QTest::newRow("IPv6 address, host's pin") << "fe80::1=" + AA << "fe80::1" << 9011 << AA;
        // An older entry for the address fe80::1:9011 is no pin of fe80::1 at port 9011.
        QTest::newRow("IPv6 address ending like a port") << "fe80::1:9011=" + AA << "fe80::1" << 9011 << "";
        // The fingerprint comes back in the letters it was stored in; only host names are matched
        // without regard to case.
        QTest::newRow("a fingerprint in small letters")
            << "chat.example.org:9011=" + AA.toLower() << "chat.example.org" << 9011 << AA.toLower();
    }
    void pinFor()
    {
        QFETCH(QString, pins);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, pinned);
        QCOMPARE(CertificatePins::PinFor(pins, host, port), pinned);
    }

    // An entry whose value is no fingerprint (the settings file broken or edited elsewhere) trusts
    // nothing and is named, so that the client can say so; the pin it stands beside still serves.
    // A host's pin is told from the server's own.
    void entriesThatAreNoPin_data()
    {
        QTest::addColumn<QString>("pins");
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<bool>("ofHost");
        QTest::addColumn<QStringList>("notPins");
        const QString own = QStringLiteral("chat.example.org:9011=");
        const QString host = QStringLiteral("chat.example.org=");
        // 1 << 20 is 1,048,576 characters. A value this long has to be refused like a short wrong
        // one.
        const QString megabyte(1 << 20, QLatin1Char('A'));
        QTest::newRow("own pin") << own + AA << AA << false << QStringList{};
        QTest::newRow("host's pin") << host + AA << AA << true << QStringList{};
        QTest::newRow("own pin of a megabyte")
            << own + megabyte << "" << false << QStringList{"chat.example.org:9011"};
        // Each 95-character block is a fingerprint by itself, and 11,000 of them make 1,045,000
        // characters. Looking only at the start of the value would accept it.
        QTest::newRow("a megabyte of hex pairs")
            << own + fingerprint("AA").repeated(11000) << "" << false << QStringList{"chat.example.org:9011"};
        // The broken own entry is passed over and named, and the search falls back to the host's
        // pin, so ofHost is true.
        QTest::newRow("own pin broken, host's pin serves")
            << own + "AA:BB;" + host + BB << BB << true << QStringList{"chat.example.org:9011"};
        QTest::newRow("host's pin broken") << host + "xyz"
                                           << "" << false << QStringList{"chat.example.org"};
        // The server's own name comes first in the list, although the host's entry stands first in
        // the text.
        QTest::newRow("both broken") << host + "xyz;" + own + "zz"
                                     << "" << false
                                     << QStringList{"chat.example.org:9011", "chat.example.org"};
        // The first entry under the name does not decide: the later valid one serves, and the
        // broken one is still reported.
        QTest::newRow("a broken entry before a pin under the same name")
            << own + "AA;" + own + BB << BB << false << QStringList{"chat.example.org:9011"};
        QTest::newRow("empty value") << own << "" << false << QStringList{"chat.example.org:9011"};
        // Only entries that could have served this server are named, so a broken one for port 9443
        // leaves the list empty.
        QTest::newRow("another server's broken entry is not this one's")
            << "chat.example.org:9443=xyz;" + own + AA << AA << false << QStringList{};
        // Three characters less, a colon and a pair, leave 31 pairs in 92 characters. The next row
        // has 33 pairs, so the count must be exactly 32.
        QTest::newRow("one pair short")
            << own + AA.left(AA.size() - 3) << "" << false << QStringList{"chat.example.org:9011"};
        QTest::newRow("one pair more") << own + AA + ":AA"
                                       << "" << false << QStringList{"chat.example.org:9011"};
        QTest::newRow("not hex") << own + fingerprint("AG") << "" << false
                                 << QStringList{"chat.example.org:9011"};
        QTest::newRow("pairs joined otherwise")
            << own + QString(AA).replace(':', '-') << "" << false << QStringList{"chat.example.org:9011"};
        // Further letters follow the 64 digits, so every character is a valid hex digit and only
        // the missing colons give it away.
        QTest::newRow("without colons") << own + QString(AA).remove(':') + "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                                        << "" << false << QStringList{"chat.example.org:9011"};
        // 0xFF11 is the full-width digit one, which Unicode counts as a digit. A test by digit
        // class would let it pass; only the plain ASCII digits and letters belong in a pair.
        QTest::newRow("full-width digits") << own + fingerprint(QString(2, QChar(0xFF11))) << "" << false
                                           << QStringList{"chat.example.org:9011"};
    }
    void entriesThatAreNoPin()
    {
        QFETCH(QString, pins);
        QFETCH(QString, pinned);
        QFETCH(bool, ofHost);
        QFETCH(QStringList, notPins);
        const CertificatePins::Trust trust = CertificatePins::TrustFor(pins, "Chat.Example.org", 9011);
        QCOMPARE(trust.fingerprint, pinned);
        QCOMPARE(trust.ofHost, ofHost);
        QCOMPARE(trust.notPins, notPins);
        // Trusting this server keeps what is no pin as it stands.
        const QString written = CertificatePins::WithPin(pins, "chat.example.org", 9011, NEW);
        // Entries whose value is no fingerprint must reappear in the new text character for
        // character. An entry without "=" gives an empty value here and so counts among them.
        for (const QString &entry : pins.split(';', Qt::SkipEmptyParts)) {
            if (!CertificatePins::IsFingerprint(entry.section('=', 1)))
                QVERIFY(written.split(';').contains(entry));
        }
        // The new pin has to be found even where a broken entry of the same name was kept beside
        // it.
        QCOMPARE(CertificatePins::PinFor(written, "chat.example.org", 9011), NEW);
    }

    // The fingerprint as the operator reads it: two lines of 16 pairs, every colon kept, so that the
    // lines joined again are the fingerprint. Anything else is shown as it is.
    void inLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The pairs run in steps of 7 from 00 to D9 and are all different, so a lost, doubled or
        // swapped pair would change the result.
        QString pairs;
        for (int i = 0; i < 32; ++i)
            pairs += QString::asprintf("%02X", i * 7) + (i < 31 ? ":" : "");
        // The first 48 characters are 16 pairs with the colon after each, so the first line ends
        // in a colon; the second has the other 47.
        QTest::newRow("fingerprint") << pairs << pairs.left(48) + "\n" + pairs.mid(48);
        QTest::newRow("small letters")
            << pairs.toLower() << pairs.toLower().left(48) + "\n" + pairs.toLower().mid(48);
        QTest::newRow("blanks around it") << " " + pairs + " " << pairs.left(48) + "\n" + pairs.mid(48);
        QTest::newRow("empty") << ""
                               << "";
        // 92 characters are 31 pairs without a trailing colon. That is no fingerprint, so no line
        // break is put in.
        QTest::newRow("one pair short") << pairs.left(92) << pairs.left(92);
        QTest::newRow("a megabyte") << QString(1 << 20, QLatin1Char('A'))
                                    << QString(1 << 20, QLatin1Char('A'));
    }
    void inLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QString lines = CertificatePins::InLines(text);
        // A plain truth check instead of QCOMPARE, which would try to print both texts on failure,
        // a megabyte each in the last row.
        QVERIFY(lines == shown);
        if (CertificatePins::IsFingerprint(text)) {
            // The sixteenth colon is the one before the break; dropping it would join two pairs
            // when the lines are put together again.
            QCOMPARE(lines.split('\n').at(0).count(':'), 16);
            QCOMPARE(QString(lines).remove('\n'), text.trimmed());
        }
    }

    // The new pin is appended at the end under the host in small letters, and the valid pin it
    // replaces is removed. Replacing can therefore change the order, as in the second row, where
    // the other host's entry moves to the front.
    void withPin_data()
    {
        QTest::addColumn<QString>("pins");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("after");
        QTest::newRow("first pin") << ""
                                   << "Chat.Example.org" << 9011 << "chat.example.org:9011=" + NEW;
        QTest::newRow("own pin replaced")
            << "chat.example.org:9011=" + AA + ";other.example.org:9011=" + BB << "chat.example.org" << 9011
            << "other.example.org:9011=" + BB + ";chat.example.org:9011=" + NEW;
        QTest::newRow("own pin replaced whatever its letter case")
            << "CHAT.example.org:9011=" + AA << "chat.example.org" << 9011 << "chat.example.org:9011=" + NEW;
        QTest::newRow("another port's pin kept")
            << "chat.example.org:9443=" + AA << "chat.example.org" << 9011
            << "chat.example.org:9443=" + AA + ";chat.example.org:9011=" + NEW;
        QTest::newRow("the host's pin kept for its other servers")
            << "chat.example.org=" + AA << "chat.example.org" << 9011
            << "chat.example.org=" + AA + ";chat.example.org:9011=" + NEW;
        // The empty piece between the two semicolons disappears, while "junk" stays although it
        // has no value.
        QTest::newRow("entries it cannot read kept")
            << "junk;;chat.example.org:9011=" + AA << "chat.example.org" << 9011
            << "junk;chat.example.org:9011=" + NEW;
        QTest::newRow("an entry under its name that is no pin kept")
            << "chat.example.org:9011=AA:BB;chat.example.org:9011=" + AA << "chat.example.org" << 9011
            << "chat.example.org:9011=AA:BB;chat.example.org:9011=" + NEW;
        // The bare address is the host's pin and stays; the new one gets brackets so that its port
        // can be read back.
        QTest::newRow("IPv6 address")
            << "fe80::1=" + AA << "fe80::1" << 9011 << "fe80::1=" + AA + ";[fe80::1]:9011=" + NEW;
    }
    void withPin()
    {
        QFETCH(QString, pins);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, after);
        const QString written = CertificatePins::WithPin(pins, host, port, NEW);
        QCOMPARE(written, after);
        // What was written is what is read back, for this server and for no other port.
        QCOMPARE(CertificatePins::PinFor(written, host, port), NEW);
        // At port 9012 the host's older pin may still serve, or none at all, but the new one must
        // not: trusting one server does not extend to its neighbour.
        QVERIFY(CertificatePins::PinFor(written, host, port + 1) != NEW);
    }
};

BRELVO_TEST_MAIN(TestCertificatePins)
#include "test_certificatepins.moc"
