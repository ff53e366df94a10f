#pragma once
// The operators list of the main window: every logged-in operator with status and picture, the
// caption with the counts, and a chat with the selected operator from the list's menu. The
// dispatcher reaches it as OperatorsListView.
#include <QObject>

#include "session/dispatchports.h"
#include "ui/lists/listports.h"

class ListBox;
class QLabel;
class QMenu;

class OperatorsPanel : public QObject, public OperatorsListView
{
    Q_OBJECT
public:
    // Makes the caption ("lblOperators") and the list ("ListOperators") on content.
    explicit OperatorsPanel(QWidget *content);

    // Starts the chats of the list's menu; the window's wiring registers it.
    void SetChatStarter(ChatStarter *chatStarter) { m_chatStarter = chatStarter; }
    // Row height, once the settings are loaded.
    void SetUp();
    ListBox *List() const { return m_list; }
    QLabel *Caption() const { return m_caption; }

    // The menu for the selected operator; its item remembers that operator's connection number.
    void ListOperators_ConstructContextualMenu(QMenu &menu);
    // The connection number of the selected operator row; 0 when none.
    qint64 SelectedOperator() const;

    // OperatorsListView
    void UpdateOperatorsList() override;

signals:
    // The list shows a new operators list from the server.
    void OperatorsListed();

private:
    ChatStarter *m_chatStarter = nullptr;
    QLabel *m_caption;
    ListBox *m_list;
};
