/*
 * Makes the chat window's flat colour areas and one-line labels, each owned by the parent it is
 * given, and sets widget geometry with sizes clamped at zero.
 */
#include "ui/chat/chatcontrols.h"

#include <QFrame>
#include <QLabel>
#include <algorithm>

namespace ChatControls {

QFrame *Fill(QWidget *parent, const char *name)
{
    auto *fill = new QFrame(parent);
    fill->setObjectName(QString::fromUtf8(name));
    // Without this a plain child frame lets its parent show through, and a background colour set
    // by Paint would not be drawn.
    fill->setAutoFillBackground(true);
    return fill;
}

void Paint(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    // An empty palette sets no role, so all but this one are still inherited.
    QPalette p;
    p.setColor(role, colour);
    widget->setPalette(p);
}

QLabel *Caption(QWidget *parent, const char *name, const QString &text, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    // Names of visitors and operators are shown as they stand, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = label->font();
    font.setPointSize(11);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void Place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

} // namespace ChatControls
