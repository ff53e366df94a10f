// The words of the notice that pages cannot be shown follow the cause the program finds as it tells:
// a limit on its address space when one is set, named with its size; otherwise the web engine's
// helper program, named by its path (the one QTWEBENGINEPROCESS_PATH names, or where the engine
// looks for its own) and its package.
#include <QFileInfo>
#include <sys/resource.h>

#include "support/addressspacelimit.h"
#include "support/testmain.h"
#include "ui/main/pageprocessnotice.h"

namespace {

constexpr qint64 kNoLimit = -1;
constexpr qint64 kMB = qint64(1) << 20;
constexpr qint64 kGB = qint64(1) << 30;

} // namespace

class TestPageProcessNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wordsFollowTheCause_data()
    {
        QTest::addColumn<qint64>("limit");        // the limit on the address space, in bytes
        QTest::addColumn<QString>("variable");    // QTWEBENGINEPROCESS_PATH; null: not set
        QTest::addColumn<QStringList>("said");    // what the words say
        QTest::addColumn<QStringList>("notSaid"); // what they do not
        const QString helper = PageProcessNotice::EngineHelper();
        const QStringList limitWords{QStringLiteral("start it again without that limit"),
                                     QStringLiteral("\"When pages cannot be shown\"")};
        const QStringList helperWords{QStringLiteral("the web engine's helper program cannot run"),
                                      QStringLiteral("libqt6webenginecore6-bin"),
                                      QStringLiteral("\"When pages cannot be shown\"")};
        QTest::newRow("a limit of 20 GB")
            << 20 * kGB << QString()
            << limitWords + QStringList{QStringLiteral("a limit of 20 GB on its address space"),
                                        QStringLiteral("\"ulimit -v\" 20971520")}
            << QStringList{QStringLiteral("QtWebEngineProcess"), QStringLiteral("cannot run")};
        QTest::newRow("a limit of 1.5 GB, the variable set")
            << 3 * kGB / 2 << QStringLiteral("/opt/engine/QtWebEngineProcess")
            << limitWords +
                   QStringList{QStringLiteral("a limit of 1.5 GB"), QStringLiteral("\"ulimit -v\" 1572864")}
            << QStringList{QStringLiteral("/opt/engine"), QStringLiteral("QTWEBENGINEPROCESS_PATH")};
        // A gigabyte is counted in gigabytes, anything under it in megabytes.
        QTest::newRow("a limit of 1 GB")
            << kGB << QString()
            << QStringList{QStringLiteral("a limit of 1 GB on"), QStringLiteral("\"ulimit -v\" 1048576")}
            << QStringList{QStringLiteral("MB")};
        QTest::newRow("a limit of 1023 MB")
            << kGB - kMB << QString()
            << QStringList{QStringLiteral("a limit of 1023 MB"), QStringLiteral("\"ulimit -v\" 1047552")}
            << QStringList{QStringLiteral("GB")};
        QTest::newRow("no limit, the variable not set")
            << kNoLimit << QString()
            << helperWords +
                   QStringList{QStringLiteral("runs %1 for its pages, from the package").arg(helper),
                               QStringLiteral("install that package again")}
            << QStringList{QStringLiteral("ulimit"), QStringLiteral("QTWEBENGINEPROCESS_PATH")};
        QTest::newRow("no limit, the variable empty")
            << kNoLimit << QStringLiteral("")
            << QStringList{QStringLiteral("runs %1 for its pages").arg(helper)}
            << QStringList{QStringLiteral("QTWEBENGINEPROCESS_PATH")};
        QTest::newRow("no limit, the variable set")
            << kNoLimit << QStringLiteral("/opt/<b>engine</b>/QtWebEngineProcess")
            << helperWords +
                   QStringList{
                       QStringLiteral("runs /opt/<b>engine</b>/QtWebEngineProcess for its "
                                      "pages, as QTWEBENGINEPROCESS_PATH names it"),
                       QStringLiteral("unset that variable (the engine then runs its own, %1,").arg(helper)}
            << QStringList{QStringLiteral("ulimit"), QStringLiteral("install that package again")};
    }
    void wordsFollowTheCause()
    {
        QFETCH(qint64, limit);
        QFETCH(QString, variable);
        QFETCH(QStringList, said);
        QFETCH(QStringList, notSaid);
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_AS, &before), 0);
        if (before.rlim_cur != RLIM_INFINITY)
            QSKIP("the address space is limited already");
        if (limit != kNoLimit && !kAllocationsMayFail)
            QSKIP("the address sanitizer's allocator does not run under a limit on the address space");
        const QByteArray variableBefore = qgetenv("QTWEBENGINEPROCESS_PATH");
        const bool variableWasSet = qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH");
        if (variable.isNull())
            qunsetenv("QTWEBENGINEPROCESS_PATH");
        else
            qputenv("QTWEBENGINEPROCESS_PATH", variable.toUtf8());
        // The limit holds only while the words are made: the test's own work is not bound by it.
        rlimit during = before;
        if (limit != kNoLimit)
            during.rlim_cur = rlim_t(limit);
        QCOMPARE(setrlimit(RLIMIT_AS, &during), 0);
        const QString remedy = PageProcessNotice::Remedy();
        setrlimit(RLIMIT_AS, &before);
        if (variableWasSet)
            qputenv("QTWEBENGINEPROCESS_PATH", variableBefore);
        else
            qunsetenv("QTWEBENGINEPROCESS_PATH");

        for (const QString &words : said)
            QVERIFY2(remedy.contains(words), qPrintable(words + QStringLiteral(" not in: ") + remedy));
        for (const QString &words : notSaid)
            QVERIFY2(!remedy.contains(words), qPrintable(words + QStringLiteral(" in: ") + remedy));
    }

    // The helper program named when the variable is not set is the one the engine runs.
    void theEnginesOwnHelperIsWhereItIsNamed()
    {
        const QFileInfo helper(PageProcessNotice::EngineHelper());
        QVERIFY2(helper.isFile() && helper.isExecutable(), qPrintable(helper.filePath()));
    }
};

BRELVO_TEST_MAIN(TestPageProcessNotice)
#include "test_pageprocessnotice.moc"
