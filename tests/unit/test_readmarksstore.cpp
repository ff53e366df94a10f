// The read marks of past chats in their SQLite file, in this test's own data folder.
#include "model/readmarksstore.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// A fresh folder for one case under the test's XDG_DATA_HOME.
QString freshFolder(const QString &name)
{
    const QString path = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/marks-") + name;
    QDir(path).removeRecursively();
    QFile::remove(path);
    QDir().mkpath(path);
    return path;
}

// Reads the file behind the store's back, with a connection of its own.
QStringList readBack(const QString &folder, const QString &sql)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(folder + QStringLiteral("/BrelvoClient.sqlite"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(sql);
            while (q.next())
                out << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return out;
}

const QDateTime first(QDate(2016, 12, 5), QTime(10, 15, 7));

} // namespace

class TestReadMarksStore : public QObject
{
    Q_OBJECT

private slots:
    void firstRunMakesTheTable()
    {
        const QString folder = freshFolder(QStringLiteral("first"));
        ReadMarksStore store;
        QCOMPARE(store.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
        QVERIFY(store.Connected());
        QCOMPARE(store.ErrorText(), QString());
        QVERIFY(!store.IsRead(QStringLiteral("12:C-1001")));
        store.Close();
        // The file holds what the plain CREATE TABLE makes, and nothing else.
        QCOMPARE(readBack(folder, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table'")),
                 QStringList{"CREATE TABLE PrevChatsRead (SiteKeyChatUID TEXT,DateRead TEXT,Primary "
                             "Key(SiteKeyChatUID))"});
        QCOMPARE(readBack(folder, QStringLiteral("SELECT count(*) FROM sqlite_master")), QStringList{"2"});
    }

    void marksLastAcrossStoresAndKeepTheFirstDate()
    {
        const QString folder = freshFolder(QStringLiteral("later"));
        {
            ReadMarksStore store;
            QCOMPARE(store.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
            store.MarkAsRead(QStringLiteral("12:C-1001"), first);
            store.MarkAsRead(QStringLiteral("12:C-1001"), first.addSecs(3600));
        }
        ReadMarksStore later;
        QCOMPARE(later.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
        QVERIFY(later.IsRead(QStringLiteral("12:C-1001")));
        QVERIFY(!later.IsRead(QStringLiteral("12:C-1002")));
        later.Close();
        QCOMPARE(
            readBack(folder, QStringLiteral("SELECT SiteKeyChatUID || '|' || DateRead FROM PrevChatsRead")),
            QStringList{"12:C-1001|2016-12-05 10:15:07"});
    }

    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("single quote") << "12:O'Brien";
        QTest::newRow("double quote") << "12:say \"hi\"";
        QTest::newRow("semicolon and comment") << "12:a;b -- c";
        QTest::newRow("statement") << "x'); DROP TABLE PrevChatsRead;--";
        QTest::newRow("percent and underscore") << "12:%_";
    }

    // Keys come from the server; they are values, never part of a statement.
    void keys()
    {
        QFETCH(QString, key);
        const QString folder = freshFolder(QStringLiteral("keys"));
        ReadMarksStore store;
        QCOMPARE(store.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
        store.MarkAsRead(QStringLiteral("12:plain"), first);
        store.MarkAsRead(key, first);
        QVERIFY(store.IsRead(key));
        QVERIFY(store.IsRead(QStringLiteral("12:plain")));
        QVERIFY(!store.IsRead(QStringLiteral("12:")));
        store.Close();
        QCOMPARE(readBack(folder, QStringLiteral("SELECT SiteKeyChatUID FROM PrevChatsRead ORDER BY rowid")),
                 (QStringList{"12:plain", key}));
    }

    void letterCaseCounts()
    {
        ReadMarksStore store;
        QCOMPARE(store.OpenReadDB(freshFolder(QStringLiteral("case"))),
                 ReadMarksStore::OpenResult::Connected);
        store.MarkAsRead(QStringLiteral("12:abc-1"), first);
        QVERIFY(store.IsRead(QStringLiteral("12:abc-1")));
        QVERIFY(!store.IsRead(QStringLiteral("12:ABC-1")));
    }

    // A plain file where the settings folder belongs: no file can be made there. Nothing is said,
    // nothing is marked, nothing is written.
    void noFolderMeansNoMarks()
    {
        const QString base = freshFolder(QStringLiteral("nofolder"));
        const QString folder = base + QStringLiteral("/BrelvoClient");
        QFile plain(folder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("not a folder");
        plain.close();

        ReadMarksStore store;
        QCOMPARE(store.OpenReadDB(folder), ReadMarksStore::OpenResult::NoFile);
        QVERIFY(!store.Connected());
        QCOMPARE(store.ErrorText(), QString());
        store.MarkAsRead(QStringLiteral("12:C-1001"), first);
        QVERIFY(!store.IsRead(QStringLiteral("12:C-1001")));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QCOMPARE(plain.readAll(), QByteArray("not a folder"));
        QCOMPARE(QDir(base).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"BrelvoClient"});
        QCOMPARE(ReadMarksStore().OpenReadDB(QString()), ReadMarksStore::OpenResult::NoFile);
    }

    // Some other file under the store's name: the table cannot be made, and the database says why.
    void notADatabase()
    {
        const QString folder = freshFolder(QStringLiteral("garbage"));
        QFile file(folder + QStringLiteral("/BrelvoClient.sqlite"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();

        ReadMarksStore store;
        QCOMPARE(store.OpenReadDB(folder), ReadMarksStore::OpenResult::TableError);
        QVERIFY(!store.Connected());
        QVERIFY2(store.ErrorText().contains(QLatin1String("not a database")), qPrintable(store.ErrorText()));
        store.MarkAsRead(QStringLiteral("12:C-1001"), first);
        QVERIFY(!store.IsRead(QStringLiteral("12:C-1001")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(4096, 'x'));
    }

    // Two windows, two connections: closing one leaves the other working, and no connection is left.
    void storesKeepTheirOwnConnection()
    {
        const QString folder = freshFolder(QStringLiteral("two"));
        const QStringList before = QSqlDatabase::connectionNames();
        auto one = std::make_unique<ReadMarksStore>();
        ReadMarksStore two;
        QCOMPARE(one->OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
        QCOMPARE(two.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
        one->MarkAsRead(QStringLiteral("12:C-1"), first);
        one.reset();
        QVERIFY(two.IsRead(QStringLiteral("12:C-1")));
        two.Close();
        QVERIFY(!two.IsRead(QStringLiteral("12:C-1")));
        QCOMPARE(QSqlDatabase::connectionNames(), before);
    }
};

BRELVO_TEST_MAIN(TestReadMarksStore)
#include "test_readmarksstore.moc"
