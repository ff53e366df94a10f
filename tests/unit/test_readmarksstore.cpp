// The read marks of past chats in their SQLite file, in this test's own data folder.
#include "model/readmarksstore.h"
#include "support/filesizelimit.h"
#include "support/testmain.h"
#include "support/unreplaceable.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// A fresh folder for one case under the test's XDG_DATA_HOME.
QString freshFolder(const QString &name)
{
    // The rows of a data-driven test share one name, so what the row before left behind has to go
    // first.
    const QString path = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/marks-") + name;
    QDir(path).removeRecursively();
    // removeRecursively does nothing when the path is a plain file, and mkpath could not make a
    // folder over one.
    QFile::remove(path);
    QDir().mkpath(path);
    return path;
}

// Reads the file behind the store's back, with a connection of its own.
QStringList readBack(const QString &folder, const QString &sql)
{
    // Gives the first column of each row as text. If the file cannot be opened or the statement
    // fails, the list is empty, which none of the callers expects.
    QStringList out;
    {
        // The inner block ends the life of the connection object and the query before
        // removeDatabase. Qt warns that a connection is still in use if either one is left, and
        // the name could not be cleanly used again.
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

// Stored as the text 2016-12-05 10:15:07, with no time zone.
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
        // The second entry is the index that SQLite makes by itself for a primary key that is not
        // an integer.
        QCOMPARE(readBack(folder, QStringLiteral("SELECT count(*) FROM sqlite_master")), QStringList{"2"});
    }

    void marksLastAcrossStoresAndKeepTheFirstDate()
    {
        const QString folder = freshFolder(QStringLiteral("later"));
        {
            // No Close here: the marks must be in the file when the store is merely destroyed.
            ReadMarksStore store;
            QCOMPARE(store.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
            store.MarkAsRead(QStringLiteral("12:C-1001"), first);
            // An hour later, 11:15:07. The read-back below must still show 10:15:07, so a second
            // mark leaves the row alone and does not replace it.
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
        // Both characters are wildcards in LIKE. A look-up by LIKE would find 12:plain for this
        // key, take it as marked already and leave out the second row.
        QTest::newRow("percent and underscore") << "12:%_";
    }

    // Keys come from the server; they are values, never part of a statement.
    void keys()
    {
        QFETCH(QString, key);
        const QString folder = freshFolder(QStringLiteral("keys"));
        ReadMarksStore store;
        QCOMPARE(store.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
        // Marked first, so that each odd key has a neighbour it could wrongly match or damage.
        store.MarkAsRead(QStringLiteral("12:plain"), first);
        store.MarkAsRead(key, first);
        QVERIFY(store.IsRead(key));
        QVERIFY(store.IsRead(QStringLiteral("12:plain")));
        // The start of a stored key is not a match; the whole key counts.
        QVERIFY(!store.IsRead(QStringLiteral("12:")));
        store.Close();
        // The row order is the order of marking, so this shows that both keys are there once,
        // unchanged and in turn.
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
        // SQLite's = tells upper from lower case by default, while LIKE does not for ASCII
        // letters. Two chats whose UIDs differ only in case must stay two chats.
        QVERIFY(!store.IsRead(QStringLiteral("12:ABC-1")));
    }

    // A plain file where the settings folder belongs: no file can be made there. The store says why
    // (for the window to tell); nothing is marked, nothing is written.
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
        // A single arg fills both places marked %1, as the folder is named twice in the message.
        QCOMPARE(store.ErrorText(),
                 QStringLiteral("the file %1/BrelvoClient.sqlite cannot be opened or made: %1 "
                                "is a file, not a folder")
                     .arg(folder));
        // Marking and asking on a store that did not open must be harmless calls: no mark is kept,
        // even in memory, and the answer is false.
        store.MarkAsRead(QStringLiteral("12:C-1001"), first);
        QVERIFY(!store.IsRead(QStringLiteral("12:C-1001")));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QCOMPARE(plain.readAll(), QByteArray("not a folder"));
        // The plain file is still the only entry, so nothing was made beside it either.
        QCOMPARE(QDir(base).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"BrelvoClient"});
        ReadMarksStore none;
        // An empty folder name is also NoFile but comes without a reason, so a caller cannot count
        // on ErrorText being filled for that result.
        QCOMPARE(none.OpenReadDB(QString()), ReadMarksStore::OpenResult::NoFile);
        QCOMPARE(none.ErrorText(), QString());
    }

    // A settings folder where no file can be made: the store says why, and nothing is marked or
    // written.
    void fileThatCannotBeMade_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("a folder where the file belongs") << "folder"
                                                         << "a folder of that name stands in its place";
        // The %1 is filled in only when the expected text is put together. The row above has none,
        // and arg then leaves its text unchanged.
        QTest::newRow("a folder that cannot be written") << "read-only"
                                                         << "the folder %1 cannot be written";
    }

    void fileThatCannotBeMade()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        const QString folder = freshFolder(QStringLiteral("unmade"));
        const QString path = folder + QStringLiteral("/BrelvoClient.sqlite");
        // Declared outside the branch so that the folder stays locked until the last check. Only
        // one of the two rows fills it.
        std::optional<Unreplaceable> locked;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
            // The file inside shows at the end that the folder in the way was neither emptied nor
            // replaced.
            QVERIFY(QFile(path + QStringLiteral("/inside")).open(QIODevice::WriteOnly));
        } else {
            locked.emplace(folder);
            if (!locked->Active())
                QSKIP("this process can write in any folder");
        }
        // Taken after the obstacle is set up, so the later comparison finds only what the store
        // itself would have added.
        const QStringList before = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

        ReadMarksStore store;
        QCOMPARE(store.OpenReadDB(folder), ReadMarksStore::OpenResult::NoFile);
        QVERIFY(!store.Connected());
        QCOMPARE(store.ErrorText(),
                 QStringLiteral("the file %1 cannot be opened or made: ").arg(path) + why.arg(folder));
        store.MarkAsRead(QStringLiteral("12:C-1001"), first);
        QVERIFY(!store.IsRead(QStringLiteral("12:C-1001")));
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
        if (kind == QLatin1String("folder"))
            QCOMPARE(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"inside"});
    }

    // A file under the store's name that can never hold the marks (no database, a damaged one, a
    // table of another layout) failed every opening: it is kept as ".bad", byte for byte, with any
    // journal beside it, and the marks start afresh in a new file.
    void unusableFileIsMovedAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("damaged pages") << "damaged";
        QTest::newRow("another table of that name") << "foreign";
        QTest::newRow("not a database, with a journal") << "journal";
    }

    void unusableFileIsMovedAside()
    {
        QFETCH(QString, kind);
        const QString folder = freshFolder(QStringLiteral("unusable"));
        const QString path = folder + QStringLiteral("/BrelvoClient.sqlite");
        QFile::remove(path + QStringLiteral(".bad"));
        if (kind == QLatin1String("damaged")) {
            ReadMarksStore store;
            QCOMPARE(store.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
            // Enough keys to make the file longer than 32768 bytes, which the damage below needs.
            for (int i = 0; i < 2000; ++i)
                store.MarkAsRead(QStringLiteral("12:C-%1-with-a-longer-key").arg(i), first);
            // The store has to let go of the file before it is changed from outside.
            store.Close();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.size() > 8 * 4096);
            // Overwrites bytes 16384 to 28671 and leaves the start whole. The file still begins
            // like a database, so the damage shows only when later pages are read.
            file.seek(4 * 4096);
            file.write(QByteArray(3 * 4096, '\xA5'));
        } else if (kind == QLatin1String("foreign")) {
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                // A valid database with the right table name but other columns. CREATE TABLE IF
                // NOT EXISTS would pass over it without an error, so the name alone does not show
                // that the table can be used.
                QVERIFY(
                    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE PrevChatsRead (Id INTEGER, Note TEXT)")));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
            if (kind == QLatin1String("journal")) {
                // SQLite looks for a rollback journal under this name beside its database. One
                // left here would stand next to the new file, which is why it has to be gone after
                // the opening.
                QFile journal(path + QStringLiteral("-journal"));
                QVERIFY(journal.open(QIODevice::WriteOnly));
                journal.write(QByteArray(1024, 'j'));
            }
        }
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // Read before the opening, because afterwards the path belongs to the new file and only
        // the moved one can be compared with these bytes. The files written above were closed at
        // the end of their blocks.
        const QByteArray bytes = original.readAll();
        original.close();

        ReadMarksStore store;
        // The move does not change the result: the caller gets Connected as usual and learns of it
        // only from MovedAside.
        QCOMPARE(store.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
        QCOMPARE(store.MovedAside(), path + QStringLiteral(".bad"));
        QFile bad(store.MovedAside());
        QVERIFY(bad.open(QIODevice::ReadOnly));
        QCOMPARE(bad.readAll(), bytes);
        QCOMPARE(QFile::exists(path + QStringLiteral("-journal")), false);
        QVERIFY(store.MarkAsRead(QStringLiteral("12:C-1001"), first));
        QVERIFY(store.IsRead(QStringLiteral("12:C-1001")));
        store.Close();

        // The next opening finds the new file as it left it.
        ReadMarksStore later;
        QCOMPARE(later.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
        // MovedAside tells of this store's own opening. The .bad file still in the folder does not
        // count.
        QCOMPARE(later.MovedAside(), QString());
        QVERIFY(later.IsRead(QStringLiteral("12:C-1001")));
    }

    // A full disk: the mark is not stored, and MarkAsRead says so with the database's reason.
    void markNotStoredIsSaid()
    {
        const QString folder = freshFolder(QStringLiteral("full"));
        ReadMarksStore store;
        QCOMPARE(store.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
        // Stored while there is room, for the check below that a known key succeeds without a
        // write.
        QVERIFY(store.MarkAsRead(QStringLiteral("12:C-1"), first));
        {
            // One byte per file is too little for any database page. The limit holds until the end
            // of this block.
            FileSizeLimit full(1);
            QVERIFY(full.Active());
            QVERIFY(!store.MarkAsRead(QStringLiteral("12:C-2"), first));
            QVERIFY(!store.ErrorText().isEmpty());
            // A mark already there needs no room.
            QVERIFY(store.MarkAsRead(QStringLiteral("12:C-1"), first));
        }
        // The failed mark must not live on in the open connection, or it would look read now and
        // be unread at the next start.
        QVERIFY(!store.IsRead(QStringLiteral("12:C-2")));
        // The same store takes the same key once there is room, without being opened again.
        QVERIFY(store.MarkAsRead(QStringLiteral("12:C-2"), first));
        QVERIFY(store.IsRead(QStringLiteral("12:C-2")));
    }

    // Two windows, two connections: closing one leaves the other working, and no connection is left.
    void storesKeepTheirOwnConnection()
    {
        const QString folder = freshFolder(QStringLiteral("two"));
        // Other connections may exist already, so the end is compared with this list and not with
        // an empty one.
        const QStringList before = QSqlDatabase::connectionNames();
        // Held by pointer so that it can be destroyed in the middle of the test while the other
        // store stays open.
        auto one = std::make_unique<ReadMarksStore>();
        ReadMarksStore two;
        QCOMPARE(one->OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
        QCOMPARE(two.OpenReadDB(folder), ReadMarksStore::OpenResult::Connected);
        one->MarkAsRead(QStringLiteral("12:C-1"), first);
        one.reset();
        // Written through the first connection and read through the second, which was opened
        // before the mark was made: the answer comes from the file and not from a list loaded at
        // opening.
        QVERIFY(two.IsRead(QStringLiteral("12:C-1")));
        two.Close();
        // After Close the answer is false although the mark is still in the file.
        QVERIFY(!two.IsRead(QStringLiteral("12:C-1")));
        // The second store is closed but still alive here, so Close itself has to remove the
        // connection name and cannot leave that to the destructor.
        QCOMPARE(QSqlDatabase::connectionNames(), before);
    }
};

BRELVO_TEST_MAIN(TestReadMarksStore)
#include "test_readmarksstore.moc"
