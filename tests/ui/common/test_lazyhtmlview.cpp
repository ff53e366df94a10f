// The main window's HTML views are made late: whatever the window set on one before must reach the
// real view once it is made, and nothing of it may be made early.
#include <QApplication>
#include <QFrame>
#include <QWebEngineSettings>

#include "support/testmain.h"
#include "ui/common/lazyhtmlview.h"

namespace {

QString Page(const QString &title, bool withScript = false)
{
    return QStringLiteral("<html><head><title>%1</title></head><body><p>%1</p>%2</body></html>")
        .arg(title, withScript ? QStringLiteral("<script>document.title += ' own';</script>") : QString());
}

} // namespace

class TestLazyHtmlView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(500, 400);
        m_below = new QFrame(m_parent.get());
        m_above = new QFrame(m_parent.get());
        m_parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
    }
    void cleanup() { m_parent.reset(); }

    void handsOverWhatWasSetBefore()
    {
        LazyHtmlView lazy(m_parent.get(), QStringLiteral("board"), m_above);
        QStringList heard;
        lazy.SetCancelLoad([&heard](const QString &url) {
            heard << url;
            return true;
        });
        lazy.SetPageScripts(false);
        lazy.SetGeometry(QRect(10, 20, 300, 200));
        lazy.Hide();
        lazy.SetVisible(true);
        lazy.LoadPage(Page(QStringLiteral("first")));
        lazy.LoadPage(Page(QStringLiteral("second"), true));
        QVERIFY(!lazy.Made());
        QVERIFY(m_parent->findChildren<HtmlView *>().isEmpty());
        QCOMPARE(lazy.Geometry(), QRect(10, 20, 300, 200));
        QVERIFY(!lazy.IsHidden());
        // Whoever waits for the view gets it once, as it is made, and hears of its first page.
        auto made = std::make_shared<int>(0);
        auto loads = std::make_shared<QList<bool>>();
        lazy.WhenMade([made, loads](HtmlView &madeView) {
            ++*made;
            QObject::connect(&madeView, &HtmlView::PageLoaded, &madeView, [loads](bool ok) { *loads << ok; });
        });
        QCOMPARE(*made, 0);

        HtmlView *view = lazy.View();
        QVERIFY(lazy.Made());
        QCOMPARE(*made, 1);
        QCOMPARE(lazy.View(), view);
        QCOMPARE(view->objectName(), QStringLiteral("board"));
        QCOMPARE(view->geometry(), QRect(10, 20, 300, 200));
        // Made after its window was shown, it is shown all the same.
        QVERIFY(view->isVisible());
        // Where the layout expects it: over what was made before, under the given sibling.
        const QObjectList order = m_parent->children();
        QVERIFY(order.indexOf(m_below) < order.indexOf(view));
        QVERIFY(order.indexOf(view) < order.indexOf(m_above));
        QVERIFY(!view->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        // The last page, with its own script off.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("second"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(*loads, QList<bool>{true}, 5000);
        view->LinkFromPage(QStringLiteral("chat://17"));
        QCOMPARE(heard, QStringList{QStringLiteral("chat://17")});

        // From now on straight to the view.
        HtmlView *given = nullptr;
        lazy.WhenMade([&given](HtmlView &madeView) { given = &madeView; });
        QCOMPARE(given, view);
        QCOMPARE(*made, 1);
        lazy.Hide();
        QVERIFY(view->isHidden());
        lazy.SetGeometry(QRect(0, 0, 100, 100));
        QCOMPARE(view->geometry(), QRect(0, 0, 100, 100));
        lazy.LoadPage(Page(QStringLiteral("third")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("third"), 20000);
    }

    void scriptsWaitForTheirPage()
    {
        LazyHtmlView lazy(m_parent.get(), QStringLiteral("pane"));
        lazy.Hide();
        lazy.LoadPage(Page(QStringLiteral("old")));
        // Meant for the page the next one replaces: dropped, as a made view drops it.
        lazy.ExecuteJavaScript(QStringLiteral("document.title = 'dropped';"));
        lazy.LoadPage(Page(QStringLiteral("new"), true));
        lazy.ExecuteJavaScript(QStringLiteral("document.title += ' one';"));
        lazy.ExecuteJavaScript(QStringLiteral("document.title += ' two';"));

        HtmlView *view = lazy.View();
        QVERIFY(view->isHidden());
        // At the bottom when no sibling is named.
        QCOMPARE(m_parent->children().indexOf(view), 0);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("new own one two"), 20000);
    }

private:
    std::unique_ptr<QWidget> m_parent;
    QFrame *m_below = nullptr;
    QFrame *m_above = nullptr;
};

BRELVO_WIDGET_TEST_MAIN(TestLazyHtmlView)
#include "test_lazyhtmlview.moc"
