// The layers of the program as docs/architecture.md lists them, lowest first: a file may include
// headers of its own layer and of the layers below it, never of one above. The build links each
// layer only against the ones below; this reads the include lines themselves, so that an upward
// include is caught even where it would still link.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "support/testmain.h"

namespace {

struct Layer
{
    QString name;
    QStringList folders; // "core/", "ui/"
};

// The rows of the layer table under the "## Layers" heading: | n | `target` | folders | ... |.
QList<Layer> layersFromArchitecture(const QString &markdown)
{
    QList<Layer> layers;
    bool inSection = false;
    static const QRegularExpression folder(QStringLiteral("([a-z]+(?:/[a-z]+)*/)"));
    static const QRegularExpression target(QStringLiteral("`([A-Za-z_]+)`"));
    for (const QString &line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("## "))) {
            inSection = line.startsWith(QLatin1String("## Layers"));
            continue;
        }
        if (!inSection || !line.startsWith(QLatin1Char('|')))
            continue;
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() < 5 || cells.at(1).trimmed().toInt() <= 0)
            continue;
        Layer layer;
        layer.name = target.match(cells.at(2)).captured(1);
        for (auto it = folder.globalMatch(cells.at(3)); it.hasNext();)
            layer.folders << it.next().captured(1);
        layers << layer;
    }
    return layers;
}

// The layer a path belongs to (index into layers, lowest 0), by its longest folder; -1 for none.
int layerOf(const QList<Layer> &layers, const QString &path)
{
    int found = -1;
    qsizetype longest = 0;
    for (int i = 0; i < layers.size(); ++i) {
        for (const QString &folder : layers.at(i).folders) {
            if (path.startsWith(folder) && folder.size() > longest) {
                found = i;
                longest = folder.size();
            }
        }
    }
    return found;
}

// Every include of a file that reaches into a layer above the file's own, as "file -> header".
QStringList upwardIncludes(const QList<Layer> &layers, const QHash<QString, QStringList> &includes)
{
    QStringList wrong;
    for (auto it = includes.cbegin(); it != includes.cend(); ++it) {
        const int own = layerOf(layers, it.key());
        if (own < 0)
            continue;
        for (const QString &header : it.value()) {
            const int theirs = layerOf(layers, header);
            if (theirs > own)
                wrong << it.key() + QStringLiteral(" -> ") + header;
        }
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
        QCOMPARE(upwardIncludes(layersFromArchitecture(kTable), graph), wrong);
    }

    // The program's own tree against the order in docs/architecture.md: every folder with sources
    // has a layer, and no include goes up.
    void tree()
    {
        // CTest sets it; by hand: BRELVO_SOURCE_DIR=<checkout> ./unit_test_layers
        QVERIFY2(qEnvironmentVariableIsSet("BRELVO_SOURCE_DIR"), "BRELVO_SOURCE_DIR is not set");
        const QDir root(qEnvironmentVariable("BRELVO_SOURCE_DIR"));
        const QList<Layer> layers = layersFromArchitecture(readText(root.filePath("docs/architecture.md")));
        QVERIFY2(layers.size() >= 5, "docs/architecture.md has no layer table");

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
            if (layerOf(layers, path) < 0)
                homeless << path;
            graph.insert(path, quotedIncludes(readText(it.filePath())));
        }
        QVERIFY2(graph.size() > 100, qPrintable(root.path()));
        QCOMPARE(homeless, QStringList());
        QCOMPARE(upwardIncludes(layers, graph), QStringList());
    }
};

BRELVO_TEST_MAIN(TestLayers)
#include "test_layers.moc"
