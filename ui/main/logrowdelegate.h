#pragma once
#include <QStyledItemDelegate>
#include <algorithm>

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
