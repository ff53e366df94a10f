#pragma once
// A chat session (clsChat): the transcript (clsChatLine), the survey and wrap-up answers
// (clsChatSurveyLine), the typing and waiting flags, and the chat record that rebuilds it all.
// Plain data over QtCore: the pages built from it live beside it, not in windows.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "model/chatline.h"
#include "model/chatsurveyline.h"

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
    // OperatorTextToSend is the greeting the chat window put in, as the operator left it.
    bool OperatorTextIsGreeting = false;
    // The chat waits for the operator (clsChattingVisitors::ReachedMe): its place in the order chats
    // reached him, earliest lowest; 0 while it waits for nothing of his. Only the chats model
    // changes it.
    qint64 WaitingOrder() const { return m_waitingOrder; }
    // When it began to wait; invalid while it does not.
    QDateTime WaitingSince() const { return m_waitingSince; }
    // A reminder has named it since it began to wait.
    bool WaitingReminded() const { return m_waitingReminded; }
    // The chat window has put in its greeting and asked the server for its visit and previous chats
    // in this session.
    bool WindowPrepared = false;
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

    // The visitor has ended the chat: nobody types in it and it waits for no answer any more.
    void EndedByVisitor();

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
    // a chat record changes nothing and gives false.
    bool CurrentChatReceived(const QString &data);
    // A line of the transcript is the operator's of that name (a whisper is not a line to the
    // visitor).
    bool HasLineFrom(const QString &operatorName) const;

    // The chat window's page: survey rows, the wrap-up form, the lines and the typing preview, every
    // line ending CR LF. Reading it marks link lines (clsChatLine::LineAsHTML).
    QString ChatHTML();
    // The page's part above the lines: the survey rows and, in a chat of this operator's own, the
    // wrap-up form.
    QString ChatHTMLTop() const;
    // The lines from index `from` on, as the page shows them (every line ending CR LF). Reading them
    // marks link lines, as ChatHTML does.
    QString LinesHTML(qsizetype from);
    // The wrap-up form, or "" when the chat has none or it is not yet due.
    QString WrapUpHTML() const;

    // Time texts of transcript lines, in the user's formats.
    static QString ShortTimeText(const QDateTime &when);
    // The long date, one blank, the long time (without a time zone name).
    static QString LongDateTimeText(const QDateTime &when);

private:
    friend class clsChattingVisitors;
    qint64 m_waitingOrder = 0;
    QDateTime m_waitingSince;
    bool m_waitingReminded = false;
    // It began to wait when a session's first chats list named it his, with nothing known of his
    // lines in it: its current lines decide (clsChattingVisitors::CurrentLinesCame).
    bool m_waitingUntilLinesCome = false;

    // The name of operator number `number` (counted from 1) in a ","-separated names text; the
    // whole text when it holds no ","; nothing when the number names no element.
    static std::optional<QString> ThisOperator(const QString &names, qint64 number);
    // A survey value as stored: every "%CRLF%" (any letter case) becomes CR LF.
    static QString SurveyValue(QString value);
    void appendLine(clsChatLine line);
};
