// The sites list: one row per monitored site in order of arrival, its visitor count, and the
// current site that follows the list's selection.
#include <QStandardItemModel>

#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "ui/main/listbox.h"
#include "ui/main/mainlists.h"
#include "ui/main/mainwindow.h"
#include "ui/main/visitorgridmodel.h"

int MainLists::siteRow(const QString &key)
{
    QStandardItemModel *model = w.ListSites->Model();
    // Rows are only ever appended here, or all deleted when the session ends.
    if (m_siteRows.size() != model->rowCount()) {
        m_siteRows.clear();
        for (int row = model->rowCount() - 1; row >= 0; --row)
            m_siteRows.insert(w.ListSites->RowTag(row).toCaseFolded(), row);
    }
    return m_siteRows.value(key.toCaseFolded(), -1);
}

void MainLists::UpdateSiteInList(const std::shared_ptr<clsSite> &site)
{
    if (!site)
        return;
    QStandardItemModel *model = w.ListSites->Model();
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

void MainLists::UpdateSitesInList()
{
    // Called after every visitor event: only the rows whose count moved are touched, which after
    // one event is the row of the visitor's site alone. A name changes only with a site record,
    // which updates its row itself.
    if (m_siteRows.size() != w.ListSites->Model()->rowCount())
        m_shownCounts.clear();
    for (const auto &site : modGlobals::Sites->List()) {
        if (!site)
            continue;
        const auto shown = m_shownCounts.constFind(site.get());
        if (shown == m_shownCounts.cend() || *shown != site->CurrentVisitors)
            UpdateSiteInList(site);
    }
}

int MainLists::SitesListRowCount() const
{
    return w.ListSites->Model()->rowCount();
}

void MainLists::SelectSiteRow(int row)
{
    const QModelIndex index = w.ListSites->Model()->index(row, 0);
    if (index.isValid())
        w.ListSites->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
}

void MainLists::ListSites_Change()
{
    const int row = w.ListSites->ListIndex();
    if (row < 0)
        return;
    const QString key = w.ListSites->RowTag(row);
    if (key.isEmpty())
        return;
    auto &globals = *modGlobals::Globals;
    if (globals.CurrentSite && globals.CurrentSite->SiteKey.compare(key, Qt::CaseInsensitive) == 0)
        return;
    globals.CurrentSite = modGlobals::Sites->SiteFromKey(key);
    FillVisitorGrid(globals.CurrentSite);
}
