#pragma once
// Reading a real page in a test: a script run in a world of the test's own, so it reads the page
// also while the page's own scripts are off.
//
// The engine answers when the page's renderer gets to it: on a loaded machine after the test may
// have given up waiting, and at the latest when the page is deleted, which hands every callback
// still waiting an empty answer. A callback given to the engine therefore writes only into an
// answer it shares, never into the frame of the function that asked (which may have returned).
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>
#include <memory>
#include <utility>

#include "support/slowstart.h"
#include "ui/common/htmlview.h"

namespace pagescript {

// Waits up to waitMs for predicate, with the event loop running as the application's own does: what
// is posted while events are handled is handled at once. QTest::qWaitFor handles one round of events
// and then sleeps 10 ms, whatever is waiting; the web engine does its work on the GUI thread as a
// chain of posts, one task each (a page's load is hundreds of them), which that stretches from a
// fraction of a second to seconds. Whether predicate holds at the end.
template<typename Predicate> bool WaitRunning(Predicate predicate, int waitMs)
{
    if (predicate())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&loop, &predicate] {
        if (predicate())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer); // a coarse timer may end the wait up to 5 % early
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    limit.start(waitMs);
    loop.exec();
    // As QTest::qWaitFor does: what was deleted later from the test's own level goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return predicate();
}

template<typename T> struct Answer
{
    bool done = false;
    T value{};
};

// Asks the page through ask(callback) and waits up to waitMs for its answer: a page's answer is slow
// on a loaded machine but never missing from a working page, so the wait is the bound that tells
// stuck from slow unless a test asks for less. The answer, or T() when none came in time.
template<typename T, typename Ask> T Await(Ask &&ask, const QString &what, int waitMs)
{
    const auto answer = std::make_shared<Answer<T>>();
    std::forward<Ask>(ask)([answer](const T &value) {
        answer->value = value;
        answer->done = true;
    });
    if (!WaitRunning([&answer] { return answer->done; }, waitMs))
        qWarning("the page did not answer within %d ms: %s", waitMs, qPrintable(what.left(200)));
    return answer->value;
}

} // namespace pagescript

// Runs the script in the view's page and returns its value (an invalid QVariant when the page did
// not answer). The application's world reads the page whether or not its own scripts may run; a
// script that must run among the page's own functions asks for QWebEngineScript::MainWorld.
inline QVariant RunScript(HtmlView &view, const QString &script,
                          quint32 world = QWebEngineScript::ApplicationWorld, int waitMs = kStuckMs)
{
    return pagescript::Await<QVariant>(
        [&view, &script, world](auto done) { view.page()->runJavaScript(script, world, std::move(done)); },
        script, waitMs);
}

// The page's HTML as the engine writes it out; empty when the page did not answer.
inline QString PageHtml(HtmlView &view, int waitMs = kStuckMs)
{
    return pagescript::Await<QString>([&view](auto done) { view.page()->toHtml(std::move(done)); },
                                      QStringLiteral("the page's HTML"), waitMs);
}

// Asks the view for its page again and says whether the last answer that came holds text; for
// QTRY_VERIFY, which asks until an answer does. The answers go into page, which each callback shares.
inline bool PageHolds(HtmlView *view, const std::shared_ptr<QString> &page, const QString &text)
{
    view->page()->toHtml([page](const QString &html) { *page = html; });
    return page->contains(text);
}

// Waits until the view's page is up: a page given to it loaded (or given up on) and its renderer
// answering. The first page of a new view starts a renderer for it, slow on a loaded machine and so
// waited for up to the stuck bound; what the page shows after that has its own limit. False when
// the page never came up.
inline bool WaitPageUp(HtmlView &view)
{
    return pagescript::WaitRunning([&view] { return !view.IsLoading(); }, kStuckMs) &&
           !PageHtml(view).isEmpty();
}

// A real mouse click on the n-th anchor whose href attribute is href, brought into view first; false
// when the page has no such anchor.
inline bool ClickLink(HtmlView &view, const QString &href, int n = 0)
{
    const QVariantList box =
        RunScript(view, QStringLiteral("(function(){var a=[].filter.call(document.querySelectorAll('a'),"
                                       "function(e){return e.getAttribute('href')===%1;})[%2];"
                                       "if(!a)return [];a.scrollIntoView();var r=a.getBoundingClientRect();"
                                       "return [r.left+Math.min(r.width/2,20),r.top+r.height/2];})()")
                            .arg(QStringLiteral("'") + QString(href).replace('\'', "\\'") + '\'')
                            .arg(n))
            .toList();
    if (box.size() != 2)
        return false;
    const QPoint at(qRound(box[0].toDouble()), qRound(box[1].toDouble()));
    QWidget *target = view.focusProxy() ? view.focusProxy() : &view;
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    return true;
}
