/*
 * Lays out child widgets from frames given for one design size, moving or stretching them as the
 * panel's size departs from it. Place arranges a child at once and resizeEvent arranges them all
 * again, each time from the original frame, so repeated resizing adds up no error.
 */
#include "ui/history/anchoredpanel.h"

AnchoredPanel::AnchoredPanel(QSize design, QWidget *parent)
    : QWidget(parent)
    , m_design(design)
{
    resize(design);
}

void AnchoredPanel::Place(QWidget *child, const QRect &frame, Qt::Edges anchors)
{
    child->setParent(this);
    m_items.append({child, frame, anchors});
    Arrange(m_items.constLast());
}

void AnchoredPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Item &item : std::as_const(m_items))
        Arrange(item);
}

void AnchoredPanel::Arrange(const Item &item) const
{
    // The child may have been deleted elsewhere; its entry stays in the list.
    if (!item.Control)
        return;
    // One axis: a control anchored at both ends stretches, one anchored only at the far end moves.
    const auto axis = [](int start, int length, int grow, bool near, bool far) {
        // With the panel 100 wider than the design, start 300 and length 80 become 300 and 180
        // when anchored at both ends, 400 and 80 at the far end only.
        if (far && near)
            return std::pair{start, std::max(0, length + grow)};
        if (far)
            return std::pair{start + grow, length};
        return std::pair{start, length};
    };
    const QRect f = item.Frame;
    const auto [x, w] = axis(f.x(), f.width(), width() - m_design.width(), item.Anchors & Qt::LeftEdge,
                             item.Anchors & Qt::RightEdge);
    const auto [y, h] = axis(f.y(), f.height(), height() - m_design.height(), item.Anchors & Qt::TopEdge,
                             item.Anchors & Qt::BottomEdge);
    item.Control->setGeometry(x, y, w, h);
}
