/*
 * Tests the credential stores through their shared Read and Write: the in-memory one as a key is
 * written, emptied and made unreachable, and the keychain one when no session bus can be reached.
 * Read returns its outcome and hands the value out through a pointer.
 */
#include <QtTest>

#include "platform/credentialstore.h"
#include "support/testmain.h"

class TestCredentialStore : public QObject
{
    Q_OBJECT
private slots:
    void memoryStore();
    void systemStoreAbsent();
};

void TestCredentialStore::memoryStore()
{
    MemoryCredentialStore store;
    QString value;
    QCOMPARE(store.Read(QStringLiteral("k"), &value), CredentialStore::ReadResult::NotFound);
    QVERIFY(store.Write(QStringLiteral("k"), QStringLiteral("v")));
    QCOMPARE(store.Read(QStringLiteral("k"), &value), CredentialStore::ReadResult::Found);
    QCOMPARE(value, QStringLiteral("v"));
    // Writing an empty value removes the key: the next read says NotFound, not Found with an empty
    // value.
    QVERIFY(store.Write(QStringLiteral("k"), QString()));
    QCOMPARE(store.Read(QStringLiteral("k"), &value), CredentialStore::ReadResult::NotFound);
    store.SetAvailable(false);
    QCOMPARE(store.Read(QStringLiteral("k"), &value), CredentialStore::ReadResult::Unavailable);
    QVERIFY(!store.Write(QStringLiteral("k"), QStringLiteral("v")));
}

// With no session bus there is no Secret Service: the store must say so promptly, never hang, and
// then refuse writes instead of pretending to keep a password.
void TestCredentialStore::systemStoreAbsent()
{
    // Set before the store is created, so that its first access already meets the address that
    // leads nowhere.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brelvo-test-bus");
    KeychainCredentialStore store(QStringLiteral("BrelvoClientTest"), 5000);
    QElapsedTimer t;
    t.start();
    QString value = QStringLiteral("untouched");
    QCOMPARE(store.Read(QStringLiteral("ServerPassword"), &value), CredentialStore::ReadResult::Unavailable);
    QVERIFY(t.elapsed() < 6000);
    QCOMPARE(value, QStringLiteral("untouched"));
    QVERIFY(!store.Write(QStringLiteral("ServerPassword"), QStringLiteral("x")));
}

BRELVO_TEST_MAIN(TestCredentialStore)
#include "test_credentialstore.moc"
