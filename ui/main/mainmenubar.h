#pragma once
// The application's menu bar: its menus and items, built from the main window's command table
// (MainCommands), each found by its object name. The window's commands serve every item and keep
// the enabled states and visibility current, the window the check marks; this class is structure
// only.
#include <QMenuBar>

class QMenu;

class MainMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit MainMenuBar(QWidget *parent = nullptr);

    // The item of that name (a menu is found by the name of its menu action); nullptr when none.
    QAction *Item(const QString &name) const;
    QMenu *Menu(const QString &name) const;

    // The items that are enabled only when the main window's enabling says so.
    static const QStringList &EnabledByWindowOnly();
    // The status items in the order of the status codes 0 to 3.
    static const QStringList &StatusItems();
    // The grouping items with the grouping code each one sets.
    static const QList<QPair<QString, int>> &GroupingItems();
};
