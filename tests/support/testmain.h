#pragma once
// Test entry points that keep tests away from the user's real settings folder.
#include <QStandardPaths>
#include <QtTest>

#define BRELVO_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char **argv)                                                                            \
    {                                                                                                          \
        QStandardPaths::setTestModeEnabled(true);                                                              \
        QCoreApplication app(argc, argv);                                                                      \
        TestClass tc;                                                                                          \
        return QTest::qExec(&tc, argc, argv);                                                                  \
    }

#define BRELVO_WIDGET_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char **argv)                                                                            \
    {                                                                                                          \
        QStandardPaths::setTestModeEnabled(true);                                                              \
        QApplication app(argc, argv);                                                                          \
        TestClass tc;                                                                                          \
        return QTest::qExec(&tc, argc, argv);                                                                  \
    }
