/*
 * Checks how clsXML reads tagged text and how it writes it. A read looks for an opening tag from
 * the reader's Pointer onward, returns the text up to the next closing tag of that name and moves
 * Pointer on, so the state left by one read decides what the next one finds. Setting UniqueTags,
 * or setting Pointer to 0, takes that dependence away. The last two tests build text with the
 * writer, and one of them feeds it back into a reader.
 */
#include "core/clsxml.h"
#include "support/testmain.h"

class TestClsXml : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void singleRead_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // Positions count from 1. In each row that finds a value, the expected pointer is the
        // position of the closing tag less the length of the name: with ab and hello the closing
        // tag starts at 10 and the name has 2 letters, which gives 8. That is past the opening
        // bracket even for an empty value, so the next search cannot match the same opening tag
        // again.
        QTest::addColumn<qint64>("pointerAfter");
        QTest::newRow("pointer lands inside the closing tag") << "<ab>hello</ab>"
                                                              << "ab"
                                                              << "hello" << qint64(8);
        QTest::newRow("letter case of tags ignored") << "x<Name>v</NAME>"
                                                     << "name"
                                                     << "v" << qint64(5);
        QTest::newRow("empty element") << "<a></a>"
                                       << "a"
                                       << "" << qint64(3);
        // A read that finds no complete element leaves the pointer where it was, here at its start
        // value 1, so a missing field does not spoil the reads after it.
        QTest::newRow("no closing tag keeps pointer") << "<a>x"
                                                      << "a"
                                                      << "" << qint64(1);
        QTest::newRow("closing before opening") << "</a><a>"
                                                << "a"
                                                << "" << qint64(1);
        QTest::newRow("missing tag") << "<b>1</b>"
                                     << "a"
                                     << "" << qint64(1);
        // Entities are not decoded and blanks are not trimmed. The value is 17 characters, with CR
        // LF counted as two and the entity as five, so the closing tag starts at 21 and the
        // pointer is 20.
        QTest::newRow("value unchanged, line ends and tags kept") << "<a> x\r\n<i>&amp;</i> </a>"
                                                                  << "a"
                                                                  << " x\r\n<i>&amp;</i> " << qint64(20);
        QTest::newRow("nested same name reads to first close") << "<a>1<a>2</a>3</a>"
                                                               << "a"
                                                               << "1<a>2" << qint64(8);
        QTest::newRow("longer name is another tag") << "<ab>1</ab><a>2</a>"
                                                    << "a"
                                                    << "2" << qint64(14);
    }
    void singleRead()
    {
        QFETCH(QString, xml);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(qint64, pointerAfter);
        clsXML reader(xml);
        QCOMPARE(reader.ExtractTag(name), value);
        QCOMPARE(reader.Pointer, pointerAfter);
    }

    void repeatedElementsInPointerMode()
    {
        clsXML reader(QStringLiteral("<i>one</i><i>two</i>"));
        QCOMPARE(reader.ExtractTag("i"), QStringLiteral("one"));
        QCOMPARE(reader.ExtractTag("i"), QStringLiteral("two"));
        // QString compares null and empty as equal, so this accepts either when no element is
        // left.
        QCOMPARE(reader.ExtractTag("i"), QString());
    }

    void uniqueModeAlwaysReadsTheFirst()
    {
        clsXML reader(QStringLiteral("<i>one</i><k>key</k><i>two</i>"));
        reader.UniqueTags = true;
        QCOMPARE(reader.ExtractTag("i"), QStringLiteral("one"));
        QCOMPARE(reader.ExtractTag("i"), QStringLiteral("one"));
        // Independent keys may be read in any order.
        QCOMPARE(reader.ExtractTag("k"), QStringLiteral("key"));
        QCOMPARE(reader.ExtractTag("i"), QStringLiteral("one"));
    }

    void recordFieldsAreReadInTextOrder()
    {
        clsXML reader;
        reader.setXML(QStringLiteral("<name>Spring</name><type>2</type>"));
        QCOMPARE(reader.ExtractTag("type"), QStringLiteral("2"));
        // The pointer has passed <name>, so a field standing earlier is not found any more.
        QCOMPARE(reader.ExtractTag("name"), QString());
        reader.setXML(QStringLiteral("<name>Autumn</name>"));
        // The read of type left the pointer at 23, beyond the 19 characters of the new text;
        // unless setXML puts it back to 1, name would not be found.
        QCOMPARE(reader.Pointer, qint64(1));
        QCOMPARE(reader.ExtractTag("name"), QStringLiteral("Autumn"));
    }

    void pointerZeroDoesNotTrack()
    {
        clsXML reader(QStringLiteral("<i>one</i><i>two</i>"));
        reader.Pointer = 0;
        QCOMPARE(reader.ExtractTag("i"), QStringLiteral("one"));
        QCOMPARE(reader.ExtractTag("i"), QStringLiteral("one"));
        QCOMPARE(reader.Pointer, qint64(0));
    }

    void pointerOutsideTheTextReadsNothing()
    {
        clsXML reader(QStringLiteral("<i>one</i>"));
        // The text has only 10 characters. A start beyond its end finds nothing, while the
        // negative start below reads from the beginning.
        reader.Pointer = 1000;
        QCOMPARE(reader.ExtractTag("i"), QString());
        reader.Pointer = -4;
        QCOMPARE(reader.ExtractTag("i"), QStringLiteral("one"));
    }

    void numericAndBoolean_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("fraction truncated") << "<v>12.9</v>" << qint64(12) << false;
        QTest::newRow("negative toward zero") << "<v>-3.5</v>" << qint64(-3) << false;
        QTest::newRow("not a number") << "<v>abc</v>" << qint64(0) << false;
        QTest::newRow("missing") << "" << qint64(0) << false;
        QTest::newRow("true any case") << "<v>TRUE</v>" << qint64(0) << true;
        QTest::newRow("yes with blanks") << "<v> yes </v>" << qint64(0) << true;
        QTest::newRow("y") << "<v>Y</v>" << qint64(0) << true;
        QTest::newRow("one is not true here") << "<v>1</v>" << qint64(1) << false;
        QTest::newRow("no") << "<v>no</v>" << qint64(0) << false;
    }
    void numericAndBoolean()
    {
        QFETCH(QString, value);
        QFETCH(qint64, number);
        QFETCH(bool, boolean);
        clsXML reader(value);
        // Both calls read the same element. In pointer mode the first would move past it and the
        // second would find nothing.
        reader.UniqueTags = true;
        QCOMPARE(reader.ExtractNumeric("v"), number);
        QCOMPARE(reader.ExtractBoolean("v"), boolean);
    }

    void writerLinesAreExact()
    {
        clsXML writer;
        writer.StartSection("S");
        writer.AddTag("K", "v");
        writer.EndSection("S");
        // Each line ends in CR LF, the last one too, which makes 6 + 10 + 6 = 22 characters for
        // Length.
        QCOMPARE(writer.XML(), QStringLiteral("<S/>\r\n<K>v</K>\r\n</S>\r\n"));
        QCOMPARE(writer.Length(), qint64(writer.XML().size()));
    }

    void valueHoldingItsClosingTagIsCutWhenReadBack()
    {
        clsXML writer;
        // The writer puts the value in unescaped and the reader stops at the first closing tag, so
        // only the two characters before it come back.
        writer.AddTag("Greeting", "Hi</Greeting>there & <b>");
        clsXML reader(writer.XML());
        QCOMPARE(reader.ExtractTag("Greeting"), QStringLiteral("Hi"));
    }
};

BRELVO_TEST_MAIN(TestClsXml)
#include "test_clsxml.moc"
