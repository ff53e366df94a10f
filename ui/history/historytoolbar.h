#pragma once
// The toolbars of the history windows. Each item carries its name as object name; the window acts
// on the clicked item's name and finds items with modGlobals::ButtonName.
#include <QToolBar>

class HistoryToolbar : public QToolBar
{
    Q_OBJECT
public:
    explicit HistoryToolbar(const QString &name, QWidget *parent = nullptr);

signals:
    // An item was clicked; spaces and separators are never reported.
    void ItemClicked(const QString &name);

protected:
    QAction *AddButton(const char *name, const char *caption, const char *picture, bool toggle = false);
    QAction *AddSeparator(const char *name);
    QAction *AddSpace(const char *name);
};

// The chats list's toolbar: "Previous Day", "Next Day", "Missed Chats Only" (a toggle), "View Chat".
class toolChatsList : public HistoryToolbar
{
    Q_OBJECT
public:
    explicit toolChatsList(QWidget *parent = nullptr);

    QAction *miPrev;
    QAction *miNext;
    QAction *ToolItem1;
    QAction *ToolItem3;
    QAction *miMissed;
    QAction *ToolItem2;
    QAction *ToolItem4;
    QAction *miView;
};
