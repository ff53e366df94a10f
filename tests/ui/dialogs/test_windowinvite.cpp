/*
 * Drives the Send Invite dialog: how it shows a visitor and the site's invitations, the command it
 * writes for the chosen one, and what it tells the operator. Open hands the dialog a writer and a
 * message function that record into sent and messages, so no session or message box is needed. One
 * dialog serves one visitor after another: opening it again refills the one that is there. Each
 * test starts with fresh globals marked connected and a writer that succeeds.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTextDocumentFragment>

#include <optional>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitors.h"
#include "support/desktopfont.h"
#include "support/testmain.h"
#include "ui/dialogs/windowinvite.h"

namespace {

// Invitations as "name" (enabled) or "-name" (disabled).
std::shared_ptr<clsSite> site(const QStringList &invites)
{
    auto s = std::make_shared<clsSite>();
    s->SiteKey = "1";
    // Markup in the site name, as in the visitor's page below, shows whether the labels take their
    // text literally.
    s->SiteName = "Blue <b>Shop</b>";
    s->Domain = "shop.example";
    for (const QString &item : invites) {
        auto i = std::make_shared<clsSiteInvite>();
        // A disabled invitation stays in the list and keeps its place, which matters because the
        // dialog numbers invitations by place.
        i->Enabled = !item.startsWith('-');
        i->Name = i->Enabled ? item : item.mid(1);
        s->Invites.push_back(i);
    }
    return s;
}

// The site may be null, for visitorWithoutSiteOpensNothing; an empty friendly name stands for a
// visitor without one.
std::shared_ptr<clsVisitor> visitor(const std::shared_ptr<clsSite> &s, const QString &friendly = "Guest7")
{
    auto v = std::make_shared<clsVisitor>();
    v->Site = s;
    v->IPAddress = "203.0.113.7";
    v->DNS = "dsl-1.isp.example";
    v->SetFriendlyName(friendly);
    v->VisitNumber = 3;
    v->LastPage = "<b>x</b>";
    v->CountryName = "Ireland";
    return v;
}

} // namespace

class TestWindowInvite : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> parent;
    QStringList sent;
    QStringList messages;
    // What the writer reports back to the dialog; when false, the command is not recorded in sent
    // either.
    bool m_writes = true;

    // Returns null when the dialog refuses the visitor, so the message function is set only on a
    // dialog that exists. For a dialog already open this returns the same window.
    QPointer<WindowInvite> Open(const std::shared_ptr<clsVisitor> &v)
    {
        WindowInvite *w = WindowInvite::ShowFor(parent.get(), v, [this](const QString &c) {
            if (m_writes)
                sent << c;
            return m_writes;
        });
        if (w)
            w->SetShowMessage([this](const QString &m) { messages << m; });
        return w;
    }

    // One string for each row: the text, then "#" and the row's data if it has any. "Spring" with
    // data 1 gives "Spring#1"; the first row carries no data and stays "Default".
    static QStringList Rows(const QComboBox *box)
    {
        QStringList rows;
        for (int i = 0; i < box->count(); ++i)
            rows << box->itemText(i) + (box->itemData(i).isValid() ? "#" + box->itemData(i).toString() : "");
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        modGlobals::Globals->ServerConnected = true;
        // Emptied so that a note left by an earlier test cannot satisfy
        // visitorWithoutSiteOpensNothing.
        DebugNotes::Clear();
        parent = std::make_unique<QWidget>();
        parent->show();
        sent.clear();
        messages.clear();
        m_writes = true;
    }
    void cleanup()
    {
        delete WindowInvite::Existing();
        parent.reset();
    }

    void rows_data()
    {
        QTest::addColumn<QStringList>("invites");
        QTest::addColumn<QStringList>("rows");
        // The data is the place in the whole list, counted from 1 with the disabled ones included:
        // Summer is 3, though it is only the second invitation shown.
        QTest::newRow("1 and 3 of 3 enabled")
            << QStringList{"Spring", "-Off", "Summer"} << QStringList{"Default", "Spring#1", "Summer#3"};
        QTest::newRow("none") << QStringList{} << QStringList{"Default"};
        QTest::newRow("all disabled") << QStringList{"-a", "-b"} << QStringList{"Default"};
    }
    void rows()
    {
        QFETCH(QStringList, invites);
        QPointer<WindowInvite> w = Open(visitor(site(invites)));
        QTEST(Rows(w->cmboInvite()), "rows");
        QCOMPARE(w->cmboInvite()->currentIndex(), 0);
        QVERIFY(!w->cmboInvite()->isEditable());
    }

    void labels_data()
    {
        QTest::addColumn<QString>("friendly");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("bold");
        QTest::newRow("friendly name") << "Guest7"
                                       << "(Guest7) dsl-1.isp.example Visit 3" << true;
        // Without a friendly name the brackets go as well, and the line is not bold.
        QTest::newRow("none") << ""
                              << "dsl-1.isp.example Visit 3" << false;
    }
    void labels()
    {
        QFETCH(QString, friendly);
        QPointer<WindowInvite> w = Open(visitor(site({}), friendly));
        QTEST(w->lblDNS()->text(), "line");
        QTEST(w->lblDNS()->font().bold(), "bold");
        QCOMPARE(w->windowTitle(), QString("Send Invite"));
        QVERIFY(!w->isModal());
        QCOMPARE(w->size(), QSize(592, 184));
        QCOMPARE(w->lblSite()->text(), QString("Blue <b>Shop</b>"));
        QCOMPARE(w->lblPage()->text(), QString("<b>x</b>"));
        // With automatic detection a QLabel would render the tags in these values instead of
        // showing them.
        for (QLabel *l : {w->lblSite(), w->lblDNS(), w->lblPage(), w->lblGeoIP()})
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    // The page shows as the visitor grid shows it: the title the server sends after the address is
    // no part of it.
    void page_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with title") << "/index.html<title>Home</title>"
                                    << "/index.html";
        QTest::newRow("title tag in capitals") << "/a.html?x=1<TITLE>A</TITLE>"
                                               << "/a.html?x=1";
        QTest::newRow("title never closed") << "/b.html<title>B"
                                            << "/b.html";
        // Only a title tag ends the address; other markup in it stays.
        QTest::newRow("no title") << "/c.html?q=<b>"
                                  << "/c.html?q=<b>";
        QTest::newRow("only a title") << "<title>Home</title>"
                                      << "";
    }
    void page()
    {
        QFETCH(QString, field);
        auto v = visitor(site({}));
        v->LastPage = field;
        QPointer<WindowInvite> w = Open(v);
        QTEST(w->lblPage()->text(), "shown");
        // The dialog and the visitor's own PageAddress must agree, besides both matching the row.
        QCOMPARE(w->lblPage()->text(), v->PageAddress());
    }

    void sends_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("command");
        // Fields are parted by tabs: address, user name, site domain. An empty user name keeps its
        // field, hence the two tabs in a row.
        QTest::newRow("default, empty user") << 0 << ""
                                             << "@INVITE:203.0.113.7\t\tshop.example";
        // Row 2 of the box is Summer, since the disabled invitation has no row; the command ends
        // with its data, 3, not with the row.
        QTest::newRow("custom") << 2 << "ann"
                                << "@DYNAMIC:203.0.113.7\tann\tshop.example\t3";
    }
    void sends()
    {
        QFETCH(int, row);
        QFETCH(QString, user);
        auto v = visitor(site({"Spring", "-Off", "Summer"}));
        v->SetUserName(user);
        QPointer<WindowInvite> w = Open(v);
        w->cmboInvite()->setCurrentIndex(row);
        QTest::mouseClick(w->btnSend(), Qt::LeftButton);
        // value(0) gives an empty string if nothing was sent, so the comparison fails where
        // indexing would be out of range.
        QTEST(sent.value(0), "command");
        QCOMPARE(messages, QStringList{"Invite Sent"});
        QTRY_VERIFY(!w);
    }

    void notWritten_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("writes");
        // The writer would succeed here, so a command handed to it despite the lost connection
        // would turn up in sent and fail the test.
        QTest::newRow("not connected") << false << true;
        QTest::newRow("the session wrote nothing") << true << false;
    }
    // Both cases end alike: nothing recorded, the same message, and the dialog closes instead of
    // waiting for another try.
    void notWritten()
    {
        QFETCH(bool, connected);
        QFETCH(bool, writes);
        m_writes = writes;
        modGlobals::Globals->ServerConnected = connected;
        QPointer<WindowInvite> w = Open(visitor(site({})));
        QTest::mouseClick(w->btnSend(), Qt::LeftButton);
        QVERIFY(sent.isEmpty());
        QCOMPARE(messages, QStringList{WindowInvite::kNotConnected});
        QTRY_VERIFY(!w);
    }

    // Refilling the box on activation would put the choice back to row 0.
    void choiceSurvivesDeactivation()
    {
        QPointer<WindowInvite> w = Open(visitor(site({"Spring"})));
        w->cmboInvite()->setCurrentIndex(1);
        parent->activateWindow();
        w->activateWindow();
        QApplication::processEvents();
        QCOMPARE(w->cmboInvite()->currentIndex(), 1);
    }

    // Nothing of the first visitor may remain: the chosen row 1 no longer exists, and the line
    // loses its friendly name.
    void anotherVisitorRefillsTheOpenDialog()
    {
        QPointer<WindowInvite> w = Open(visitor(site({"Spring"})));
        w->cmboInvite()->setCurrentIndex(1);
        auto other = visitor(site({}), "");
        other->IPAddress = "198.51.100.1";
        QCOMPARE(Open(other), w);
        QCOMPARE(w->Visitor(), other);
        QCOMPARE(Rows(w->cmboInvite()), QStringList{"Default"});
        QCOMPARE(w->lblDNS()->text(), QString("dsl-1.isp.example Visit 3"));
    }

    // The fields keep their width: a value too long for its field shows its start and "…", the whole
    // value as written in the field's tooltip; the next visitor's value that fits shows whole again,
    // with no tooltip. A font set while the dialog is open shortens what no longer fits.
    void longValuesEndInEllipsis_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("points"); // set while open; 0: none
        // The tags in the host name also test the tooltip, where they must appear as text.
        const QString host =
            QStringLiteral("cpc123456-brig22-2-0-cust789.residential.broadband.<b>isp</b>.example");
        QTest::newRow("visitor host") << "lblDNS" << host << 0;
        QTest::newRow("site name")
            << "lblSite"
            << "Shop <One> & Garden Supplies, Outdoor Furniture and Barbecue Equipment Ltd" << 0;
        QTest::newRow("page") << "lblPage"
                              << "/garden/tools/pruning/secateurs-and-loppers?colour=green&size=large" << 0;
        QTest::newRow("location")
            << "lblGeoIP"
            << "South Georgia and the South Sandwich Islands, British Overseas Territory" << 0;
        // Whole at the usual font, not at 12 points.
        QTest::newRow("visitor host, 12 pt set while open")
            << "lblDNS"
            << "cable-203-0-113-7.dynamic.residential.isp.example" << 12;
    }
    void longValuesEndInEllipsis()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, points);
        auto v = visitor(site({}), "");
        // The visitor gets its own copy of the site, whose name can be changed through siteOf.
        auto siteOf = std::make_shared<clsSite>(*v->Site);
        v->Site = siteOf;
        if (field == "lblDNS")
            v->DNS = value;
        else if (field == "lblSite")
            siteOf->SiteName = value;
        else if (field == "lblPage")
            v->LastPage = value;
        else
            v->CountryName = value;
        QPointer<WindowInvite> w = Open(v);
        QLabel *label = w->findChild<QLabel *>(field);
        QVERIFY(label);
        // The host line adds the visit number, so the text to be shortened is longer than the
        // value. The friendly name is empty and puts nothing in front.
        const QString whole = field == "lblDNS" ? value + " Visit 3" : value;
        std::optional<DesktopFont> font;
        // The text must fit before the font changes; otherwise the ellipsis found later would
        // prove nothing about the change. The font object lives to the end of the test, so the
        // second visitor is shown with it too.
        if (points) {
            QCOMPARE(label->text(), whole);
            font.emplace(points);
        }
        QCOMPARE(label->width(), 415);
        QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
        // Without its last character, the ellipsis, the shown text must be an unaltered start of
        // the whole.
        QVERIFY(whole.startsWith(label->text().chopped(1)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        // The tooltip is read as HTML and turned back into plain text. Tags that had not been
        // escaped, such as those in the host name, would vanish here and the texts would differ.
        QCOMPARE(QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText(), whole);
        QCOMPARE(label->textFormat(), Qt::PlainText);

        auto other = visitor(site({}), "");
        other->CountryName = "Ireland";
        QCOMPARE(Open(other), w);
        QVERIFY2(!label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
        QVERIFY(label->toolTip().isEmpty());
    }

    // A visitor without a site yields no window, not even a hidden one, and leaves a debug note
    // naming the dialog.
    void visitorWithoutSiteOpensNothing()
    {
        QVERIFY(!Open(visitor(nullptr)));
        QVERIFY(!WindowInvite::Existing());
        QVERIFY(DebugNotes::Recent().join('\n').contains("Send Invite"));
    }

    void theVisitorOutlivesTheList()
    {
        auto v = visitor(site({}));
        QPointer<WindowInvite> w = Open(v);
        // A weak pointer watches the visitor without keeping it alive: once v is reset, only a
        // reference held elsewhere, as by the dialog, stops it from expiring.
        const std::weak_ptr<clsVisitor> weak = v;
        v.reset();
        modGlobals::CreateObjects(); // a disconnect replaces the lists
        // Set again because the globals have just been made anew; unconnected, the click would end
        // as in notWritten and send nothing.
        modGlobals::Globals->ServerConnected = true;
        QVERIFY(!weak.expired());
        QTest::mouseClick(w->btnSend(), Qt::LeftButton);
        QCOMPARE(sent, QStringList{"@INVITE:203.0.113.7\t\tshop.example"});
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowInvite)
#include "test_windowinvite.moc"
