// Under a dark desktop theme every window stays readable: the main window's lists, which paint
// their own light backgrounds, still show dark text on them, and in every window and dialog the
// captions, menus, toolbars, tabs, fields and lists show their texts in colours that stand out
// from what is painted behind them. The chats board's boxes read under a light desktop too.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include "core/stopwords.h"
#include "model/chatcannedresponses.h"
#include "model/chattingvisitor.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/sites.h"
#include "model/visitor.h"
#include "session/dispatcher.h"
#include "support/pagescript.h"
#include "support/records.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "support/textcontrast.h"
#include "support/windowopenings.h"
#include "ui/canned/windownewcanned.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatwindowport.h"
#include "ui/chat/windowchats.h"
#include "ui/common/htmlview.h"
#include "ui/common/listbox.h"
#include "ui/dialogs/windowentertext.h"
#include "ui/dialogs/windowinvite.h"
#include "ui/dialogs/windowselectskill.h"
#include "ui/history/chatslistview.h"
#include "ui/history/windowchatslist.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/history/windowtodaysummary.h"
#include "ui/main/mainwindow.h"
#include "ui/main/windowabout.h"
#include "ui/main/windowdebug.h"
#include "ui/settings/windowchangepassword.h"
#include "ui/settings/windowconnect.h"
#include "ui/settings/windowpreferences.h"
#include "ui/tickets/windowaddticket.h"

namespace {

const QString ESC = QString(QChar(27));

using records::Record;
using namespace textcontrast;

QString Site(const QString &key, const QString &name)
{
    return Record(records::site::Size, {{records::site::Key, key}, {records::site::Name, name}});
}

QString Visitor(const QString &connection, const QString &page)
{
    using namespace records::visitor;
    return Record(Size, {{Connection, connection},
                         {Number, "41"},
                         {Pages, "3"},
                         {Host, connection.section(':', 1) + ".isp.example"},
                         {Page, page},
                         {PageTime, "2026-12-14 09:00:00"},
                         {Flags, QString(15, QLatin1Char('n'))},
                         {SessionStarted, "2026-12-14 08:59:00"}});
}

QString Operator(qint64 connection, const QString &name)
{
    using namespace records::op;
    return Record(Size, {{Connection, QString::number(connection)}, {Name, name}, {Status, "0"}});
}

// The cells of a list whose text does not stand out from what is painted behind it: the cell's own
// colours where the model gives them, else the list's; highlighted, as the list paints a selected
// row. A departing visitor's row (tag "R") fades out on purpose.
QStringList FaintCells(const QAbstractItemView *view, bool highlighted)
{
    QStringList faint;
    const QAbstractItemModel *model = view->model();
    const QPalette &p = view->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(Qt::UserRole).toString() == QLatin1String("R"))
                continue;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex cell = model->index(row, column);
                if (cell.data().toString().isEmpty())
                    continue;
                const QVariant ownText = cell.data(Qt::ForegroundRole);
                const QVariant ownBack = cell.data(Qt::BackgroundRole);
                QColor text = p.color(group, highlighted ? QPalette::HighlightedText : QPalette::Text);
                QColor back = p.color(group, highlighted ? QPalette::Highlight : QPalette::Base);
                if (!highlighted && ownText.isValid())
                    text = ownText.value<QBrush>().color();
                if (!highlighted && ownBack.isValid())
                    back = ownBack.value<QBrush>().color();
                if (Contrast(text, back) < 4.5)
                    faint << QStringLiteral("%1 on %2 in row %3, column %4 (\"%5\")")
                                 .arg(text.name(), back.name())
                                 .arg(row)
                                 .arg(column)
                                 .arg(cell.data().toString());
            }
        }
    }
    faint.removeDuplicates();
    return faint;
}

// A "@CHATS" record of the chats list of a day: a missed chat when op is empty.
QString DayChat(const QString &uid, const QString &name, const QString &op)
{
    QStringList f(17);
    f[1] = QStringLiteral("host.example.net");
    f[4] = uid;
    f[5] = op;
    f[6] = QStringLiteral("Sales");
    f[7] = QStringLiteral("2026-12-14 10:15:00");
    f[8] = QStringLiteral("2026-12-14 10:30:12");
    f[9] = name;
    f[10] = QStringLiteral("42");
    f[12] = QStringLiteral("Y");
    return f.join(QLatin1Char('\t'));
}

// Every text of a page (or of the element the script expression root names) as it is painted: the
// text, the class of the nearest element around it that has one, its colour and the colour behind
// it (the page's own where nothing paints one).
struct PageText
{
    QString text;
    QString within;
    QColor colour;
    QColor back;
};

std::vector<PageText> TextsOfPage(HtmlView &view, const QString &root = QStringLiteral("document.body"))
{
    // The backgrounds around each text from the innermost out, up to the first opaque one: a
    // translucent background is painted over what is behind it.
    const QString script =
        QStringLiteral(
            "(function(){var out=[];var rgb=function(s){return (s.match(/[\\d.]+/g)||[]).map(Number);};"
            "var walk=document.createTreeWalker(%1,NodeFilter.SHOW_TEXT);"
            "while(walk.nextNode()){var n=walk.currentNode;if(!n.textContent.trim())continue;"
            "var e=n.parentElement,within='',backs=[],opaque=false;"
            "for(var a=e;a;a=a.parentElement){if(!within&&a.className)within=a.className;"
            "var b=rgb(getComputedStyle(a).backgroundColor);if(!opaque&&b.length>=3&&(b.length<4||b[3]>0)){"
            "backs.push(b);opaque=b.length<4||b[3]>=1;}}"
            "out.push([n.textContent.trim(),within,rgb(getComputedStyle(e).color),backs]);}"
            "return JSON.stringify(out);})()")
            .arg(root);
    std::vector<PageText> texts;
    const QJsonArray found = QJsonDocument::fromJson(RunScript(view, script).toString().toUtf8()).array();
    const auto colour = [](const QJsonArray &c) {
        QColor rgb(c[0].toInt(), c[1].toInt(), c[2].toInt());
        if (c.size() >= 4)
            rgb.setAlphaF(float(c[3].toDouble()));
        return rgb;
    };
    for (const QJsonValue &entry : found) {
        const QJsonArray e = entry.toArray();
        QColor back = view.page()->backgroundColor();
        const QJsonArray backs = e[3].toArray();
        for (qsizetype b = backs.size() - 1; b >= 0; --b)
            back = Over(colour(backs[b].toArray()), back);
        const QJsonArray text = e[2].toArray();
        texts.push_back({e[0].toString(), e[1].toString(), text.size() >= 3 ? colour(text) : QColor(), back});
    }
    return texts;
}

// Whether the view's page has loaded and shows the text, waited for as long as a start may take.
bool PageShows(HtmlView &view, const QString &text)
{
    return pagescript::WaitRunning(
        [&] {
            return !view.IsLoading() &&
                   RunScript(view, QStringLiteral("document.body ? document.body.innerText : ''"))
                       .toString()
                       .contains(text);
        },
        kStuckMs);
}

// A box of the chats board in one of its states: the connection of its chat and the texts it
// shows, by the class of their element.
struct BoardBox
{
    const char *state;
    qint64 connection;
    QStringList texts;
};

const std::vector<BoardBox> &BoardBoxes()
{
    static const QStringList facts{"name", "lang", "loca", "site", "dept", "op", "opname"};
    static const std::vector<BoardBox> boxes{
        {"waiting", 201, facts + QStringList{"waited"}},
        {"waited 30 s", 202, facts + QStringList{"waited"}},
        {"waited 60 s", 203, facts + QStringList{"waitedlong"}},
        {"another operator's", 204, facts + QStringList{"monitored"}},
        {"waiting for him", 205, facts + QStringList{"monitored", "waited"}},
        {"answered by him", 206, facts + QStringList{"monitored", "waited"}},
    };
    return boxes;
}

const std::vector<WindowOpening> &Openings()
{
    static const std::vector<WindowOpening> openings = [] {
        std::vector<WindowOpening> all = CommonWindowOpenings();
        // The main window itself first; the suggestions right after the chat window they serve.
        all.insert(all.begin(), {"main window", [](QWidget *parent) { return parent; }});
        all.insert(all.begin() + 2, {"suggested responses", [](QWidget *) {
                                         WindowChats *chat = WindowChats::Instance();
                                         return &WindowSuggestedCanned::Open(
                                             chat, chat ? chat->findChild<QPlainTextEdit *>() : nullptr);
                                     }});
        all.push_back({"send invite", [](QWidget *parent) {
                           auto visitor = std::make_shared<clsVisitor>();
                           visitor->Site = std::make_shared<clsSite>();
                           visitor->IPAddress = QStringLiteral("203.0.113.7");
                           return WindowInvite::ShowFor(parent, visitor,
                                                        [](const QString &) { return true; });
                       }});
        return all;
    }();
    return openings;
}
} // namespace

class TestDarkTheme : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    // The board of BoardBoxes() as made under a dark desktop or a light one.
    std::unique_ptr<HtmlView> boardView;
    bool boardViewDark = false;

    void feed(const QString &frame) { w->TheClient().Dispatcher().ProcessServerData(frame.toUtf8()); }

    // The board's page with a box in each state of BoardBoxes(), made under the desktop's palette as
    // it is now, shown and ticked once as the main window's tick does; null when it never shows.
    HtmlView *Board(bool dark)
    {
        if (boardView && boardViewDark == dark)
            return boardView.get();
        // The visitors' site, where they are listed with a country, and my connection: Ann's.
        feed(QStringLiteral("@SD:") +
             Record(records::site::Size, {{records::site::Key, "3"},
                                          {records::site::Name, "Board"},
                                          {records::site::Domain, "board.example"}}));
        feed(QStringLiteral("@EV:") +
             Record(records::visitor::Size, {{records::visitor::Connection, "3:10.0.3.1"},
                                             {records::visitor::Flags, QString(15, QLatin1Char('n'))},
                                             {records::visitor::Country, "Norway (NO)"}}));
        clsGlobals &g = *modGlobals::Globals;
        const QScopedValueRollback me(g.MyConnection, 10);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        clsChattingVisitors chats;
        for (const BoardBox &box : BoardBoxes()) {
            auto chat = std::make_shared<clsChattingVisitor>();
            const QString state = QString::fromLatin1(box.state);
            chat->Connection = box.connection;
            chat->ChatSession.ChatUID = QStringLiteral("B%1").arg(box.connection);
            chat->Name = QStringLiteral("Visitor ") + state;
            chat->Domain = QStringLiteral("board.example");
            chat->IPAddress = QStringLiteral("10.0.3.1");
            chat->Department = QStringLiteral("Sales");
            chat->WantsSkills = QStringLiteral("German");
            chat->Language = QStringLiteral("de");
            chat->Translating = true;
            const int waited = state.startsWith(u"waited 30") ? 31 : state.startsWith(u"waited 60") ? 61 : 20;
            chat->ConnectedDate = QDateTime::fromMSecsSinceEpoch(now - waited * 1000);
            chats.Append(chat);
            if (box.texts.contains(QStringLiteral("monitored"))) {
                chat->MonitoredBy = QStringLiteral("Dan");
                chat->TalkingToConnection = state.contains(u"him") ? 10 : 11;
                chat->ChatSession.HasStartedChatting = true;
                chat->ChatSession.StartDate = chat->ConnectedDate.addSecs(5);
            }
            if (state.contains(u"him") && !chats.ReachedMe(chat))
                return nullptr;
            if (state.startsWith(u"answered"))
                chats.AnsweredByMe(*chat);
        }
        boardView = std::make_unique<HtmlView>();
        boardViewDark = dark;
        boardView->resize(900, 600);
        boardView->show();
        boardView->LoadPage(chats.HTML(now));
        if (!PageShows(*boardView, QStringLiteral("Visitor answered by him")))
            return nullptr;
        RunScript(*boardView, QStringLiteral("tickWaiting(0)"), QWebEngineScript::MainWorld);
        return boardView.get();
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setPalette(DarkPalette());
        modGlobals::CreateObjects();
        modGlobals::Globals->CurrentGroupBy = 4;
        w = std::make_unique<MainWindow>();
        w->TheClient().SetCommandSink([](const QString &) {});
        feed(QStringLiteral("@SD:") + Site("1", "Shop"));
        feed(QStringLiteral("@SD:") + Site("2", "Blog"));
        feed(QStringLiteral("@CV:") + Visitor("1:10.0.0.1", "/a") + ESC + Visitor("1:10.0.0.2", "/b"));
        feed(QStringLiteral("@CLIENTS:") + Operator(10, "Ann") + ESC + Operator(11, "Bob"));
        w->show();
    }

    void cleanupTestCase()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window != w.get())
                window->close();
        }
        DeleteSingleWindows();
        boardView.reset();
        w.reset();
    }

    void listTextsContrastWithTheirBackgrounds_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("selected");
        for (const char *list : {"ListSites", "ListOperators", "ListVisitors"}) {
            QTest::addRow("%s", list) << QString::fromLatin1(list) << false;
            QTest::addRow("%s, selected row", list) << QString::fromLatin1(list) << true;
        }
    }

    void listTextsContrastWithTheirBackgrounds()
    {
        QFETCH(QString, list);
        QFETCH(bool, selected);
        auto *view = w->findChild<ListBox *>(list);
        QVERIFY(view);
        QVERIFY2(view->model()->rowCount() > 0, "the frames filled the list");
        const QStringList faint = FaintCells(view, selected);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    }

    // The chats list of a day paints its rows itself (white, the selected one blue, missed chats dark
    // red) whatever the desktop's palette.
    void chatsListRowsContrastWithTheirBackgrounds_data()
    {
        QTest::addColumn<int>("selectedRow"); // -1: the waiting row while the day is asked for
        // Row 0 a missed chat (bold while unread), row 1 a taken one.
        QTest::newRow("missed chat selected") << 0;
        QTest::newRow("taken chat selected") << 1;
        QTest::newRow("waiting for the day") << -1;
    }

    void chatsListRowsContrastWithTheirBackgrounds()
    {
        QFETCH(int, selectedRow);
        WindowChatsList *window = WindowChatsList::Instance([](const QString &) {});
        window->SetForSite(modGlobals::Sites->SiteFromKey(QStringLiteral("1")));
        window->RequestData();
        if (selectedRow >= 0) {
            window->DataReceived(QStringLiteral("1:2026-12-14"),
                                 DayChat("C-1", "Jane Doe", "") + ESC + DayChat("C-2", "Bo Smith", "Ann"));
            window->ListChats()->SetListIndex(selectedRow);
        }
        QTRY_VERIFY(window->isVisible());
        // The list paints its selection through the rows' own colours, never with the highlight.
        const QStringList faint = FaintCells(window->ListChats(), false);
        window->close();
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    }

    // The suggestions window's two pages keep their own light colours under a dark desktop: every
    // text stands out, except the greys the pages' design sets: the keyword chips (white links and
    // dark plain words on grey), and the subjects and texts of responses that match no keyword.
    void suggestionPagesStandOut()
    {
        const QColor white(0xFF, 0xFF, 0xFF), grey(0x80, 0x80, 0x80), darkGrey(0x30, 0x30, 0x30);
        const QList<std::tuple<QString, QColor, QColor>> designed{
            {QStringLiteral("kw"), white, grey},
            {QStringLiteral("kw"), darkGrey, grey},
            {QStringLiteral("responsezero"), grey, white},
            {QStringLiteral("subject"), QColor(0x7F, 0x7F, 0x7F), white},
        };
        modGlobals::LoadStopWords();
        modGlobals::CannedResponses = std::make_shared<clsChatCannedResponses>();
        for (const auto &[subject, response] :
             {std::pair{"Billing", "We can refund your order today."}, {"Shipping", "Thank you!"}}) {
            modGlobals::CannedResponses->AddSubject(QString::fromLatin1(subject));
            modGlobals::CannedResponses->FindSubject(QString::fromLatin1(subject))
                ->AddResponse(QString::fromLatin1(response));
        }
        auto chat = std::make_shared<clsChattingVisitor>();
        chat->Name = QStringLiteral("Ann");
        chat->Domain = QStringLiteral("shop.example");
        chat->ChatSession.AddLineFromVisitor(QStringLiteral("refund order parcel"), chat->Name);
        QWidget anchor;
        anchor.setGeometry(10, 60, 300, 500);
        auto *input = new QPlainTextEdit(&anchor);
        anchor.show();
        WindowSuggestedCanned &window = WindowSuggestedCanned::Open(&anchor, input);
        window.SetThisChat(chat);
        window.Fill();
        // Linked and plain chips; a matching response and one that matches nothing. The first page
        // waits for the web engine's start.
        QVERIFY(PageShows(*window.Keywords(), QStringLiteral("Parcel")));
        QVERIFY(PageShows(*window.Responses(), QStringLiteral("Thank you!")));
        QStringList faint;
        int seen = 0;
        for (HtmlView *page : {window.Keywords(), window.Responses()}) {
            for (const PageText &text : TextsOfPage(*page)) {
                ++seen;
                if (Contrast(text.colour, text.back) < 4.5 &&
                    !designed.contains({text.within, text.colour, text.back}))
                    faint << QStringLiteral("\"%1\" (%2): %3 on %4")
                                 .arg(text.text, text.within, text.colour.name(), text.back.name());
            }
        }
        window.close();
        QVERIFY2(seen >= 6, "both pages show their chips and responses");
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    }

    // The board tints the boxes of chats that have waited over 30 seconds green and over 60 red:
    // every text in them, the waiting time too, stands out from the tint. The page sets its own
    // colours, whatever the desktop's palette.
    void boardWaitingBoxesStandOut()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        clsChattingVisitors board;
        for (const int waited : {31, 61}) {
            auto chat = std::make_shared<clsChattingVisitor>();
            chat->Connection = 100 + waited;
            chat->Name = QStringLiteral("Waits %1").arg(waited);
            chat->Domain = QStringLiteral("shop.example");
            chat->Department = QStringLiteral("Sales");
            chat->Language = QStringLiteral("de");
            chat->Translating = true;
            chat->ConnectedDate = QDateTime::fromMSecsSinceEpoch(now - waited * 1000);
            board.Append(chat);
        }
        const QString page = board.HTML(now);
        QVERIFY(page.contains(QStringLiteral("waitingchat30")));
        QVERIFY(page.contains(QStringLiteral("waitingchat60")));
        HtmlView view;
        view.resize(600, 300);
        view.show();
        view.LoadPage(page);
        const bool shown = PageShows(view, QStringLiteral("Waits 61"));
        QStringList faint;
        int seen = 0;
        if (shown) {
            // The main window's next tick writes the longer wait in red.
            RunScript(view, QStringLiteral("updateWaiting('161', '1 Minute 2 Seconds', 62)"),
                      QWebEngineScript::MainWorld);
            QCOMPARE(RunScript(view, QStringLiteral("document.getElementById('wait161').className"),
                               QWebEngineScript::MainWorld)
                         .toString(),
                     QStringLiteral("waitedlong"));
            for (const PageText &text : TextsOfPage(view)) {
                ++seen;
                if (Contrast(text.colour, text.back) < 4.5)
                    faint << QStringLiteral("\"%1\" (%2): %3 on %4")
                                 .arg(text.text, text.within, text.colour.name(), text.back.name());
            }
        }
        QVERIFY(shown);
        QVERIFY2(seen >= 14, "both boxes show their texts");
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    }

    // Every text of a board box reads on the box as the board paints it, in each state of the box
    // (a waiting time written by the board's tick), under a light desktop and a dark one; the
    // boxes he clicks most, a waiting chat's and one waiting for him, also under the pointer and
    // pressed, as the page's rules for those paint them.
    void boardTextsStandOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qint64>("connection");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pointer"); // "", "over" the box or "pressed" on it
        for (const bool dark : {false, true}) {
            for (const BoardBox &box : BoardBoxes()) {
                const bool clicked = box.connection == 201 || box.connection == 205;
                for (const QString &text : box.texts) {
                    for (const char *pointer : {"", "over", "pressed"}) {
                        if (*pointer && !clicked)
                            continue;
                        QTest::addRow("%s, %s%s%s, %s", dark ? "dark" : "light", box.state,
                                      *pointer ? ", " : "", pointer, qPrintable(text))
                            << dark << box.connection << text << QString::fromLatin1(pointer);
                    }
                }
            }
        }
    }

    void boardTextsStandOut()
    {
        QFETCH(bool, dark);
        QFETCH(qint64, connection);
        QFETCH(QString, text);
        QFETCH(QString, pointer);
        QApplication::setPalette(dark ? DarkPalette() : LightPalette());
        const auto darkAgain = qScopeGuard([] { QApplication::setPalette(DarkPalette()); });
        HtmlView *view = Board(dark);
        QVERIFY(view);
        const QString box = QStringLiteral("document.getElementById('chat%1')").arg(connection);
        if (!pointer.isEmpty()) {
            // The box takes the page's own rule for the pointer over it, or pressed on it, as the
            // engine would (without its transition); the offscreen view has no pointer of its own.
            const QString rule =
                pointer == u"over" ? QStringLiteral(".chat:hover") : QStringLiteral(".chat:active");
            QVERIFY(RunScript(*view, QStringLiteral(
                                         "(function(){var s='';"
                                         "for(var i=0;i<document.styleSheets.length;i++){"
                                         "var r=document.styleSheets[i].cssRules;"
                                         "for(var k=0;k<r.length;k++){if(r[k].selectorText==='%2')"
                                         "s+=r[k].style.cssText;}}"
                                         "%1.style.cssText=s?s+'transition:none;':'';return s.length>0;})()")
                                         .arg(box, rule))
                        .toBool());
        }
        const auto asItWas = qScopeGuard([&] {
            // Back without the transition, which would still be under way at the next row.
            if (!pointer.isEmpty())
                RunScript(*view,
                          QStringLiteral("(function(b){b.style.cssText='transition:none;';"
                                         "getComputedStyle(b).color;b.style.cssText='';return true;})(%1)")
                              .arg(box));
        });
        int seen = 0;
        for (const PageText &found : TextsOfPage(*view, box)) {
            if (found.within != text)
                continue;
            ++seen;
            QVERIFY2(Contrast(found.colour, found.back) >= 4.5,
                     qPrintable(QStringLiteral("\"%1\": %2 on %3 (%4:1)")
                                    .arg(found.text, found.colour.name(), found.back.name())
                                    .arg(Contrast(found.colour, found.back), 0, 'f', 2)));
        }
        QVERIFY2(seen > 0, "the box shows the text");
    }

    void everyTextOfEveryWindowStandsOut_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(Openings().size()); ++i)
            QTest::addRow("%s", Openings()[size_t(i)].name) << i;
    }

    void everyTextOfEveryWindowStandsOut()
    {
        QFETCH(int, index);
        QPointer<QWidget> window = Openings()[size_t(index)].open(w.get());
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QApplication::processEvents();
        int seen = 0;
        const QStringList faint = FaintTexts(window, &seen);
        QVERIFY2(seen > 0, "the window shows texts");
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestDarkTheme)
#include "test_darktheme.moc"
