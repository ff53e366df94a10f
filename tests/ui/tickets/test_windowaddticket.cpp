// The ticket form offscreen: its lists on opening, the fill from a chat (and again from another
// chat), and where links in the body go.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitors.h"
#include "support/chatfixtures.h"
#include "support/desktopfont.h"
#include "support/pagescript.h"
#include "support/recordingopener.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/tickets/toolticket.h"
#include "ui/tickets/windowaddticket.h"

using namespace chatfixtures;

namespace {

// Opens the ticket form without a real login and checks what it shows after Fill(), where its
// links go and how its layout follows the font. The helpers build operators, a site and a chat in
// the global model; a test then hands the chat to the form with SetThisChat() and calls Fill(),
// which reads the model at that moment. The order matters: operators and sites have to be in place
// before Fill(). The form is a single instance, so cleanup() closes it and waits until it is gone.
QString operatorWithDepartment(qint64 connection, const QString &department)
{
    QStringList fields = operatorRecord(connection, QStringLiteral("Op%1").arg(connection)).split('\t');
    // The department is the fourth TAB-separated field of an operator record, index 3. The other
    // fields stay as the fixture made them.
    fields[3] = department;
    return fields.join('\t');
}

QStringList rows(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Reads the data behind the rows, which the form uses for the position of a category. toString()
// turns a number into text too, so the comparison works for either type.
QStringList tags(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemData(i).toString();
    return texts;
}

// The domain given here is what ties a chat to the site, so chatOn() has to name the same one.
std::shared_ptr<clsSite> siteWithCategories(const QString &categories)
{
    auto site = addSite(QStringLiteral("12"), QStringLiteral("Shop"), QStringLiteral("shop.example"));
    site->TicketCategories = categories;
    return site;
}

// The chat carries a domain and no site key; the form finds the site through it.
std::shared_ptr<clsChattingVisitor> chatOn(const QString &domain, const QString &name)
{
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->Domain = domain;
    chat->Name = name;
    chat->ChatSession.ChatUID = QStringLiteral("C-1001");
    return chat;
}

// The HTML the body view holds once its page has loaded; empty when it could not be read.
QString bodyHtml(WindowAddTicket *form)
{
    // The page loads asynchronously, and reading it too early would give an unfinished document.
    // After 20 seconds the empty result makes the caller's check fail.
    if (!pagescript::WaitRunning([form] { return !form->HTML()->IsLoading(); }, 20000))
        return QString();
    return PageHtml(*form->HTML());
}

// Gives back the form that is already open, if there is one, so two calls in a test share one form
// and its contents.
WindowAddTicket *newForm()
{
    return WindowAddTicket::Get([](const QString &) { return true; }, nullptr);
}

} // namespace

class TestWindowAddTicket : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each row of a data-driven test too, so a row sets up its own
    // operators and sites.
    void init() { modGlobals::CreateObjects(); }
    void cleanup()
    {
        if (WindowAddTicket *form = WindowAddTicket::Instance())
            form->close();
        // Closing does not remove the instance at once, and a form still standing would be handed
        // to the next test with its old contents.
        QTRY_VERIFY(!WindowAddTicket::Instance());
    }

    void newFormOffersTheListsWithoutChoosing()
    {
        WindowAddTicket *form = newForm();
        QCOMPARE(form->windowTitle(), QStringLiteral("Create Ticket"));
        QCOMPARE(form->txtCountry()->count(), 239);
        // Index -1 with empty text means that nothing is chosen. The time zone differs: it starts
        // on row 0, "(Default)".
        QCOMPARE(form->txtCountry()->currentIndex(), -1);
        QCOMPARE(form->txtCountry()->currentText(), QString());
        QCOMPARE(form->txtCountry()->itemText(20), QStringLiteral("Austria"));
        QCOMPARE(form->txtCountry()->itemText(21), QStringLiteral("Australia"));
        // Australia stands in the list twice, at 8 and at 21. A search by text stops at row 8, so
        // the text alone does not tell which of the two was picked.
        QCOMPARE(form->txtCountry()->itemText(8), QStringLiteral("Australia"));
        // An editable combo box gets a completer from Qt by default, which would finish the
        // operator's typing with a country from the list.
        QVERIFY(!form->txtCountry()->completer());
        QCOMPARE(form->cmboTimeZone()->count(), 32);
        QCOMPARE(form->cmboTimeZone()->currentIndex(), 0);
        QCOMPARE(form->cmboTimeZone()->currentText(), QStringLiteral("(Default)"));
        QCOMPARE(form->cmboCat()->count(), 0);
        QVERIFY(!form->ToolBarTicket()->miImportant()->isChecked());
        // One form at a time.
        QCOMPARE(newForm(), form);
    }

    void departments_data()
    {
        QTest::addColumn<QStringList>("departments"); // of the logged-in operators
        QTest::addColumn<QStringList>("expected");
        // A department shared by two operators is offered once.
        QTest::newRow("two departments")
            << QStringList{"Sales", "Support", "Sales"} << QStringList{"Sales", "Support"};
        // An operator without a department adds no row, not even an empty one.
        QTest::newRow("none") << QStringList{""} << QStringList{};
    }

    void departments()
    {
        QFETCH(QStringList, departments);
        QFETCH(QStringList, expected);
        QStringList records;
        for (int i = 0; i < departments.size(); ++i)
            records << operatorWithDepartment(i + 1, departments.at(i));
        setOperators(records);
        WindowAddTicket *form = newForm();
        form->Fill();
        QCOMPARE(rows(form->cmboDept()), expected);
        // The list is filled without a choice; a combo box that is given its first row would
        // otherwise select it by itself.
        QCOMPARE(form->cmboDept()->currentIndex(), -1);
        QCOMPARE(form->cmboDept()->currentText(), QString());
    }

    void categories_data()
    {
        QTest::addColumn<QString>("categories");
        QTest::addColumn<QStringList>("expected");
        // Empty parts are kept: "A;;B" gives three rows with the middle one blank, and "A;B;" ends
        // in a blank row. An empty string is the exception and gives no row at all, where a plain
        // split would give one.
        QTest::newRow("empty middle part") << "A;;B" << QStringList{"A", "", "B"};
        QTest::newRow("trailing ;") << "A;B;" << QStringList{"A", "B", ""};
        QTest::newRow("no categories") << "" << QStringList{};
    }

    void categories()
    {
        QFETCH(QString, categories);
        QFETCH(QStringList, expected);
        siteWithCategories(categories);
        WindowAddTicket *form = newForm();
        // Written in capitals on purpose: the site is "shop.example", and it must be found
        // whatever the case.
        form->SetThisChat(chatOn(QStringLiteral("SHOP.example"), QStringLiteral("Jane")));
        form->Fill();
        QVERIFY(form->ThisSite());
        QCOMPARE(rows(form->cmboCat()), expected);
        QStringList positions;
        // Each row carries its position in the site's list. For "A;;B" these are 0, 1 and 2, so B
        // keeps 2 because the blank part counts.
        for (int i = 0; i < expected.size(); ++i)
            positions << QString::number(i);
        QCOMPARE(tags(form->cmboCat()), positions);
        QCOMPARE(form->cmboCat()->currentIndex(), -1);
    }

    void fillFromAChat()
    {
        // "Sales" is the one department in the list, so the survey's "Billing" below matches no
        // row.
        setOperators({operatorWithDepartment(1, QStringLiteral("Sales"))});
        siteWithCategories(QStringLiteral("Billing;Tech"));
        auto chat = chatOn(QStringLiteral("shop.example"), QStringLiteral("Jane <b>"));
        // The answers are found by their captions: "Your Email" fills the e-mail field, and
        // "DEPARTMENT" is recognised although it is in capitals.
        chat->ChatSession.PreChatSurveyLines = {
            {QStringLiteral("Company"), QStringLiteral("Acme")},
            {QStringLiteral("Your Email"), QStringLiteral("jane@example.com")},
            {QStringLiteral("DEPARTMENT"), QStringLiteral("Billing")},
        };
        // The text of a body tag inside a chat line could be mistaken for the page's own tag when
        // the transcript is put in.
        chat->ChatSession.AddLineFromVisitor(QStringLiteral("see <body> here"), chat->Name);
        // The visit detail has a country but has not arrived as a record.
        chat->VisitDetail->Country = QStringLiteral("Austria");

        WindowAddTicket *form = newForm();
        // A value typed beforehand shows whether Fill() touches the field. While the visit detail
        // is not marked as received, it must not.
        form->txtCountry()->setEditText(QStringLiteral("typed"));
        form->SetThisChat(chat);
        form->Fill();
        QCOMPARE(form->txtName()->text(), QStringLiteral("Jane <b>"));
        QCOMPARE(form->txtCompany()->text(), QStringLiteral("Acme"));
        QCOMPARE(form->txtEmail()->text(), QStringLiteral("jane@example.com"));
        QCOMPARE(form->txtCountry()->currentText(), QStringLiteral("typed"));
        // The survey's department is written into the chat itself.
        QCOMPARE(chat->Department, QStringLiteral("Billing"));
        QCOMPARE(form->cmboDept()->currentText(), QStringLiteral("Billing"));
        // "Billing" stands as typed text without a chosen row, as the list does not have it.
        QCOMPARE(form->cmboDept()->currentIndex(), -1);
        QCOMPARE(form->txtSubject()->text(), chat->EmailSubject());

        const QString html = bodyHtml(form);
        // The empty paragraph ahead of the transcript leaves room to write above it.
        QVERIFY2(html.contains(QLatin1String("<body><p></p><p>Chat Transcript:</p>")), qPrintable(html));
        // One heading shows that the transcript went in at the real body tag alone and not also at
        // the one in the chat line.
        QCOMPARE(html.count(QLatin1String("Chat Transcript:")), 1);
        QVERIFY(html.contains(QLatin1String("see &lt;body&gt; here")));
        // Design mode makes the page editable, so the operator can type into the body.
        QCOMPARE(RunScript(*form->HTML(), QStringLiteral("document.designMode")).toString(),
                 QStringLiteral("on"));

        // A received visit detail gives its country, without choosing a row.
        chat->VisitDetail->Received = true;
        form->Fill();
        QCOMPARE(form->txtCountry()->currentText(), QStringLiteral("Austria"));
        // The list does have Austria, at row 20, yet the text is set without selecting it.
        QCOMPARE(form->txtCountry()->currentIndex(), -1);
    }

    void refillKeepsWhatFillDoesNotSet()
    {
        siteWithCategories(QStringLiteral("Billing;Tech"));
        WindowAddTicket *form = newForm();
        form->SetThisChat(chatOn(QStringLiteral("shop.example"), QStringLiteral("Jane")));
        form->Fill();
        // Phone, topic, time zone and the important mark have no source in the chat, so a second
        // Fill() leaves them alone. The category is chosen here to show the opposite, since its
        // list is built anew.
        form->txtPhone()->setText(QStringLiteral("+43 1"));
        form->txtTopic()->setText(QStringLiteral("Refund"));
        form->cmboTimeZone()->setCurrentIndex(14);
        form->cmboCat()->setCurrentIndex(1);
        form->ToolBarTicket()->miImportant()->setChecked(true);

        form->SetThisChat(chatOn(QStringLiteral("shop.example"), QStringLiteral("Bob")));
        form->Fill();
        QCOMPARE(form->txtName()->text(), QStringLiteral("Bob"));
        QCOMPARE(form->txtPhone()->text(), QStringLiteral("+43 1"));
        QCOMPARE(form->txtTopic()->text(), QStringLiteral("Refund"));
        QCOMPARE(form->cmboTimeZone()->currentIndex(), 14);
        QVERIFY(form->ToolBarTicket()->miImportant()->isChecked());
        // The new list starts without a choice, even though the second chat belongs to the same
        // site and has the same categories.
        QCOMPARE(form->cmboCat()->currentIndex(), -1);

        // Without a chat: the departments and an empty body; the rest stays.
        form->SetThisChat(nullptr);
        form->Fill();
        QCOMPARE(form->txtName()->text(), QStringLiteral("Bob"));
        // Taking the chat away does not take the site away, so the categories of the last one are
        // still offered.
        QVERIFY(form->ThisSite());
        QCOMPARE(rows(form->cmboCat()), (QStringList{"Billing", "Tech"}));
        const QString empty = bodyHtml(form);
        QVERIFY(empty.contains(QLatin1String("<body>")));
        // The body is the part that is replaced: the transcript of the former chat must not remain
        // in a ticket without one.
        QVERIFY(!empty.contains(QLatin1String("Chat Transcript:")));
    }

    void linksLeaveThroughThePolicy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("https") << "https://shop.example/a" << QStringList{"https://shop.example/a"};
        // The scheme is compared without regard to case and comes out in lower case.
        QTest::newRow("http in capitals") << "HTTP://shop.example/" << QStringList{"http://shop.example/"};
        QTest::newRow("mailto") << "mailto:jane@example.com" << QStringList{"mailto:jane@example.com"};
        QTest::newRow("file with http inside") << "file:///etc/passwd?http://x" << QStringList{};
        QTest::newRow("javascript") << "javascript:alert('http://x')" << QStringList{};
    }

    void linksLeaveThroughThePolicy()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, opened);
        // Has to exist before the link is followed, as it records what would otherwise be opened.
        RecordingOpener opener;
        WindowAddTicket *form = newForm();
        // The result is true for refused links as well: the view stays on the ticket's body
        // whether or not the address is opened elsewhere.
        QVERIFY(form->HTML_CancelLoad(url));
        QCOMPARE(opener.opened, opened);
    }

    // At the usual font the captions and fields stand where the form's design puts them; with a
    // larger one (a desktop set to 12 points) every caption shows whole and clear of its field, and
    // the window grows so that the second column keeps its margin to the right edge.
    void captionsFollowTheFont_data()
    {
        QTest::addColumn<int>("points"); // 0: the desktop's default font
        QTest::newRow("default font") << 0;
        QTest::newRow("12 pt") << 12;
    }

    void captionsFollowTheFont()
    {
        QFETCH(int, points);
        // Set before the form is made, so that the form is laid out with this font, and kept until
        // the checks are done.
        const DesktopFont font(points);
        WindowAddTicket *form = newForm();
        form->show();
        // Sizes are read after the window is exposed, when the layout has taken effect.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const int width = form->centralWidget()->width();
        // Exact positions are checked for the default font alone. With the larger one they depend
        // on the text widths, so the general rules below apply.
        if (!points) {
            QCOMPARE(width, 800);
            QCOMPARE(form->txtName()->geometry(), QRect(121, 13, 659, 22));
            QCOMPARE(form->txtCountry()->geometry(), QRect(121, 85, 301, 20));
            QCOMPARE(form->cmboTimeZone()->geometry(), QRect(551, 85, 229, 20));
            QCOMPARE(form->cmboDept()->geometry(), QRect(121, 189, 301, 20));
            QCOMPARE(form->cmboCat()->geometry(), QRect(551, 189, 229, 20));
        }
        const QList<std::pair<QString, QWidget *>> fields{
            {"Name:", form->txtName()},           {"Company:", form->txtCompany()},
            {"Email:", form->txtEmail()},         {"Country:", form->txtCountry()},
            {"Time Zone:", form->cmboTimeZone()}, {"Phone:", form->txtPhone()},
            {"Topic:", form->txtTopic()},         {"Subject:", form->txtSubject()},
            {"Department:", form->cmboDept()},    {"Category:", form->cmboCat()}};
        const QList<QLabel *> labels = form->centralWidget()->findChildren<QLabel *>();
        for (const auto &[caption, field] : fields) {
            // Labels are found by their exact caption, so a changed caption fails here with its
            // name before the iterator is used.
            const auto label = std::find_if(labels.begin(), labels.end(),
                                            [&](const QLabel *l) { return l->text() == caption; });
            QVERIFY2(label != labels.end(), qPrintable(caption));
            const QRect box = (*label)->geometry();
            const int text = (*label)->fontMetrics().horizontalAdvance(caption);
            // Finds where the text itself starts. In a box at 10 that is 100 wide, a centred text
            // of 60 starts at 10 + 40 / 2 = 30; otherwise it starts at the box's left edge.
            const int textLeft =
                (*label)->alignment() & Qt::AlignHCenter ? box.left() + (box.width() - text) / 2 : box.left();
            // QRect::right() is left + width - 1, hence the + 1: a box at 10 with width 100 has
            // right() 109, and its text may end at 110.
            QVERIFY2(
                textLeft >= box.left() && textLeft + text <= box.right() + 1,
                qPrintable(QStringLiteral("%1 needs %2 px, has %3").arg(caption).arg(text).arg(box.width())));
            // Measured from the end of the text and not of the label, with a gap of at least 3
            // pixels before the field.
            QVERIFY2(textLeft + text + 3 <= field->x(),
                     qPrintable(QStringLiteral("%1 ends at %2, its field begins at %3")
                                    .arg(caption)
                                    .arg(textLeft + text)
                                    .arg(field->x())));
        }
        // The margin on the right is 20 pixels at either font size. At the default font, 121 + 659
        // and 551 + 229 both end at 780 in a width of 800.
        for (const QWidget *right :
             QList<const QWidget *>{form->txtName(), form->cmboTimeZone(), form->cmboCat()})
            QCOMPARE(right->geometry().right() + 1, width - 20);
        // The second column must begin behind the first, so a window that grew too little would
        // show up as overlapping fields.
        QVERIFY(form->cmboTimeZone()->x() > form->txtCountry()->geometry().right());
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowAddTicket)
#include "test_windowaddticket.moc"
