// The main window's panes: the lists' set-up, the layout from the window size and the view
// switches, the visit-detail pane and its splitter, and the switch between the two views.
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/widgethelpers.h"
#include "ui/lists/operatorspanel.h"
#include "ui/lists/sitespanel.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/mainmenubar.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/mainwindow.h"

namespace {

// Right edge of the left column and the height of the docked chats list.
constexpr int L = 230;
constexpr int B = 139;

const QColor kBackground(0xE6, 0xE6, 0xE6);

// Every frame goes through here: a narrow window or a stored splitter position left of the grid
// gives widths of zero or less, which are drawn as nothing.
void Place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void Place(LazyHtmlView &view, int left, int top, int width, int height)
{
    view.SetGeometry(QRect(left, top, std::max(0, width), std::max(0, height)));
}

// The area below the toolbar. Presses that no control takes land here, and so does every press
// on the splitter line.
class MainContent : public QWidget
{
public:
    explicit MainContent(MainWindow *window)
        : QWidget(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("Content"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, kBackground);
        setPalette(p);
        setMinimumSize(500, 260);
        setMaximumSize(32000, 32000);
    }

protected:
    void resizeEvent(QResizeEvent *) override { m_window->SizeWindow(); }
    void mousePressEvent(QMouseEvent *e) override
    {
        m_window->Window_MouseDown(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        m_window->Window_MouseDrag(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        m_window->Window_MouseUp(e->position().toPoint().x(), e->position().toPoint().y());
    }

private:
    MainWindow *m_window;
};

QFrame *Fill(QWidget *parent, const char *name, const QColor &colour)
{
    auto *fill = new QFrame(parent);
    fill->setObjectName(QString::fromUtf8(name));
    fill->setAutoFillBackground(true);
    QPalette p = fill->palette();
    p.setColor(QPalette::Window, colour);
    fill->setPalette(p);
    return fill;
}

ListBox *List(QWidget *parent, const char *name)
{
    auto *list = new ListBox(parent);
    list->setObjectName(QString::fromUtf8(name));
    return list;
}

void SetHeadings(ListBox *list, const QStringList &headings)
{
    list->Model()->setColumnCount(int(headings.size()));
    list->Model()->setHorizontalHeaderLabels(headings);
    list->setHeaderHidden(false);
}

} // namespace

// ---- MainWindow: controls and layout

void MainWindow::CreatePanes()
{
    m_content = new MainContent(this);
    setCentralWidget(m_content);

    // The pane's view goes to the bottom of the content's controls when it is made.
    VisitDetailPane::Hooks visitDetail;
    visitDetail.selectedRowTag = [this] { return m_grid->SelectedRowTag(); };
    visitDetail.send = [this](const QString &command) { m_client.Send(command); };
    visitDetail.splitterMouse = [this](QEvent::Type type, const QPoint &at) {
        if (type == QEvent::MouseButtonPress)
            Window_MouseDown(at.x(), at.y());
        else if (type == QEvent::MouseMove)
            Window_MouseDrag(at.x(), at.y());
        else if (type == QEvent::MouseButtonRelease)
            Window_MouseUp(at.x(), at.y());
    };
    m_visitDetail = std::make_unique<VisitDetailPane>(std::move(visitDetail), m_content);

    m_fillTree = Fill(m_content, "FillTree", kBackground);
    // In the order of the keyboard focus.
    m_sites = new SitesPanel(m_content);
    m_operators = new OperatorsPanel(m_content);
    m_grid = new VisitorGridPanel(
        m_content, {*this, *m_visitDetail, [this](const QString &command) { return m_client.Send(command); },
                    [this] { ShowHideVisitDetail(); }});
    connect(m_sites, &SitesPanel::CurrentSiteChanged, m_grid,
            qOverload<const std::shared_ptr<clsSite> &>(&VisitorGridPanel::FillVisitorGrid));
    ListChats = List(m_content, "ListChats");
    ListChats->setGeometry(231, 462, 945, 139);
    m_separatorTop = Fill(m_content, "SeparatorTop", QColor(0xC8, 0xC8, 0xC8));
    // Over the lists of the left column, which a splitter stored left of the grid crosses.
    m_visitDetail->Splitter()->stackUnder(m_separatorTop);
    SeparatorChats = Fill(m_content, "SeparatorChats", QColor(0xC8, 0xC8, 0xC8));
    SeparatorChats->setGeometry(231, 461, 950, 1);
    m_separatortree = Fill(m_content, "Separatortree", QColor(0xC8, 0xC8, 0xC8));
    m_fillTop = Fill(m_content, "FillTop", kBackground);
    // Under the top bar and its captions, over the lists.
    HTMLChatsList = std::make_unique<LazyHtmlView>(m_content, QStringLiteral("HTMLChatsList"), m_fillTop);
    HTMLChatsList->SetGeometry(QRect(403, 590, 27, 30));
    HTMLChatsList->Hide();
    m_lblMessage = modGlobals::Caption(m_content, "lblMessage", QString(), false, QColor(0x80, 0x00, 0x00),
                                       Qt::AlignHCenter);
    m_lblStatus = modGlobals::Caption(m_content, "lblStatus", QStringLiteral("Connection"), false,
                                      QColor(0x66, 0x66, 0x66), Qt::AlignLeft);
    m_lblStatus->setGeometry(7, 4, 281, 20);

    // The commands on a chat follow the selection (the grid's own panel enables those on a visitor).
    connect(ListChats->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::EnableMenus);

    ResizeContent(QSize(1178, 620));
}

void MainWindow::ResizeContent(const QSize &size)
{
    // A hidden window lays out only when shown; lay it out now, so that the menu bar's and the
    // toolbar's share of the window is known. Only the layout's own activation gives the menu bar
    // its share (setGeometry hands the whole window to the toolbar and the content), and it is what
    // a shown window does after every resize.
    auto layOut = [this] {
        layout()->invalidate();
        layout()->activate();
    };
    resize(size);
    layOut();
    const QSize chrome = this->size() - m_content->size();
    resize(size + chrome);
    layOut();
    // A hidden window gets its resize event only when shown.
    SizeWindow();
}

void MainWindow::SetupWindow()
{
    const auto &globals = *modGlobals::Globals;
    ShowHideVisitDetail();

    m_grid->SetUp();
    m_sites->SetUp();
    m_operators->SetUp();

    SetHeadings(ListChats, {QStringLiteral("Name"), QStringLiteral("Site"), QStringLiteral("Waited For"),
                            QStringLiteral("Chatting To"), QStringLiteral("Language"),
                            QStringLiteral("Translating"), QStringLiteral("Department"),
                            QStringLiteral("Monitored By"), QStringLiteral("Required Skills")});
    ListChats->SetColumnWidths(QStringLiteral("150,125,150,150,70,80,100,*"));
    ListChats->SetDefaultRowHeight(18);
    ListChats->hide();
    SeparatorChats->hide();

    const int H = m_content->height();
    ListBox *grid = m_grid->List();
    Place(grid, grid->x(), grid->y(), grid->width(), H - 32);
    Place(*HTMLChatsList, grid->x(), grid->y(), grid->width(), grid->height());

    if (globals.FocusOnChats)
        ChangeView();
    SetupMenus();
}

void MainWindow::SizeWindow()
{
    if (!m_content)
        return;
    const auto &globals = *modGlobals::Globals;
    const int W = m_content->width();
    const int H = m_content->height();

    // Controls that only follow the window's edges.
    Place(m_fillTop, 0, 0, W, 30);
    Place(m_lblMessage, W - 369, 4, 359, 20);
    Place(m_fillTree, 0, 30, L, H - 31);
    Place(m_separatorTop, L, 30, W - 228, 1);
    Place(m_separatortree, L, 31, 1, H - 31);
    Place(SeparatorChats, L + 1, SeparatorChats->y(), W - 228, 1);
    Place(m_operators->List(), 7, 361, L - 7, H - 393);

    Place(m_sites->List(), 7, 51, L - 7, 282);
    // The board keeps its distances to all four edges in both views.
    Place(*HTMLChatsList, L + 1, 31, W - L, H - 32);
    if (globals.FocusOnChats)
        return;

    QWidget *splitter = m_visitDetail->Splitter();
    LazyHtmlView &pane = m_visitDetail->Page();
    const int S = splitter->x();
    const int gridWidth = globals.VisitDetailVisible ? S - (L + 1) : W - L;
    int gridHeight = H - 32;
    if (globals.ChatListVisible) {
        Place(ListChats, L + 1, H - B, W - L, B);
        Place(SeparatorChats, L + 1, H - B - 1, W - 228, 1);
        gridHeight = H - (B + 32);
    }
    Place(m_grid->List(), L + 1, 31, gridWidth, gridHeight);
    Place(splitter, S, 31, 1, gridHeight);
    if (globals.VisitDetailVisible)
        Place(pane, S + 1, 31, W - S - 1, gridHeight);
    else
        Place(pane, pane.Geometry().x(), 31, pane.Geometry().width(), gridHeight);
}

void MainWindow::ShowHideVisitDetail()
{
    const auto &globals = *modGlobals::Globals;
    QWidget *splitter = m_visitDetail->Splitter();
    if (globals.FocusOnChats) {
        splitter->hide();
        m_visitDetail->Page().Hide();
    } else {
        splitter->setVisible(globals.VisitDetailVisible);
        m_visitDetail->Page().SetVisible(globals.VisitDetailVisible);
        splitter->move(globals.VisitDetailWidth, splitter->y());
        if (QAction *button = ToolButton(QStringLiteral("miVisitDetail")))
            button->setChecked(globals.VisitDetailVisible);
    }
    SizeWindow();
}

bool MainWindow::Window_MouseDown(int x, int)
{
    // The line is one pixel wide; a press beside it is the grid's or the pane's.
    if (x == m_visitDetail->Splitter()->x())
        m_splitterActive = true;
    return true;
}

void MainWindow::Window_MouseDrag(int x, int)
{
    if (!m_splitterActive)
        return;
    const int W = m_content->width();
    // Positions outside the range leave the splitter where it was last accepted.
    if (L + 100 < x && x < W - 200) {
        modGlobals::Globals->VisitDetailWidth = x;
        m_visitDetail->Splitter()->move(x, m_visitDetail->Splitter()->y());
        SizeWindow();
    }
}

void MainWindow::Window_MouseUp(int, int)
{
    m_splitterActive = false;
}

void MainWindow::ChangeView()
{
    auto &globals = *modGlobals::Globals;
    const bool chatsOnly = globals.FocusOnChats;
    if (chatsOnly) {
        globals.WindowWidth = m_content->width();
        ResizeContent(QSize(globals.WindowWidthCf, m_content->height()));
        globals.VisitDetailVisible = false;
        globals.ChatListVisible = false;
        ListChats->hide();
        SeparatorChats->hide();
        ShowHideVisitDetail();
    } else {
        globals.WindowWidthCf = m_content->width();
        ResizeContent(QSize(globals.WindowWidth, m_content->height()));
    }
    m_menuBar->Item(QStringLiteral("miVisitorMenu"))->setVisible(!chatsOnly);
    m_menuBar->Item(QStringLiteral("miGroupBy"))->setVisible(!chatsOnly);
    m_menuBar->Item(QStringLiteral("miVisitDetail"))->setVisible(!chatsOnly);

    CreateToolbar();
    SetupMenus();
    m_neighbours.chatsList->UpdateChatsList();
    m_grid->List()->setVisible(!chatsOnly);
    HTMLChatsList->SetVisible(chatsOnly);
    SizeWindow();
    EnableMenus();
    if (!chatsOnly)
        m_neighbours.visitorCommands->FillVisitorGrid();
}
