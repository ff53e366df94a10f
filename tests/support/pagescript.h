#pragma once
// Reading a real page in a test: a script run in a world of the test's own, so it reads the page
// also while the page's own scripts are off.
#include <QVariant>
#include <QWebEngineScript>
#include <QtTest>

#include "ui/common/htmlview.h"

inline QVariant RunScript(HtmlView &view, const QString &script)
{
    QVariant result;
    bool done = false;
    view.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("script did not answer: %s", qPrintable(script));
    return result;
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
