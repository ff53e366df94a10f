#include "ui/lists/sitespanel.h"

#include <QLabel>
#include <QStandardItemModel>

#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "ui/common/listbox.h"
#include "ui/common/widgethelpers.h"
#include "ui/lists/visitorgridmodel.h"

SitesPanel::SitesPanel(QWidget *content)
    : QObject(content)
    , m_caption(modGlobals::Caption(content, "lblOperators1", QStringLiteral("Monitored Sites"), true,
                                    QColor(0x66, 0x66, 0x66), Qt::AlignLeft))
    , m_list(new ListBox(content))
{
    m_caption->setGeometry(7, 28, 203, 20);
    m_list->setObjectName(QStringLiteral("ListSites"));
    m_list->setGeometry(7, 51, 223, 282);
    m_list->SetSelectionRequired(true);
    // The left column's lists mark the selected row only with a slightly darker grey.
    m_list->SetColours(QColor(0xE6, 0xE6, 0xE6), QColor(0xDC, 0xDC, 0xDC));
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SitesPanel::ListSites_Change);
}

void SitesPanel::SetUp()
{
    m_list->Model()->setColumnCount(2);
    // A site's name shows whole; a name longer than the list has room for is reached sideways.
    m_list->SetColumnWidths(QStringLiteral("*,30"), true);
    // Room for a site's count of visitors up to six digits.
    modGlobals::RoomForText(m_list, 1, QStringLiteral("000000"));
    m_list->SetDefaultRowHeight(26);
}

int SitesPanel::siteRow(const QString &key)
{
    QStandardItemModel *model = m_list->Model();
    // Rows are only ever appended here, or all deleted when the session ends.
    if (m_siteRows.size() != model->rowCount()) {
        m_siteRows.clear();
        for (int row = model->rowCount() - 1; row >= 0; --row)
            m_siteRows.insert(m_list->RowTag(row).toCaseFolded(), row);
    }
    return m_siteRows.value(key.toCaseFolded(), -1);
}

void SitesPanel::UpdateSiteInList(const std::shared_ptr<clsSite> &site)
{
    if (!site)
        return;
    QStandardItemModel *model = m_list->Model();
    int row = siteRow(site->SiteKey);
    if (row < 0) {
        auto *name = new QStandardItem(
            VisitorGridModel::Picture(QStringLiteral("server_network-internet-grey.png")), site->ListName());
        name->setData(site->SiteKey, Qt::UserRole);
        auto *count = new QStandardItem();
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row = model->rowCount();
        model->appendRow({name, count});
        m_siteRows.insert(site->SiteKey.toCaseFolded(), row);
    } else if (model->item(row, 0)->text() != site->ListName()) {
        // A later site record may pause the site or rename it; the row shows it at once.
        model->item(row, 0)->setText(site->ListName());
    }
    // The count is written only when the number shown differs, so most visitor events leave the
    // list untouched.
    QStandardItem *count = model->item(row, 1);
    if (leadingInt(count->text()) != site->CurrentVisitors)
        count->setText(ExtensionMethods::ToStringBlankIfZero(site->CurrentVisitors));
    m_shownCounts.insert(site.get(), site->CurrentVisitors);
}

void SitesPanel::UpdateSitesInList()
{
    // Only the rows whose count moved are touched. A name changes only with a site record, which
    // updates its row itself.
    for (const auto &site : modGlobals::Sites->List())
        UpdateSiteCountInList(site);
}

void SitesPanel::UpdateSiteCountInList(const std::shared_ptr<clsSite> &site)
{
    // Called after every visitor event, which moves at most its own site's count: one lookup,
    // however many sites the operator monitors.
    if (m_siteRows.size() != m_list->Model()->rowCount())
        m_shownCounts.clear();
    if (!site)
        return;
    const auto shown = m_shownCounts.constFind(site.get());
    if (shown == m_shownCounts.cend() || *shown != site->CurrentVisitors)
        UpdateSiteInList(site);
}

int SitesPanel::SitesListRowCount() const
{
    return m_list->Model()->rowCount();
}

void SitesPanel::SelectSiteRow(int row)
{
    const QModelIndex index = m_list->Model()->index(row, 0);
    if (index.isValid())
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
}

void SitesPanel::ListSites_Change()
{
    const int row = m_list->ListIndex();
    if (row < 0)
        return;
    const QString key = m_list->RowTag(row);
    if (key.isEmpty())
        return;
    auto &globals = *modGlobals::Globals;
    if (globals.CurrentSite && globals.CurrentSite->SiteKey.compare(key, Qt::CaseInsensitive) == 0)
        return;
    globals.CurrentSite = modGlobals::Sites->SiteFromKey(key);
    Q_EMIT CurrentSiteChanged(globals.CurrentSite);
}
