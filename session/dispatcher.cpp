#include "session/dispatcher.h"

#include <QHash>

#include <algorithm>
#include <system_error>
#include <utility>

#include "core/debugnotes.h"
#include "core/numbers.h"
#include "model/autobusy.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "model/skills.h"
#include "model/unsentdrafts.h"
#include "model/visitorlistbuilder.h"
#include "model/visitors.h"
#include "session/framing.h"

namespace {

clsGlobals &G()
{
    return *modGlobals::Globals;
}

const QString kMask = QStringLiteral("********");

qint64 Val(const QString &text)
{
    return leadingInt(text);
}

QString MaskTabFields(const QString &data, std::initializer_list<int> positions)
{
    QStringList fields = data.split(QLatin1Char('\t'));
    // An empty field stays empty: the mask stands for a secret, not for a field.
    for (int i : positions) {
        if (i < fields.size() && !fields[i].isEmpty())
            fields[i] = kMask;
    }
    return fields.join(QLatin1Char('\t'));
}

// Site settings lines "KEY=value": the values of the password keys.
QString MaskSiteSettings(const QString &data)
{
    static const QStringList secretKeys = {QStringLiteral("UTPASSWORD"), QStringLiteral("COBROWSEPASSWORD"),
                                           QStringLiteral("VIDEOCHATPASSWORD")};
    QStringList lines = data.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (secretKeys.contains(line.left(eq).trimmed().toUpper()) && !line.mid(eq + 1).isEmpty())
            line = line.left(eq + 1) + kMask;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void ServerDispatcher::NoteUnset(const char *name)
{
    const QString port = QLatin1String(name);
    if (m_unsetNoted.contains(port))
        return;
    m_unsetNoted.insert(port);
    DebugNotes::Record(QStringLiteral("not built yet: ") + port);
}

// ---------------------------------------------------------------- the command table

const QList<ServerDispatcher::Row> &ServerDispatcher::Table()
{
    using D = ServerDispatcher;
    using C = Command;
    // One row per word, in the order the words are tested.
    static const QList<Row> rows = {
        {"@TLSHELLO", [](D &d, const C &) { if (d.handshake) d.handshake->TLSHello(); }},
        {"@HELLO", [](D &d, const C &c) { if (d.handshake) d.handshake->Hello(c.data); }},
        {"@SESSION",
         [](D &d, const C &c) {
             if (d.handshake)
                 d.handshake->UpdateSessionInfo(c.data);
             // The login line went out plain; everything after it is Base64 both ways.
             G().ServerBase64 = true;
         }},
        {"@CONNECTED", [](D &d, const C &) { if (d.handshake) d.handshake->Connected(); }},
        {"@SITES",
         [](D &d, const C &c) {
             if (d.handshake)
                 d.handshake->GetSites(c.data);
             d.Send(QStringLiteral("@GETSKILLS"));
         }},
        {"@EV", [](D &d, const C &c) { d.OnEV(c); }},
        {"@ER",
         [](D &d, const C &c) {
             modGlobals::Visitors->RemoveVisitor(c.data);
             if (auto *grid = d.VisitorGrid())
                 grid->RemoveGridLine(c.data);
             if (auto *sites = d.SitesList())
                 sites->UpdateSitesInList();
         }},
        {"@CV", [](D &d, const C &c) { d.OnCV(c); }},
        {"@FV", [](D &d, const C &c) { if (auto *p = d.VisitDetail()) p->UpdateFormEvent(c.data); }},
        {"@SD",
         [](D &d, const C &c) {
             const auto site = modGlobals::Sites->Update(c.data);
             if (!site)
                 DebugNotes::Record(QStringLiteral("A site record too short to name a site was skipped."));
             else if (auto *sites = d.SitesList())
                 sites->UpdateSiteInList(site);
         }},
        {"@IMAGE", [](D &, const C &) {}},
        {"@DS",
         [](D &d, const C &c) {
             const auto site = modGlobals::Sites->UpdateDaySummary(c.data);
             if (auto *summary = site ? d.DaySummary() : nullptr)
                 summary->ShowDaySummary(site);
         }},
        {"@CT", [](D &, const C &) {}},
        {"@CLIENTS",
         [](D &d, const C &c) {
             modGlobals::Operators->Update(c.data);
             if (auto *operators = d.OperatorsList())
                 operators->UpdateOperatorsList();
             // Chats that arrived before the operator who has them was known name him now.
             if (MainChatsList *chats = d.session ? d.session->ChatsList() : nullptr)
                 chats->UpdateOperatorNames();
         }},
        {"@VISITORS", [](D &d, const C &c) { d.OnVisitors(c); }},
        {"@CEV", [](D &d, const C &c) { d.OnCEV(c); }},
        {"@CEND", [](D &d, const C &c) { if (auto *p = d.ChatTaking()) p->EndChat(c.data); }},
        {"@CHAT", [](D &d, const C &c) { if (auto *p = d.ChatRequests()) p->NewChat(c.data, false); }},
        {"@CURRENTCHAT", [](D &d, const C &c) { if (auto *p = d.ChatTaking()) p->UpdateCurrentChatPrevLines(c.header, c.data); }},
        {"@MONITOREDCHAT", [](D &d, const C &c) { if (auto *p = d.ChatTaking()) p->UpdateCurrentChatPrevLines(c.header, c.data); }},
        {"@CHATACCEPTED", [](D &d, const C &c) { if (auto *p = d.ChatTaking()) p->StartChatAccepted(c.data); }},
        {"@MONITORING", [](D &d, const C &c) { if (auto *p = d.ChatTaking()) p->MonitorAccepted(c.data); }},
        {"@MONITORC", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatMonitoredText(c.word, c.data); }},
        {"@MONITORV", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatMonitoredText(c.word, c.data); }},
        {"@MONITORSTOP", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->MonitorOperatorClosed(c.data); }},
        {"@REQUESTMONITOR", [](D &d, const C &c) { if (auto *p = d.ChatRequests()) p->NewMonitorRequest(c.data); }},
        {"@ACCEPTCHAT", [](D &d, const C &c) { if (auto *p = d.ChatRequests()) p->NewChat(c.data, true); }},
        {"@TRANSFER", [](D &d, const C &c) { if (auto *p = d.ChatRequests()) p->NewTransfer(c.data); }},
        {"@1", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatTyping(c.word, c.data); }},
        {"@0", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatTyping(c.word, c.data); }},
        {"@C1", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatTyping(c.word, c.data); }},
        {"@C0", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatTyping(c.word, c.data); }},
        {"@M0", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatTyping(c.word, c.data); }},
        {"@M1", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatTyping(c.word, c.data); }},
        {"@MC0", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatTyping(c.word, c.data); }},
        {"@MC1", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatTyping(c.word, c.data); }},
        {"@MESSAGE", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatText(Val(c.header), c.data); }},
        {"@PREVIEW", [](D &d, const C &c) { if (auto *p = d.ChatTaking()) p->UpdateChatPreview(c.header, c.data); }},
        {"@UPLOADED", [](D &d, const C &c) { if (auto *p = d.ChatFiles()) p->UploadComplete(c.data); }},
        {"@FILEUPLOAD", [](D &d, const C &c) { if (auto *p = d.ChatFiles()) p->UpdateChatFileUpload(c.header, c.data); }},
        {"@FROMCLIENT", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatTextFromClient(Val(c.header), c.data); }},
        {"@WHISPER", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateChatWhisperFromOperator(c.header, c.data); }},
        {"@LINKFROMCLIENT", [](D &d, const C &c) { if (auto *p = d.ChatText()) p->UpdateLinkFromClient(Val(c.header), c.data); }},
        {"@VISITDETAIL", [](D &d, const C &c) { if (auto *p = d.VisitDetail()) p->UpdateVisitDetail(c.header, c.data); }},
        {"@VISITDETAILCHAT", [](D &d, const C &c) { if (auto *p = d.VisitDetail()) p->UpdateVisitDetail(c.header, c.data); }},
        {"@PREVCHATS", [](D &d, const C &c) { if (auto *p = d.ChatTaking()) p->UpdatePreviousChats(c.header, c.data); }},
        {"@PREVCALLS", [](D &, const C &) {}},
        {"@PREVCHAT", [](D &d, const C &c) { if (auto *p = d.PreviousChat()) p->ShowPreviousChat(c.header, c.data); }},
        {"@PRECHATSURVEY", [](D &d, const C &c) { if (auto *p = d.ChatTaking()) p->UpdatePreChatSurvey(c.header, c.data); }},
        {"@POPUP", [](D &d, const C &c) { if (auto *p = d.ChatRequests()) p->NotificationShow(c.data); }},
        {"@MSG", [](D &d, const C &c) { d.OnMessage(c, false); }},
        {"@ERROR", [](D &d, const C &c) { d.OnMessage(c, true); }},
        {"@SERVERSETTINGS", [](D &d, const C &c) { if (auto *p = d.ServerSettings()) p->UpdateServerSentSettings(c.data); }},
        {"@OK", [](D &, const C &) {}},
        {"@NAMEDUSER", [](D &d, const C &c) { if (auto *p = d.ServerSettings()) p->UpdateNamedUser(c.data); }},
        {"@PASSWORDCHANGED",
         [](D &, const C &c) {
             G().ServerPassword = c.data;
             G().PasswordResetRequired = false;
         }},
        {"@CLOSE", [](D &d, const C &) { d.OnClose(); }},
        {"@SHUTDOWN", [](D &d, const C &) { if (d.session) d.session->EnableShutdownTimer(); }},
        {"@RIGHTS",
         [](D &d, const C &c) {
             G().SetRights(c.data);
             if (auto *status = d.Status())
                 status->EnableMenus();
         }},
        {"@STATUS", [](D &d, const C &c) { if (auto *p = d.Status()) p->SetStatus(int(Val(c.data)), true); }},
        {"@SKILLS", [](D &, const C &c) { modGlobals::SkillGroups->Update(c.data); }},
        {"@CHATS", [](D &d, const C &c) { if (auto *p = d.ChatsOfDay()) p->ChatsListReceived(c.header, c.data); }},
        {"@CHATWRAPUP", [](D &d, const C &c) { if (auto *p = d.ChatTaking()) p->UpdateChatWrapUp(c.header, c.data); }},
        {"@SS", [](D &d, const C &c) { d.OnSS(c); }},
    };
    return rows;
}

ServerDispatcher::Action ServerDispatcher::ActionFor(const QString &word)
{
    static const QHash<QString, Action> byWord = [] {
        QHash<QString, Action> h;
        for (const Row &row : Table()) {
            const QString w = QString::fromLatin1(row.word);
            // The first row of a word wins, as the table is tested in order.
            if (!h.contains(w))
                h.insert(w, row.action);
        }
        return h;
    }();
    return byWord.value(word, nullptr);
}

QStringList ServerDispatcher::Words()
{
    QStringList words;
    for (const Row &row : Table())
        words.append(QString::fromLatin1(row.word));
    return words;
}

// ---------------------------------------------------------------- one frame

void ServerDispatcher::ProcessServerData(const QByteArray &frame)
{
    // After a refused server version the session is over, whatever the server sends behind it.
    if (handshake && handshake->Refused())
        return;
    ProcessDecodedFrame(Decode(frame, G().ServerBase64));
}

void ServerDispatcher::ProcessDecodedFrame(QString &&text)
{
    if (handshake && handshake->Refused())
        return;
    if (G().DebugMode)
        LogReceived(ReceivedRow(text));
    const Command command = Split(std::move(text));
    if (command.word.isEmpty())
        return;
    if (const Action action = ActionFor(command.word))
        action(*this, command);
}

void ServerDispatcher::SessionStarted()
{
    if (handshake)
        handshake->SocketConnected();
}

void ServerDispatcher::SessionEnded()
{
    // These belong to one session: a later login starts from what a fresh program would have.
    clsGlobals &g = G();
    // Only a session that was connected says what the server was: a reconnect that ended before
    // "@CONNECTED" leaves the flag of the last one that got there.
    if (g.Connected)
        g.LastSessionServer2018 = g.Server2018;
    g.Server2018 = false;
    g.Connected = false;
    g.ChattingVisitorsReceived = false;
    g.Admin = false;
    g.Supervisor = false;
    for (bool *right :
         {&g.CanEditProperties, &g.CanViewReports, &g.CanViewSummary, &g.CanEditLocalSettings, &g.CanInvite,
          &g.CanRespondToMissedChats, &g.CanChatToOtherOps, &g.CanTrain, &g.CanChangeName, &g.CanPublish,
          &g.CanSeeOtherDepts, &g.CanTransferOtherDepts, &g.CanSeeTickets})
        *right = false;
    g.CanChat = true;
    if (handshake)
        handshake->SessionEnded();
    // Nothing to tell a port nobody set: no note.
    if (m_ports.webFetches)
        m_ports.webFetches->SessionEnded();
    if (m_ports.chatTaking)
        m_ports.chatTaking->SessionEnded();
}

QString ServerDispatcher::Decode(const QByteArray &frame, bool base64)
{
    return Framing::DecodeFrame(frame, base64);
}

ServerDispatcher::Command ServerDispatcher::Split(const QString &text)
{
    return Split(QString(text));
}

ServerDispatcher::Command ServerDispatcher::Split(QString &&text)
{
    Command c;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        c.word = text.toUpper().trimmed();
        c.data = std::move(text);
        return c;
    }
    c.word = QStringView(text).left(colon).toString().toUpper().trimmed();
    // Records separate their fields by TAB, CR or ESC; a first line holding one is data, never a
    // header. So the search for the line's end stops at the first control character: a list of
    // megabytes is not searched to its end for a line feed it may not have.
    qsizetype dataFrom = colon + 1;
    const auto control =
        std::find_if(text.cbegin() + dataFrom, text.cend(), [](QChar unit) { return unit.unicode() < 32; });
    if (control != text.cend() && *control == QLatin1Char('\n')) {
        const qsizetype lf = control - text.cbegin();
        c.header = QStringView(text).sliced(colon + 1, lf - colon - 1).toString();
        dataFrom = lf + 1;
    }
    // The data is the frame's tail, often megabytes: it keeps the text's memory, only its start moves.
    c.data = std::move(text);
    c.data.remove(0, dataFrom);
    return c;
}

QString ServerDispatcher::ReceivedRow(const QString &text)
{
    const Command c = Split(text);
    QString data = c.data;
    if (c.word == QLatin1String("@PASSWORDCHANGED"))
        data = data.isEmpty() ? data : kMask;
    else if (c.word == QLatin1String("@SESSION"))
        data = MaskTabFields(data, {13, 24});
    else if (c.word == QLatin1String("@SD"))
        data = MaskTabFields(data, {11, 20});
    else if (c.word == QLatin1String("@SS"))
        data = MaskSiteSettings(data);
    // The data is always the tail of the frame.
    QString row = text.left(text.size() - c.data.size()) + data;
    row.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return row;
}

// ---------------------------------------------------------------- helpers

void ServerDispatcher::Send(const QString &command)
{
    if (session)
        session->TCPSend(command);
}

SessionWindow *ServerDispatcher::Shell() const
{
    return session ? session->Shell() : nullptr;
}

void ServerDispatcher::UpdateChatsList()
{
    if (MainChatsList *list = session ? session->ChatsList() : nullptr)
        list->UpdateChatsList();
}

void ServerDispatcher::VisitorsListed(const clsVisitor *visitor)
{
    if (MainChatsList *list = session ? session->ChatsList() : nullptr)
        list->VisitorsListed(visitor);
}

void ServerDispatcher::ShowServerMessage(const QString &message, const QString &explanation,
                                         std::function<void()> then)
{
    if (!then)
        then = [] {};
    if (SessionWindow *shell = Shell()) {
        shell->DisplayServerMessage(message, explanation, std::move(then));
        return;
    }
    then();
}

void ServerDispatcher::LogReceived(const QString &row)
{
    ProtocolLog *log = session ? session->Log() : nullptr;
    if (!log)
        return;
    log->ShowLog();
    log->AddReceivedRow(row);
}

// ---------------------------------------------------------------- actions carried out here

void ServerDispatcher::OnEV(const Command &c)
{
    std::shared_ptr<clsChattingVisitor> chatDetailGrew;
    const auto visitor = modGlobals::Visitors->UpdateVisitor(c.data, &chatDetailGrew);
    if (!visitor)
        return;
    if (chatDetailGrew) {
        if (VisitDetailView *detail = VisitDetail())
            detail->ChatVisitDetailGrew(chatDetailGrew);
    }
    if (SitesListView *sites = SitesList())
        sites->UpdateSiteCountInList(visitor->Site);
    const auto &current = G().CurrentSite;
    // Visitors of other sites leave the grid alone.
    if (current && visitor->Site == current) {
        if (VisitorGridView *grid = VisitorGrid())
            grid->UpdateGridLine(visitor);
    }
    VisitorsListed(visitor.get());
}

void ServerDispatcher::OnCV(const Command &c)
{
    modGlobals::Visitors->UpDate(c.data);
    FullListInPlace();
}

// The records of a full list are built on a thread of their own while the rest of the frame is
// read and decoded here; the frame's last records wait for the thread, and the list takes over in
// the frame's turn. The sites and the list in place stay as they are meanwhile: no frame is
// handled while this one arrives, and a session that ends drops the stream with the part built.
class ServerDispatcher::FullListStream : public FrameStream
{
public:
    FullListStream(ServerDispatcher &to, qsizetype dataFrom)
        : dispatcher(to)
        , skip(dataFrom)
        , builder(modGlobals::Sites)
    {}
    qsizetype Take(QStringView text) override
    {
        const auto [from, end] = records(text);
        if (end > from)
            builder.Add(text.sliced(from, end - from));
        return end;
    }
    qsizetype Keep(QString &memory, qsizetype length) override
    {
        const QStringView text = QStringView(memory).left(length);
        const auto [from, end] = records(text);
        if (end <= from)
            return end;
        // The part is the decoder's memory as it is; the decoder goes on in a part already built.
        QString next = builder.Spare();
        if (next.size() < memory.size())
            next.resize(memory.size());
        std::copy(text.cbegin() + end, text.cend(), next.begin());
        builder.Add(std::exchange(memory, std::move(next)), from, end);
        return end;
    }
    void Finish(QStringView rest) override
    {
        const qsizetype from = std::min(skip, rest.size());
        dispatcher.FullListBuilt(builder.Finish(rest.sliced(from)));
    }

private:
    // The whole records at the text's start, from where they begin to where they end (where they
    // begin when none is whole yet): the command word and the header come first, once, and the
    // record still arriving comes again with the rest of it.
    std::pair<qsizetype, qsizetype> records(QStringView text)
    {
        const qsizetype from = std::min(skip, text.size());
        skip -= from;
        return {from, std::max(from, text.lastIndexOf(QChar(27)) + 1)};
    }

    ServerDispatcher &dispatcher;
    qsizetype skip;
    VisitorListBuilder builder;
};

std::unique_ptr<FrameStream> ServerDispatcher::StreamFrame(QStringView start)
{
    // The debug window lists a frame whole; a refused session takes nothing more.
    if ((handshake && handshake->Refused()) || G().DebugMode || !modGlobals::Sites || !modGlobals::Visitors)
        return nullptr;
    // The word and the data's start as Split finds them.
    const qsizetype colon = start.indexOf(QLatin1Char(':'));
    if (colon < 0 || start.left(colon).toString().toUpper().trimmed() != QLatin1String("@CV"))
        return nullptr;
    const auto control = std::find_if(start.cbegin() + colon + 1, start.cend(),
                                      [](QChar unit) { return unit.unicode() < 32; });
    if (control == start.cend())
        return nullptr;
    const qsizetype dataFrom = *control == QLatin1Char('\n') ? (control - start.cbegin()) + 1 : colon + 1;
    try {
        return std::make_unique<FullListStream>(*this, dataFrom);
    } catch (const std::system_error &) {
        // No thread to be had for building it: the list is taken whole.
        return nullptr;
    }
}

void ServerDispatcher::FullListBuilt(std::shared_ptr<clsVisitors> list)
{
    if (handshake && handshake->Refused())
        return;
    list->TakeOver(*modGlobals::Visitors);
    modGlobals::Visitors = std::move(list);
    FullListInPlace();
}

void ServerDispatcher::FullListInPlace()
{
    SitesListView *sites = SitesList();
    VisitorGridView *grid = VisitorGrid();
    if (sites)
        sites->UpdateSitesInList();
    if (!G().CurrentSite && sites && sites->SitesListRowCount() > 0)
        sites->SelectSiteRow(0);
    else if (G().CurrentSite && grid)
        // The list replaced every visitor: rows of those who left and none of those who came.
        grid->RefillVisitorGrid();
    if (!G().FocusOnChats && grid)
        grid->FocusVisitorGrid();
    UpdateChatsList();
    VisitorsListed(nullptr);
    Send(QStringLiteral("@STARTEVENTS"));
    if (session)
        session->OpeningDone();
    if (eventsStarted)
        eventsStarted();
}

void ServerDispatcher::OnVisitors(const Command &c)
{
    modGlobals::ChattingVisitors->Update(c.data);
    clsGlobals &g = G();
    const bool first = !g.ChattingVisitorsReceived;
    g.ChattingVisitorsReceived = true;
    // The replies the operator was typing when the last connection was lost go back to their
    // chats, and the chats that wait for him wait (again), if the server gave them to him: the
    // list shows them so from its first rows.
    UnsentDrafts::GivenBack given;
    if (first)
        given = UnsentDrafts::GiveBack(*modGlobals::ChattingVisitors);
    UpdateChatsList();
    ChatsGoneFromOperator();
    if (first) {
        Send(QStringLiteral("@STARTCHATEVENTS"));
        // The chats the server gave back to this operator are all here now: too few of them
        // release an automatic busy that a lost connection left behind, as a close would.
        if (MainWindowStatus *status = Status())
            AutoBusy::Release([status](int value, bool fromServer) { status->SetStatus(value, fromServer); });
        const bool toTell = !given.beganToWait.empty() || !given.toldBefore.empty();
        if (ChatTakeEvents *taking = toTell ? ChatTaking() : nullptr)
            taking->ChatsGivenBack(given.beganToWait, given.toldBefore);
    }
}

void ServerDispatcher::OnCEV(const Command &c)
{
    const qint64 taken = modGlobals::ChattingVisitors->UpdateChatter(c.data);
    UpdateChatsList();
    ChatsGoneFromOperator();
    if (ChatRequestEvents *requests = taken > 0 ? ChatRequests() : nullptr)
        requests->NotificationChatRemove(taken);
}

void ServerDispatcher::ChatsGoneFromOperator()
{
    const auto gone = modGlobals::ChattingVisitors->TakeGoneFromMe();
    if (ChatTakeEvents *taking = gone.empty() ? nullptr : ChatTaking()) {
        for (const auto &chat : gone)
            taking->ChatGoneFromOperator(chat);
    }
}

void ServerDispatcher::OnMessage(const Command &c, bool isError)
{
    clsGlobals &g = G();
    QString data = c.data.trimmed();
    data.replace(QStringLiteral("%APPNAME%"), g.AppName, Qt::CaseInsensitive);
    if (data.contains(QStringLiteral("has already started talking to "), Qt::CaseInsensitive)) {
        if (ChatTakeEvents *taking = ChatTaking())
            taking->AlreadyChattingError(data);
        return;
    }
    g.AutoLogin = false;
    if (data.startsWith(QLatin1Char('\r')))
        data = data.mid(2);
    if (!isError) {
        ShowServerMessage(data, c.header);
        return;
    }
    const qsizetype crlf = data.indexOf(QStringLiteral("\r\n"));
    if (crlf < 0) {
        ShowServerMessage(QString(), data);
        return;
    }
    ShowServerMessage(data.mid(crlf + 2).trimmed(), data.left(crlf));
}

void ServerDispatcher::OnClose()
{
    const bool initial = session && session->TCPInitialConnecting();
    if (session)
        session->ServerDisconnect();
    clsGlobals &g = G();
    g.AutoLogin = false;
    auto reconnect = [this] {
        if (session)
            session->EnableStartTimer();
    };
    if (initial) {
        reconnect();
        return;
    }
    // With AutoLogin off the start timer asks for the login before it connects again.
    ShowServerMessage(QStringLiteral("The ") + g.AppName +
                          QStringLiteral(" Server Has Closed Your Connection"),
                      QStringLiteral("Not Connected"), reconnect);
}

void ServerDispatcher::OnSS(const Command &c)
{
    MainWindowStatus *status = Status();
    if (status)
        status->EnableSiteProperties();
    modGlobals::Sites->UpdateSiteProperties(c.header, c.data);
    if (status)
        status->ClearMessageLabel();
}
