#include "ui/chat/chatpreparation.h"

#include <QPointer>
#include <QTimer>
#include <vector>

#include "model/chatline.h"
#include "model/chattingvisitor.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitors.h"
#include "session/translationservice.h"
#include "ui/chat/chatneighbours.h"
#include "ui/chat/windowchats.h"
#include "ui/common/chatsheets.h"

namespace {

bool WaitsForHisFirstLine(const clsChattingVisitor &chat)
{
    const clsGlobals &g = *modGlobals::Globals;
    if (!chat.WaitsFor(g.MyConnection))
        return false;
    // Taken again after he left it, it waits anew; the lines it kept show whether he wrote there.
    for (const clsChatLine &line : chat.ChatSession.List) {
        if (line.Operator && !line.Whispered &&
            line.OperatorName.trimmed().compare(g.MyName.trimmed(), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

} // namespace

ChatPreparation::ChatPreparation(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours)
    : m_window(window)
    , m_neighbours(std::move(neighbours))
{}

bool ChatPreparation::Send(const QString &command)
{
    return m_neighbours->send && m_neighbours->send(command);
}

void ChatPreparation::Prepare(const std::shared_ptr<clsChattingVisitor> &chat)
{
    clsChat &session = chat->ChatSession;
    session.WindowPrepared = true;
    const auto site = chat->Site();
    if (!session.IsMonitoredByMe && !session.IsOtherOperator) {
        // The greeting goes only into the empty draft of a chat that waits for his first line:
        // what he typed for the chat stays, also what a lost connection gave back to the chat made
        // anew, and a chat he has answered (shown again from the main list, after the window was
        // closed or after a drop) gets no second greeting.
        if (session.OperatorTextToSend.isEmpty() && WaitsForHisFirstLine(*chat)) {
            session.OperatorTextToSend = modGlobals::Globals->GreetingFor(chat->Name);
            session.OperatorTextIsGreeting = true;
        }
        if (site && modGlobals::Visitors) {
            if (const auto visitor = modGlobals::Visitors->VisitorForVisitDetail(
                    site->SiteKey, chat->IPAddress, chat->VisitorUserName))
                chat->VisitNumber = visitor->VisitNumber;
        }
    }

    session.IsTranslating = chat->Translating;
    session.Language = chat->Language;
    // Without a site there are no translation credentials: the chat goes untranslated. With no
    // translation service set up, a translated chat could send nothing at all: it goes
    // untranslated too (TellIfUntranslated).
    if (!site || !site->TranslationActive || !TranslationService::Available())
        session.IsTranslating = false;

    // Both requests name the site; a chat whose site is unknown cannot ask.
    if (site && !session.IsOtherOperator) {
        if (!session.PreviousChatsReceived)
            Send(QStringLiteral("@GETPREVCHATS:") + site->SiteKey + QLatin1Char(':') + chat->IPAddress);
        if (!chat->VisitDetail || !chat->VisitDetail->Received)
            Send(QStringLiteral("@GETCHATVISIT:") + site->SiteKey + QLatin1Char(':') + chat->IPAddress +
                 QLatin1Char(':') + chat->VisitorUserName + QLatin1Char(':') + session.ChatUID);
    }
}

void ChatPreparation::TellIfUntranslated(const std::shared_ptr<clsChattingVisitor> &chat)
{
    const auto site = chat->Site();
    // The operator hears of it once per chat rather than finding out from the visitor.
    if (!chat->Translating || !site || !site->TranslationActive || TranslationService::Available())
        return;
    // Kept for the chat's life: the window may close and open again on the same chat.
    static std::vector<std::weak_ptr<clsChattingVisitor>> told;
    std::erase_if(told, [](const std::weak_ptr<clsChattingVisitor> &c) { return c.expired(); });
    for (const auto &c : told) {
        if (c.lock() == chat)
            return;
    }
    told.push_back(chat);
    // After the opening has finished, over the window in use; it takes no key of the operator's,
    // who may be typing in the chat shown.
    QPointer<WindowChats> self(&m_window);
    const QString name = chat->Name;
    QTimer::singleShot(0, &m_window, [self, name] {
        if (!self)
            return;
        ChatSheets::TellByItself(
            self, ChatSheets::Icon::Stop, QStringLiteral("Translation Not Available"),
            QStringLiteral("The chat with %1 asks for translation, but no translation service is set up "
                           "(TranslationHost in the settings file). Your lines go out untranslated.")
                .arg(name));
    });
}
