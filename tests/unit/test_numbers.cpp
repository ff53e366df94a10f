/*
 * Checks how a number is read from the start of a text and what becomes of the text behind it. One
 * table feeds the same text to leadingNumber and leadingInt, so both must agree on where the
 * number ends; a second covers the limits of qint64 and double. The last writes the number back
 * with shortNumberText, which tells a text that is purely a number from one that merely begins
 * with one. The tables are independent and share no state.
 */
#include "core/numbers.h"
#include "support/testmain.h"

#include <limits>

class TestNumbers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void leading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<qint64>("integer");
        QTest::newRow("empty") << "" << 0.0 << qint64(0);
        QTest::newRow("no number") << "abc" << 0.0 << qint64(0);
        QTest::newRow("digits then letters") << "12ab" << 12.0 << qint64(12);
        QTest::newRow("fraction truncates") << "12.9" << 12.9 << qint64(12);
        QTest::newRow("negative truncates toward zero") << "-2.9" << -2.9 << qint64(-2);
        QTest::newRow("negative half") << "-3.5" << -3.5 << qint64(-3);
        QTest::newRow("exponent") << "1e3" << 1000.0 << qint64(1000);
        QTest::newRow("negative exponent") << "25E-1x" << 2.5 << qint64(2);
        // An exponent counts only when digits follow it. Otherwise reading falls back to the part
        // before the "e", here 2, and does not fail.
        QTest::newRow("exponent without digits") << "2e+" << 2.0 << qint64(2);
        QTest::newRow("fraction without integer") << ".5" << 0.5 << qint64(0);
        QTest::newRow("point without fraction") << "7." << 7.0 << qint64(7);
        QTest::newRow("second point stops") << "1.2.3" << 1.2 << qint64(1);
        QTest::newRow("lone sign") << "-" << 0.0 << qint64(0);
        QTest::newRow("lone point") << "." << 0.0 << qint64(0);
        QTest::newRow("plus sign") << "+5" << 5.0 << qint64(5);
        QTest::newRow("leading blanks and tab") << " \t7" << 7.0 << qint64(7);
        // Blanks and tabs in front are skipped, as the row above shows, but a line feed stops the
        // reading at once.
        QTest::newRow("leading line feed is no number") << "\n7" << 0.0 << qint64(0);
        QTest::newRow("hex is not read") << "0x1F" << 0.0 << qint64(0);
        QTest::newRow("comma is no decimal point") << "3,5" << 3.0 << qint64(3);
        // QChar::isDigit accepts digits of other scripts, so a scan built on it would not pass
        // this row.
        QTest::newRow("non-ASCII digits are no digits") << QString::fromUtf8("\u0663") << 0.0 << qint64(0);
        QTest::newRow("leading zeros") << "007" << 7.0 << qint64(7);
    }
    void leading()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(qint64, integer);
        // QCOMPARE allows doubles a tiny relative difference, while the qint64 comparison is
        // exact.
        QCOMPARE(leadingNumber(text), number);
        QCOMPARE(leadingInt(text), integer);
    }

    void extremes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("integer");
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        // This is 2^53 + 1, which a double cannot hold: read through one it would end in 992.
        // Whole numbers therefore have to be gathered as integers.
        QTest::newRow("large id keeps every digit") << "9007199254740993" << qint64(9007199254740993LL);
        QTest::newRow("largest") << "9223372036854775807" << max;
        QTest::newRow("smallest") << "-9223372036854775808" << min;
        QTest::newRow("above largest clamps") << "9223372036854775808" << max;
        QTest::newRow("far below clamps") << "-99999999999999999999999" << min;
        // 1e400 is beyond the range of a double as well, so the integer must be clamped without
        // converting an infinite value.
        QTest::newRow("huge exponent clamps") << "1e400" << max;
        QTest::newRow("huge negative exponent clamps") << "-1e30" << min;
        QTest::newRow("tiny") << "1e-400" << qint64(0);
    }
    void extremes()
    {
        QFETCH(QString, text);
        QFETCH(qint64, integer);
        QCOMPARE(leadingInt(text), integer);
        // For the same texts the double must stay finite, so "1e400" may not come back as
        // infinity.
        QVERIFY(std::isfinite(leadingNumber(text)));
    }

    // Equality after writing back is the test for a plain number: "007" comes back as "7" and
    // "2pm" as "2", so both differ.
    void shortTextRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("same");
        QTest::newRow("integer") << "42" << true;
        QTest::newRow("negative") << "-5" << true;
        QTest::newRow("decimal") << "2.5" << true;
        // A double keeps any fifteen decimal digits exactly, so none may be lost to rounding or to
        // exponent notation.
        QTest::newRow("fifteen digits") << "123456789012345" << true;
        QTest::newRow("leading zeros") << "007" << false;
        QTest::newRow("trailing letters") << "2pm" << false;
    }
    void shortTextRoundTrips()
    {
        QFETCH(QString, text);
        QFETCH(bool, same);
        QCOMPARE(shortNumberText(leadingNumber(text)) == text, same);
    }
};

BRELVO_TEST_MAIN(TestNumbers)
#include "test_numbers.moc"
