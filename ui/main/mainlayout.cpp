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
#include "ui/main/lazyhtmlview.h"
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

// The one-pixel line between the grid and the visit-detail pane. Its presses and drags are the
// window's, in content coordinates.
class SplitterLine : public QWidget
{
public:
    SplitterLine(MainWindow *window, QWidget *parent)
        : QWidget(parent)
        , m_window(window)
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
    void mousePressEvent(QMouseEvent *e) override
    {
        const QPoint at = mapToParent(e->position().toPoint());
        m_window->Window_MouseDown(at.x(), at.y());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPoint at = mapToParent(e->position().toPoint());
        m_window->Window_MouseDrag(at.x(), at.y());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QPoint at = mapToParent(e->position().toPoint());
        m_window->Window_MouseUp(at.x(), at.y());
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

QLabel *Caption(QWidget *parent, const char *name, const QString &text, bool bold, const QColor &colour,
                Qt::Alignment alignment)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    // Server and operator texts are shown as they stand, never as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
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
    Content = new MainContent(this);
    setCentralWidget(Content);

    // At the bottom of the content's controls.
    HTMLVisitDetail = std::make_unique<LazyHtmlView>(Content, QStringLiteral("HTMLVisitDetail"));
    HTMLVisitDetail->SetGeometry(QRect(801, 31, 378, 430));
    // The pane shows only the visit-detail page, which has no scripts of its own; whatever a
    // visitor's data slipped into it must not run. Its links still reach the hook.
    HTMLVisitDetail->SetPageScripts(false);

    FillTree = Fill(Content, "FillTree", kBackground);
    lblOperators = Caption(Content, "lblOperators", QStringLiteral("Operators"), true,
                           QColor(0x66, 0x66, 0x66), Qt::AlignLeft);
    lblOperators->setGeometry(7, 337, 212, 20);
    ListSites = List(Content, "ListSites");
    ListSites->setGeometry(7, 51, 223, 282);
    ListSites->SetSelectionRequired(true);
    lblOperators1 = Caption(Content, "lblOperators1", QStringLiteral("Monitored Sites"), true,
                            QColor(0x66, 0x66, 0x66), Qt::AlignLeft);
    lblOperators1->setGeometry(7, 28, 203, 20);
    ListOperators = List(Content, "ListOperators");
    ListVisitors = List(Content, "ListVisitors");
    ListVisitors->setGeometry(231, 31, 568, 430);
    ListChats = List(Content, "ListChats");
    ListChats->setGeometry(231, 462, 945, 139);
    RectVisitDetail = new SplitterLine(this, Content);
    RectVisitDetail->setGeometry(800, 31, 1, 429);
    SeparatorTop = Fill(Content, "SeparatorTop", QColor(0xC8, 0xC8, 0xC8));
    SeparatorChats = Fill(Content, "SeparatorChats", QColor(0xC8, 0xC8, 0xC8));
    SeparatorChats->setGeometry(231, 461, 950, 1);
    Separatortree = Fill(Content, "Separatortree", QColor(0xC8, 0xC8, 0xC8));
    FillTop = Fill(Content, "FillTop", kBackground);
    // Under the top bar and its captions, over the lists.
    HTMLChatsList = std::make_unique<LazyHtmlView>(Content, QStringLiteral("HTMLChatsList"), FillTop);
    HTMLChatsList->SetGeometry(QRect(403, 590, 27, 30));
    HTMLChatsList->Hide();
    lblMessage = Caption(Content, "lblMessage", QString(), false, QColor(0x80, 0x00, 0x00), Qt::AlignHCenter);
    lblStatus = Caption(Content, "lblStatus", QStringLiteral("Connection"), false, QColor(0x66, 0x66, 0x66),
                        Qt::AlignLeft);
    lblStatus->setGeometry(7, 4, 281, 20);

    // The commands on a visitor or a chat follow the selection.
    connect(ListVisitors->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::EnableMenus);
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
    const QSize chrome = this->size() - Content->size();
    resize(size + chrome);
    layOut();
    // A hidden window gets its resize event only when shown.
    SizeWindow();
}

void MainWindow::SetupWindow()
{
    const auto &globals = *modGlobals::Globals;
    ShowHideVisitDetail();

    SetHeadings(ListVisitors,
                {QStringLiteral("DNS"), QStringLiteral("Visit"), QStringLiteral("On Page"),
                 QStringLiteral("Views"), QStringLiteral("Started"), QStringLiteral("Last Time"),
                 QStringLiteral("Browser"), QStringLiteral("Location"), QStringLiteral("Referrer")});
    ListVisitors->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListVisitors->SetColumnWidths(QStringLiteral("250,40,150,45,70,70,80,200,*"));
    for (int column : {1, 3})
        ListVisitors->Model()->setHeaderData(column, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter),
                                             Qt::TextAlignmentRole);
    for (int column : {4, 5})
        ListVisitors->Model()->setHeaderData(column, Qt::Horizontal, int(Qt::AlignCenter),
                                             Qt::TextAlignmentRole);
    ListVisitors->SetDefaultRowHeight(18);
    ListVisitors->SetSelectionRequired(true);

    ListSites->Model()->setColumnCount(2);
    ListSites->SetColumnWidths(QStringLiteral("*,30"));
    ListSites->SetDefaultRowHeight(26);

    ListOperators->SetDefaultRowHeight(26);

    SetHeadings(ListChats, {QStringLiteral("Name"), QStringLiteral("Site"), QStringLiteral("Waited For"),
                            QStringLiteral("Chatting To"), QStringLiteral("Language"),
                            QStringLiteral("Translating"), QStringLiteral("Department"),
                            QStringLiteral("Monitored By"), QStringLiteral("Required Skills")});
    ListChats->SetColumnWidths(QStringLiteral("150,125,150,150,70,80,100,*"));
    ListChats->SetDefaultRowHeight(18);
    ListChats->hide();
    SeparatorChats->hide();

    const int H = Content->height();
    Place(ListVisitors, ListVisitors->x(), ListVisitors->y(), ListVisitors->width(), H - 32);
    Place(*HTMLChatsList, ListVisitors->x(), ListVisitors->y(), ListVisitors->width(),
          ListVisitors->height());

    if (globals.FocusOnChats)
        ChangeView();
    SetupMenus();
}

void MainWindow::SizeWindow()
{
    if (!Content)
        return;
    const auto &globals = *modGlobals::Globals;
    const int W = Content->width();
    const int H = Content->height();

    // Controls that only follow the window's edges.
    Place(FillTop, 0, 0, W, 30);
    Place(lblMessage, W - 369, 4, 359, 20);
    Place(FillTree, 0, 30, L, H - 31);
    Place(SeparatorTop, L, 30, W - 228, 1);
    Place(Separatortree, L, 31, 1, H - 31);
    Place(SeparatorChats, L + 1, SeparatorChats->y(), W - 228, 1);
    Place(ListOperators, 7, 361, L - 7, H - 393);

    Place(ListSites, 7, 51, L - 7, 282);
    // The board keeps its distances to all four edges in both views.
    Place(*HTMLChatsList, L + 1, 31, W - L, H - 32);
    if (globals.FocusOnChats)
        return;

    const int S = RectVisitDetail->x();
    const int gridWidth = globals.VisitDetailVisible ? S - (L + 1) : W - L;
    int gridHeight = H - 32;
    if (globals.ChatListVisible) {
        Place(ListChats, L + 1, H - B, W - L, B);
        Place(SeparatorChats, L + 1, H - B - 1, W - 228, 1);
        gridHeight = H - (B + 32);
    }
    Place(ListVisitors, L + 1, 31, gridWidth, gridHeight);
    Place(RectVisitDetail, S, 31, 1, gridHeight);
    if (globals.VisitDetailVisible)
        Place(*HTMLVisitDetail, S + 1, 31, W - S - 1, gridHeight);
    else
        Place(*HTMLVisitDetail, HTMLVisitDetail->Geometry().x(), 31, HTMLVisitDetail->Geometry().width(),
              gridHeight);
}

void MainWindow::ShowHideVisitDetail()
{
    const auto &globals = *modGlobals::Globals;
    if (globals.FocusOnChats) {
        RectVisitDetail->hide();
        HTMLVisitDetail->Hide();
    } else {
        RectVisitDetail->setVisible(globals.VisitDetailVisible);
        HTMLVisitDetail->SetVisible(globals.VisitDetailVisible);
        RectVisitDetail->move(globals.VisitDetailWidth, RectVisitDetail->y());
        if (QAction *button = ToolButton(QStringLiteral("miVisitDetail")))
            button->setChecked(globals.VisitDetailVisible);
    }
    SizeWindow();
}

bool MainWindow::Window_MouseDown(int x, int)
{
    // The line is one pixel wide; a press beside it is the grid's or the pane's.
    if (x == RectVisitDetail->x())
        SplitterActive = true;
    return true;
}

void MainWindow::Window_MouseDrag(int x, int)
{
    if (!SplitterActive)
        return;
    const int W = Content->width();
    // Positions outside the range leave the splitter where it was last accepted.
    if (L + 100 < x && x < W - 200) {
        modGlobals::Globals->VisitDetailWidth = x;
        RectVisitDetail->move(x, RectVisitDetail->y());
        SizeWindow();
    }
}

void MainWindow::Window_MouseUp(int, int)
{
    SplitterActive = false;
}

void MainWindow::ChangeView()
{
    auto &globals = *modGlobals::Globals;
    const bool chatsOnly = globals.FocusOnChats;
    if (chatsOnly) {
        globals.WindowWidth = Content->width();
        ResizeContent(QSize(globals.WindowWidthCf, Content->height()));
        globals.VisitDetailVisible = false;
        globals.ChatListVisible = false;
        ListChats->hide();
        SeparatorChats->hide();
        ShowHideVisitDetail();
    } else {
        globals.WindowWidthCf = Content->width();
        ResizeContent(QSize(globals.WindowWidth, Content->height()));
    }
    MenuBar->Item(QStringLiteral("miVisitorMenu"))->setVisible(!chatsOnly);
    MenuBar->Item(QStringLiteral("miGroupBy"))->setVisible(!chatsOnly);
    MenuBar->Item(QStringLiteral("miVisitDetail"))->setVisible(!chatsOnly);

    CreateToolbar();
    SetupMenus();
    m_neighbours.chatsList->UpdateChatsList();
    ListVisitors->setVisible(!chatsOnly);
    HTMLChatsList->SetVisible(chatsOnly);
    SizeWindow();
    EnableMenus();
    if (!chatsOnly)
        m_neighbours.visitorCommands->FillVisitorGrid();
}
