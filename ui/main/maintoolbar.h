#pragma once
// The main window's toolbar, its forms built from the main window's command table (MainCommands).
// Every item carries its name as object name; the window's commands run clicks by the name and
// find buttons with modGlobals::ButtonName. The four status toggles are
// the first four items in every form and are never re-created.
#include <QToolBar>

class toolMain : public QToolBar
{
    Q_OBJECT
public:
    enum class Kind { Toggle, Push, Separator, Space, FlexibleSpace };

    // Builds the designed form: the status toggles, then the visitors view's buttons with
    // separators between the groups.
    explicit toolMain(QWidget *parent = nullptr);

    // Keeps the four status toggles and replaces everything behind them with the form of the
    // view: the chats-only view when focusOnChats, else the visitors view.
    void Rebuild(bool focusOnChats);

    static Kind KindOf(const QAction *item);
    // The names of the status toggles in the order of the status codes 0 to 3.
    static const QStringList &StatusToggles();

signals:
    // An item was clicked. Delivered after the click has finished, so that the handler may
    // rebuild the toolbar the clicked button belongs to.
    void ItemClicked(const QString &name);

private:
    // The rows of the command table's toolbar that belong to the form (a MainCommands::Form);
    // behind the toggles, the status toggles are left out.
    void Add(unsigned form, bool behindToggles);
    QAction *AddButton(const char *name, const char *caption, const char *picture, Kind kind);
    QAction *AddSeparator(const char *name);
    QAction *AddSpace(const char *name, Kind kind);
};
