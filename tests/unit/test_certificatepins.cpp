// The trusted certificates of the servers: each server (host and port) has its own pin, and a pin
// for the host alone, as older settings files hold them, serves the host's servers without one.
#include "session/certificatepins.h"
#include "support/testmain.h"

class TestCertificatePins : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pinFor_data()
    {
        QTest::addColumn<QString>("pins");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("pinned");
        QTest::newRow("none") << ""
                              << "chat.example.org" << 9011 << "";
        QTest::newRow("own pin") << "chat.example.org:9011=AA"
                                 << "chat.example.org" << 9011 << "AA";
        QTest::newRow("host's pin from an older file") << "chat.example.org=AA"
                                                       << "chat.example.org" << 9011 << "AA";
        QTest::newRow("own pin before the host's, host's first")
            << "chat.example.org=AA;chat.example.org:9011=BB"
            << "chat.example.org" << 9011 << "BB";
        QTest::newRow("own pin before the host's, own first")
            << "chat.example.org:9011=BB;chat.example.org=AA"
            << "chat.example.org" << 9011 << "BB";
        QTest::newRow("the host's pin for a port without its own")
            << "chat.example.org=AA;chat.example.org:9011=BB"
            << "chat.example.org" << 9443 << "AA";
        QTest::newRow("another port's pin is not this one's") << "chat.example.org:9443=AA"
                                                              << "chat.example.org" << 9011 << "";
        QTest::newRow("two ports, each its own") << "chat.example.org:9011=AA;chat.example.org:9443=BB"
                                                 << "chat.example.org" << 9443 << "BB";
        QTest::newRow("another host's pin") << "other.example.org:9011=AA;other.example.org=BB"
                                            << "chat.example.org" << 9011 << "";
        QTest::newRow("a host named like the start of another") << "chat.example.org.evil:9011=AA"
                                                                << "chat.example.org" << 9011 << "";
        QTest::newRow("host without letter case") << "Chat.Example.ORG:9011=AA"
                                                  << "chat.EXAMPLE.org" << 9011 << "AA";
        QTest::newRow("blanks around names") << " chat.example.org:9011 = AA "
                                             << "chat.example.org " << 9011 << "AA";
        QTest::newRow("an entry without fingerprint is skipped")
            << "chat.example.org:9011;chat.example.org=AA"
            << "chat.example.org" << 9011 << "AA";
        QTest::newRow("IPv6 address, own pin") << "[fe80::1]:9011=AA"
                                               << "FE80::1" << 9011 << "AA";
        QTest::newRow("IPv6 address, host's pin") << "fe80::1=AA"
                                                  << "fe80::1" << 9011 << "AA";
        // An older entry for the address fe80::1:9011 is no pin of fe80::1 at port 9011.
        QTest::newRow("IPv6 address ending like a port") << "fe80::1:9011=AA"
                                                         << "fe80::1" << 9011 << "";
    }
    void pinFor()
    {
        QFETCH(QString, pins);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, pinned);
        QCOMPARE(CertificatePins::PinFor(pins, host, port), pinned);
    }

    void withPin_data()
    {
        QTest::addColumn<QString>("pins");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("after");
        QTest::newRow("first pin") << ""
                                   << "Chat.Example.org" << 9011 << "chat.example.org:9011=NEW";
        QTest::newRow("own pin replaced")
            << "chat.example.org:9011=AA;other.example.org:9011=BB"
            << "chat.example.org" << 9011 << "other.example.org:9011=BB;chat.example.org:9011=NEW";
        QTest::newRow("own pin replaced whatever its letter case")
            << "CHAT.example.org:9011=AA"
            << "chat.example.org" << 9011 << "chat.example.org:9011=NEW";
        QTest::newRow("another port's pin kept")
            << "chat.example.org:9443=AA"
            << "chat.example.org" << 9011 << "chat.example.org:9443=AA;chat.example.org:9011=NEW";
        QTest::newRow("the host's pin kept for its other servers")
            << "chat.example.org=AA"
            << "chat.example.org" << 9011 << "chat.example.org=AA;chat.example.org:9011=NEW";
        QTest::newRow("entries it cannot read kept")
            << "junk;;chat.example.org:9011=AA"
            << "chat.example.org" << 9011 << "junk;chat.example.org:9011=NEW";
        QTest::newRow("IPv6 address") << "fe80::1=AA"
                                      << "fe80::1" << 9011 << "fe80::1=AA;[fe80::1]:9011=NEW";
    }
    void withPin()
    {
        QFETCH(QString, pins);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, after);
        const QString written = CertificatePins::WithPin(pins, host, port, QStringLiteral("NEW"));
        QCOMPARE(written, after);
        // What was written is what is read back, for this server and for no other port.
        QCOMPARE(CertificatePins::PinFor(written, host, port), QStringLiteral("NEW"));
        QVERIFY(CertificatePins::PinFor(written, host, port + 1) != QStringLiteral("NEW"));
    }
};

BRELVO_TEST_MAIN(TestCertificatePins)
#include "test_certificatepins.moc"
