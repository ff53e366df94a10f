#pragma once
#include <QListView>
#include <QStringList>

class LogRows;
class LogRowDelegate;

// One list of the protocol log (WindowDebug): one column, no heading, rows only ever appended.
class DebugList : public QListView
{
    Q_OBJECT
public:
    explicit DebugList(QWidget *parent = nullptr);
    void AddRow(const QString &text, bool select);
    int RowCount() const;
    // The row as it was logged; the list shows up to 2,000 characters of it, with a horizontal
    // scroll bar for rows wider than the list.
    QString Row(int row) const;
    QStringList Rows() const;
    // The selected row, or -1.
    int ListIndex() const;

private:
    LogRows *m_rows;
    LogRowDelegate *m_delegate;
};
