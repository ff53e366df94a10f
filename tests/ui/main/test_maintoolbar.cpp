/*
 * Checks the main toolbar by itself: the form its constructor builds, the two forms Rebuild()
 * makes for the visitors view and the chats-only view, and the reporting of clicks. Walk() turns
 * the bar into one string per item, so order, kind, caption and state are compared at once. The
 * status toggles have to live through a rebuild as the same objects with their pushed state, and a
 * click is reported late enough for its receiver to rebuild the bar.
 */
#include <QApplication>

#include "support/testmain.h"
#include "ui/common/widgethelpers.h"
#include "ui/main/maintoolbar.h"

namespace {

QString KindText(toolMain::Kind kind)
{
    switch (kind) {
    case toolMain::Kind::Toggle:
        return QStringLiteral("toggle");
    case toolMain::Kind::Push:
        return QStringLiteral("push");
    case toolMain::Kind::Separator:
        return QStringLiteral("separator");
    case toolMain::Kind::Space:
        return QStringLiteral("space");
    case toolMain::Kind::FlexibleSpace:
        return QStringLiteral("flexible");
    }
    // Reached only by a value outside the enumerators; the empty text then makes the comparison in
    // the test fail.
    return {};
}

// Each item as "name kind caption", with " off" when disabled and " pushed" when checked.
QStringList Walk(const toolMain &bar)
{
    // A disabled button reads "miVisitDetail push Visit Detail off". An item without a name keeps
    // the leading space, as " flexible" does in the rebuilt form.
    QStringList items;
    const QList<QAction *> actions = bar.actions();
    for (const QAction *item : actions) {
        QString text = item->objectName() + QLatin1Char(' ') + KindText(toolMain::KindOf(item));
        // Separators and spaces have no caption, and skipping it leaves no trailing space in their
        // text.
        if (!item->text().isEmpty())
            text += QLatin1Char(' ') + item->text();
        if (!item->isEnabled())
            text += QStringLiteral(" off");
        if (item->isChecked())
            text += QStringLiteral(" pushed");
        items << text;
    }
    return items;
}

} // namespace

class TestMainToolbar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The form straight from the constructor differs from a rebuilt one: it has separators and
    // numbered spacers, and Visit Detail and Invite start disabled.
    void designedForm()
    {
        toolMain bar;
        QCOMPARE(Walk(bar),
                 (QStringList{"miOnline toggle Online pushed", "miBusy toggle Busy",
                              "miBeRightBack toggle BRB", "miAway toggle Away", "ToolItem5 separator",
                              "ToolItem2 space", "miFocusOnChats push Just Chats", "ToolItem6 separator",
                              "ToolItem4 space", "miVisitDetail push Visit Detail off",
                              "miSendInvite push Invite off", "miChat push Take Chat", "ToolItem7 separator",
                              "ToolItem1 space", "ToolItem3 flexible", "ToolItem8 separator",
                              "miChatsList push Chats List", "miTodaySummary push Summary"}));
        // Every button carries its picture.
        const QList<QAction *> actions = bar.actions();
        // Separators and spaces have no picture to check. Asking for a pixmap also catches an icon
        // that is set but has nothing to draw.
        for (const QAction *item : actions) {
            const auto kind = toolMain::KindOf(item);
            if (kind == toolMain::Kind::Toggle || kind == toolMain::Kind::Push)
                QVERIFY2(!item->icon().pixmap(32).isNull(), qPrintable(item->objectName()));
        }
    }

    // Visit Detail and Invite are expected without " off" here, so a rebuild leaves them enabled
    // until the window gates them again.
    void rebuiltForms_data()
    {
        QTest::addColumn<bool>("focusOnChats");
        QTest::addColumn<QStringList>("items");
        const QStringList toggles{"miOnline toggle Online pushed", "miBusy toggle Busy",
                                  "miBeRightBack toggle BRB", "miAway toggle Away"};
        QTest::newRow("visitors view") << false
                                       << toggles + QStringList{"sp1 space",
                                                                "miFocusOnChats push Just Chats",
                                                                "sp2 space",
                                                                "miVisitDetail push Visit Detail",
                                                                "miSendInvite push Invite",
                                                                "miChat push Take Chat",
                                                                "sp3 space",
                                                                " flexible",
                                                                "miChatsList push Chats List",
                                                                "miTodaySummary push Summary"};
        QTest::newRow("chats-only view")
            << true
            << toggles +
                   QStringList{"sp1 space", "miFocusOnVisitors push Visitors", "miChatsList push Chats List"};
    }
    void rebuiltForms()
    {
        QFETCH(bool, focusOnChats);
        QFETCH(QStringList, items);
        toolMain bar;
        // Taken before the first rebuild and compared as pointers at the end, so toggles that were
        // merely recreated alike would fail.
        const QList<QAction *> toggles = bar.actions().mid(0, 4);
        bar.Rebuild(focusOnChats);
        QCOMPARE(Walk(bar), items);
        // Rebuilding the same view again gives the same items; the toggles stay the same objects.
        bar.Rebuild(focusOnChats);
        QCOMPARE(Walk(bar), items);
        QCOMPARE(bar.actions().mid(0, 4), toggles);
    }

    // Both states are the opposite of what the constructor sets, so a toggle made anew during
    // either rebuild would show.
    void pushedToggleSurvivesViewSwitches()
    {
        toolMain bar;
        modGlobals::ButtonName(&bar, QStringLiteral("miOnline"))->setChecked(false);
        modGlobals::ButtonName(&bar, QStringLiteral("miAway"))->setChecked(true);
        bar.Rebuild(true);
        bar.Rebuild(false);
        QVERIFY(modGlobals::ButtonName(&bar, QStringLiteral("miAway"))->isChecked());
        QVERIFY(!modGlobals::ButtonName(&bar, QStringLiteral("miOnline"))->isChecked());
    }

    // The receiver rebuilds the bar into the chats-only form, which has no Just Chats button, so
    // the report must not come while that button's action is still running.
    void clickIsReportedByNameAfterTheClick()
    {
        toolMain bar;
        QStringList clicked;
        connect(&bar, &toolMain::ItemClicked, this, [&](const QString &name) {
            // A click that switches the view rebuilds the toolbar under the clicked button.
            clicked << name;
            bar.Rebuild(true);
        });
        modGlobals::ButtonName(&bar, QStringLiteral("miFocusOnChats"))->trigger();
        // Still empty right after trigger(), which shows that the signal waits for the event loop;
        // the next check runs the loop until it arrives.
        QVERIFY(clicked.isEmpty());
        QTRY_COMPARE(clicked, QStringList{QStringLiteral("miFocusOnChats")});
        // Seven items are the four toggles, a space and the two buttons of the chats-only view.
        QCOMPARE(bar.actions().size(), 7);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestMainToolbar)
#include "test_maintoolbar.moc"
