// The compact texts of the visitors list: every kind of text reads back exactly as it was given,
// compares and hashes as the QString it stands for, and the pool and the key index find texts
// whatever their letter case while holding each distinct text once.
#include <QProcess>
#include <QRandomGenerator>
#include <functional>

#include "model/foldedkeyindex.h"
#include "model/visitortext.h"
#include "model/visitortextpool.h"
#include "support/collidingkeys.h"
#include "support/slowstart.h"
#include "support/testmain.h"

// A hash of a key, as some run of the client would work it out.
using KeyHash = std::function<quint64(QStringView)>;
Q_DECLARE_METATYPE(KeyHash)

namespace {

struct Named
{
    VisitorText key;
    int number = 0;
};

struct KeyOfNamed
{
    const VisitorText &operator()(const Named *n) const { return n->key; }
};

// Texts that sit at and just past the edge of each way of holding them.
QStringList edgeTexts()
{
    return {QString(),
            QStringLiteral("0"),
            QStringLiteral("10.0.0.1"),
            QStringLiteral("255.255.255.255"),   // 15 digits and dots: the longest held in place
            QStringLiteral("1:255.255.255.255"), // one more
            QStringLiteral("12:10.0.0.1"),
            QStringLiteral("2026-12-14 09:05:00"), // a time
            QStringLiteral("2026-12-14 09:05:0x"), // not quite
            QStringLiteral("2026/12/14 09:05:00"),
            QStringLiteral(" 026-12-14 09:05:00"),
            QStringLiteral("Linux"),
            QStringLiteral("Firefox"),  // seven Latin-1 characters
            QStringLiteral("Firefox!"), // eight
            QStringLiteral("Zürich"),
            QStringLiteral("Zürich - Oberstrass"),
            QStringLiteral("東京"),
            QStringLiteral("Москва - центр"),
            QString::fromUtf16(u"\U0001F600 smile"),
            QString::fromUtf16(u"lone \xD800 surrogate"),
            QStringLiteral("/shop/p/12?ref=9<title>Shoes</title>"),
            QString(QChar(0)) + QStringLiteral("nul"),
            QString(300, QLatin1Char('x'))};
}

// Files every key and answers the slots read to find them all again.
template<typename Hash> size_t probesForKeys(const QStringList &keys)
{
    std::vector<Named> store(size_t(keys.size()));
    FoldedKeyIndex<Named *, KeyOfNamed, Hash> index;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        store[size_t(i)].key = keys[i];
        index.insert(keys[i], &store[size_t(i)]);
    }
    for (qsizetype i = 0; i < keys.size(); i += 97)
        if (index.find(keys[i].toUpper()) != &store[size_t(i)])
            return 0;
    return index.probesToFindAll();
}

} // namespace

class TestVisitorText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip()
    {
        for (const QString &text : edgeTexts()) {
            const VisitorText held(text);
            QCOMPARE(held.toString(), text);
            QCOMPARE(held.size(), text.size());
            QCOMPARE(held.isEmpty(), text.isEmpty());
            QVERIFY(held == text);
            const VisitorText copy = held;
            VisitorText moved = VisitorText(held);
            QCOMPARE(copy.toString(), text);
            QCOMPARE(moved.toString(), text);
            moved.clear();
            QVERIFY(moved.isEmpty());
            QCOMPARE(held.toString(), text);
        }
    }

    // Comparison, equality and hashes agree with QString's for every pair, in both letter cases.
    void compareAndHash()
    {
        QStringList texts = edgeTexts();
        for (const QString &t : edgeTexts())
            texts << t.toUpper();
        for (const QString &a : texts) {
            const VisitorText held(a);
            QCOMPARE(held.hash(), VisitorText::hash(a));
            QCOMPARE(held.foldedHash(), VisitorText::foldedHash(a));
            for (const QString &b : texts) {
                for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                    const int expected = QString::compare(a, b, cs);
                    const int got = held.compare(b, cs);
                    QVERIFY2((expected < 0) == (got < 0) && (expected > 0) == (got > 0),
                             qPrintable(a + QStringLiteral(" vs ") + b));
                    QCOMPARE(held.compare(VisitorText(b), cs) == 0, expected == 0);
                }
                QCOMPARE(held.equals(b), a == b);
                QCOMPARE(held == b, a == b);
                if (QString::compare(a, b, Qt::CaseInsensitive) == 0)
                    QCOMPARE(VisitorText::foldedHash(a), VisitorText::foldedHash(b));
            }
        }
    }

    void appendAndConvert()
    {
        VisitorText page(QStringLiteral("/p"));
        page += QStringLiteral("?again");
        QCOMPARE(page.toString(), QStringLiteral("/p?again"));
        const QString joined = QStringLiteral("(") + VisitorText(QStringLiteral("Ann")) + QLatin1Char(')');
        QCOMPARE(joined, QStringLiteral("(Ann)"));
        QCOMPARE(VisitorText(QStringLiteral("Abc")).toUpper(), QStringLiteral("ABC"));
    }

    // One block per distinct text; texts nobody holds leave at the next pruning.
    void poolSharesAndForgets()
    {
        VisitorTextPool pool;
        const QString page = QStringLiteral("/shop/shoes.html?colour=blue");
        VisitorText a = pool.get(page);
        VisitorText b = pool.get(QString(page));
        QCOMPARE(a, b);
        QCOMPARE(pool.size(), size_t(1));
        QVERIFY(pool.get(QStringLiteral("short")) == QStringLiteral("short"));
        QCOMPARE(pool.size(), size_t(1));
        a.clear();
        pool.prune();
        QCOMPARE(pool.size(), size_t(1));
        b.clear();
        pool.prune();
        QCOMPARE(pool.size(), size_t(0));
        QCOMPARE(pool.get(page).toString(), page);
    }

    // Against a QHash of folded keys, through random inserts, replacements and removals with
    // keys in any letter case.
    void indexAgreesWithHash()
    {
        QRandomGenerator random(4711);
        std::vector<std::unique_ptr<Named>> store;
        FoldedKeyIndex<Named *, KeyOfNamed> index;
        QHash<QString, Named *> reference;
        const auto keyOf = [&](int n) {
            QString key = QStringLiteral("%1:Host-%2.Example").arg(n % 7).arg(n);
            return random.bounded(2) ? key.toUpper() : key.toLower();
        };
        for (int step = 0; step < 20000; ++step) {
            const int n = int(random.bounded(3000));
            const QString key = keyOf(n);
            switch (random.bounded(4)) {
            case 0: {
                auto named = std::make_unique<Named>();
                named->key = key;
                named->number = step;
                index.insert(key, named.get());
                reference.insert(key.toCaseFolded(), named.get());
                store.push_back(std::move(named));
                break;
            }
            case 3: {
                // Filed only when nothing is: the one already there is answered and stays.
                auto named = std::make_unique<Named>();
                named->key = key;
                named->number = step;
                Named *const before = reference.value(key.toCaseFolded());
                QCOMPARE(index.insertNew(key, named.get()), before);
                if (!before)
                    reference.insert(key.toCaseFolded(), named.get());
                store.push_back(std::move(named));
                break;
            }
            case 1:
                QCOMPARE(index.take(key), reference.take(key.toCaseFolded()));
                break;
            default:
                QCOMPARE(index.find(key), reference.value(key.toCaseFolded()));
                break;
            }
            QCOMPARE(index.size(), size_t(reference.size()));
        }
        for (auto it = reference.cbegin(); it != reference.cend(); ++it)
            QCOMPARE(index.find(it.key().toUpper()), it.value());
    }

    // Keys made to meet under a hash worked out beforehand still spread over the index, as the
    // visitors list keeps it (half a hash a slot) and as the grid does: each is found within a few
    // slots, not after every key filed before it. The hash of this run is neither the index's own
    // before it was seeded nor the seeded one under a seed known beforehand.
    void keysMadeToMeetStillSpread_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("count");
        QTest::addColumn<KeyHash>("knownHash");
        QTest::addColumn<int>("bits");
        QTest::newRow("meeting under the hash before it was seeded")
            << collidingkeys::Make(QStringLiteral("12:"), 12) << 4096
            << KeyHash([](QStringView key) { return quint64(collidingkeys::Unseeded(key)); }) << 32;
        // Twelve low bits put 1024 keys into one slot of the index that holds them.
        const KeyHash zeroSeed = [](QStringView key) {
            return quint64(VisitorText::foldedHash(key, VisitorText::HashSeed{0, 0}));
        };
        QTest::newRow("meeting under the seeded hash, a known seed")
            << collidingkeys::Meeting(QStringLiteral("12:"), 1024, 12, zeroSeed) << 1024 << zeroSeed << 12;
    }

    void keysMadeToMeetStillSpread()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, count);
        QFETCH(KeyHash, knownHash);
        QFETCH(int, bits);
        QCOMPARE(keys.size(), count);
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size());
        const quint64 low = (quint64(1) << bits) - 1;
        for (const QString &key : keys)
            QCOMPARE(knownHash(key) & low, knownHash(keys.first()) & low);

        const size_t bound = 3 * size_t(keys.size());
        const size_t halfHash = probesForKeys<quint32>(keys);
        QVERIFY2(halfHash > 0 && halfHash <= bound, qPrintable(QString::number(halfHash)));
        const size_t fullHash = probesForKeys<size_t>(keys);
        QVERIFY2(fullHash > 0 && fullHash <= bound, qPrintable(QString::number(fullHash)));
    }

    // Each run draws its own seed: the same key hashes apart in another run of this program, which
    // reports its hash through the file it is given.
    void eachRunHasItsOwnSeed()
    {
        const QString key = QStringLiteral("12:10.0.0.1");
        const QString reportTo = qEnvironmentVariable("BRELVO_FOLDED_HASH_TO");
        if (!reportTo.isEmpty()) {
            QFile report(reportTo);
            QVERIFY(report.open(QIODevice::WriteOnly));
            report.write(QByteArray::number(quint64(VisitorText::foldedHash(key))));
            return;
        }
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString reportPath = scratch.filePath(QStringLiteral("hash"));
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BRELVO_FOLDED_HASH_TO"), reportPath);
        other.setProcessEnvironment(environment);
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("eachRunHasItsOwnSeed")});
        QVERIFY(other.waitForFinished(kStuckMs));
        QCOMPARE(other.exitCode(), 0);
        QFile report(reportPath);
        QVERIFY(report.open(QIODevice::ReadOnly));
        bool ok = false;
        const quint64 theirs = report.readAll().toULongLong(&ok);
        QVERIFY(ok);
        QVERIFY(theirs != quint64(VisitorText::foldedHash(key)));
    }
};

BRELVO_TEST_MAIN(TestVisitorText)
#include "test_visitortext.moc"
