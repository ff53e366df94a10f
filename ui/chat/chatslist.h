#pragma once
// The chat window's list of the operator's chats. A row carries its chat's UID as its tag (the one
// link to the chat), a status flag in its first cell ("T" typing, "W" waiting, "" neither) and a
// state picture; the second column holds no text and is painted as the status strip. Setting the
// selection from code reports the change at once, as a click does; the user cannot clear it. Keys
// choose a row only by moving (arrows, Home, End, the page keys), once the operator has put the
// keyboard in the list.
#include <QTreeWidget>
#include <functional>

class ChatsList : public QTreeWidget
{
    Q_OBJECT
public:
    // How a row is drawn: its text's colour and weight, and the background of a row that is not
    // selected (an invalid colour: the list's own).
    struct TextLook
    {
        QColor colour;
        bool bold = false;
        QColor background;
    };
    using TextLookFn = std::function<TextLook(int row)>;
    // The list's own colours: behind the rows, and the selected row's background and frame. The
    // window gives them (SetColours) before the list is shown.
    struct Colours
    {
        QColor background;
        QColor selected;
        QColor frame;
    };
    // How a row is painted: its text's colour and weight, and what it is painted on.
    struct Painted
    {
        QColor text;
        bool bold = false;
        QColor background;
    };

    explicit ChatsList(QWidget *parent = nullptr);

    // Two columns, the second 30 wide and right-aligned; rows 55 high.
    void SetupColumns();
    void SetTextLook(TextLookFn look) { m_look = std::move(look); }
    // The colour and weight the row's text is drawn with, and its background when not selected.
    TextLook Look(int row) const;
    void SetColours(const Colours &colours);
    const Colours &ListColours() const { return m_colours; }
    // The row as painted: its background (selected, its own or the list's) and the text's colour,
    // made to read on it.
    Painted PaintedLook(int row) const;

    int ListCount() const { return topLevelItemCount(); }
    // The selected row, or -1.
    int ListIndex() const;
    // Selects the row (the change signal runs before this returns); -1 clears the selection.
    void SetListIndex(int row);
    void AddRow(const QString &text);
    // A row before the one at row (at the end for ListCount()).
    void InsertRow(int row, const QString &text);
    void DeleteAllRows();

    QString Cell(int row) const;
    void SetCell(int row, const QString &text);
    QString RowTag(int row) const;
    void SetRowTag(int row, const QString &tag);
    QString CellTag(int row) const;
    void SetCellTag(int row, const QString &flag);
    // A null icon shows no picture.
    void SetRowPicture(int row, const QIcon &picture);
    QIcon RowPicture(int row) const;

    // The strip colour for a flag: red while the visitor waits, green while the other party types.
    static QColor StripColour(const QString &flag);

signals:
    // The selected row changed.
    void Change();

protected:
    // Only the arrows, Home, End and the page keys move the selection; any other key chooses
    // nothing.
    void keyPressEvent(QKeyEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    TextLookFn m_look;
    Colours m_colours;
};
