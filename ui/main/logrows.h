#pragma once
// The rows of one protocol list, as logged; each shows at most a cut of its text.
#include <QAbstractListModel>
#include <QStringList>

class LogRows : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const QString &text = m_rows[index.row()];
        if (role == Qt::DisplayRole)
            return Shown(text);
        return {};
    }
    // The text a row shows: at most 2,000 characters and an ellipsis. A "@CV" of thousands of
    // visitors is one frame of megabytes, and laying out such a line on every repaint would stall
    // the window. The row keeps its whole text.
    static QString Shown(const QString &text);
    void Append(const QString &text)
    {
        const int row = int(m_rows.size());
        beginInsertRows({}, row, row);
        m_rows.append(text);
        endInsertRows();
    }
    const QStringList &Rows() const { return m_rows; }

private:
    QStringList m_rows;
};
