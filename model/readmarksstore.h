#pragma once
// The read marks of past chats: which chats the operator has opened from the chats list on this
// computer, kept across runs in the SQLite file "BrelvoClient.sqlite" of the settings folder. Only
// the chats list reads and writes it. Every failure leaves the list working with no marks. A file
// that is damaged or no read-marks database at all is moved aside (".bad") and a fresh one made.
#include <QDateTime>
#include <QSet>
#include <QString>

class ReadMarksStore
{
public:
    enum class OpenResult {
        Connected,
        // The file could be neither opened nor created: nothing is shown, nothing stored. ErrorText
        // says why (empty when no folder was given).
        NoFile,
        // The table could not be made; ErrorText holds the database's own message.
        TableError
    };

    ReadMarksStore();
    ~ReadMarksStore();
    ReadMarksStore(const ReadMarksStore &) = delete;
    ReadMarksStore &operator=(const ReadMarksStore &) = delete;

    static QString FileName() { return QStringLiteral("BrelvoClient.sqlite"); }

    // Opens (or creates) the file in folder and makes the table when it is missing. A file that is
    // no database, a damaged one, or one whose table is not the read marks' is renamed to
    // "BrelvoClient.sqlite.bad" (replacing an older one) and a fresh file made in its place.
    OpenResult OpenReadDB(const QString &folder);
    // The path the last OpenReadDB moved a damaged or foreign file to; empty when it moved none.
    QString MovedAside() const { return m_movedAside; }
    bool Connected() const { return m_connected; }
    QString ErrorText() const { return m_error; }

    // Whether a mark is stored under exactly that key (letter case counts).
    bool IsRead(const QString &key) const;
    // Every key with a mark, in one query: for listing a day of many chats, where a query per row
    // would take seconds. Empty when not connected.
    QSet<QString> ReadKeys() const;
    // Stores a mark at `when` unless one is there: the first opening is the one remembered. False
    // when the store is connected but the mark could not be stored (a full disk, a file locked or
    // read-only); ErrorText then says why. True otherwise, also when not connected.
    bool MarkAsRead(const QString &key, const QDateTime &when);
    // Closes the file; the store can be opened again.
    void Close();

private:
    enum class Check { Good, Unusable, Damaged };
    // Opens the file and makes the table; Damaged when the file is no usable read-marks database.
    Check openFile(const QString &path, OpenResult *result);
    void dropConnection();

    // One connection per store, so that two windows never share one.
    QString m_connection;
    bool m_connected = false;
    QString m_error;
    QString m_movedAside;
};
