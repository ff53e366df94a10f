#pragma once
// The operators logged in to the server, as the last "@CLIENTS" command listed them.
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

#include "model/operator.h"
#include "model/records.h"

class clsOperators
{
public:
    clsOperators() = default;

    // Replaces the whole list with the records of one "@CLIENTS" command.
    void Update(const QString &data);

    // The first operator of the list with that connection number, or nullptr.
    std::shared_ptr<clsOperator> OperatorFromConnection(qint64 connection) const;

    // The operators in the order the server sent them. Position k here is the list's element k + 1.
    const QList<std::shared_ptr<clsOperator>> &List() const { return m_list; }
    qint64 ListCount() const { return m_list.size(); }
    // Element `index` of the list, counted from 1; nullptr outside 1..ListCount().
    std::shared_ptr<clsOperator> Item(qint64 index) const { return itemAt(m_list, index); }

    // Every department once (letter case ignored, first spelling kept), each followed by a TAB.
    QString Departments() const;
    // The operators page: one box per operator, each linking to "operator://" + its connection.
    QString HTML() const;

private:
    QList<std::shared_ptr<clsOperator>> m_list;
    // Connection number to the first operator that has it.
    QHash<qint64, std::shared_ptr<clsOperator>> m_byConnection;
};
