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
