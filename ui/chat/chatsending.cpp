#include "ui/chat/chatsending.h"

#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <vector>

#include "core/clock.h"
#include "core/debugnotes.h"
#include "core/extensionmethods.h"
#include "model/chattingvisitor.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "session/notranslator.h"
#include "session/translator.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatneighbours.h"
#include "ui/chat/windowchats.h"
#include "ui/common/chatsheets.h"

namespace {

clsGlobals &G()
{
    return *modGlobals::Globals;
}

QString Conn(qint64 connection)
{
    return QString::number(connection);
}

bool StartsWith(const QString &text, const char *start)
{
    return text.startsWith(QLatin1String(start), Qt::CaseInsensitive);
}

// Why a translation the service gave cannot ride along, "" when it can. A translation is text: a
// mark-up character in it would end the translation element early and let the service write
// links or files into the operator's line; and it may not be longer than the operator could type.
QString TranslationRefused(const QString &text, const QString &translation)
{
    if (Translator::WithTranslation(text, translation) == text)
        return {};
    if (translation.contains(QLatin1Char('<')) || translation.contains(QLatin1Char('>'))) {
        DebugNotes::Record(QStringLiteral("Translation failed: the answer holds mark-up"));
        return QStringLiteral("The translation service answered with mark-up instead of text.");
    }
    if (translation.size() > ChatInput::kMaxLength) {
        DebugNotes::Record(
            QStringLiteral("Translation failed: the answer is %1 characters long").arg(translation.size()));
        return QStringLiteral("The translation service answered with more than %1 characters.")
            .arg(ChatInput::kMaxLength);
    }
    return {};
}

// A text in pieces: the pieces that came from outside (survey values, the visitor's and the site's
// names) are never searched for placeholders again; the rest is.
class Pieces
{
public:
    explicit Pieces(const QString &text) { m_pieces.push_back({text, false}); }

    void Replace(const QString &placeholder, const QString &value, bool outside)
    {
        std::vector<Piece> result;
        for (const Piece &piece : m_pieces) {
            if (piece.outside) {
                result.push_back(piece);
                continue;
            }
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = piece.text.indexOf(placeholder, from, Qt::CaseInsensitive);
                if (at < 0 || placeholder.isEmpty())
                    break;
                Add(result, piece.text.mid(from, at - from), false);
                Add(result, value, outside);
                from = at + placeholder.size();
            }
            Add(result, piece.text.mid(from), false);
        }
        m_pieces = std::move(result);
    }

    QString Text() const
    {
        QString text;
        for (const Piece &piece : m_pieces)
            text += piece.text;
        return text;
    }

private:
    struct Piece
    {
        QString text;
        bool outside;
    };
    // Neighbouring pieces of our own are one text, so a placeholder may span them.
    static void Add(std::vector<Piece> &pieces, const QString &text, bool outside)
    {
        if (text.isEmpty())
            return;
        if (!outside && !pieces.empty() && !pieces.back().outside)
            pieces.back().text += text;
        else
            pieces.push_back({text, outside});
    }
    std::vector<Piece> m_pieces;
};

} // namespace

QString ChatSending::TextReplacements(const QString &text, const clsChattingVisitor &chat,
                                      const QDateTime &now)
{
    const clsGlobals &g = G();
    // In the order of the rows; each row works on what the rows before it left. The operator's own
    // texts (his greeting, names and details) are read for the later rows' placeholders; what came
    // from outside is inserted as it stands.
    Pieces pieces(text);
    for (const clsChatSurveyLine &line : chat.ChatSession.PreChatSurveyLines)
        pieces.Replace(QLatin1Char('%') + line.FieldName.toUpper() + QLatin1Char('%'), line.Value, true);
    pieces.Replace(QStringLiteral("%GREETING%"), g.Greeting, false);
    pieces.Replace(QStringLiteral("%NAME%"), chat.Name, true);
    pieces.Replace(QStringLiteral("%MYNAME%"), g.MyName, false);
    pieces.Replace(QStringLiteral("%MYDEPT%"), g.MyDepartment, false);
    const QLocale locale = QLocale::system();
    pieces.Replace(QStringLiteral("%DATE%"), locale.toString(now.date(), QLocale::ShortFormat), false);
    pieces.Replace(QStringLiteral("%TIME%"), locale.toString(now.time(), QLocale::ShortFormat), false);
    pieces.Replace(QStringLiteral("%MYTITLE%"), g.MyTitle, false);
    if (const auto site = chat.Site())
        pieces.Replace(QStringLiteral("%SITENAME%"), site->SiteName, true);
    pieces.Replace(QStringLiteral("%DOMAIN%"), chat.Domain, true);
    pieces.Replace(QStringLiteral("%MYEMAIL%"), g.MyEmail, false);
    pieces.Replace(QStringLiteral("%MYPHONE%"), g.MyPhone, false);
    return pieces.Text();
}

QString ChatSending::CompleteLink(const QString &link, const QString &domain)
{
    QString full = link;
    // A page name alone is a page of the chat's own site.
    if (!StartsWith(full, "http://") && !StartsWith(full, "https://") && !StartsWith(full, "www.") &&
        !full.contains(domain, Qt::CaseInsensitive))
        full = domain.endsWith(QLatin1Char('/')) ? domain + full : domain + QLatin1Char('/') + full;
    return full;
}

ChatSending::ChatSending(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours)
    : m_window(window)
    , m_neighbours(std::move(neighbours))
{}

bool ChatSending::Send(const QString &command)
{
    return m_neighbours->send && m_neighbours->send(command);
}

void ChatSending::SendText()
{
    const auto chat = m_window.GetCurrentChat();
    // One send at a time: a second Return while a sheet or a translation is pending does nothing.
    // A chat that has gone to another operator or ended takes nothing of his.
    if (!chat || m_sending || !WindowChats::TakesLines(chat))
        return;
    const QString text = TextReplacements(chat->ChatSession.OperatorTextToSend, *chat, Clock::Now());
    const QString link = ExtensionMethods::ExtractLink(text);
    m_sending = true;
    QPointer<WindowChats> self(&m_window);
    auto next = [self, chat, text](bool goOn) {
        if (!self)
            return;
        if (!goOn) {
            self->Sending().m_sending = false;
            return;
        }
        self->Sending().SendLines(chat, text);
    };
    if (link.isEmpty())
        next(true);
    else
        SendLink(chat, CompleteLink(link, chat->Domain), next);
}

void ChatSending::SendLink(const std::shared_ptr<clsChattingVisitor> &chat, const QString &offered,
                           std::function<void(bool goOn)> done)
{
    QString link = offered;
    const QString lower = link.toLower();
    if (link.isEmpty() || lower == QLatin1String("http://www") || lower == QLatin1String("http://www.") ||
        lower == QLatin1String("www.")) {
        done(true);
        return;
    }
    // Whatever the text wrote, the visitor's browser is sent a full web address.
    if (!StartsWith(link, "http://") && !StartsWith(link, "https://"))
        link = QStringLiteral("http://") + link;
    QPointer<WindowChats> self(&m_window);
    ChatSheets::Ask(&m_window, ChatSheets::Icon::Question,
                    QStringLiteral("Do you want to send ") + link + QStringLiteral(" as a link?"),
                    QStringLiteral("The visitors browser will be redirected to the above URL."),
                    QStringLiteral("Push Page"), true, [self, chat, link, done](bool push) {
                        if (!self || !push || !WindowChats::TakesLines(chat)) {
                            done(false);
                            return;
                        }
                        done(self->Sending().PushLink(chat, link));
                    });
}

bool ChatSending::PushLink(const std::shared_ptr<clsChattingVisitor> &chat, const QString &link)
{
    const clsChat &session = chat->ChatSession;
    QString command;
    if (session.IsOtherOperator)
        command =
            QStringLiteral("@LINKTOCLIENT:") + Conn(chat->TalkingToConnection) + QLatin1Char(':') + link;
    else if (session.IsMonitoredByMe)
        command = QStringLiteral("@WHISPER:") + Conn(chat->TalkingToConnection) + QLatin1Char(':') +
                  Conn(chat->Connection) + QLatin1Char(':') + link;
    else
        command = QStringLiteral("@LINKTO:") + Conn(chat->Connection) + QLatin1Char(':') + link;
    if (!Send(command)) {
        m_window.TellNotConnected();
        return false;
    }
    chat->ChatSession.AddLineFromOperator(QStringLiteral("Pushed Page: ") + link, G().MyName);
    if (chat == m_window.GetCurrentChat())
        m_window.AddNewLine();
    QStringList sent = G().LinksSent.isEmpty() ? QStringList() : G().LinksSent.split(QLatin1Char('|'));
    if (!ExtensionMethods::InList(sent, link)) {
        sent << link;
        G().LinksSent = sent.join(QLatin1Char('|'));
    }
    return true;
}

void ChatSending::SendLines(const std::shared_ptr<clsChattingVisitor> &chat, QString text)
{
    if (!WindowChats::StillListed(chat)) {
        m_sending = false;
        return;
    }
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (text.isEmpty()) {
        m_sending = false;
        return;
    }
    if (!chat->ChatSession.IsTranslating) {
        SendTextCommand(chat, text);
        return;
    }
    Translator::Request request;
    request.text = text;
    request.fromLanguage = G().MyLanguage;
    request.toLanguage = chat->ChatSession.Language;
    if (const auto site = chat->Site()) {
        request.userName = site->TranslationUserName;
        request.password = site->TranslationPassword;
    }
    QPointer<WindowChats> self(&m_window);
    static NoTranslator none;
    Translator *translator = m_neighbours->translator ? m_neighbours->translator : &none;
    // The draft being translated is the one that goes out: it cannot change until the answer.
    m_window.SetInputBusy(true);
    translator->Translate(request, [self, chat, text](bool ok, QString answer) {
        if (!self)
            return;
        self->SetInputBusy(false);
        if (ok) {
            if (QString refused = TranslationRefused(text, answer); !refused.isEmpty()) {
                ok = false;
                answer = std::move(refused);
            }
        }
        if (!ok) {
            self->Sending().m_sending = false;
            ChatSheets::Ask(self, ChatSheets::Icon::Stop, QStringLiteral("Translation Failed"),
                            answer + QStringLiteral("\nThe text was not sent. It is still in the input box."),
                            QStringLiteral("OK"), false, {});
            return;
        }
        const QString out = Translator::WithTranslation(text, answer);
        if (!WindowChats::TakesLines(chat)) {
            self->Sending().m_sending = false;
            return;
        }
        self->Sending().SendTextCommand(chat, out);
    });
}

void ChatSending::SendTextCommand(const std::shared_ptr<clsChattingVisitor> &chat, const QString &text)
{
    m_sending = false;
    clsChat &session = chat->ChatSession;
    const QString sep = G().Server2018 ? QStringLiteral("\t") : QStringLiteral(":");
    QString command;
    if (session.IsMonitoredByMe)
        command = QStringLiteral("@WHISPER:") + Conn(chat->TalkingToConnection) + sep +
                  Conn(chat->Connection) + sep + text;
    else if (session.IsOtherOperator)
        command = QStringLiteral("@SENDTOCLIENT:") + Conn(chat->Connection) + sep + text;
    else
        command = QStringLiteral("@SENDTO:") + Conn(chat->Connection) + sep + text;
    if (!Send(command)) {
        // Nothing reached the server: no line, and the text stays to be sent again.
        m_window.TellNotConnected();
        return;
    }
    if (session.IsMonitoredByMe) {
        session.AddWhisperLine(text);
    } else {
        session.AddLineFromOperator(text, G().MyName);
        session.IsOperatorTyping = false;
        session.IsTypingByMe = false;
    }
    m_window.LineWentOut(chat);
    const bool current = chat == m_window.GetCurrentChat();
    session.OperatorTextToSend.clear();
    m_window.UpdateListForChat(chat);
    if (current) {
        m_window.txtChat()->clear();
        m_window.txtChat()->setFocus();
    }
}

// ---- Typing status

void ChatSending::Typed()
{
    const auto chat = m_window.GetCurrentChat();
    if (!chat)
        return;
    clsChat &session = chat->ChatSession;
    session.OperatorLastKeyPress = Clock::Now();
    if (!session.IsTypingByMe) {
        session.IsTypingByMe = true;
        SendOperatorTypingStatus();
    }
}

void ChatSending::TypingTimer_Action()
{
    const auto chat = m_window.GetCurrentChat();
    if (!chat)
        return;
    clsChat &session = chat->ChatSession;
    // A pause of more than two seconds, not exactly two.
    if (session.IsTypingByMe && session.OperatorLastKeyPress.msecsTo(Clock::Now()) > 2000) {
        session.IsTypingByMe = false;
        SendOperatorTypingStatus();
    }
}

void ChatSending::SendOperatorTypingStatus()
{
    const auto chat = m_window.GetCurrentChat();
    if (!chat)
        return;
    const clsChat &session = chat->ChatSession;
    // A chat he monitors hears nothing of his keys; nor does one no longer his (gone to another
    // operator or back to the queue, or left by the visitor).
    if (session.IsMonitoredByMe || !WindowChats::TakesLines(chat))
        return;
    const QString conn = Conn(chat->Connection);
    if (session.IsTypingByMe)
        Send((session.IsOtherOperator ? QStringLiteral("@C1:") : QStringLiteral("@1:")) + conn);
    else
        Send((session.IsOtherOperator ? QStringLiteral("@C0:") : QStringLiteral("@0:")) + conn);
}

void ChatSending::StopTyping()
{
    const auto chat = m_window.GetCurrentChat();
    if (chat && chat->ChatSession.IsTypingByMe) {
        chat->ChatSession.IsTypingByMe = false;
        SendOperatorTypingStatus();
    }
}
