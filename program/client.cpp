/*
 * Builds the parts of a server session and wires them to each other and to the windows. Frames
 * from the session go to the dispatcher, which reaches its handlers through ports; outgoing
 * commands go through Send. The constructor works without windows, Attach supplies their ports
 * with the client's own objects filling the gaps, and Detach takes them away again.
 */
#include "program/client.h"

#include <QCoreApplication>

#include "core/debugnotes.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "program/errorreport.h"
#include "session/activityfilter.h"
#include "session/autoaway.h"
#include "session/dispatcher.h"
#include "session/handshake.h"
#include "session/operatorprofile.h"
#include "session/serversession.h"
#include "session/translationservice.h"
#include "session/webservices.h"

Client::Client()
    : m_session(std::make_unique<ServerSession>())
    , m_dispatcher(std::make_unique<ServerDispatcher>())
{
    m_passwordChangeTimer.setInterval(1000);
    m_passwordChangeTimer.setSingleShot(true);

    m_handshake = std::make_unique<Handshake>(*m_session, *m_dispatcher);
    m_session->SetFrameHandler(m_dispatcher.get());
    // These callbacks look in m_windows when they run, not now, so they may be set before Attach
    // and follow each later one. A port left empty is skipped.
    m_handshake->SetLoginSent([this] {
        if (m_windows.loginSent)
            m_windows.loginSent();
    });
    m_dispatcher->SetEventsStarted([this] {
        if (m_windows.eventsStarted)
            m_windows.eventsStarted();
    });
    m_profile = std::make_unique<OperatorProfile>(m_passwordChangeTimer);
    m_profile->SetPasswordPrompt([this] {
        if (m_windows.passwordPrompt)
            m_windows.passwordPrompt();
    });
    m_webServices = std::make_unique<WebServices>();
    // Going through Send rather than straight to the session lets m_commandSink catch chat
    // commands too.
    m_chatEvents = std::make_unique<ChatEvents>([this](const QString &command) { return Send(command); });
    m_translation = std::make_unique<TranslationService>();
    m_autoAway = std::make_unique<AutoAway>([this](int status, bool fromServer) {
        if (m_windows.setStatus)
            m_windows.setStatus(status, fromServer);
    });
    // A filter on the application object sees the events of all objects in its thread, so one
    // filter covers every window.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(new ActivityFilter(*m_autoAway, m_autoAway.get()));

    // A server command whose handler failed is recorded and offered as an error report; the
    // following commands still run.
    m_session->SetErrorReporter([](const QString &what) {
        DebugNotes::Record(what);
        const RuntimeError failure{QStringLiteral("RuntimeException"), what};
        modGlobals::SystemError(QStringLiteral("MainWindow.ProcessServerData"), &failure);
    });
}

Client::~Client() = default;

void Client::Attach(WindowPorts ports)
{
    // The whole set is replaced: a port missing from the new set does not keep its earlier value.
    m_windows = std::move(ports);
    // The profile and the web services are the client's own; a test may put fakes in their place.
    DispatchPorts &dispatch = m_windows.dispatch;
    if (!dispatch.serverSettings)
        dispatch.serverSettings = m_profile.get();
    if (!dispatch.webFetches)
        dispatch.webFetches = m_webServices.get();
    if (!dispatch.chatRequests)
        dispatch.chatRequests = m_chatEvents.get();
    if (!dispatch.chatTaking)
        dispatch.chatTaking = m_chatEvents.get();
    if (!dispatch.chatText)
        dispatch.chatText = m_chatEvents.get();
    if (!dispatch.chatFiles)
        dispatch.chatFiles = m_chatEvents.get();
    ChatEvents::Ports &chats = m_windows.chats;
    if (!chats.webFetches)
        chats.webFetches = m_webServices.get();
    // Ports are handed on only after the gaps are filled, since the defaults are written into
    // m_windows.
    m_chatEvents->SetPorts(chats);
    m_session->SetPorts(m_windows.session);
    m_dispatcher->SetPorts(m_windows.dispatch);
}

void Client::Detach()
{
    // Attach fills empty ports with the client's own objects, m_chatEvents among them, so the four
    // chat ports must be cleared after it, on the dispatcher itself. Settings and web fetches keep
    // their default handlers.
    Attach({});
    // The session may still end after the windows have gone: its chat frames reach nobody.
    DispatchPorts dispatch = m_dispatcher->Ports();
    dispatch.chatRequests = nullptr;
    dispatch.chatTaking = nullptr;
    dispatch.chatText = nullptr;
    dispatch.chatFiles = nullptr;
    m_dispatcher->SetPorts(dispatch);
}

bool Client::Send(const QString &command)
{
    // When a sink is set it replaces the session entirely, and its result is what the caller gets.
    if (m_commandSink)
        return m_commandSink(command);
    return m_session->TCPSend(command);
}

void Client::CloseAllChats(bool close)
{
    const QStringList commands =
        modGlobals::ChattingVisitors->CloseAllCommands(close, modGlobals::Globals->MyConnection);
    // Results are ignored, so a command that could not be sent does not hold up the others or the
    // removal of finished chats.
    for (const QString &command : commands)
        Send(command);
    modGlobals::ChattingVisitors->RemoveAllFinished();
}
