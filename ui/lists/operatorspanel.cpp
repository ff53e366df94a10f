#include "ui/lists/operatorspanel.h"

#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>

#include "core/displaytext.h"
#include "core/extensionmethods.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "ui/common/listbox.h"
#include "ui/common/widgethelpers.h"
#include "ui/lists/visitorgridmodel.h"

namespace {

QString StatusPicture(qint64 status)
{
    switch (status) {
    case 0:
        return QStringLiteral("employee_man_small_grey-online.png");
    case 1:
        return QStringLiteral("employee_man_small_grey-busy.png");
    case 2:
        return QStringLiteral("employee_man_small_grey-brb.png");
    case 3:
        return QStringLiteral("employee_man_small_grey-away.png");
    default:
        return {};
    }
}

} // namespace

OperatorsPanel::OperatorsPanel(QWidget *content)
    : QObject(content)
    , m_caption(modGlobals::Caption(content, "lblOperators", QStringLiteral("Operators"), true,
                                    QColor(0x66, 0x66, 0x66), Qt::AlignLeft))
    , m_list(new ListBox(content))
{
    m_caption->setGeometry(7, 337, 212, 20);
    m_list->setObjectName(QStringLiteral("ListOperators"));
    // The left column's lists mark the selected row only with a slightly darker grey.
    m_list->SetColours(QColor(0xE6, 0xE6, 0xE6), QColor(0xDC, 0xDC, 0xDC));
    m_list->SetContextMenu([this](QMenu &menu) { ListOperators_ConstructContextualMenu(menu); });
}

void OperatorsPanel::SetUp()
{
    m_list->SetDefaultRowHeight(26);
}

qint64 OperatorsPanel::SelectedOperator() const
{
    const int row = m_list->ListIndex();
    return row < 0 ? 0 : m_list->Model()->item(row)->data(Qt::UserRole).toLongLong();
}

void OperatorsPanel::UpdateOperatorsList()
{
    // The selection stays with the operator, not with the row position: operators come and go
    // above it with every list the server sends.
    const qint64 selected = SelectedOperator();
    QStandardItemModel *model = m_list->Model();
    model->removeRows(0, model->rowCount());

    qint64 available = 0;
    int selectedRow = -1;
    for (const auto &op : modGlobals::Operators->List()) {
        auto *item = new QStandardItem(DisplayText::Cut(op->Name, DisplayText::kCellCharacters) +
                                       QStringLiteral(" (") + op->StatusText() + QLatin1Char(')'));
        item->setData(op->Connection, Qt::UserRole);
        const QString picture = StatusPicture(op->Status);
        if (!picture.isEmpty())
            item->setIcon(VisitorGridModel::Picture(picture));
        if (op->Status == 0)
            ++available;
        if (selected != 0 && selectedRow < 0 && op->Connection == selected)
            selectedRow = model->rowCount();
        model->appendRow(item);
    }
    if (selectedRow >= 0)
        m_list->selectionModel()->setCurrentIndex(
            model->index(selectedRow, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    QString caption = QStringLiteral("Operators ") +
                      ExtensionMethods::ToStringBlankIfZero(modGlobals::Operators->ListCount());
    if (available > 0)
        caption += QStringLiteral(" Available ") + QString::number(available);
    m_caption->setText(caption);
    emit OperatorsListed();
}

void OperatorsPanel::ListOperators_ConstructContextualMenu(QMenu &menu)
{
    const qint64 connection = SelectedOperator();
    const auto op = connection != 0 ? modGlobals::Operators->OperatorFromConnection(connection) : nullptr;
    if (!op)
        return;
    QString name = op->Name;
    QAction *item = menu.addAction(QStringLiteral("Start Chatting To: ") +
                                   name.replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setObjectName(QStringLiteral("miStartChat"));
    // Shown, so the operator sees the chat exists, but not offered without the right to it.
    item->setEnabled(modGlobals::Globals->CanChatToOtherOps);
    // The chat goes to the operator the menu named, even when a new operators list moved the
    // selection while the menu was open; an operator who has left gets none.
    connect(item, &QAction::triggered, this, [this, connection] {
        if (modGlobals::Operators->OperatorFromConnection(connection) && m_chatStarter)
            m_chatStarter->StartChatToOperator(connection);
    });
}
