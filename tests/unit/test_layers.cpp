// The layers of the program as docs/architecture.md lists them, lowest first: a file may include
// headers of its own layer and of the layers below it, never of one above. The build links each
// layer only against the ones below; this reads the include lines themselves, so that an upward
// include is caught even where it would still link. A library may order its own folders in rows
// numbered under its own ("6.1", "6.2"): the linker cannot see those at all. Folders that share such
// a row may use each other one way, never both ways round.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "support/testmain.h"

namespace {

struct Layer
{
    QString name;
    QStringList folders; // "core/", "ui/"
    QString label;       // the order as written: "6", "6.1"
    int order = 0;
    int rank = 0; // a folder row inside the library `order`; 0 for the library's own row
};

// The rows of the layer table under the "## Layers" heading: | n | `target` | folders | ... |,
// n either a library's order or "order.rank" for a row of folders inside that library.
QList<Layer> layersFromArchitecture(const QString &markdown)
{
    QList<Layer> layers;
    bool inSection = false;
    static const QRegularExpression folder(QStringLiteral("([a-z]+(?:/[a-z]+)*/)"));
    static const QRegularExpression target(QStringLiteral("`([A-Za-z_]+)`"));
    static const QRegularExpression number(QStringLiteral("^([1-9][0-9]*)(?:\\.([1-9][0-9]*))?$"));
    for (const QString &line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("## "))) {
            inSection = line.startsWith(QLatin1String("## Layers"));
            continue;
        }
        if (!inSection || !line.startsWith(QLatin1Char('|')))
            continue;
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() < 5)
            continue;
        const QRegularExpressionMatch n = number.match(cells.at(1).trimmed());
        if (!n.hasMatch())
            continue;
        Layer layer;
        layer.name = target.match(cells.at(2)).captured(1);
        for (auto it = folder.globalMatch(cells.at(3)); it.hasNext();)
            layer.folders << it.next().captured(1);
        layer.label = n.captured(0);
        layer.order = n.captured(1).toInt();
        layer.rank = n.captured(2).toInt();
        layers << layer;
    }
    return layers;
}

// What makes the table itself unusable: orders that do not rise, a folder row without its library
// row before it, or naming a folder outside that library (it would take files from another layer).
QStringList tableFaults(const QList<Layer> &layers)
{
    QStringList faults;
    const Layer *library = nullptr;
    int lastRank = 0;
    for (const Layer &layer : layers) {
        if (layer.rank == 0) {
            if (library && layer.order <= library->order)
                faults << layer.label + QStringLiteral(" comes after ") + library->label;
            library = &layer;
            lastRank = 0;
            continue;
        }
        if (!library || library->order != layer.order) {
            faults << layer.label + QStringLiteral(" has no library row ") + QString::number(layer.order);
            continue;
        }
        if (layer.rank <= lastRank)
            faults << layer.label + QStringLiteral(" comes after ") + library->label + QLatin1Char('.') +
                          QString::number(lastRank);
        lastRank = layer.rank;
        for (const QString &folder : layer.folders) {
            if (std::none_of(library->folders.cbegin(), library->folders.cend(),
                             [&](const QString &own) { return folder.startsWith(own); }))
                faults << layer.label + QStringLiteral(": ") + folder + QStringLiteral(" is outside ") +
                              library->folders.join(QStringLiteral(", "));
        }
    }
    return faults;
}

// Where a path belongs: the row (index into layers, lowest 0) and the folder of that row, by the
// longest folder that holds it; row -1 for none.
struct Place
{
    int row = -1;
    QString folder;
};

Place placeOf(const QList<Layer> &layers, const QString &path)
{
    Place found;
    for (int i = 0; i < layers.size(); ++i) {
        for (const QString &folder : layers.at(i).folders) {
            if (path.startsWith(folder) && folder.size() > found.folder.size())
                found = {i, folder};
        }
    }
    return found;
}

// A file no row places: outside every folder, or in a library's folder that has rows for its
// sub-folders but none for the one the file is in (a new folder needs its row first).
bool unplaced(const QList<Layer> &layers, const QString &path)
{
    const Place place = placeOf(layers, path);
    if (place.row < 0)
        return true;
    for (const Layer &layer : layers) {
        for (const QString &folder : layer.folders) {
            if (folder != place.folder && folder.startsWith(place.folder))
                return true;
        }
    }
    return false;
}

bool above(const Layer &theirs, const Layer &own)
{
    if (theirs.order != own.order)
        return theirs.order > own.order;
    return own.rank > 0 && theirs.rank > own.rank;
}

bool sameRank(const Layer &a, const Layer &b)
{
    return a.order == b.order && a.rank > 0 && a.rank == b.rank;
}

bool reaches(const QHash<QString, QSet<QString>> &uses, const QString &from, const QString &to)
{
    QSet<QString> seen{from};
    QStringList next{from};
    while (!next.isEmpty()) {
        const QString folder = next.takeLast();
        if (folder == to)
            return true;
        for (const QString &used : uses.value(folder)) {
            if (!seen.contains(used)) {
                seen.insert(used);
                next << used;
            }
        }
    }
    return false;
}

// Every include against the order, as "file -> header": up into a later layer or a later folder
// row of the same library, or between two folders of one row that include each other (directly
// or round through other folders of that row), marked so.
QStringList wrongIncludes(const QList<Layer> &layers, const QHash<QString, QStringList> &includes)
{
    struct Sideways
    {
        QString from, to, line;
    };
    QStringList wrong;
    QHash<QString, QSet<QString>> uses;
    QList<Sideways> sideways;
    for (auto it = includes.cbegin(); it != includes.cend(); ++it) {
        const Place own = placeOf(layers, it.key());
        if (own.row < 0)
            continue;
        for (const QString &header : it.value()) {
            const Place theirs = placeOf(layers, header);
            if (theirs.row < 0)
                continue;
            const QString line = it.key() + QStringLiteral(" -> ") + header;
            if (above(layers.at(theirs.row), layers.at(own.row))) {
                wrong << line;
            } else if (sameRank(layers.at(theirs.row), layers.at(own.row)) && theirs.folder != own.folder) {
                uses[own.folder].insert(theirs.folder);
                sideways << Sideways{own.folder, theirs.folder, line};
            }
        }
    }
    for (const Sideways &s : sideways) {
        if (reaches(uses, s.to, s.from))
            wrong << s.line + QStringLiteral(" (both ways within one row)");
    }
    wrong.sort();
    return wrong;
}

QStringList quotedIncludes(const QString &source)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList headers;
    for (auto it = include.globalMatch(source); it.hasNext();)
        headers << it.next().captured(1);
    return headers;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

const QString kTable = QStringLiteral("## Layers\n"
                                      "| Order | Target | Folders | Links |\n"
                                      "|---|---|---|---|\n"
                                      "| 1 | `low` | core/ | Qt |\n"
                                      "| 2 | `middle` | model/ | low |\n"
                                      "| 3 | `top` | ui/, resources/ | middle |\n"
                                      "## Next\n"
                                      "| 4 | `ignored` | app/ | top |\n");

// The program's own shape of the ui library: folder rows under the library's row.
const QString kRanked = QStringLiteral("## Layers\n"
                                       "| Order | Target | Folders | Links |\n"
                                       "|---|---|---|---|\n"
                                       "| 1 | `low` | core/ | Qt |\n"
                                       "| 2 | `top` | ui/, resources/ | low |\n"
                                       "| 2.1 | `top` | ui/common/ | |\n"
                                       "| 2.2 | `top` | ui/dialogs/, ui/tickets/, ui/history/ | |\n"
                                       "| 2.3 | `top` | ui/chat/ | |\n"
                                       "| 2.4 | `top` | ui/lists/, ui/chats/ | |\n"
                                       "| 2.5 | `top` | ui/main/ | |\n");

// "a.cpp -> b.h" lines as the include graph of a tree.
QHash<QString, QStringList> graphOf(const QStringList &edges)
{
    QHash<QString, QStringList> graph;
    for (const QString &edge : edges) {
        const QStringList ends = edge.split(QStringLiteral(" -> "));
        graph[ends.at(0)] << ends.at(1);
    }
    return graph;
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void table()
    {
        const QList<Layer> layers = layersFromArchitecture(kTable);
        QCOMPARE(layers.size(), 3);
        QCOMPARE(layers.at(0).name, QStringLiteral("low"));
        QCOMPARE(layers.at(2).folders, QStringList({QStringLiteral("ui/"), QStringLiteral("resources/")}));
    }

    void direction_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("wrong");
        const QStringList none;
        QTest::newRow("own layer") << "model/a.cpp"
                                   << "#include \"model/a.h\"" << none;
        QTest::newRow("layer below") << "ui/main/w.cpp"
                                     << "#include \"core/n.h\"\n#include \"model/a.h\"" << none;
        QTest::newRow("planted upward include")
            << "core/n.cpp"
            << "#include \"core/n.h\"\n#include \"model/registry.h\""
            << QStringList{QStringLiteral("core/n.cpp -> model/registry.h")};
        QTest::newRow("two layers up, indented hash")
            << "core/n.h"
            << "  #  include \"ui/main/w.h\"" << QStringList{QStringLiteral("core/n.h -> ui/main/w.h")};
        QTest::newRow("system and generated headers") << "core/n.cpp"
                                                      << "#include <QString>\n#include \"moc_n.cpp\"" << none;
        QTest::newRow("file outside the layers") << "tests/t.cpp"
                                                 << "#include \"ui/main/w.h\"" << none;
        QTest::newRow("commented out") << "core/n.cpp"
                                       << "// #include \"model/a.h\"" << none;
    }

    void direction()
    {
        QFETCH(QString, file);
        QFETCH(QString, source);
        QFETCH(QStringList, wrong);
        const QHash<QString, QStringList> graph{{file, quotedIncludes(source)}};
        QCOMPARE(wrongIncludes(layersFromArchitecture(kTable), graph), wrong);
    }

    void rankedTable_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("faults");
        const QString head = QStringLiteral("## Layers\n| 1 | `low` | core/ | |\n| 2 | `top` | ui/ | |\n");
        QTest::newRow("folder rows in order") << kRanked << QStringList();
        QTest::newRow("folder row without its library")
            << head + "| 3.1 | `top` | app/ | |\n"
            << QStringList{QStringLiteral("3.1 has no library row 3")};
        QTest::newRow("folder outside its library")
            << head + "| 2.1 | `top` | ui/common/, core/text/ | |\n"
            << QStringList{QStringLiteral("2.1: core/text/ is outside ui/")};
        QTest::newRow("folder rows out of order")
            << head + "| 2.2 | `top` | ui/main/ | |\n| 2.1 | `top` | ui/common/ | |\n"
            << QStringList{QStringLiteral("2.1 comes after 2.2")};
        QTest::newRow("libraries out of order") << head + "| 1 | `again` | app/ | |\n"
                                                << QStringList{QStringLiteral("1 comes after 2")};
    }

    void rankedTable()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, faults);
        QCOMPARE(tableFaults(layersFromArchitecture(rows)), faults);
    }

    void ranks()
    {
        const QList<Layer> layers = layersFromArchitecture(kRanked);
        QCOMPARE(layers.size(), 7);
        QCOMPARE(layers.at(3).label, QStringLiteral("2.2"));
        QCOMPARE(layers.at(3).order, 2);
        QCOMPARE(layers.at(3).rank, 2);
        QCOMPARE(layers.at(3).folders,
                 QStringList({QStringLiteral("ui/dialogs/"), QStringLiteral("ui/tickets/"),
                              QStringLiteral("ui/history/")}));
    }

    void placed_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isPlaced");
        QTest::newRow("in a folder row") << "ui/common/a.h" << true;
        QTest::newRow("below a folder row") << "ui/common/deep/a.h" << true;
        QTest::newRow("library folder without rows") << "resources/r.cpp" << true;
        QTest::newRow("directly in a library with folder rows") << "ui/a.cpp" << false;
        QTest::newRow("new folder without a row") << "ui/panels/a.cpp" << false;
        QTest::newRow("outside every row") << "app/main.cpp" << false;
    }

    void placed()
    {
        QFETCH(QString, path);
        QFETCH(bool, isPlaced);
        QCOMPARE(!unplaced(layersFromArchitecture(kRanked), path), isPlaced);
    }

    void folderOrder_data()
    {
        QTest::addColumn<QStringList>("edges");
        QTest::addColumn<QStringList>("wrong");
        const QStringList none;
        QTest::newRow("planted ui/common into ui/main")
            << QStringList{"ui/common/bar.cpp -> ui/common/bar.h", "ui/common/bar.cpp -> ui/main/tool.h"}
            << QStringList{"ui/common/bar.cpp -> ui/main/tool.h"};
        QTest::newRow("planted ui/dialogs into ui/chat")
            << QStringList{"ui/dialogs/send.cpp -> ui/chat/sheets.h"}
            << QStringList{"ui/dialogs/send.cpp -> ui/chat/sheets.h"};
        QTest::newRow("down the rows")
            << QStringList{"ui/main/w.cpp -> ui/chats/c.h", "ui/chats/c.cpp -> ui/chat/c.h",
                           "ui/lists/l.cpp -> ui/dialogs/d.h", "ui/chat/c.cpp -> ui/common/b.h",
                           "ui/common/b.cpp -> core/n.h"}
            << none;
        QTest::newRow("one rank, within a folder") << QStringList{"ui/chat/a.cpp -> ui/chat/b.h"} << none;
        QTest::newRow("one rank, one way")
            << QStringList{"ui/history/h.cpp -> ui/tickets/t.h", "ui/lists/l.cpp -> ui/chats/c.h"} << none;
        QTest::newRow("one rank, both ways")
            << QStringList{"ui/history/h.cpp -> ui/tickets/t.h", "ui/tickets/t.cpp -> ui/history/h.h",
                           "ui/tickets/t.cpp -> ui/tickets/t.h"}
            << QStringList{"ui/history/h.cpp -> ui/tickets/t.h (both ways within one row)",
                           "ui/tickets/t.cpp -> ui/history/h.h (both ways within one row)"};
        QTest::newRow("one rank, round three folders")
            << QStringList{"ui/dialogs/d.cpp -> ui/tickets/t.h", "ui/tickets/t.cpp -> ui/history/h.h",
                           "ui/history/h.cpp -> ui/dialogs/d.h", "ui/main/w.cpp -> ui/dialogs/d.h"}
            << QStringList{"ui/dialogs/d.cpp -> ui/tickets/t.h (both ways within one row)",
                           "ui/history/h.cpp -> ui/dialogs/d.h (both ways within one row)",
                           "ui/tickets/t.cpp -> ui/history/h.h (both ways within one row)"};
        QTest::newRow("sideways and up at once")
            << QStringList{"ui/lists/l.cpp -> ui/chats/c.h", "ui/chats/c.cpp -> ui/main/w.h",
                           "ui/main/w.cpp -> ui/lists/l.h"}
            << QStringList{"ui/chats/c.cpp -> ui/main/w.h"};
        QTest::newRow("nested folder keeps its row's rank")
            << QStringList{"ui/common/deep/x.cpp -> ui/history/h.h"}
            << QStringList{"ui/common/deep/x.cpp -> ui/history/h.h"};
        QTest::newRow("library folder without rows, either way")
            << QStringList{"resources/r.cpp -> ui/common/b.h", "ui/main/w.cpp -> resources/r.h",
                           "ui/common/b.cpp -> resources/r.h"}
            << none;
        QTest::newRow("lower library into a folder row")
            << QStringList{"core/n.cpp -> ui/common/b.h"} << QStringList{"core/n.cpp -> ui/common/b.h"};
    }

    void folderOrder()
    {
        QFETCH(QStringList, edges);
        QFETCH(QStringList, wrong);
        QCOMPARE(wrongIncludes(layersFromArchitecture(kRanked), graphOf(edges)), wrong);
    }

    // The program's own tree against the order in docs/architecture.md: every folder with sources
    // has a row, and no include goes against the order. A row may name a folder that has no
    // sources yet.
    void tree()
    {
        // CTest sets it; by hand: BRELVO_SOURCE_DIR=<checkout> ./unit_test_layers
        QVERIFY2(qEnvironmentVariableIsSet("BRELVO_SOURCE_DIR"), "BRELVO_SOURCE_DIR is not set");
        const QDir root(qEnvironmentVariable("BRELVO_SOURCE_DIR"));
        const QList<Layer> layers = layersFromArchitecture(readText(root.filePath("docs/architecture.md")));
        QVERIFY2(layers.size() >= 5, "docs/architecture.md has no layer table");
        const QStringList faults = tableFaults(layers);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        const QStringList outside = {QStringLiteral("tests/"), QStringLiteral("bench/"),
                                     QStringLiteral("fuzz/"), QStringLiteral("tools/")};
        QHash<QString, QStringList> graph;
        QStringList homeless;
        QDirIterator it(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = root.relativeFilePath(it.next());
            if (path.startsWith(QLatin1String("build")) || path.startsWith(QLatin1Char('.')) ||
                std::any_of(outside.cbegin(), outside.cend(),
                            [&](const QString &o) { return path.startsWith(o); }))
                continue;
            if (unplaced(layers, path))
                homeless << path;
            graph.insert(path, quotedIncludes(readText(it.filePath())));
        }
        QVERIFY2(graph.size() > 100, qPrintable(root.path()));
        homeless.sort();
        QVERIFY2(homeless.isEmpty(),
                 qPrintable(QStringLiteral("files without a row in the layer table:\n  ") +
                            homeless.join(QStringLiteral("\n  "))));

        const QStringList wrong = wrongIncludes(layers, graph);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("includes against the layer order:\n  ") +
                                             wrong.join(QStringLiteral("\n  "))));
    }
};

BRELVO_TEST_MAIN(TestLayers)
#include "test_layers.moc"
