#include "core/textescape.h"
#include "support/testmain.h"

using TextEscape::UDecodeClient;
using TextEscape::UEncodeClient;

namespace {
const QString STX = QString(QChar(2));
}

class TestTextEscape : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wire");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("ascii command passes") << "@STATUS:1"
                                              << "@STATUS:1";
        QTest::newRow("control characters are 7-bit") << "a\tb\x7f"
                                                      << "a\tb\x7f";
        QTest::newRow("latin") << QString::fromUtf8("é") << STX + "00E9";
        QTest::newRow("one needs it, all are escaped") << QString::fromUtf8("aé") << STX + "006100E9";
        QTest::newRow("last character decides")
            << QString::fromUtf8("@MSG:café") << STX + "0040004D00530047003A00630061006600E9";
        QTest::newRow("upper-case digits") << QString::fromUtf8("\u20ac") << STX + "20AC";
        QTest::newRow("emoji as pair") << QString::fromUtf8("\U0001F600") << STX + "D83DDE00";
        QTest::newRow("emoji between text") << QString::fromUtf8("x\U0001F600y") << STX + "0078D83DDE000079";
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, wire);
        QCOMPARE(UEncodeClient(text), wire);
        QCOMPARE(UDecodeClient(wire), text);
    }

    void decode_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("text");
        QTest::newRow("marker alone") << STX << "";
        QTest::newRow("zero group dropped") << STX + "004100000042"
                                            << "AB";
        QTest::newRow("short last group") << STX + "41"
                                          << "A";
        QTest::newRow("short group after full one") << STX + "004842"
                                                    << "HB";
        QTest::newRow("lower-case digits") << STX + "00e9" << QString::fromUtf8("é");
        QTest::newRow("no marker, not decoded") << "00410042"
                                                << "00410042";
        QTest::newRow("marker later, not decoded") << "x" + STX + "0041"
                                                   << "x" + STX + "0041";
        QTest::newRow("reading stops at non-hex") << STX + "4G41"
                                                  << "\x04";
        QTest::newRow("group starting non-hex is zero") << STX + "G041" + "0042"
                                                        << "B";
        QTest::newRow("NUL never decoded") << STX + "0000"
                                           << "";
        QTest::newRow("lone high surrogate") << STX + "D83D0041" << QString::fromUtf8("\uFFFDA");
        QTest::newRow("lone high surrogate at end") << STX + "0041D83D" << QString::fromUtf8("A\uFFFD");
        QTest::newRow("lone low surrogate") << STX + "DE000041" << QString::fromUtf8("\uFFFDA");
        QTest::newRow("two highs then low") << STX + "D83DD83DDE00" << QString::fromUtf8("\uFFFD\U0001F600");
        QTest::newRow("zero group inside a pair") << STX + "D83D0000DE00" << QString::fromUtf8("\U0001F600");
    }
    void decode()
    {
        QFETCH(QString, wire);
        QFETCH(QString, text);
        QCOMPARE(UDecodeClient(wire), text);
    }
};

BRELVO_TEST_MAIN(TestTextEscape)
#include "test_textescape.moc"
