#include "model/readmarksstore.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// The stored schema is that of the plain CREATE TABLE; "IF NOT EXISTS" spares reading an
// "already exists" error out of the driver's message.
const char kCreate[] = "CREATE TABLE IF NOT EXISTS PrevChatsRead (SiteKeyChatUID TEXT,DateRead TEXT,Primary "
                       "Key(SiteKeyChatUID));";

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
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(QDir(folder).filePath(FileName()));
        if (folder.isEmpty() || !db.open()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            return OpenResult::NoFile;
        }
        QSqlQuery create(db);
        if (!create.exec(QString::fromLatin1(kCreate))) {
            m_error = create.lastError().databaseText();
            if (m_error.isEmpty())
                m_error = create.lastError().text();
            create = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            return OpenResult::TableError;
        }
    }
    m_connected = true;
    return OpenResult::Connected;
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

void ReadMarksStore::MarkAsRead(const QString &key, const QDateTime &when)
{
    if (!m_connected || IsRead(key))
        return;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("INSERT INTO PrevChatsRead (SiteKeyChatUID, DateRead) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // A failed insert (file locked or read-only) leaves the chat unmarked; nothing to tell.
    query.exec();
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
