#pragma once
// The sites list of the main window under its caption "Monitored Sites": one row per monitored site
// in order of arrival with its visitor count, and the current site that follows the list's
// selection. The dispatcher reaches it as SitesListView.
#include <QHash>
#include <QObject>
#include <memory>

#include "session/dispatchports.h"

class ListBox;
class QLabel;
class clsSite;

class SitesPanel : public QObject, public SitesListView
{
    Q_OBJECT
public:
    // Makes the caption ("lblOperators1") and the list ("ListSites") on content.
    explicit SitesPanel(QWidget *content);

    // Column widths and row height, once the settings are loaded.
    void SetUp();
    ListBox *List() const { return m_list; }
    QLabel *Caption() const { return m_caption; }

    void ListSites_Change();

    // SitesListView
    void UpdateSitesInList() override;
    void UpdateSiteInList(const std::shared_ptr<clsSite> &site) override;
    void UpdateSiteCountInList(const std::shared_ptr<clsSite> &site) override;
    int SitesListRowCount() const override;
    void SelectSiteRow(int row) override;

Q_SIGNALS:
    // The selection made site clsGlobals::CurrentSite; the visitor grid shows it.
    void CurrentSiteChanged(const std::shared_ptr<clsSite> &site);

private:
    int siteRow(const QString &key);

    QLabel *m_caption;
    ListBox *m_list;
    // Case-folded site key to its row of the sites list, which only ever grows or is emptied whole.
    QHash<QString, int> m_siteRows;
    // The visitor count each site's row shows, so that a visitor event touches only the row of
    // the visitor's site.
    QHash<const clsSite *, qint64> m_shownCounts;
};
