#include "support/testmain.h"
#include "ui/common/widgethelpers.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>

class TestWidgetHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buttonByName()
    {
        QToolBar toolbar;
        QAction *take = toolbar.addAction(QStringLiteral("Take"));
        take->setObjectName(QStringLiteral("tbTake"));
        toolbar.addSeparator();
        QAction *close = toolbar.addAction(QStringLiteral("Close"));
        close->setObjectName(QStringLiteral("tbClose"));
        QAction *second = toolbar.addAction(QStringLiteral("Close again"));
        second->setObjectName(QStringLiteral("TBCLOSE"));

        QCOMPARE(modGlobals::ButtonName(&toolbar, QStringLiteral("tbtake")), take);
        QCOMPARE(modGlobals::ButtonName(&toolbar, QStringLiteral("tbClose")), close);
        QCOMPARE(modGlobals::ButtonName(&toolbar, QStringLiteral("tbMissing")), nullptr);
        QCOMPARE(modGlobals::ButtonName(nullptr, QStringLiteral("tbTake")), nullptr);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWidgetHelpers)
#include "test_widgethelpers.moc"
