#pragma once
// The chats model: every chat the client knows of (clsChattingVisitors, clsChattingVisitor), each
// with its session (clsChat): the transcript (clsChatLine), the survey and wrap-up answers
// (clsChatSurveyLine), the typing and waiting flags, and the chat record that rebuilds it all.
//
// Lists are 0-based in C++ and keep the order of arrival; where a position is reported (as by
// IndexFromChatUID) it counts from 1, so that 0 can mean "none", and position n is List()[n - 1].
// Plain data over QtCore: the pages built from these classes live beside them, not in windows.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class clsSite;
class clsVisitDetail;

// One line of a transcript. The line's text may carry link or translation mark-up, which is read
// when the line is shown, never here.
class clsChatLine
{
public:
    QString ChatText;
    // True for the operator side (this operator, another operator, a whisper); false for the
    // visitor, or the other operator of an operator-to-operator chat.
    bool Operator = false;
    QString OperatorName;
    // The time as display text in the user's format.
    QString Time;
    bool Whispered = false;
    QString VisitorName;
    // No operation sets it: a translation travels inside ChatText.
    bool Translated = false;
    bool IsLink = false;
    // The e-mail address that the visitor left with a message.
    bool IsEmail = false;
    // Further text of the line before it (a message of several lines).
    bool Continuation = false;

    // The line's block for a transcript page: speaker heading (none for a continuation) and text,
    // every outside text escaped. A line whose text carries link mark-up is marked IsLink here.
    QString LineAsHTML();
};

// One row of a pre-chat survey, post-chat survey or wrap-up.
class clsChatSurveyLine
{
public:
    QString FieldName;
    // May hold CR LF.
    QString Value;

    // The survey row of a transcript page, label and value escaped.
    QString LineAsHTML() const;
    // The same row under a grey rule (the first post-chat row of the full transcript).
    QString LineAsHTMLWithTopBorder() const;
};

// One chat session as the client holds it. Owned by exactly one clsChattingVisitor (its
// ChatSession) for that entry's whole life.
class clsChat
{
public:
    // A new session: empty lists, waiting for the operator, its dates at the current moment.
    clsChat();

    QList<clsChatLine> List;
    int ListCount() const { return int(List.size()); }

    bool IsTyping = false;
    // The other operator types: of an operator-to-operator chat, or the holder of a monitored one.
    bool IsOperatorTyping = false;
    // This operator types in the chat window's input for this chat (reported to the server).
    bool IsTypingByMe = false;
    bool IsOtherOperator = false;
    bool IsMonitoredByMe = false;
    bool IsFinishedByVisitor = false;
    QDateTime OperatorLastKeyPress;
    QString OperatorTextToSend;
    bool IsWaitingForResponse = true;
    QString LeftMessageText;
    QString LeftMessageEmail;
    // The chat's key. Must not change while the chat is in a clsChattingVisitors list.
    QString ChatUID;
    bool HasStartedChatting = false;
    QDateTime StartDate;
    QList<clsChatSurveyLine> PreChatSurveyLines;
    int PreChatSurveyListCount() const { return int(PreChatSurveyLines.size()); }
    bool CloseOnUnload = false;
    bool IsTranslating = false;
    QString Language;
    bool PreviousChatsReceived = false;
    QString PreviousChats;
    QList<clsChatSurveyLine> PostChatSurveyLines;
    int PostChatSurveyListCount() const { return int(PostChatSurveyLines.size()); }
    QString UploadingFile;
    QString WrapUpMessage;
    // The choices, separated by "|".
    QString WrapUpOptions;
    bool WrapUpRequired = false;
    QString WrapUpShow;
    QString WrapUpType;
    bool WrapUpDone = false;
    QString WrapUpValue;
    bool WrapUpEnabled = false;
    bool IsClosing = false;
    QList<clsChatSurveyLine> WrapUpLines;
    int WrapUpLinesCount() const { return int(WrapUpLines.size()); }
    QString PreviewMessage;
    // Null until the first preview arrives.
    QDateTime PreviewReceived;

    // The line adders. Texts, names and URLs are stored as given; each line gets the current time.
    void AddLineFromOperator(const QString &text, const QString &operatorName);
    void AddLineFromVisitor(const QString &text, const QString &visitorName);
    // A whisper of this operator (Globals.MyName) to the operator who holds a monitored chat.
    void AddWhisperLine(const QString &text);
    void AddLineWhisperFromOperator(const QString &text, const QString &operatorName);
    void AddLinkFromVisitor(const QString &url, const QString &visitorName, const QString &linkName);
    void AddLinkFromOperator(const QString &url, const QString &operatorName, const QString &linkName);

    // Replaces the pre-chat rows with the "field" elements of a "@PRECHATSURVEY" text.
    void PreChatSurveyReceived(const QString &data);
    // Contact details read from the pre-chat rows; empty when none is found.
    QString FindEmailAddress() const;
    QString FindCompanyName() const;
    QString FindDepartment() const;

    // Reads a whole chat record ("@CURRENTCHAT", "@MONITOREDCHAT", "@PREVCHAT"): rebuilds the
    // transcript and the left message, and takes the survey and wrap-up rows. A record that is not
    // a chat record changes nothing.
    void CurrentChatReceived(const QString &data);

    // The chat window's page: survey rows, the wrap-up form, the lines and the typing preview, every
    // line ending CR LF. Reading it marks link lines (clsChatLine::LineAsHTML).
    QString ChatHTML();
    // The wrap-up form, or "" when the chat has none or it is not yet due.
    QString WrapUpHTML() const;

    // Time texts of transcript lines, in the user's formats.
    static QString ShortTimeText(const QDateTime &when);
    // The long date, one blank, the long time (without a time zone name).
    static QString LongDateTimeText(const QDateTime &when);

private:
    // The name of operator number `number` (counted from 1) in a ","-separated names text; the
    // whole text when it holds no ","; nothing when the number names no element.
    static std::optional<QString> ThisOperator(const QString &names, qint64 number);
    // A survey value as stored: every "%CRLF%" (any letter case) becomes CR LF.
    static QString SurveyValue(QString value);
    void appendLine(clsChatLine line);
};

// One chat as the lists show it, with its session and the visit detail of its visitor. Windows
// hold entries by shared_ptr and may keep one after the list has dropped it.
class clsChattingVisitor
{
public:
    clsChattingVisitor();

    // The visitor's connection number; for an operator-to-operator chat, the other operator's.
    // Changes only through clsChattingVisitors::UpdateChatter while the entry is in the list.
    qint64 Connection = 0;
    // Changes only through clsChattingVisitors::UpdateChatter while the entry is in the list.
    QString IPAddress;
    QString Name;
    // The domain of the chat's site (see Site()).
    QString Domain;
    qint64 SecondsSinceLast = 0;
    // The operator who has the chat; 0 while it waits.
    qint64 TalkingToConnection = 0;
    QString Department;
    QString Language;
    bool Translating = false;
    // Names of the monitoring operators, one text; empty when nobody monitors.
    QString MonitoredBy;
    QString WantsSkills;
    // May be empty. With the site key and the IP address it names the visitor.
    QString VisitorUserName;
    // From when the waiting time counts.
    QDateTime ConnectedDate;
    clsChat ChatSession;
    bool Notified30 = false;
    qint64 Notified60 = 0;
    bool VisitDetailReceived = false;
    std::shared_ptr<clsVisitDetail> VisitDetail;
    qint64 VisitNumber = 0;

    // The first monitored site whose domain is Domain (letter case ignored); null when none.
    std::shared_ptr<clsSite> Site() const;

    // ---- Display texts, computed on every read (model/chattexts.cpp)
    // The operator who has the chat, or the operators of a past chat; "" when unknown.
    QString TalkingToOperatorName() const;
    // Whole seconds the visitor has waited: frozen once this operator's chat has started, 0 for a
    // chat of another operator or one this operator monitors.
    qint64 WaitedForSeconds() const;
    // WaitedForSeconds in words ("1 Minute 5 Seconds"); "" for 0.
    QString WaitedFor() const;
    // The visitor's name, cut as list cells are, with " (Finished)", " (Typing)" and " (Waiting)"
    // marks.
    QString ListName() const;
    // The chat window's line about the chat.
    QString ListFullName() const;
    // The visitor's country, escaped for HTML; "&nbsp;" while unknown. Kept once found.
    QString GeoIP() const;

    // This chat's box on the chats board (model/chatboard.cpp), its box and waiting element ids
    // made from boxId (clsChattingVisitors::BoardId; the connection number when empty); ends with
    // a line end.
    QString HTMLBox(const QString &boxId = QString()) const;

    // ---- Past chats and transcript pages (model/transcript.cpp)
    // Fills a fresh entry from the header of a past-chat record; missing fields read as empty.
    void UpdateForPreviousChat(const QString &data);
    // The previous-chat window's page (chat page head, facts, surveys, wrap-up, lines).
    QString ChatHTMLForPrevious();
    // A page of its own for mails and tickets: no scripts, body tag exactly "<body>".
    QString ChatHTMLForEmail();
    // The default subject of a mail or ticket about the chat; one line, whatever the names hold.
    QString EmailSubject() const;

    // The visitor's distinct keywords, sorted, without the names of the people in the chat and of
    // the logged-in operators, joined by single blanks (model/chatkeywords.cpp).
    QString Keywords() const;

    // Chat states as the lists use them.
    bool IsWaiting() const { return TalkingToConnection == 0; }
    bool IsFinished() const { return ChatSession.IsFinishedByVisitor; }
    bool IsOperatorToOperator() const { return ChatSession.IsOtherOperator; }

private:
    QString ChatHTMLFull();

    // The operator names of a past chat (UpdateForPreviousChat).
    QString PreviousChatOperatorName;
    // The country text once found (GeoIP).
    mutable QString strGeoIP;
};

// Every chat the client knows of, in order of arrival. Lookups by chat UID, connection number and
// IP address go through hash indexes; the first entry in list order still wins.
class clsChattingVisitors
{
public:
    clsChattingVisitors() = default;
    clsChattingVisitors(const clsChattingVisitors &) = delete;
    clsChattingVisitors &operator=(const clsChattingVisitors &) = delete;

    const QList<std::shared_ptr<clsChattingVisitor>> &List() const { return m_list; }
    int ListCount() const { return int(m_list.size()); }

    // "@VISITORS": ESC-separated records; empty ones and those beginning "~" are skipped. Chats
    // that the data does not name stay.
    void Update(const QString &data);
    // "@CEV": one TAB-separated record. Returns the entry's connection number when an entry that
    // already existed and was waiting has just been taken; otherwise 0. A record without a chat UID
    // or with fewer than 13 fields changes nothing.
    qint64 UpdateChatter(const QString &record);
    // Appends an entry made elsewhere (an operator-to-operator chat). Set its ChatSession.ChatUID
    // and Connection first.
    void Append(const std::shared_ptr<clsChattingVisitor> &entry);
    void RemoveChatter(const QString &chatUID);
    // Removes every finished and every operator-to-operator entry.
    void RemoveAllFinished();
    // What ending every chat at once tells the server, in list order: "@STOPMONITOR:" for a chat
    // monitored here; for one held by operator me that the visitor has not left and that is not
    // an operator-to-operator chat, "@CLOSECHAT:" when close, else "@LEAVE:"; nothing for the rest.
    QStringList CloseAllCommands(bool close, qint64 me) const;

    // The position (from 1) of the first entry with that chat UID; 0 when none.
    int IndexFromChatUID(const QString &chatUID) const;
    std::shared_ptr<clsChattingVisitor> ChattingVisitorFromChatUID(const QString &chatUID) const;
    // The first visitor chat of that connection that is neither finished nor closing; failing
    // that, the first closing one that is not finished.
    std::shared_ptr<clsChattingVisitor> ChattingVisitorFromConnection(qint64 connection) const;
    // The first operator-to-operator chat with the operator of that connection.
    std::shared_ptr<clsChattingVisitor> ChattingOperatorFromConnection(qint64 connection) const;
    // The first chat of the visitor with that site key, IP address and user name; an empty user name
    // on either side matches any. Entries whose Domain names no site are never found.
    std::shared_ptr<clsChattingVisitor>
    ChattingVisitorFromIP(const QString &siteKey, const QString &ipAddress, const QString &userName) const;

    // Chats of this operator that the visitor has not ended.
    int MyTotalCurrentChats() const;
    // Visitor chats that wait to be taken, not finished and not monitored by this operator.
    int MyTotalPendingChats() const;

    // The chats board: one box per chat except operator-to-operator chats (model/chatboard.cpp).
    QString HTML() const;
    // The id of the chat's box on the board HTML() builds: the connection number, with "_2", "_3"…
    // for a later box of the same connection (a visitor who left and came back), so that every box
    // has an id of its own. Empty for a chat the board does not show.
    QString BoardId(const clsChattingVisitor &chat) const;
    // BoardId of every chat the board shows, found in one walk of the list.
    QHash<const clsChattingVisitor *, QString> BoardIds() const;

private:
    struct Indexed
    {
        quint64 sequence = 0;
        QString chatUID;
        qint64 connection = 0;
        QString ipAddress;
    };
    using Entry = std::shared_ptr<clsChattingVisitor>;
    using Bucket = QList<Entry>;

    void index(const Entry &entry);
    void reindex(const Entry &entry);
    void unindex(const Entry &entry);
    template<typename Match> Entry firstIn(const Bucket &bucket, Match match) const;

    QList<std::shared_ptr<clsChattingVisitor>> m_list;
    QHash<const clsChattingVisitor *, Indexed> m_indexed;
    QHash<QString, Bucket> m_byChatUID;
    QHash<qint64, Bucket> m_byConnection;
    QHash<QString, Bucket> m_byIPAddress;
    quint64 m_nextSequence = 0;
};

// The entry of the bucket that matches and came first in the list.
template<typename Match>
clsChattingVisitors::Entry clsChattingVisitors::firstIn(const Bucket &bucket, Match match) const
{
    Entry best;
    quint64 bestSequence = 0;
    for (const Entry &e : bucket) {
        const quint64 sequence = m_indexed.value(e.get()).sequence;
        if ((!best || sequence < bestSequence) && match(*e)) {
            best = e;
            bestSequence = sequence;
        }
    }
    return best;
}
