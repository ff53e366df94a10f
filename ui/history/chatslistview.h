#pragma once
// The grid of the chats list window. Once a row is selected no click clears the selection, and
// the rows are painted only from their model's roles: the style's own selection highlight and
// focus frame are never drawn.
#include <QTableView>

class ChatsListView : public QTableView
{
    Q_OBJECT
public:
    explicit ChatsListView(QWidget *parent = nullptr);

    // The selected row, or -1 (the list's ListIndex).
    int ListIndex() const;
    void SetListIndex(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
};
