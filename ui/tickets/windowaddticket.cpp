#include "ui/tickets/windowaddticket.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEnginePage>

#include "core/displaytext.h"
#include "core/tickettext.h"
#include "model/chattingvisitor.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/site.h"
#include "model/visitors.h"
#include "platform/urlopener.h"
#include "ui/common/htmlview.h"
#include "ui/common/widgethelpers.h"
#include "ui/common/windowstacking.h"
#include "ui/tickets/toolticket.h"

namespace {

QPointer<WindowAddTicket> openForm;

// The content area as laid out: 800 x 618, controls placed from its top left corner.
constexpr int kWidth = 800;
constexpr int kHeight = 618;
// What a caption keeps free between its text and its field.
constexpr int kCaptionGap = 4;

struct LabelPlace
{
    const char *text;
    int left, top, width;
    bool centred;
};
const LabelPlace kLabels[] = {
    {"Name:", 20, 14, 100, false},        {"Company:", 21, 38, 100, false},
    {"Email:", 21, 62, 100, false},       {"Country:", 21, 86, 100, false},
    {"Time Zone:", 448, 86, 82, true},    {"Phone:", 21, 110, 100, false},
    {"Topic:", 20, 142, 100, false},      {"Subject:", 20, 166, 100, false},
    {"Department:", 20, 189, 100, false}, {"Category:", 448, 189, 82, true},
};

// A category row's text as the site gave it; the row shows it cut.
constexpr int kWholeTextRole = Qt::UserRole + 1;

QComboBox *listBox(QWidget *parent, bool editable)
{
    auto *box = new QComboBox(parent);
    box->setEditable(editable);
    if (editable) {
        // The operator types any text: nothing is completed from the rows or added to them.
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    return box;
}

// Qt selects the first row of a list that gets rows, and an editable box copies it into its text;
// here the rows are offered, never chosen.
void unselect(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(text);
}

// The body begins with an empty paragraph and the lead-in, then the transcript page's content.
QString withLeadIn(QString page)
{
    const qsizetype at = page.indexOf(QLatin1String("<body>"));
    if (at >= 0)
        page.replace(at, 6, QStringLiteral("<body><p></p><p>Chat Transcript:</p>"));
    return page;
}

} // namespace

WindowAddTicket *WindowAddTicket::Instance()
{
    return openForm.data();
}

WindowAddTicket *WindowAddTicket::Get(Sender send, QWidget *parent)
{
    if (!openForm) {
        openForm = new WindowAddTicket(std::move(send), parent);
        openForm->Event_Open();
    }
    return openForm.data();
}

WindowAddTicket::WindowAddTicket(Sender send, QWidget *parent)
    : QMainWindow(parent, Qt::Window)
    , m_send(std::move(send))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Create Ticket"));
    modGlobals::KeepOnScreen(this);

    m_toolBarTicket = new toolTicket(this);
    addToolBar(m_toolBarTicket);
    connect(m_toolBarTicket, &toolTicket::ItemClicked, this, &WindowAddTicket::ToolBarTicket_Action);

    m_content = new QWidget(this);
    setCentralWidget(m_content);
    // The caption columns are as wide as the design gives them (fields at 121; the second column's
    // captions at 448, 82 wide, its fields at 551) or, with a larger font, as their widest caption
    // needs; the fields after them move right by as much.
    int leftCaptions = 0;
    for (const LabelPlace &place : kLabels) {
        auto *label = new QLabel(QString::fromLatin1(place.text), m_content);
        label->setAlignment((place.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        m_labels << label;
        const int needed = label->fontMetrics().horizontalAdvance(label->text()) + kCaptionGap;
        if (place.centred)
            m_rightCaptionWidth = std::max(m_rightCaptionWidth, needed);
        else
            leftCaptions = std::max(leftCaptions, place.left + needed);
    }
    m_fieldLeft = std::max(m_fieldLeft, leftCaptions + 1);
    m_rightCaptionLeft += m_fieldLeft - 121;
    m_rightFieldLeft = m_rightCaptionLeft + m_rightCaptionWidth + 21;
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        const LabelPlace &place = kLabels[i];
        if (place.centred)
            m_labels[i]->setGeometry(m_rightCaptionLeft, place.top, m_rightCaptionWidth, 20);
        else
            m_labels[i]->setGeometry(place.left, place.top,
                                     std::max(place.width, m_fieldLeft - 1 - place.left), 20);
    }
    m_txtName = new QLineEdit(m_content);
    m_txtCompany = new QLineEdit(m_content);
    m_txtEmail = new QLineEdit(m_content);
    m_txtCountry = listBox(m_content, true);
    m_cmboTimeZone = listBox(m_content, false);
    m_txtPhone = new QLineEdit(m_content);
    m_txtTopic = new QLineEdit(m_content);
    m_txtSubject = new QLineEdit(m_content);
    m_cmboDept = listBox(m_content, true);
    m_cmboCat = listBox(m_content, false);
    m_rectangle1 = new QFrame(m_content);
    m_rectangle1->setStyleSheet(QStringLiteral("QFrame { background: #FFFFFF; border: 1px solid #CCCCCC; }"));
    m_html = new HtmlView(m_content);
    m_html->SetCancelLoad([this](const QString &url) { return HTML_CancelLoad(url); });

    m_txtPhone->setGeometry(m_fieldLeft, 109, 301, 22);
    m_txtCountry->setGeometry(m_fieldLeft, 85, 301, 20);
    m_cmboTimeZone->setGeometry(m_rightFieldLeft, 85, 229, 20);
    m_cmboDept->setGeometry(m_fieldLeft, 189, 301, 20);
    m_cmboCat->setGeometry(m_rightFieldLeft, 189, 229, 20);

    // The lists come after the department, not in their row.
    const QList<QWidget *> order{m_txtName,    m_txtCompany, m_txtEmail,    m_txtPhone,
                                 m_txtTopic,   m_txtSubject, m_html,        m_cmboDept,
                                 m_txtCountry, m_cmboCat,    m_cmboTimeZone};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // The window is sized by its content area; the toolbar sits above it.
    const int bar = m_toolBarTicket->sizeHint().height();
    setMinimumSize(600, 300 + bar);
    // Wider by what the captions took, so the second column keeps its margin to the right edge.
    resize(kWidth + m_rightFieldLeft - 551, kHeight + bar);
    Layout();
    if (parent)
        move(parent->geometry().center() - rect().center());
}

void WindowAddTicket::Event_Open()
{
    FillCountry();
    FillTimeZone();
    // Light grey, toolbar included, with the dark texts that go with it.
    modGlobals::LightColours(this, QColor(0xE6, 0xE6, 0xE6));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xE6, 0xE6, 0xE6));
    m_content->setAutoFillBackground(true);
    m_content->setPalette(grey);
}

void WindowAddTicket::Layout()
{
    const int w = m_content->width();
    const int h = m_content->height();
    // Fields that stretch keep their right edge 20 points from the window's.
    const int wide = std::max(0, w - m_fieldLeft - 20);
    m_txtName->setGeometry(m_fieldLeft, 13, wide, 22);
    m_txtCompany->setGeometry(m_fieldLeft, 37, wide, 22);
    m_txtEmail->setGeometry(m_fieldLeft, 61, wide, 22);
    m_txtTopic->setGeometry(m_fieldLeft, 141, wide, 22);
    m_txtSubject->setGeometry(m_fieldLeft, 165, wide, 22);
    m_rectangle1->setGeometry(20, 221, std::max(2, w - 40), std::max(2, h - 233));
    m_html->setGeometry(21, 222, std::max(0, w - 42), std::max(0, h - 235));
}

void WindowAddTicket::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Layout();
}

void WindowAddTicket::closeEvent(QCloseEvent *event)
{
    // A body still being read must not send anything for a form that is gone.
    m_closing = true;
    QMainWindow::closeEvent(event);
}

void WindowAddTicket::FillCountry()
{
    const QString text = m_txtCountry->currentText();
    m_txtCountry->addItems(TicketText::Countries());
    unselect(m_txtCountry, text);
}

void WindowAddTicket::FillTimeZone()
{
    m_cmboTimeZone->addItems(TicketText::TimeZones());
    m_cmboTimeZone->setCurrentIndex(0);
}

void WindowAddTicket::Fill()
{
    const QString department = m_cmboDept->currentText();
    m_cmboDept->clear();
    const QStringList departments = modGlobals::Operators->Departments().split(QLatin1Char('\t'));
    for (const QString &name : departments) {
        if (!name.isEmpty())
            m_cmboDept->addItem(name);
    }
    unselect(m_cmboDept, department);

    QString body;
    if (m_thisChat) {
        clsChattingVisitor &chat = *m_thisChat;
        m_thisSite = chat.Site();
        m_txtName->setText(chat.Name);
        m_txtCompany->setText(chat.ChatSession.FindCompanyName());
        m_txtEmail->setText(chat.ChatSession.FindEmailAddress());
        // The chat's own VisitDetailReceived is never set: the visit detail says whether it arrived.
        if (chat.VisitDetail && chat.VisitDetail->Received)
            m_txtCountry->setEditText(chat.VisitDetail->Country);
        // The survey's department stays with the chat: later tickets send it as the chat's.
        if (chat.Department.isEmpty()) {
            chat.Department = chat.ChatSession.FindDepartment();
            chat.Changed();
        }
        m_cmboDept->setEditText(chat.Department);
        m_txtSubject->setText(chat.EmailSubject());
        body = withLeadIn(chat.ChatHTMLForEmail());
    }
    CreateCategoryDropdown();
    m_html->LoadPage(body);
    m_html->ExecuteJavaScript(QStringLiteral("document.designMode = 'on';"));
}

void WindowAddTicket::ShowOver(QWidget *opener)
{
    m_opener = opener ? opener->window() : nullptr;
    // The form stays the main window's, which keeps it while the windows it is opened from come
    // and go; only its place in the stacking is the opener's. Stacked over the main window, the
    // window manager would raise the main window with it, over the window it was opened from.
    QWidget *over = m_opener ? m_opener.data() : parentWidget();
    if (over && over->windowHandle()) {
        winId();
        windowHandle()->setTransientParent(over->windowHandle());
    }
    show();
    raise();
    activateWindow();
}

void WindowAddTicket::CreateCategoryDropdown()
{
    if (!m_thisSite)
        return;
    m_cmboCat->clear();
    // The row's tag is its position in the site's list, empty entries counted: that is the
    // category number the server knows.
    if (!m_thisSite->TicketCategories.isEmpty()) {
        const QStringList parts = m_thisSite->TicketCategories.split(QLatin1Char(';'));
        // The rows show a cut text (a box sizes itself to its longest row, and a category of a
        // megabyte froze the form); the ticket carries the whole one.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            m_cmboCat->addItem(DisplayText::Cut(parts.at(i), DisplayText::kCellCharacters),
                               QString::number(i));
            m_cmboCat->setItemData(int(m_cmboCat->count() - 1), parts.at(i), kWholeTextRole);
        }
    }
    unselect(m_cmboCat, QString());
}

bool WindowAddTicket::HTML_CancelLoad(const QString &url)
{
    UrlOpener::System().Open(url, LinkPolicy::Allow::WebAndMail);
    return true;
}

void WindowAddTicket::ToolBarTicket_Action(const QString &name)
{
    if (name.compare(QLatin1String("miSend"), Qt::CaseInsensitive) != 0)
        return;
    const QPointer<WindowAddTicket> self(this);
    SendTicket([self](bool sent) {
        if (sent && self)
            self->close();
    });
}

TicketText::Fields WindowAddTicket::FormFields() const
{
    const clsGlobals &g = *modGlobals::Globals;
    TicketText::Fields f;
    f.subject = m_txtSubject->text();
    f.email = m_txtEmail->text();
    const QAction *important = modGlobals::ButtonName(m_toolBarTicket, QStringLiteral("miImportant"));
    f.important = important && important->isChecked();
    f.siteKey = m_thisSite ? m_thisSite->SiteKey : QString();
    f.createdBy = g.ServerUserName;
    if (m_cmboCat->currentIndex() != -1)
        f.category = TicketText::Fields::Category{m_cmboCat->currentData().toString(),
                                                  m_cmboCat->currentData(kWholeTextRole).toString()};
    f.topic = m_txtTopic->text();
    f.requestedDept = m_cmboDept->currentText();
    f.name = m_txtName->text();
    f.company = m_txtCompany->text();
    f.country = m_txtCountry->currentText();
    f.phone = m_txtPhone->text();
    if (m_cmboTimeZone->currentIndex() != -1)
        f.timeZone = TicketText::TimeZoneLabel(m_cmboTimeZone->currentText());
    if (m_thisChat) {
        const clsChattingVisitor &chat = *m_thisChat;
        TicketText::Fields::Chat c;
        c.visitorIP = chat.IPAddress;
        c.visitorUserName = chat.VisitorUserName;
        c.visitNumber = chat.VisitNumber;
        c.chatUID = chat.ChatSession.ChatUID;
        c.takenByUser = chat.TalkingToOperatorName();
        c.takenBySkillId = chat.WantsSkills;
        c.takenByDept = chat.Department;
        f.chat = c;
    }
    return f;
}

void WindowAddTicket::SendTicket(std::function<void(bool sent)> done)
{
    // Blanks count as text: only empty fields are refused.
    if (m_txtName->text().isEmpty() || m_txtSubject->text().isEmpty()) {
        ShowMessage(QStringLiteral("You must enter a Name & Subject"));
        done(false);
        return;
    }
    if (!m_thisSite) {
        ShowMessage(QStringLiteral("No Site For This Ticket"));
        done(false);
        return;
    }
    if (!m_thisSite->TicketingActive) {
        ShowTicketingNotActive();
        done(false);
        return;
    }
    static const QString notConnected = QStringLiteral("Not Connected: Ticket Not Submitted");
    if (!modGlobals::Globals->ServerConnected) {
        ShowMessage(notConnected);
        done(false);
        return;
    }

    TicketText::Fields fields = FormFields();
    QAction *submit = m_toolBarTicket->miSend();
    submit->setEnabled(false);
    const QPointer<WindowAddTicket> self(this);
    const std::weak_ptr<const bool> alive = m_alive;
    auto submitted = [self, alive, fields, done](const QString &html) mutable {
        if (alive.expired() || !self || self->m_closing)
            return;
        self->ToolBarTicket()->miSend()->setEnabled(true);
        fields.body = html;
        const QString command = QStringLiteral("@ADDTICKET:") + TicketText::Compose(fields);
        if (!self->m_send || !self->m_send(command)) {
            self->ShowMessage(notConnected);
            done(false);
            return;
        }
        // The form closes at once; the confirmation stands over the window it was opened from (the
        // main window when none of its own) while that is open, else over the window in use.
        const QPointer<QWidget> opener = self->m_opener ? self->m_opener.data() : self->parentWidget();
        modGlobals::OpenBoxInFront(self->parentWidget(), [opener](QWidget *inUse) {
            QWidget *over = opener && opener->isVisible() ? opener.data() : inUse;
            auto *box = new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName,
                                        QStringLiteral("New Ticket Submitted"), QMessageBox::Ok, over);
            box->setTextFormat(Qt::PlainText);
            return box;
        });
        done(true);
    };
    // A body still loading is read once it is there, not as the page before it.
    if (m_html->IsLoading()) {
        connect(
            m_html, &HtmlView::PageLoaded, this,
            [self, submitted]() mutable {
                if (self)
                    self->HTML()->page()->toHtml(submitted);
            },
            Qt::SingleShotConnection);
        return;
    }
    m_html->page()->toHtml(submitted);
}

void WindowAddTicket::ShowMessage(const QString &text)
{
    auto *box =
        new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName, text, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void WindowAddTicket::ShowTicketingNotActive()
{
    auto *box = new QMessageBox(this);
    box->setIcon(QMessageBox::Question);
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Ticketing is not active for the site: ") + m_thisSite->Domain);
    box->setInformativeText(QStringLiteral("Ask your ") + modGlobals::Globals->AppName +
                            QStringLiteral(" Administrator to enable Ticketing."));
    box->addButton(QStringLiteral("Ticketing Not Active"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
