#pragma once
// The content area of the history windows: controls keep the frames of the window's design and
// follow the edges they are anchored to when the window is resized (anchored left and right, a
// control grows with the width; anchored right only, it moves with the right edge).
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class AnchoredPanel : public QWidget
{
    Q_OBJECT
public:
    // design is the content size that the frames are given for.
    AnchoredPanel(QSize design, QWidget *parent);

    void Place(QWidget *child, const QRect &frame, Qt::Edges anchors);
    QSize sizeHint() const override { return m_design; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item
    {
        QPointer<QWidget> Control;
        QRect Frame;
        Qt::Edges Anchors;
    };
    void Arrange(const Item &item) const;

    QSize m_design;
    QList<Item> m_items;
};
