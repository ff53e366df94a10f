/*
 * Checks that DebugNotes keeps only the newest thousand notes and passes each one to a listener
 * until it is removed.
 */
#include "core/debugnotes.h"
#include "support/testmain.h"

class TestDebugNotes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsTheLastThousandAndTellsListeners()
    {
        DebugNotes::Clear();
        QStringList heard;
        const int id = DebugNotes::AddListener([&](const QString &n) { heard << n; });
        for (int i = 0; i < 1005; ++i)
            DebugNotes::Record(QString::number(i));
        DebugNotes::RemoveListener(id);
        DebugNotes::Record(QStringLiteral("after"));
        QCOMPARE(heard.size(), 1005);
        const QStringList kept = DebugNotes::Recent();
        QCOMPARE(kept.size(), 1000);
        // The loop and the last note make 1006 records, so the oldest six, 0 to 5, are gone.
        QCOMPARE(kept.first(), QStringLiteral("6"));
        QCOMPARE(kept.last(), QStringLiteral("after"));
    }
};

BRELVO_TEST_MAIN(TestDebugNotes)
#include "test_debugnotes.moc"
