#include "ui/main/windowdebug.h"

#include <QAbstractListModel>
#include <QCloseEvent>
#include <QPointer>
#include <QStyledItemDelegate>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/common/widgethelpers.h"

namespace {

// A row shows at most this much: a "@CV" of thousands of visitors is one frame of megabytes, and
// laying out such a line on every repaint would stall the window. The row keeps its whole text.
constexpr qsizetype kShownCharacters = 2000;

QPointer<WindowDebug> theWindow;

} // namespace

class LogRows : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const QString &text = m_rows[index.row()];
        if (role == Qt::DisplayRole)
            return Shown(text);
        return {};
    }
    static QString Shown(const QString &text)
    {
        return text.size() > kShownCharacters ? text.left(kShownCharacters) + QChar(0x2026) : text;
    }
    void Append(const QString &text)
    {
        const int row = int(m_rows.size());
        beginInsertRows({}, row, row);
        m_rows.append(text);
        endInsertRows();
    }
    const QStringList &Rows() const { return m_rows; }

private:
    QStringList m_rows;
};

// Every row is one line of the same font, so one row's height serves for all (measuring each of
// thousands of rows would make every append slow); the width is that of the widest row so far,
// so long rows are shown whole, up to the cut, with a horizontal scroll bar.
class LogRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize sample = QStyledItemDelegate::sizeHint(option, index);
        // The sample's margins around its text apply to the widest text as well.
        const int margins = sample.width() - option.fontMetrics.horizontalAdvance(index.data().toString());
        return QSize(std::max(sample.width(), m_widestText + std::max(0, margins)), sample.height());
    }

    // The column only widens: a shorter row keeps the width.
    void Widen(int width) { m_widestText = std::max(m_widestText, width); }

private:
    int m_widestText = 0;
};

// ---- DebugList

DebugList::DebugList(QWidget *parent)
    : QListView(parent)
    , m_rows(new LogRows(this))
    , m_delegate(new LogRowDelegate(this))
{
    setModel(m_rows);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::StyledPanel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void DebugList::AddRow(const QString &text, bool select)
{
    // Measured before the row goes in, so the layout that the insertion starts has the width.
    const int width = fontMetrics().horizontalAdvance(LogRows::Shown(text));
    m_delegate->Widen(width);
    m_rows->Append(text);
    if (select) {
        const QModelIndex last = m_rows->index(m_rows->rowCount() - 1);
        setCurrentIndex(last);
        scrollTo(last);
    }
}

int DebugList::RowCount() const
{
    return m_rows->rowCount();
}

QString DebugList::Row(int row) const
{
    return m_rows->Rows().value(row);
}

QStringList DebugList::Rows() const
{
    return m_rows->Rows();
}

int DebugList::ListIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// ---- WindowDebug

WindowDebug::WindowDebug()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("WindowDebug"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Messages"));
    modGlobals::KeepOnScreen(this);

    m_listSent = new DebugList(this);
    m_listSent->setObjectName(QStringLiteral("ListSent"));
    m_listSent->setGeometry(10, 9, 697, 344);
    m_listIn = new DebugList(this);
    m_listIn->setObjectName(QStringLiteral("ListIn"));
    m_listIn->setGeometry(10, 365, 697, 377);
    resize(718, 752);
    // Every new window starts at the same place, whatever its size.
    move(50, 100);

    // What a parser or the session skipped or mended while the window is open stands among the
    // received rows, after the frame it came with.
    m_noteListener = DebugNotes::AddListener([this](const QString &note) {
        if (modGlobals::Globals && modGlobals::Globals->DebugMode)
            m_listIn->AddRow(QStringLiteral("--- Note: ") + note, false);
    });
}

WindowDebug::~WindowDebug()
{
    DebugNotes::RemoveListener(m_noteListener);
}

WindowDebug *WindowDebug::Instance()
{
    if (!theWindow) {
        theWindow = new WindowDebug;
        theWindow->show();
    }
    return theWindow;
}

WindowDebug *WindowDebug::Existing()
{
    return theWindow;
}

void WindowDebug::CloseIfOpen()
{
    if (theWindow)
        theWindow->close();
}

void WindowDebug::ShowLog()
{
    if (!isVisible())
        show();
}

void WindowDebug::AddSent(const QString &text, bool select)
{
    m_listSent->AddRow(text, select);
}

void WindowDebug::AddReceived(const QString &text)
{
    m_listIn->AddRow(text, true);
}

void WindowDebug::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The sent list grows in width only; the received list takes the rest of the height.
    m_listSent->resize(std::max(0, width() - 21), m_listSent->height());
    m_listIn->resize(std::max(0, width() - 21), std::max(0, height() - 375));
}

void WindowDebug::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The closed window is deleted only later; a row logged before then starts a new window rather
    // than landing in the one on its way out.
    if (event->isAccepted() && theWindow == this)
        theWindow = nullptr;
}
