#pragma once
// Test entry points that keep tests away from the user's real settings folder. CTest gives every
// test its own XDG folders; a test started by hand gets a fresh temporary one. (Qt's own test mode
// would send every test to one shared folder, where tests running side by side race.)
#include <QTemporaryDir>
#include <QtTest>

namespace brelvo_test {

inline void isolateUserFolders(QTemporaryDir &scratch)
{
    if (!qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        return;
    const QByteArray root = scratch.path().toUtf8();
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_CACHE_HOME", root + "/cache");
}

} // namespace brelvo_test

#define BRELVO_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QTemporaryDir scratch;                                                                               \
        brelvo_test::isolateUserFolders(scratch);                                                            \
        QCoreApplication app(argc, argv);                                                                    \
        TestClass tc;                                                                                        \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

#define BRELVO_WIDGET_TEST_MAIN(TestClass)                                                                   \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QTemporaryDir scratch;                                                                               \
        brelvo_test::isolateUserFolders(scratch);                                                            \
        QApplication app(argc, argv);                                                                        \
        TestClass tc;                                                                                        \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
