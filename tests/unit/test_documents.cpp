/*
 * Builds XML as the document service sends it and checks how clsUploadedFiles reads, searches and
 * updates its list. The text is nested in steps: fields makes the children of one document,
 * document wraps them, and list joins documents under one root; names then flattens the parsed
 * result to "FileName/HashedFileName" strings for comparison. UpdateFromXML is expected to replace
 * the whole list, while UpdateSingleFile changes or appends one entry and returns it. Every test
 * makes its own clsUploadedFiles, so none depends on another having run.
 */
#include "model/uploadedfiles.h"
#include "support/testmain.h"

namespace {

// The children of one document, in the order the service writes them.
QString fields(const QString &name, const QString &hashed, const QString &size = "100",
               const QString &visitorUploaded = "false")
{
    return "<FileName>" + name + "</FileName><HashedFileName>" + hashed +
           "</HashedFileName><URL>https://files.example/" + hashed + "</URL><Size>" + size +
           "</Size><Dated>2026-01-02 10:00:00</Dated><LastAccessed />" +
           "<CreatedByUser>ann</CreatedByUser><VisitorName>Vic</VisitorName><VisitorUploaded>" +
           visitorUploaded + "</VisitorUploaded><SiteKey>7</SiteKey>";
}

QString document(const QString &content)
{
    return "<clsDocument>" + content + "</clsDocument>";
}

QString list(const QStringList &documents)
{
    // The line breaks between documents make the reader step over text that belongs to no element.
    // Without documents only the empty root is left.
    return "<?xml version=\"1.0\"?><ArrayOfClsDocument>" + documents.join("\r\n") + "</ArrayOfClsDocument>";
}

QStringList names(const clsUploadedFiles &files)
{
    QStringList out;
    // Item counts from 1, so the last valid index is the count itself.
    for (qint64 i = 1; i <= files.UploadedFilesCount(); ++i)
        out << files.Item(i)->FileName + "/" + files.Item(i)->HashedFileName;
    return out;
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name.
class TestDocuments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void documentList_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("expected");

        const QString a = document(fields("a.pdf", "h1")), b = document(fields("b.doc", "h2")),
                      c = document(fields("c.png", "h3"));
        QTest::newRow("three in order") << list({a, b, c}) << QStringList{"a.pdf/h1", "b.doc/h2", "c.png/h3"};
        // documentList loads old.txt before each row, so an empty result shows that the old entry
        // is gone.
        QTest::newRow("no document empties the list") << list({}) << QStringList();
        // A reply without any clsDocument empties the list too; the earlier content is not kept.
        QTest::newRow("not XML") << QStringLiteral("<html>500 Internal Server Error</html>") << QStringList();
        // The empty element gives no entry at all, so c.png moves up to position 2.
        QTest::newRow("an empty element does not end the walk")
            << list({a, "<clsDocument></clsDocument>", c}) << QStringList{"a.pdf/h1", "c.png/h3"};
        // The second document has both names but no closing tag, so it is left out, while the
        // complete one before it stays.
        QTest::newRow("an unclosed element ends the walk")
            << list({a, "<clsDocument>" + fields("b", "h2")}) << QStringList{"a.pdf/h1"};
        // A full list is not merged by hashed name, unlike a single reply, which updates the entry
        // already known.
        QTest::newRow("same hashed name twice") << list({a, a}) << QStringList{"a.pdf/h1", "a.pdf/h1"};
        QTest::newRow("no file name still a document")
            << list({document("<HashedFileName>h9</HashedFileName>")}) << QStringList{"/h9"};
    }
    void documentList()
    {
        QFETCH(QString, xml);
        clsUploadedFiles files;
        // An entry from an earlier reply, so that each row also shows the second call replacing
        // the list instead of adding to it.
        files.UpdateFromXML(list({document(fields("old.txt", "h0"))}));
        files.UpdateFromXML(xml);
        QTEST(names(files), "expected");
    }

    void fieldsRead()
    {
        clsUploadedFiles files;
        files.UpdateFromXML(list({document(fields("a.pdf", "h1", "2048", "true"))}));
        const auto f = files.Item(1);
        QCOMPARE(f->URL, QStringLiteral("https://files.example/h1"));
        QCOMPARE(f->Size, 2048);
        QCOMPARE(f->UploadedByUser, QStringLiteral("ann"));
        QCOMPARE(f->UploadedByVisitorName, QStringLiteral("Vic"));
        QCOMPARE(f->UploadedByVisitor, true);
        QCOMPARE(f->SiteKey, 7);
    }

    void childrenInAnyOrder()
    {
        clsUploadedFiles files;
        // The site key comes first and the names last, so a reader that looked for each field only
        // behind the one before it would miss some.
        files.UpdateFromXML(
            list({document("<SiteKey>3</SiteKey><URL>https://x/1</URL><Size>5</Size>"
                           "<FileName>late.txt</FileName><HashedFileName>h1</HashedFileName>")}));
        const auto f = files.Item(1);
        QCOMPARE(f->FileName, QStringLiteral("late.txt"));
        QCOMPARE(f->HashedFileName, QStringLiteral("h1"));
        QCOMPARE(f->URL, QStringLiteral("https://x/1"));
        QCOMPARE(f->Size, 5);
        QCOMPARE(f->SiteKey, 3);
    }

    void size_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<qint64>("size");
        QTest::newRow("2048") << fields("a", "h", "2048") << qint64(2048);
        // The fraction is cut off, not rounded: 12.7 gives 12, not 13.
        QTest::newRow("12.7") << fields("a", "h", "12.7") << qint64(12);
        QTest::newRow("not a number") << fields("a", "h", "big") << qint64(0);
        QTest::newRow("missing") << QStringLiteral("<FileName>a</FileName><HashedFileName>h</HashedFileName>")
                                 << qint64(0);
    }
    void size()
    {
        QFETCH(QString, xml);
        clsUploadedFiles files;
        // The result is used without a null check, so each row needs a hashed name; a reply
        // without one returns null. QTEST reads the column as the type of the actual value, hence
        // the qint64 column.
        QTEST(files.UpdateSingleFile(xml)->Size, "size");
    }

    void visitorUploaded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("True") << "True" << true;
        // Blanks around the value and its case do not matter, but "1" below is not accepted as
        // true.
        QTest::newRow("yes with blanks") << " yes " << true;
        QTest::newRow("Y") << "Y" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void visitorUploaded()
    {
        QFETCH(QString, value);
        clsUploadedFiles files;
        files.UpdateFromXML(list({document(fields("a", "h", "1", value))}));
        QTEST(files.Item(1)->UploadedByVisitor, "expected");

        // The same object is filled again, so in the rows that gave true this also shows that the
        // old value does not carry over.
        files.UpdateFromXML(list({document("<FileName>a</FileName><HashedFileName>h</HashedFileName>")}));
        QCOMPARE(files.Item(1)->UploadedByVisitor, false); // missing element
    }

    void lookups()
    {
        clsUploadedFiles files;
        QVERIFY(!files.FileForFileName("a.pdf"));
        files.UpdateFromXML(
            list({document(fields("Report.PDF", "AbC1")), document(fields("report.pdf", "abc1")),
                  document(fields("other.txt", "x"))}));
        // Both names match when case is ignored, and the first one listed wins, even though the
        // second is spelled exactly as asked.
        QCOMPARE(files.FileForFileName("report.pdf"), files.Item(1));
        QCOMPARE(files.FileForHashedFileName("ABC1"), files.Item(1));
        QCOMPARE(files.FileForFileName("OTHER.TXT"), files.Item(3));
        QVERIFY(!files.FileForFileName("missing.txt"));
        QVERIFY(!files.FileForHashedFileName(""));

        auto again = std::make_shared<clsUploadedFile>();
        again->FileName = "other.txt";
        files.Add(again);
        // Add does not look for duplicates: a second other.txt makes four entries, and the lookup
        // below still returns the earlier one, at position 3.
        QCOMPARE(files.UploadedFilesCount(), 4);
        QCOMPARE(files.Item(4), again);
        QCOMPARE(files.FileForFileName("other.txt"), files.Item(3));
    }

    void updateSingleFile()
    {
        clsUploadedFiles files;
        files.UpdateFromXML(list({document(fields("a.pdf", "h1")), document(fields("b.doc", "h2"))}));
        // Taken before the update, so that the comparisons below prove the entry was changed in
        // place and not replaced by a new object.
        const auto known = files.Item(2);

        // A known document: new details, same names, same object.
        const QString changed =
            "<clsDocument><FileName>renamed.doc</FileName><HashedFileName>H2</HashedFileName>"
            "<URL>https://new/h2</URL><Size>999</Size><VisitorUploaded>yes</VisitorUploaded>"
            "</clsDocument>";
        // H2 finds h2 because the hashed name is matched without regard to case. The names in the
        // reply are then ignored, while the other details are taken over.
        QCOMPARE(files.UpdateSingleFile(changed), known);
        QCOMPARE(files.UploadedFilesCount(), 2);
        QCOMPARE(known->FileName, QStringLiteral("b.doc"));
        QCOMPARE(known->HashedFileName, QStringLiteral("h2"));
        QCOMPARE(known->URL, QStringLiteral("https://new/h2"));
        QCOMPARE(known->Size, 999);
        QCOMPARE(known->UploadedByVisitor, true);
        QCOMPARE(known->UploadedByUser, QString()); // missing in the reply: cleared like the others

        // A new document is appended and returned.
        const auto added = files.UpdateSingleFile(fields("c.png", "h3", "12"));
        QVERIFY(added);
        QCOMPARE(files.UploadedFilesCount(), 3);
        QCOMPARE(files.Item(3), added);
        QCOMPARE(added->FileName, QStringLiteral("c.png"));

        // An error reply names no document: nothing is listed or changed.
        auto nameless = std::make_shared<clsUploadedFile>();
        // This entry has an empty hashed name. A reply that also lacks one must not be matched to
        // it, or its URL would be overwritten.
        nameless->URL = "https://keep";
        files.Add(nameless);
        QVERIFY(!files.UpdateSingleFile("<html><body>Object reference not set</body></html>"));
        // A file name alone is not enough; without a hashed name the reply is refused.
        QVERIFY(!files.UpdateSingleFile("<FileName>x</FileName><URL>https://evil</URL>"));
        QVERIFY(!files.UpdateSingleFile(QString()));
        // Three documents from before plus the nameless one; the refused replies added none.
        QCOMPARE(files.UploadedFilesCount(), 4);
        QCOMPARE(nameless->URL, QStringLiteral("https://keep"));
    }
};

BRELVO_TEST_MAIN(TestDocuments)
#include "test_documents.moc"
