// The one pass over the tags of the settings file: what it reads, and that it reads any layout of
// tags in work linear in the text's length and without a record per tag.
#include "model/tagscan.h"
#include "support/testmain.h"

#include <malloc.h>

namespace {

const QStringList kNames = {QStringLiteral("ServerName"), QStringLiteral("Greeting"), QStringLiteral("a")};

// Every element of the walk as "name:text", the name as asked for or "?" for another.
QStringList walked(const QString &text)
{
    TagScan scan(text, kNames);
    QStringList elements;
    scan.Walk([&](const TagScan::Element &element) {
        elements << (element.name >= 0 ? kNames[element.name] : QStringLiteral("?")) + QLatin1Char(':') +
                        text.sliced(element.start, element.end - element.start);
    });
    return elements;
}

QString repeated(const QString &unit, int times)
{
    QString text;
    text.reserve(unit.size() * times);
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

// Each unit with its number in place of "%1".
QString numbered(const QString &unit, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += unit.arg(i);
    return text;
}

// What the allocator has handed out and not had back.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

class TestTagScan : public QObject
{
    Q_OBJECT
private slots:
    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("serverName"); // "(none)" for no value
        QTest::addColumn<QStringList>("elements");
        QTest::newRow("elements in order, letter case ignored")
            << "<servername>s</SERVERNAME>\r\n<Other>o</other>\r\n"
            << "s" << QStringList{"ServerName:<servername>s</SERVERNAME>", "?:<Other>o</other>"};
        QTest::newRow("the first element of a name is its value")
            << "<ServerName>first</ServerName><ServerName>second</ServerName>"
            << "first"
            << QStringList{"ServerName:<ServerName>first</ServerName>",
                           "ServerName:<ServerName>second</ServerName>"};
        QTest::newRow("tags inside a value are no elements")
            << "<Greeting>g <ServerName>x</ServerName></Greeting><ServerName>y</ServerName>"
            << "x"
            << QStringList{"Greeting:<Greeting>g <ServerName>x</ServerName></Greeting>",
                           "ServerName:<ServerName>y</ServerName>"};
        QTest::newRow("an element ends at the first closing tag of its name")
            << "<a>1<a>2</a>3</a>"
            << "(none)" << QStringList{"a:<a>1<a>2</a>"};
        QTest::newRow("a tag never closed is passed over")
            << "<Open><ServerName>s</ServerName><a>"
            << "s" << QStringList{"ServerName:<ServerName>s</ServerName>"};
        QTest::newRow("a closing tag before the opening one closes nothing") << "</ServerName><ServerName>s"
                                                                             << "(none)" << QStringList{};
        QTest::newRow("names of the allowed characters only")
            << "<a.b:c-d_1>x</a.b:c-d_1><1a>y</1a>< a>z</ a><a b>w</a b>"
            << "(none)" << QStringList{"?:<a.b:c-d_1>x</a.b:c-d_1>"};
        QTest::newRow("a longer or shorter name is another one")
            << "<ServerNames>x</ServerName></ServerNames><ServerName>y</ServerNam></ServerName>"
            << "y</ServerNam>"
            << QStringList{"?:<ServerNames>x</ServerName></ServerNames>",
                           "ServerName:<ServerName>y</ServerNam></ServerName>"};
        QTest::newRow("empty text") << ""
                                    << "(none)" << QStringList{};
    }

    void reads()
    {
        QFETCH(QString, text);
        QFETCH(QString, serverName);
        QFETCH(QStringList, elements);
        TagScan scan(text, kNames);
        const std::optional<QStringView> value = scan.FirstValue(0);
        QCOMPARE(value ? value->toString() : QStringLiteral("(none)"), serverName);
        QCOMPARE(walked(text), elements);
    }

    // Hostile layouts of many tags: the scan and one walk look at each character a few times, however
    // the tags are laid out (a search per element or per tag would look at the text again for each).
    void workIsLinear_data()
    {
        QTest::addColumn<QString>("text");
        const int n = 20'000;
        QTest::newRow("one tag never closed") << repeated(QStringLiteral("<a>"), n);
        QTest::newRow("tags never closed, each of its own name") << numbered(QStringLiteral("<a%1>"), n);
        QTest::newRow("closing tags alone") << repeated(QStringLiteral("</a>"), n);
        QTest::newRow("elements of one name") << repeated(QStringLiteral("<a>v</a>\r\n"), n);
        QTest::newRow("elements each of its own name") << numbered(QStringLiteral("<e%1>v</e%1>\r\n"), n);
        QTest::newRow("one name closed only at the end")
            << repeated(QStringLiteral("<a>"), n) + QStringLiteral("</a>");
        QTest::newRow("names closed in the order opened")
            << numbered(QStringLiteral("<e%1>"), n) + numbered(QStringLiteral("</e%1>"), n);
        QTest::newRow("names closed in reverse order") << [&] {
            QString text = numbered(QStringLiteral("<e%1>"), n);
            for (int i = n - 1; i >= 0; --i)
                text += QStringLiteral("</e%1>").arg(i);
            return text;
        }();
        QTest::newRow("near misses before the closing tag")
            << QStringLiteral("<ServerName>") + repeated(QStringLiteral("</ServerNam></ServerNamex>"), n) +
                   QStringLiteral("</ServerName>");
        QTest::newRow("long names never closed")
            << repeated(QStringLiteral("<") + QString(500, QLatin1Char('n')) + QLatin1Char('>'), 200);
        QTest::newRow("known names never closed") << repeated(QStringLiteral("<ServerName><Greeting>"), n);
    }

    void workIsLinear()
    {
        QFETCH(QString, text);
        TagScan scan(text, kNames);
        int elements = 0;
        scan.Walk([&](const TagScan::Element &) { ++elements; });
        QVERIFY2(scan.Work() <= 4 * text.size() + 16,
                 qPrintable(QStringLiteral("%1 characters looked at for %2 (%3 elements)")
                                .arg(scan.Work())
                                .arg(text.size())
                                .arg(elements)));
    }

    // The scan keeps positions, not a record per tag: many tags of one name hold no more memory than
    // a few.
    void keepsNoRecordPerTag_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("tags never closed") << "<a>";
        QTest::newRow("elements") << "<a>v</a>";
        QTest::newRow("closing tags") << "</ServerName>";
    }

    void keepsNoRecordPerTag()
    {
        QFETCH(QString, unit);
        const QString few = repeated(unit, 10);
        const QString many = repeated(unit, 100'000);
        const auto held = [](const QString &text) {
            const size_t before = heapInUse();
            TagScan scan(text, kNames);
            scan.Walk([](const TagScan::Element &) {});
            return qint64(heapInUse()) - qint64(before);
        };
        const qint64 forFew = held(few);
        const qint64 forMany = held(many);
        QVERIFY2(
            forMany <= forFew + 1024,
            qPrintable(QStringLiteral("%1 bytes held for 100,000 tags, %2 for 10").arg(forMany).arg(forFew)));
    }
};

BRELVO_TEST_MAIN(TestTagScan)
#include "test_tagscan.moc"
