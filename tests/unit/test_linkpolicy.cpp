// Which link texts reach the desktop, and in what form; what the opener reports to its caller.
#include "platform/urlopener.h"
#include "support/testmain.h"

namespace {

// Overrides the protected OpenUrl, so the public Open still runs its own decisions and this class
// replaces just the hand-over to the desktop. A URL lands in opened only when Open got that far,
// which is how an untouched list proves that a text was stopped earlier.
class RecordingOpener : public UrlOpener
{
public:
    QList<QUrl> opened;
    bool succeed = true;

protected:
    bool OpenUrl(const QUrl &url) override
    {
        // Recorded before the outcome is returned, so a failed hand-over counts too: the "desktop
        // failed" row expects Failed together with one recorded URL.
        opened << url;
        return succeed;
    }
};

} // namespace

class TestLinkPolicy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resolve_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mailAllowed");
        // Empty: refused.
        QTest::addColumn<QString>("expected");
        QTest::newRow("http") << "http://shop.example/a?b=1" << false << "http://shop.example/a?b=1";
        QTest::newRow("HTTPS upper case") << "HTTPS://Shop.Example/x" << false << "https://shop.example/x";
        QTest::newRow("no scheme") << "shop.example/a" << false << "http://shop.example/a";
        // Parsed plainly as a URL, "shop:8080/a" would have the scheme "shop". The expected text
        // demands that a name followed by a port is read as a host, and the next row demands the
        // same when no path follows.
        QTest::newRow("host and port") << "shop:8080/a" << false << "http://shop:8080/a";
        QTest::newRow("host and port alone") << "shop.example:8080" << false << "http://shop.example:8080";
        QTest::newRow("query carrying an address")
            << "shop.example/go?to=http://x.example" << false << "http://shop.example/go?to=http://x.example";
        QTest::newRow("blanks around") << "  shop.example/a \t" << false << "http://shop.example/a";
        QTest::newRow("mailto where offered")
            << "mailto:ann@shop.example" << true << "mailto:ann@shop.example";
        QTest::newRow("mailto elsewhere") << "mailto:ann@shop.example" << false << "";
        QTest::newRow("empty mailto") << "mailto:" << true << "";
        QTest::newRow("file with slashes") << "file:///etc/passwd" << true << "";
        QTest::newRow("file without slashes") << "file:/etc/passwd" << false << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << true << "";
        // The scheme has to be matched without regard to case, and the slashes after it must not
        // make it pass for a web link.
        QTest::newRow("javascript mixed case") << "JavaScript://%0Aalert(1)" << false << "";
        QTest::newRow("smb") << "smb://server/share" << false << "";
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false << "";
        QTest::newRow("http without slashes") << "http:shop.example" << false << "";
        QTest::newRow("http without host") << "http:///a" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("blank") << "   " << false << "";
    }
    void resolve()
    {
        QFETCH(QString, text);
        QFETCH(bool, mailAllowed);
        QFETCH(QString, expected);
        const auto url =
            LinkPolicy::Resolve(text, mailAllowed ? LinkPolicy::Allow::WebAndMail : LinkPolicy::Allow::Web);
        if (expected.isEmpty()) {
            // The message shows the link that got through by mistake. url is tested inside it
            // because an empty result cannot be dereferenced.
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
            return;
        }
        QVERIFY(url);
        QCOMPARE(url->toString(), expected);
    }

    // Results travel as int, so the enum needs no metatype to be stored in a column or fetched
    // from it.
    void openReportsWhatHappened_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("desktopSucceeds");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("handedOver");
        QTest::newRow("opened") << "shop.example/a" << true << int(UrlOpener::Result::Opened) << 1;
        QTest::newRow("desktop failed")
            << "https://shop.example" << false << int(UrlOpener::Result::Failed) << 1;
        QTest::newRow("refused never handed over")
            << "file:///etc/passwd" << true << int(UrlOpener::Result::Refused) << 0;
        // Resolve gives no URL for "" and for a file link alike, but Open has to tell its caller
        // which it was: Empty here, Refused in the row above.
        QTest::newRow("empty does nothing") << "" << true << int(UrlOpener::Result::Empty) << 0;
    }
    void openReportsWhatHappened()
    {
        QFETCH(QString, text);
        QFETCH(bool, desktopSucceeds);
        QFETCH(int, result);
        QFETCH(int, handedOver);
        RecordingOpener opener;
        opener.succeed = desktopSucceeds;
        UrlOpener::SetSystem(&opener);
        QCOMPARE(int(UrlOpener::System().Open(text)), result);
        UrlOpener::SetSystem(nullptr);
        QCOMPARE(opener.opened.size(), handedOver);
        // System returns a reference, so there must be an opener even after SetSystem(nullptr).
        // Comparing addresses shows that it is no longer the local one.
        QVERIFY(&UrlOpener::System() != &opener);
    }
};

BRELVO_TEST_MAIN(TestLinkPolicy)
#include "test_linkpolicy.moc"
