#include "model/readmarksstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "core/debugnotes.h"

namespace {

// The stored schema is that of the plain CREATE TABLE; "IF NOT EXISTS" spares reading an
// "already exists" error out of the driver's message.
const char kCreate[] = "CREATE TABLE IF NOT EXISTS PrevChatsRead (SiteKeyChatUID TEXT,DateRead TEXT,Primary "
                       "Key(SiteKeyChatUID));";

// SQLite's own codes for a file that is no database and for a damaged one.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

bool damagedFile(const QSqlError &error)
{
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number) & 0xff;
    return number && (code == kSqliteCorrupt || code == kSqliteNotADatabase);
}

QString errorText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// Why the file at path could be neither opened nor made, in the operator's terms where the cause is
// plain to see.
QString cannotOpen(const QString &path, const QSqlError &error)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    QString why;
    if (file.isDir())
        why = QStringLiteral("a folder of that name stands in its place");
    else if (folder.exists() && !folder.isDir())
        why = QStringLiteral("%1 is a file, not a folder").arg(folder.filePath());
    else if (!folder.exists())
        why = QStringLiteral("the folder %1 does not exist").arg(folder.filePath());
    else if (!file.exists() && !folder.isWritable())
        why = QStringLiteral("the folder %1 cannot be written").arg(folder.filePath());
    else
        why = errorText(error);
    return QStringLiteral("the file %1 cannot be opened or made: %2").arg(path, why);
}

// The files SQLite keeps beside a database: a journal left there would be played into a fresh file.
const char *const kCompanions[] = {"-journal", "-wal", "-shm"};

// Renames the database file (and what SQLite keeps beside it) to ".bad", replacing an older one.
bool moveAside(const QString &path, const QString &bad)
{
    QFile::remove(bad);
    if (!QFile::rename(path, bad))
        return false;
    for (const char *suffix : kCompanions) {
        const QString companion = path + QLatin1String(suffix);
        if (QFile::exists(companion)) {
            QFile::remove(bad + QLatin1String(suffix));
            if (!QFile::rename(companion, bad + QLatin1String(suffix)))
                QFile::remove(companion);
        }
    }
    return true;
}

} // namespace

ReadMarksStore::ReadMarksStore()
    : m_connection(QStringLiteral("ReadMarks-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

ReadMarksStore::~ReadMarksStore()
{
    Close();
}

ReadMarksStore::OpenResult ReadMarksStore::OpenReadDB(const QString &folder)
{
    Close();
    m_error.clear();
    m_movedAside.clear();
    if (folder.isEmpty())
        return OpenResult::NoFile;
    const QString path = QDir(folder).filePath(FileName());
    OpenResult result = OpenResult::NoFile;
    if (openFile(path, &result) != Check::Damaged)
        return result;

    // A file that can never hold the marks would fail every opening: it is kept aside for whoever
    // wants to look, and the marks start afresh.
    const QString bad = path + QStringLiteral(".bad");
    if (!moveAside(path, bad)) {
        DebugNotes::Record(QStringLiteral("The read marks file %1 is damaged (%2) and cannot be moved aside.")
                               .arg(path, m_error));
        return OpenResult::TableError;
    }
    DebugNotes::Record(QStringLiteral("The read marks file %1 was damaged or of another program (%2); it is "
                                      "kept as %3 and a new one is made.")
                           .arg(path, m_error, bad));
    m_movedAside = bad;
    m_error.clear();
    if (openFile(path, &result) == Check::Damaged)
        return OpenResult::TableError;
    return result;
}

ReadMarksStore::Check ReadMarksStore::openFile(const QString &path, OpenResult *result)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            m_error = cannotOpen(path, db.lastError());
            db = QSqlDatabase();
            dropConnection();
            *result = OpenResult::NoFile;
            return Check::Unusable;
        }
        QSqlQuery query(db);
        Check check = Check::Good;
        if (!query.exec(QString::fromLatin1(kCreate))) {
            m_error = errorText(query.lastError());
            check = damagedFile(query.lastError()) ? Check::Damaged : Check::Unusable;
        } else if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
            // Damaged, or only busy (another program holds a lock): only damage moves it aside.
            m_error = errorText(query.lastError());
            check = damagedFile(query.lastError()) ? Check::Damaged : Check::Unusable;
        } else if (!query.next() || query.value(0).toString() != QLatin1String("ok")) {
            // The header was readable, the pages behind it are not.
            m_error =
                query.isValid() ? query.value(0).toString() : QStringLiteral("the check found it damaged");
            check = Check::Damaged;
        } else if (query.exec(QStringLiteral("PRAGMA table_info(PrevChatsRead)"))) {
            // A table of that name made by something else: no mark could be stored in it.
            QSet<QString> columns;
            while (query.next())
                columns.insert(query.value(1).toString().toLower());
            if (!columns.contains(QStringLiteral("sitekeychatuid")) ||
                !columns.contains(QStringLiteral("dateread"))) {
                m_error = QStringLiteral("its table PrevChatsRead is not that of the read marks");
                check = Check::Damaged;
            }
        }
        if (check != Check::Good) {
            query = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            dropConnection();
            *result = OpenResult::TableError;
            return check;
        }
    }
    m_connected = true;
    *result = OpenResult::Connected;
    return Check::Good;
}

void ReadMarksStore::dropConnection()
{
    QSqlDatabase::removeDatabase(m_connection);
}

bool ReadMarksStore::IsRead(const QString &key) const
{
    if (!m_connected)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT SiteKeyChatUID FROM PrevChatsRead WHERE SiteKeyChatUID = ?"));
    query.addBindValue(key);
    if (!query.exec())
        return false;
    return query.next();
}

QSet<QString> ReadMarksStore::ReadKeys() const
{
    QSet<QString> keys;
    if (!m_connected)
        return keys;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT SiteKeyChatUID FROM PrevChatsRead")))
        return keys;
    while (query.next())
        keys.insert(query.value(0).toString());
    return keys;
}

bool ReadMarksStore::MarkAsRead(const QString &key, const QDateTime &when)
{
    if (!m_connected || IsRead(key))
        return true;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("INSERT INTO PrevChatsRead (SiteKeyChatUID, DateRead) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (query.exec())
        return true;
    // Written in between by another window: the mark is there.
    if (IsRead(key))
        return true;
    m_error = errorText(query.lastError());
    return false;
}

void ReadMarksStore::Close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connected = false;
}
