// Under a dark desktop theme every window stays readable: the main window's lists, which paint
// their own light backgrounds, still show dark text on them, and in every window and dialog the
// captions, menus, toolbars, tabs, fields and lists show their texts in colours that stand out
// from what is painted behind them.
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitor.h"
#include "session/dispatcher.h"
#include "support/records.h"
#include "support/testmain.h"
#include "support/windowopenings.h"
#include "ui/canned/windownewcanned.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatwindowport.h"
#include "ui/chat/windowchats.h"
#include "ui/common/listbox.h"
#include "ui/dialogs/windowentertext.h"
#include "ui/dialogs/windowinvite.h"
#include "ui/dialogs/windowselectskill.h"
#include "ui/history/windowchatslist.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/history/windowtodaysummary.h"
#include "ui/main/mainwindow.h"
#include "ui/main/windowabout.h"
#include "ui/main/windowdebug.h"
#include "ui/settings/windowchangepassword.h"
#include "ui/settings/windowconnect.h"
#include "ui/settings/windowpreferences.h"
#include "ui/tickets/windowaddticket.h"

namespace {

const QString ESC = QString(QChar(27));

using records::Record;

QString Site(const QString &key, const QString &name)
{
    return Record(records::site::Size, {{records::site::Key, key}, {records::site::Name, name}});
}

QString Visitor(const QString &connection, const QString &page)
{
    using namespace records::visitor;
    return Record(Size, {{Connection, connection},
                         {Number, "41"},
                         {Pages, "3"},
                         {Host, connection.section(':', 1) + ".isp.example"},
                         {Page, page},
                         {PageTime, "2026-12-14 09:00:00"},
                         {Flags, QString(15, QLatin1Char('n'))},
                         {SessionStarted, "2026-12-14 08:59:00"}});
}

QString Operator(qint64 connection, const QString &name)
{
    using namespace records::op;
    return Record(Size, {{Connection, QString::number(connection)}, {Name, name}, {Status, "0"}});
}

QPalette Dark()
{
    QPalette p;
    const QColor panel(0x2B, 0x2B, 0x2B);
    const QColor field(0x1E, 0x1E, 0x1E);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, panel);
        p.setColor(group, QPalette::Button, panel);
        p.setColor(group, QPalette::Base, field);
        p.setColor(group, QPalette::AlternateBase, panel);
        p.setColor(group, QPalette::WindowText, Qt::white);
        p.setColor(group, QPalette::ButtonText, Qt::white);
        p.setColor(group, QPalette::Text,
                   group == QPalette::Disabled ? QColor(0x9A, 0x9A, 0x9A) : QColor(Qt::white));
        p.setColor(group, QPalette::Highlight, QColor(0x3D, 0x7A, 0xD6));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return p;
}

double Luminance(const QColor &colour)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text that a window paints, with where it is and the colours it is painted in.
struct Painted
{
    QString where;
    QColor text;
    QColor back;
};

QString NameOf(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    return name;
}

// What is painted behind a widget that paints no background of its own: the background of the
// nearest widget around it that fills one, the window at the latest.
QColor Behind(const QWidget *widget, QPalette::ColorGroup group)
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
std::vector<Painted> TextsOf(QWidget *window, QPalette::ColorGroup group)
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

const std::vector<WindowOpening> &Openings()
{
    static const std::vector<WindowOpening> openings = [] {
        std::vector<WindowOpening> all = CommonWindowOpenings();
        // The main window itself first; the suggestions right after the chat window they serve.
        all.insert(all.begin(), {"main window", [](QWidget *parent) { return parent; }});
        all.insert(all.begin() + 2, {"suggested responses", [](QWidget *) {
                                         WindowChats *chat = WindowChats::Instance();
                                         return &WindowSuggestedCanned::Open(
                                             chat, chat ? chat->findChild<QPlainTextEdit *>() : nullptr);
                                     }});
        all.push_back({"send invite", [](QWidget *parent) {
                           auto visitor = std::make_shared<clsVisitor>();
                           visitor->Site = std::make_shared<clsSite>();
                           visitor->IPAddress = QStringLiteral("203.0.113.7");
                           return WindowInvite::ShowFor(parent, visitor,
                                                        [](const QString &) { return true; });
                       }});
        return all;
    }();
    return openings;
}
} // namespace

class TestDarkTheme : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> w;

    void feed(const QString &frame) { w->TheClient().Dispatcher().ProcessServerData(frame.toUtf8()); }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setPalette(Dark());
        modGlobals::CreateObjects();
        modGlobals::Globals->CurrentGroupBy = 4;
        w = std::make_unique<MainWindow>();
        w->TheClient().SetCommandSink([](const QString &) {});
        feed(QStringLiteral("@SD:") + Site("1", "Shop"));
        feed(QStringLiteral("@SD:") + Site("2", "Blog"));
        feed(QStringLiteral("@CV:") + Visitor("1:10.0.0.1", "/a") + ESC + Visitor("1:10.0.0.2", "/b"));
        feed(QStringLiteral("@CLIENTS:") + Operator(10, "Ann") + ESC + Operator(11, "Bob"));
        w->show();
    }

    void cleanupTestCase()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window != w.get())
                window->close();
        }
        DeleteSingleWindows();
        w.reset();
    }

    void listTextsContrastWithTheirBackgrounds_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("selected");
        for (const char *list : {"ListSites", "ListOperators", "ListVisitors"}) {
            QTest::addRow("%s", list) << QString::fromLatin1(list) << false;
            QTest::addRow("%s, selected row", list) << QString::fromLatin1(list) << true;
        }
    }

    void listTextsContrastWithTheirBackgrounds()
    {
        QFETCH(QString, list);
        QFETCH(bool, selected);
        auto *view = w->findChild<ListBox *>(list);
        QVERIFY(view);
        const QAbstractItemModel *model = view->model();
        QVERIFY2(model->rowCount() > 0, "the frames filled the list");
        const QPalette &p = view->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (int row = 0; row < model->rowCount(); ++row) {
                // A departing visitor's row fades out on purpose.
                if (model->index(row, 0).data(Qt::UserRole).toString() == QLatin1String("R"))
                    continue;
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex cell = model->index(row, column);
                    if (cell.data().toString().isEmpty())
                        continue;
                    const QVariant ownText = cell.data(Qt::ForegroundRole);
                    const QVariant ownBack = cell.data(Qt::BackgroundRole);
                    QColor text = p.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
                    QColor back = p.color(group, selected ? QPalette::Highlight : QPalette::Base);
                    if (!selected && ownText.isValid())
                        text = ownText.value<QBrush>().color();
                    if (!selected && ownBack.isValid())
                        back = ownBack.value<QBrush>().color();
                    QVERIFY2(Contrast(text, back) >= 4.5,
                             qPrintable(QStringLiteral("%1 on %2 in row %3, column %4")
                                            .arg(text.name(), back.name())
                                            .arg(row)
                                            .arg(column)));
                }
            }
        }
    }

    void everyTextOfEveryWindowStandsOut_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(Openings().size()); ++i)
            QTest::addRow("%s", Openings()[size_t(i)].name) << i;
    }

    void everyTextOfEveryWindowStandsOut()
    {
        QFETCH(int, index);
        QPointer<QWidget> window = Openings()[size_t(index)].open(w.get());
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QApplication::processEvents();
        QStringList faint;
        int seen = 0;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (const Painted &text : TextsOf(window, group)) {
                ++seen;
                if (Contrast(text.text, text.back) < 4.5)
                    faint
                        << QStringLiteral("%1: %2 on %3").arg(text.where, text.text.name(), text.back.name());
            }
        }
        QVERIFY2(seen > 0, "the window shows texts");
        faint.removeDuplicates();
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestDarkTheme)
#include "test_darktheme.moc"
