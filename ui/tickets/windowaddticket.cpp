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
#include "model/sites.h"
#include "model/visitors.h"
#include "platform/urlopener.h"
#include "ui/common/htmlview.h"
#include "ui/common/widgethelpers.h"
#include "ui/tickets/toolticket.h"

namespace {

QPointer<WindowAddTicket> openForm;

// The content area as laid out: 800 x 618, controls placed from its top left corner.
constexpr int kWidth = 800;
constexpr int kHeight = 618;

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

    ToolBarTicket = new toolTicket(this);
    addToolBar(ToolBarTicket);
    connect(ToolBarTicket, &toolTicket::ItemClicked, this, &WindowAddTicket::ToolBarTicket_Action);

    m_content = new QWidget(this);
    setCentralWidget(m_content);
    for (const LabelPlace &place : kLabels) {
        auto *label = new QLabel(QString::fromLatin1(place.text), m_content);
        label->setGeometry(place.left, place.top, place.width, 20);
        label->setAlignment((place.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        m_labels << label;
    }
    txtName = new QLineEdit(m_content);
    txtCompany = new QLineEdit(m_content);
    txtEmail = new QLineEdit(m_content);
    txtCountry = listBox(m_content, true);
    cmboTimeZone = listBox(m_content, false);
    txtPhone = new QLineEdit(m_content);
    txtTopic = new QLineEdit(m_content);
    txtSubject = new QLineEdit(m_content);
    cmboDept = listBox(m_content, true);
    cmboCat = listBox(m_content, false);
    Rectangle1 = new QFrame(m_content);
    Rectangle1->setStyleSheet(QStringLiteral("QFrame { background: #FFFFFF; border: 1px solid #CCCCCC; }"));
    HTML = new HtmlView(m_content);
    HTML->SetCancelLoad([this](const QString &url) { return HTML_CancelLoad(url); });

    txtPhone->setGeometry(121, 109, 301, 22);
    txtCountry->setGeometry(121, 85, 301, 20);
    cmboTimeZone->setGeometry(551, 85, 229, 20);
    cmboDept->setGeometry(121, 189, 301, 20);
    cmboCat->setGeometry(551, 189, 229, 20);

    // The lists come after the department, not in their row.
    const QList<QWidget *> order{txtName, txtCompany, txtEmail,   txtPhone, txtTopic,    txtSubject,
                                 HTML,    cmboDept,   txtCountry, cmboCat,  cmboTimeZone};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // The window is sized by its content area; the toolbar sits above it.
    const int bar = ToolBarTicket->sizeHint().height();
    setMinimumSize(600, 300 + bar);
    resize(kWidth, kHeight + bar);
    Layout();
    if (parent)
        move(parent->geometry().center() - rect().center());
}

void WindowAddTicket::Event_Open()
{
    FillCountry();
    FillTimeZone();
    setStyleSheet(QStringLiteral("WindowAddTicket { background: #E6E6E6; }"));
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
    const int wide = std::max(0, w - 141);
    txtName->setGeometry(121, 13, wide, 22);
    txtCompany->setGeometry(121, 37, wide, 22);
    txtEmail->setGeometry(121, 61, wide, 22);
    txtTopic->setGeometry(121, 141, wide, 22);
    txtSubject->setGeometry(121, 165, wide, 22);
    Rectangle1->setGeometry(20, 221, std::max(2, w - 40), std::max(2, h - 233));
    HTML->setGeometry(21, 222, std::max(0, w - 42), std::max(0, h - 235));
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
    const QString text = txtCountry->currentText();
    txtCountry->addItems(TicketText::Countries());
    unselect(txtCountry, text);
}

void WindowAddTicket::FillTimeZone()
{
    cmboTimeZone->addItems(TicketText::TimeZones());
    cmboTimeZone->setCurrentIndex(0);
}

void WindowAddTicket::Fill()
{
    const QString department = cmboDept->currentText();
    cmboDept->clear();
    const QStringList departments = modGlobals::Operators->Departments().split(QLatin1Char('\t'));
    for (const QString &name : departments) {
        if (!name.isEmpty())
            cmboDept->addItem(name);
    }
    unselect(cmboDept, department);

    QString body;
    if (ThisChat) {
        clsChattingVisitor &chat = *ThisChat;
        ThisSite = chat.Site();
        txtName->setText(chat.Name);
        txtCompany->setText(chat.ChatSession.FindCompanyName());
        txtEmail->setText(chat.ChatSession.FindEmailAddress());
        // The chat's own VisitDetailReceived is never set: the visit detail says whether it arrived.
        if (chat.VisitDetail && chat.VisitDetail->Received)
            txtCountry->setEditText(chat.VisitDetail->Country);
        // The survey's department stays with the chat: later tickets send it as the chat's.
        if (chat.Department.isEmpty())
            chat.Department = chat.ChatSession.FindDepartment();
        cmboDept->setEditText(chat.Department);
        txtSubject->setText(chat.EmailSubject());
        body = withLeadIn(chat.ChatHTMLForEmail());
    }
    CreateCategoryDropdown();
    HTML->LoadPage(body);
    HTML->ExecuteJavaScript(QStringLiteral("document.designMode = 'on';"));
}

void WindowAddTicket::CreateCategoryDropdown()
{
    if (!ThisSite)
        return;
    cmboCat->clear();
    // The row's tag is its position in the site's list, empty entries counted: that is the
    // category number the server knows.
    if (!ThisSite->TicketCategories.isEmpty()) {
        const QStringList parts = ThisSite->TicketCategories.split(QLatin1Char(';'));
        // The rows show a cut text (a box sizes itself to its longest row, and a category of a
        // megabyte froze the form); the ticket carries the whole one.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            cmboCat->addItem(DisplayText::Cut(parts.at(i), DisplayText::kCellCharacters), QString::number(i));
            cmboCat->setItemData(int(cmboCat->count() - 1), parts.at(i), kWholeTextRole);
        }
    }
    unselect(cmboCat, QString());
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
    f.subject = txtSubject->text();
    f.email = txtEmail->text();
    const QAction *important = modGlobals::ButtonName(ToolBarTicket, QStringLiteral("miImportant"));
    f.important = important && important->isChecked();
    f.siteKey = ThisSite ? ThisSite->SiteKey : QString();
    f.createdBy = g.ServerUserName;
    if (cmboCat->currentIndex() != -1)
        f.category = TicketText::Fields::Category{cmboCat->currentData().toString(),
                                                  cmboCat->currentData(kWholeTextRole).toString()};
    f.topic = txtTopic->text();
    f.requestedDept = cmboDept->currentText();
    f.name = txtName->text();
    f.company = txtCompany->text();
    f.country = txtCountry->currentText();
    f.phone = txtPhone->text();
    if (cmboTimeZone->currentIndex() != -1)
        f.timeZone = TicketText::TimeZoneLabel(cmboTimeZone->currentText());
    if (ThisChat) {
        const clsChattingVisitor &chat = *ThisChat;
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
    if (txtName->text().isEmpty() || txtSubject->text().isEmpty()) {
        ShowMessage(QStringLiteral("You must enter a Name & Subject"));
        done(false);
        return;
    }
    if (!ThisSite) {
        ShowMessage(QStringLiteral("No Site For This Ticket"));
        done(false);
        return;
    }
    if (!ThisSite->TicketingActive) {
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
    QAction *submit = ToolBarTicket->miSend;
    submit->setEnabled(false);
    const QPointer<WindowAddTicket> self(this);
    const std::weak_ptr<const bool> alive = m_alive;
    auto submitted = [self, alive, fields, done](const QString &html) mutable {
        if (alive.expired() || !self || self->m_closing)
            return;
        self->ToolBarTicket->miSend->setEnabled(true);
        fields.body = html;
        const QString command = QStringLiteral("@ADDTICKET:") + TicketText::Compose(fields);
        if (!self->m_send || !self->m_send(command)) {
            self->ShowMessage(notConnected);
            done(false);
            return;
        }
        // The form closes at once; the confirmation stands over the window it was opened from.
        QWidget *over = self->parentWidget();
        auto *box = new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName,
                                    QStringLiteral("New Ticket Submitted"), QMessageBox::Ok, over);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        done(true);
    };
    // A body still loading is read once it is there, not as the page before it.
    if (HTML->IsLoading()) {
        connect(
            HTML, &HtmlView::PageLoaded, this,
            [self, submitted]() mutable {
                if (self)
                    self->HTML->page()->toHtml(submitted);
            },
            Qt::SingleShotConnection);
        return;
    }
    HTML->page()->toHtml(submitted);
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
    box->setText(QStringLiteral("Ticketing is not active for the site: ") + ThisSite->Domain);
    box->setInformativeText(QStringLiteral("Ask your ") + modGlobals::Globals->AppName +
                            QStringLiteral(" Administrator to enable Ticketing."));
    box->addButton(QStringLiteral("Ticketing Not Active"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
