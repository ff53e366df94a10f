#include "ui/lists/visitdetailpane.h"

#include <QMouseEvent>

#include "core/debugnotes.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitorkey.h"
#include "model/visitors.h"
#include "platform/urlopener.h"
#include "ui/common/lazyhtmlview.h"

namespace {

clsGlobals &G()
{
    return *modGlobals::Globals;
}

// The visit named by a visit key (site key ":" IP address ":" user name); nothing when the key does
// not name a site and an address.
std::optional<VisitorKeyParts> visitOf(const QString &key, const char *command)
{
    VisitorKeyParts visit = splitVisitorKey(key, 1);
    if (visit.SiteKey.isEmpty() || visit.IPAddress.isEmpty()) {
        DebugNotes::Record(
            QStringLiteral("%1 without a usable visit key was skipped: ").arg(QLatin1String(command)) +
            key.left(80));
        return std::nullopt;
    }
    return visit;
}

std::shared_ptr<clsChattingVisitor> chatOf(const VisitorKeyParts &visit)
{
    return modGlobals::ChattingVisitors->ChattingVisitorFromIP(visit.SiteKey, visit.IPAddress,
                                                               visit.UserName);
}

// The one-pixel line between the grid and the visit-detail pane. Its presses and drags go to the
// hook, in the coordinates of the content it lies on.
class SplitterLine : public QWidget
{
public:
    SplitterLine(QWidget *parent, std::function<void(QEvent::Type, const QPoint &)> mouse)
        : QWidget(parent)
        , m_mouse(std::move(mouse))
    {
        setObjectName(QStringLiteral("RectVisitDetail"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0xCC, 0xCC, 0xCC));
        setPalette(p);
    }

protected:
    void enterEvent(QEnterEvent *) override { setCursor(Qt::SizeHorCursor); }
    void leaveEvent(QEvent *) override { setCursor(Qt::ArrowCursor); }
    void mousePressEvent(QMouseEvent *e) override { forward(e); }
    void mouseMoveEvent(QMouseEvent *e) override { forward(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { forward(e); }

private:
    void forward(QMouseEvent *e)
    {
        if (m_mouse)
            m_mouse(e->type(), mapToParent(e->position().toPoint()));
    }

    std::function<void(QEvent::Type, const QPoint &)> m_mouse;
};

} // namespace

VisitDetailPane::VisitDetailPane(Hooks hooks, QWidget *content)
    : m_hooks(std::move(hooks))
{
    if (!content)
        return;
    m_page = std::make_unique<LazyHtmlView>(content, QStringLiteral("HTMLVisitDetail"));
    m_page->SetGeometry(QRect(801, 31, 378, 430));
    // The pane shows only the visit-detail page, which has no scripts of its own; whatever a
    // visitor's data slipped into it must not run. Its links still reach the hook.
    m_page->SetPageScripts(false);
    m_page->SetCancelLoad([this](const QString &url) { return HTMLVisitDetail_CancelLoad(url); });
    if (!m_hooks.loadPage)
        m_hooks.loadPage = [this](const QString &html) { m_page->LoadPage(html); };
    m_splitter = new SplitterLine(content, m_hooks.splitterMouse);
    m_splitter->setGeometry(800, 31, 1, 429);
}

VisitDetailPane::~VisitDetailPane() = default;

void VisitDetailPane::ShowVisitDetail()
{
    if (!G().VisitDetailVisible)
        return;
    const std::optional<QString> tag = m_hooks.selectedRowTag();
    if (!tag)
        return;
    // Group heading and departing rows name no visitor.
    const auto visitor = modGlobals::Visitors->VisitorFromKey(*tag);
    if (!visitor)
        return;
    if (visitor->VisitDetail() && visitor->VisitDetail()->Received) {
        FillVisitDetail(visitor);
        return;
    }
    m_hooks.send(QStringLiteral("@GETVISIT:") + visitor->SiteKey + QLatin1Char(':') + visitor->IPAddress +
                 QLatin1Char(':') + visitor->UserName() + QLatin1Char(':') +
                 QString::number(visitor->VisitNumber));
}

void VisitDetailPane::FillVisitDetail(const std::shared_ptr<clsVisitor> &visitor)
{
    if (!visitor || !visitor->VisitDetail())
        return;
    const std::optional<QString> tag = m_hooks.selectedRowTag();
    if (!tag || *tag != visitor->GridKey)
        return;
    m_hooks.loadPage(visitor->VisitDetail()->HTML());
}

void VisitDetailPane::UpdateVisitDetail(const QString &header, const QString &data)
{
    // Empty data would mark a detail received that holds nothing.
    if (data.isEmpty())
        return;
    const auto visit = visitOf(header, "@VISITDETAIL");
    if (!visit)
        return;
    const auto site = modGlobals::Sites->SiteFromKey(visit->SiteKey);

    if (const auto chat = chatOf(*visit)) {
        if (!chat->VisitDetail)
            chat->VisitDetail = std::make_shared<clsVisitDetail>();
        chat->VisitDetail->Site = site;
        chat->VisitDetail->Update(data);
        tellChatWindow(chat);
    }

    const auto visitor =
        modGlobals::Visitors->VisitorForVisitDetail(visit->SiteKey, visit->IPAddress, visit->UserName);
    if (!visitor)
        return;
    // A fresh object: pages and form fields added live to the earlier detail go with it.
    auto detail = std::make_shared<clsVisitDetail>();
    detail->Site = site;
    detail->Update(data);
    visitor->SetVisitDetail(detail);
    if (G().VisitDetailVisible)
        FillVisitDetail(visitor);
}

void VisitDetailPane::UpdateFormEvent(const QString &data)
{
    const QStringList fields = data.split(QLatin1Char('\t'));
    if (fields.size() < 4) {
        DebugNotes::Record(QStringLiteral("A form event with fewer than four fields was skipped: ") +
                           data.left(80));
        return;
    }
    const auto visit = visitOf(fields.at(0), "@FV");
    if (!visit)
        return;
    // A value holding a TAB of its own stays whole.
    const QString line = fields.mid(1).join(QLatin1Char('\t')) + QLatin1Char('\r');

    const auto visitor =
        modGlobals::Visitors->VisitorForVisitDetail(visit->SiteKey, visit->IPAddress, visit->UserName);
    if (visitor && visitor->VisitDetail() && visitor->VisitDetail()->Received) {
        visitor->VisitDetail()->NewFormFields += line;
        FillVisitDetail(visitor);
    }
    const auto chat = chatOf(*visit);
    if (chat && chat->VisitDetail && chat->VisitDetail->Received) {
        chat->VisitDetail->NewFormFields += line;
        tellChatWindow(chat);
    }
}

void VisitDetailPane::ChatVisitDetailGrew(const std::shared_ptr<clsChattingVisitor> &chat)
{
    tellChatWindow(chat);
}

void VisitDetailPane::tellChatWindow(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (G().ChatWindowActive && m_hooks.chatDetailReceived)
        m_hooks.chatDetailReceived(chat);
}

bool VisitDetailPane::HTMLVisitDetail_CancelLoad(const QString &url)
{
    // Only web addresses leave the pane for the browser; a link that merely carries "http://"
    // somewhere inside (a file: address with it in its query) is not one. Anything else is left to
    // the pane, which follows only web addresses itself.
    const QString address = url.trimmed();
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    UrlOpener::System().Open(address);
    return true;
}
