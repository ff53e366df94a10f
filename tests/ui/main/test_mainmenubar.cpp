/*
 * Checks the main menu bar by itself, with no window around it. Walk() flattens a live menu into
 * one string per item, so a single list comparison covers the order, object names, captions,
 * shortcuts and separators together. The remaining test looks items up by name and checks the
 * properties that the window relies on when it marks and enables them. Each test makes its own bar
 * and shares nothing with the others.
 */
#include <QApplication>
#include <QMenu>

#include "support/testmain.h"
#include "ui/main/mainmenubar.h"

namespace {

// One menu as "name|caption|shortcut" per item, "-" for a separator.
QStringList Walk(const QMenu *menu)
{
    // An item without a shortcut keeps its last bar, as in "miAbout|About Brelvo|", so an
    // unexpected shortcut shows up as a difference. The portable form gives "Ctrl+," on any
    // platform, where the native form would vary.
    QStringList items;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *item : actions) {
        if (item->isSeparator())
            items << QStringLiteral("-");
        else
            items << item->objectName() + QLatin1Char('|') + item->text() + QLatin1Char('|') +
                         item->shortcut().toString(QKeySequence::PortableText);
    }
    return items;
}

} // namespace

class TestMainMenuBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The names and captions are read from the bar's top-level actions, in the order in which the
    // bar shows them.
    void menusInOrder()
    {
        MainMenuBar bar;
        QStringList menus;
        const QList<QAction *> actions = bar.actions();
        for (const QAction *menu : actions)
            menus << menu->objectName() + QLatin1Char('|') + menu->text();
        QCOMPARE(menus, (QStringList{"FileMenu|&File", "miStatus|My Status", "miViewMenu|View",
                                     "miGroupBy|Group Visitors By", "miVisitorMenu|Visitor"}));
    }

    // Object names are listed beside the captions because items are looked up by them; changing a
    // name breaks a lookup even when the menu looks the same.
    void itemsOfEachMenu_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("File") << "FileMenu"
                              << QStringList{"miAbout|About Brelvo|",
                                             "-",
                                             "miPreferences|Preferences...|Ctrl+,",
                                             "miSiteProperties|Settings Portal...|",
                                             "-",
                                             "FileQuit|&Quit|Ctrl+Q"};
        QTest::newRow("My Status") << "miStatus"
                                   << QStringList{"miStatusOnLine|On Line|Ctrl+O", "miStatusBusy|Busy|Ctrl+B",
                                                  "miStatusBrb|Be Right Back|Ctrl+R",
                                                  "miStatusAway|Away|Ctrl+Y"};
        QTest::newRow("View") << "miViewMenu"
                              << QStringList{"miVisitDetail|Show Visit Detail|Ctrl+D",
                                             "-",
                                             "miShowSummary|Show Today Summary|Ctrl+T",
                                             "miChatsList|Show Chats List|Ctrl+L",
                                             "-",
                                             "miCallBacks|Show Pending Call Backs List|Ctrl+P"};
        QTest::newRow("Group Visitors By") << "miGroupBy" << QStringList{"miGroupByType|Visitor Type|",
                                                                         "miGroupByAlert|Alert Type|",
                                                                         "miGroupByPage|Current Page|",
                                                                         "miGroupByBrowser|Browser Type|",
                                                                         "miGroupByOpsys|Operating System|",
                                                                         "miGroupByLocation|Location|",
                                                                         "miGroupByViews|Page Views|",
                                                                         "miGroupByTime|Time On Site|",
                                                                         "-",
                                                                         "miGroupByNone|No Grouping|"};
        QTest::newRow("Visitor") << "miVisitorMenu"
                                 << QStringList{"miSendInvite|Send Invite...|Ctrl+I",
                                                "miChat|Take Chat...|Ctrl+C", "-",
                                                "miOpenPage|Open Current Page|",
                                                "miOpenReferrer|Open Referrer|"};
    }
    void itemsOfEachMenu()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        MainMenuBar bar;
        // Stops the test when the menu is missing, before Walk() would follow a null pointer.
        QVERIFY(bar.Menu(menu));
        QCOMPARE(Walk(bar.Menu(menu)), items);
    }

    void itemsFoundByNameAndQuitIsTheQuitCommand()
    {
        MainMenuBar bar;
        // A menu's name is found by both lookups: Menu() gives the menu and Item() the action that
        // opens it, which is what has to be hidden or shown to hide or show the whole menu.
        QCOMPARE(bar.Item(QStringLiteral("miGroupBy")), bar.Menu(QStringLiteral("miGroupBy"))->menuAction());
        // On macOS Qt moves an item with this role to the application menu. NoRole on the About
        // item stops Qt from moving that one on the strength of its caption.
        QCOMPARE(bar.Item(QStringLiteral("FileQuit"))->menuRole(), QAction::QuitRole);
        QCOMPARE(bar.Item(QStringLiteral("miAbout"))->menuRole(), QAction::NoRole);
        // An unknown name gives a null pointer, which a caller can test for.
        QCOMPARE(bar.Item(QStringLiteral("nothing")), nullptr);
        // The marks that mirror settings need checkable items.
        for (const QString &name : MainMenuBar::StatusItems())
            QVERIFY(bar.Item(name)->isCheckable());
        // The grouping code of each pair is not needed here; only the item's name is looked up.
        for (const auto &[name, code] : MainMenuBar::GroupingItems())
            QVERIFY2(bar.Item(name)->isCheckable(), qPrintable(name));
        QVERIFY(bar.Item(QStringLiteral("miVisitDetail"))->isCheckable());
        QVERIFY(!bar.Item(QStringLiteral("miChat"))->isCheckable());
        // Only the window's enabling turns the items on the selection on.
        for (const QString &name : MainMenuBar::EnabledByWindowOnly())
            QVERIFY2(!bar.Item(name)->isEnabled(), qPrintable(name));
        // The chats list item is not among those that wait for the window, so it starts enabled.
        QVERIFY(bar.Item(QStringLiteral("miChatsList"))->isEnabled());
    }
};

BRELVO_WIDGET_TEST_MAIN(TestMainMenuBar)
#include "test_mainmenubar.moc"
