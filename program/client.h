#pragma once
// The headless half of the program: the server session with its dispatcher and handshake, the
// operator's profile, the web services, translation, automatic away and the chat events. The windows
// are handed the client and reach the server through it; it knows the windows only through the ports
// they give it, and a headless client (tests) is given recording fakes the same way.
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <type_traits>

#include "session/chatevents.h"
#include "session/dispatchports.h"
#include "session/sessionports.h"

class AutoAway;
class Handshake;
class OperatorProfile;
class ServerDispatcher;
class ServerSession;
class TranslationService;
class WebServices;

class Client
{
public:
    // What the client needs of the windows; given once, by the main window as it is made.
    struct WindowPorts
    {
        SessionPorts session;
        // A chat port left null is the client's chat events; a test may put fakes in their place.
        DispatchPorts dispatch;
        // What the chat events tell; web fetches left null are the client's own web services.
        ChatEvents::Ports chats;
        // Automatic away changes the operator's status the way the status menu does.
        std::function<void(int status, bool fromServer)> setStatus;
        // The profile asks for a new password.
        std::function<void()> passwordPrompt;
        // The login line has gone out.
        std::function<void()> loginSent;
        // The opening lists are in: "@STARTEVENTS" has gone out.
        std::function<void()> eventsStarted;
    };

    Client();
    virtual ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    void Attach(WindowPorts ports);
    // Nothing reaches the windows any more (they are going).
    void Detach();

    ServerSession &Session() { return *m_session; }
    ServerDispatcher &Dispatcher() { return *m_dispatcher; }
    Handshake &SessionHandshake() { return *m_handshake; }
    OperatorProfile &Profile() { return *m_profile; }
    WebServices &Web() { return *m_webServices; }
    TranslationService &Translation() { return *m_translation; }
    AutoAway &Away() { return *m_autoAway; }
    // The chat frames' handling, and the take and monitor requests.
    ChatEvents &Events() { return *m_chatEvents; }
    // Runs while the profile waits to ask for a new password.
    QTimer &PasswordChangeTimer() { return m_passwordChangeTimer; }

    // The one way to send a command to the server; true when a connected socket took it.
    bool Send(const QString &command);
    // Tests read what the client sends here instead of the session's socket. A sink that returns
    // bool says whether the command counts as written (false: as if not connected); one that
    // returns nothing takes every command.
    template<typename Sink> void SetCommandSink(Sink sink)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<Sink &, const QString &>>)
            m_commandSink = [sink = std::move(sink)](const QString &command) mutable {
                sink(command);
                return true;
            };
        else
            m_commandSink = std::move(sink);
    }

    // Leaves (close false) or closes every chat of this operator at the server. Nothing is asked
    // and no flag of the chats changes; the callers disconnect or refresh. Virtual so that a test
    // can make it fail.
    virtual void CloseAllChats(bool close);

private:
    QTimer m_passwordChangeTimer;
    std::unique_ptr<ServerSession> m_session;
    std::unique_ptr<ServerDispatcher> m_dispatcher;
    std::unique_ptr<Handshake> m_handshake;
    std::unique_ptr<OperatorProfile> m_profile;
    std::unique_ptr<WebServices> m_webServices;
    std::unique_ptr<TranslationService> m_translation;
    std::unique_ptr<AutoAway> m_autoAway;
    std::unique_ptr<ChatEvents> m_chatEvents;
    WindowPorts m_windows;
    std::function<bool(const QString &)> m_commandSink;
};
