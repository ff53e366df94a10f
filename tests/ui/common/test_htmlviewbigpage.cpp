// A page of megabytes in the HTML view, in a program of its own: on a machine busy with other work
// the page alone takes minutes, which the view's other tests must not have to share a time limit with.
#include <QApplication>
#include <QElapsedTimer>
#include <QWebEngineScript>

#include "core/debugnotes.h"
#include "support/pagescript.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"

namespace {

// How long the test waits for the view's verdict on the page: well inside the program's time limit
// (tests/CMakeLists.txt), so that a page that does not come ends in this test's own failure.
constexpr int kVerdictWithinMs = 200000;

} // namespace

class TestHtmlViewBigPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pageOverTwoMegabytesLoads()
    {
        HtmlView view;
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QString html = QStringLiteral("<html><body>");
        const QString row = QStringLiteral("<p>Visitor line with some text to make it long enough.</p>\n");
        while (html.size() < 3 * 1024 * 1024)
            html += row;
        html += QStringLiteral("<p id='end'>end \U0001F600</p></body></html>");
        // Parsing 3 MB takes seconds of a core, and minutes of a machine busy with other work. The
        // verdict is the view's: it waits for a page as long as the page grows, and gives it up only
        // once it has shown no progress for its longest wait, twice.
        DebugNotes::Clear();
        QSignalSpy loaded(&view, &HtmlView::PageLoaded);
        QElapsedTimer waited;
        waited.start();
        view.LoadPage(html);
        const QUrl first = view.PageAddress();
        if (!pagescript::WaitRunning([&loaded] { return !loaded.isEmpty(); }, kVerdictWithinMs)) {
            // How far the page got, if its renderer answers at all.
            const QVariant got = RunScript(
                view,
                QStringLiteral("document.readyState + ', ' + document.getElementsByTagName('p').length"
                               " + ' paragraphs'"),
                QWebEngineScript::ApplicationWorld, 5000);
            QFAIL(qPrintable(
                QStringLiteral("the view's verdict on the 3 MB page did not come within %1 s "
                               "(loading %2, served %3, address %4; the page: %5); notes: %6")
                    .arg(kVerdictWithinMs / 1000)
                    .arg(view.IsLoading())
                    .arg(view.PageAddress() == first ? QStringLiteral("once") : QStringLiteral("again"))
                    .arg(view.PageAddress().toString(),
                         got.isValid() ? got.toString() : QStringLiteral("no answer"),
                         DebugNotes::Recent().join(QLatin1String("; ")))));
        }
        qInfo("the view's verdict came after %lld s", waited.elapsed() / 1000);
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(RunScript(view, QStringLiteral("document.getElementById('end').textContent")).toString(),
                 QStringLiteral("end \U0001F600"));
        QVERIFY(RunScript(view, QStringLiteral("document.body.innerHTML.length")).toInt() > 3 * 1024 * 1024);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestHtmlViewBigPage)
#include "test_htmlviewbigpage.moc"
