#pragma once
// How well the texts of a window stand out from what is painted behind them, as the accessibility
// guidelines measure it, and the desktop palettes the colour tests set: a light one (the Fusion
// style's own) and a dark one like a dark desktop theme's (the Fusion style with a dark colour
// scheme), every role set as a platform theme sets it.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <vector>

namespace textcontrast {

inline double Luminance(const QColor &colour)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
inline double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour as painted over background: a translucent one is mixed with it.
inline QColor Over(const QColor &colour, const QColor &background)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * a + background.redF() * (1 - a)),
                            float(colour.greenF() * a + background.greenF() * (1 - a)),
                            float(colour.blueF() * a + background.blueF() * (1 - a)));
}

// The light desktop: the Fusion style's palette.
inline QPalette LightPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// A dark desktop: dark grey windows (panel) and darker fields, white texts (or light), a blue
// selection; disabled texts grey, and placeholders as Qt makes them from the text, half
// transparent.
inline QPalette DarkPalette(const QColor &panel = QColor(0x2B, 0x2B, 0x2B),
                            const QColor &field = QColor(0x1E, 0x1E, 0x1E), const QColor &light = Qt::white)
{
    QPalette p;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? QColor(0x9A, 0x9A, 0x9A) : light;
        p.setColor(group, QPalette::Window, panel);
        p.setColor(group, QPalette::Button, panel);
        p.setColor(group, QPalette::Base, disabled ? panel : field);
        p.setColor(group, QPalette::AlternateBase, panel);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::PlaceholderText, QColor(text.red(), text.green(), text.blue(), 128));
        p.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x50));
        p.setColor(group, QPalette::Midlight, QColor(0x3C, 0x3C, 0x3C));
        p.setColor(group, QPalette::Mid, QColor(0x24, 0x24, 0x24));
        p.setColor(group, QPalette::Dark, QColor(0x1A, 0x1A, 0x1A));
        p.setColor(group, QPalette::Shadow, QColor(0x0A, 0x0A, 0x0A));
        p.setColor(group, QPalette::Highlight,
                   disabled ? QColor(0x50, 0x50, 0x50) : QColor(0x3D, 0x7A, 0xD6));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, QColor(0x5C, 0xA8, 0xFF));
        p.setColor(group, QPalette::LinkVisited, QColor(0xB0, 0x8C, 0xFF));
        p.setColor(group, QPalette::ToolTipBase, panel);
        p.setColor(group, QPalette::ToolTipText, light);
    }
    return p;
}

// A text that a window paints, with where it is and the colours it is painted in.
struct Painted
{
    QString where;
    QColor text;
    QColor back;
};

inline QString NameOf(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    return name;
}

// What is painted behind a widget that paints no background of its own: the background of the
// nearest widget around it that fills one, the window at the latest.
inline QColor Behind(const QWidget *widget, QPalette::ColorGroup group)
{
    for (const QWidget *at = widget->parentWidget(); at; at = at->parentWidget()) {
        const QPalette::ColorRole role = at->backgroundRole();
        if ((at->autoFillBackground() || at->isWindow()) && role != QPalette::NoRole)
            return at->palette().color(group, role);
    }
    return widget->palette().color(group, QPalette::Window);
}

// Every enabled, visible text of the window with the colour it is painted in and the colour
// painted behind it, for the style's drawing of each kind of control.
inline std::vector<Painted> TextsOf(QWidget *window, QPalette::ColorGroup group)
{
    std::vector<Painted> found;
    const auto add = [&](const QWidget *w, const QString &text, QPalette::ColorRole textRole,
                         const QColor &back) {
        if (!text.trimmed().isEmpty())
            found.push_back({NameOf(w) + QStringLiteral(" \"") + text + QLatin1Char('"'),
                             w->palette().color(group, textRole), back});
    };
    const auto own = [&](const QWidget *w, QPalette::ColorRole role) {
        return w->palette().color(group, role);
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || w->isWindow() != (w == window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
                add(w, label->text(), label->foregroundRole(),
                    label->autoFillBackground() ? own(w, label->backgroundRole()) : Behind(w, group));
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            add(w, static_cast<QAbstractButton *>(w)->text(), w->foregroundRole(), Behind(w, group));
        } else if (auto *tool = qobject_cast<QToolButton *>(w)) {
            const QString text = tool->toolButtonStyle() == Qt::ToolButtonIconOnly ? QString() : tool->text();
            add(w, text, QPalette::ButtonText,
                tool->autoRaise() ? Behind(w, group) : own(w, QPalette::Button));
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            add(w, button->text(), QPalette::ButtonText, own(w, QPalette::Button));
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            add(w, box->title(), QPalette::WindowText, Behind(w, group));
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->isEditable())
                add(w, combo->currentText() + QLatin1Char(' '), QPalette::Text, own(w, QPalette::Base));
            else
                add(w, combo->currentText() + QLatin1Char(' '), QPalette::ButtonText,
                    own(w, QPalette::Button));
        } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (QAction *action : bar->actions())
                add(w, action->text(), QPalette::ButtonText, own(w, QPalette::Window));
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(w, tabs->tabText(i), QPalette::WindowText, own(w, QPalette::Window));
                add(w, tabs->tabText(i), QPalette::WindowText, own(w, QPalette::Button));
            }
        } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
            const QAbstractItemModel *model = header->model();
            for (int i = 0; model && i < header->count(); ++i) {
                add(w, model->headerData(i, header->orientation()).toString(), QPalette::ButtonText,
                    own(w, QPalette::Button));
            }
        } else if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QLineEdit *>(w) ||
                   qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
                   qobject_cast<QAbstractSpinBox *>(w)) {
            // Fields and lists: their text on their base, typed or not yet.
            add(w, QStringLiteral("text"), QPalette::Text, own(w, QPalette::Base));
        }
    }
    // Menus open over whatever is around them: their own colours.
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                add(menu, action->text(), QPalette::Text, own(menu, QPalette::Window));
        }
    }
    return found;
}

// The texts of the window, active and inactive, that do not stand out from their background (a
// contrast under 4.5), each once: where, and in which colours. seen counts the texts looked at.
inline QStringList FaintTexts(QWidget *window, int *seen = nullptr)
{
    QStringList faint;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const Painted &text : TextsOf(window, group)) {
            if (seen)
                ++*seen;
            if (Contrast(text.text, text.back) < 4.5)
                faint << QStringLiteral("%1: %2 on %3").arg(text.where, text.text.name(), text.back.name());
        }
    }
    faint.removeDuplicates();
    return faint;
}

} // namespace textcontrast
