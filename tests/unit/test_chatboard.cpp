#include "support/chatfixtures.h"
#include "support/testmain.h"

#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>

using namespace chatfixtures;

// The board's scripts are resources of the model library.
static void registerBoardScripts()
{
    Q_INIT_RESOURCE(board);
}

namespace {

constexpr qint64 ME = 5;
constexpr qint64 OTHER = 9;

std::shared_ptr<clsChattingVisitor> addChat(qint64 connection, const QString &name, qint64 seconds)
{
    auto chat = waitingChat(connection, name, seconds);
    chat->Domain = QStringLiteral("shop.example");
    chat->Language = QStringLiteral("en");
    modGlobals::ChattingVisitors->Append(chat);
    return chat;
}

// A resource's text; empty when it cannot be read.
QString resourceText(const QString &path)
{
    registerBoardScripts();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The golden board page: a script element there names the resource whose text it holds, as
// "{:/board/name.js}", so that the page is compared whole and the script is written once.
QString goldenBoard()
{
    QString page = golden(QStringLiteral("chatsboard.html"));
    static const QRegularExpression named(QStringLiteral("\\{(:/board/[a-z]+\\.js)\\}"));
    for (QRegularExpressionMatch m = named.match(page); m.hasMatch(); m = named.match(page)) {
        const QString text = resourceText(m.captured(1));
        if (text.isEmpty())
            return QString();
        page.replace(m.capturedStart(), m.capturedLength(), text);
    }
    return page;
}

// The text of the page's script element that defines the named function; empty when none does.
QString scriptDefining(const QString &page, const QString &function)
{
    const QString start = QStringLiteral("<script lang='javascript'>");
    const qsizetype defined = page.indexOf(QStringLiteral("function ") + function + QLatin1Char('('));
    const qsizetype at = defined < 0 ? -1 : page.lastIndexOf(start, defined);
    if (at < 0)
        return QString();
    const qsizetype from = at + start.size();
    return page.mid(from, page.indexOf(QStringLiteral("</script>"), from) - from);
}

// Stand-in elements for the board's scripts: a class and the text nodes inside. Each counts the
// writes of its class and those that replace its text nodes; `written` notes any write at all.
const QString kStandInElements = QStringLiteral(
    "var written=false;"
    "function textNode(s){var d=''+s;var n={nodeType:3,nextSibling:null};"
    " Object.defineProperty(n,'data',{get:function(){return d;},set:function(v){written=true;d=''+v;}});"
    " return n;}"
    "function element(cls,text){var kids=text===''?[]:[textNode(text)],c=cls,"
    " e={replaced:0,classWrites:0};"
    " Object.defineProperty(e,'className',{get:function(){return c;},"
    "  set:function(v){written=true;++e.classWrites;c=v;}});"
    " Object.defineProperty(e,'firstChild',{get:function(){return kids.length?kids[0]:null;}});"
    " Object.defineProperty(e,'textContent',{get:function(){"
    "  return kids.map(function(k){return k.data;}).join('');},"
    "  set:function(v){written=true;++e.replaced;kids=(''+v)===''?[]:[textNode(v)];}});"
    " return e;}");

// The board's updateWaiting script, run against a stand-in document that holds the box (of class
// boxClass) and the waiting element of chat 7 unless told otherwise; the waiting element starts
// empty, as that of a chat that has not waited yet.
class BoardScript
{
public:
    explicit BoardScript(const QString &page)
    {
        m_script = scriptDefining(page, QStringLiteral("updateWaiting"));
    }

    bool load(bool withBox, bool withWait, const QString &boxClass = QStringLiteral("chat"))
    {
        QJSValue result = m_engine.evaluate(
            kStandInElements +
            QStringLiteral("var elements = {};"
                           "var document = {getElementById: function(id) {"
                           "  return elements.hasOwnProperty(id) ? elements[id] : null; }};") +
            (withBox ? QStringLiteral("elements['chat7'] = element('%1', '');").arg(boxClass) : QString()) +
            (withWait ? QStringLiteral("elements['wait7'] = element('waited', '');") : QString()) + m_script);
        return !result.isError();
    }

    // Runs the call the main window makes on each tick; the error text when it throws.
    QString call(const QString &value, qint64 secs)
    {
        const QJSValue result =
            m_engine.evaluate(QStringLiteral("updateWaiting(7,'%1',%2);").arg(value).arg(secs));
        return result.isError() ? result.toString() : QString();
    }

    QString property(const QString &element, const QString &name)
    {
        const QJSValue v = m_engine.evaluate(
            QStringLiteral("elements['%1'] ? elements['%1'].%2 : '(none)'").arg(element, name));
        return v.toString();
    }

private:
    QJSEngine m_engine;
    QString m_script;
};

// The board's scripts on a stand-in document whose view is `height` high, with boxes 0, 1, …
// that waited `waited` seconds each when the page was made, 130 px apart from top 10, one to a row.
// The page builds a box from its data when it comes near the view; each box built is a new
// stand-in, its waiting element starting at "-" (nothing written). `scrolled` is the scroll
// position; shownIn(i) is what the last waiting element built for box i shows; inPage(i) whether
// box i is in the document.
QJSValue loadBoard(QJSEngine &engine, int height, const QList<qint64> &waited)
{
    const QString page = modGlobals::ChattingVisitors->HTML();
    const QString start = QStringLiteral("<script lang='javascript'>");
    QString scripts;
    for (qsizetype at = page.indexOf(start); at >= 0; at = page.indexOf(start, at + 1))
        scripts +=
            page.mid(at + start.size(), page.indexOf(QStringLiteral("</script>"), at) - at - start.size());
    QString data;
    for (int i = 0; i < waited.size(); ++i)
        data += QStringLiteral("%1[\"%2\",\"%2\"]").arg(i ? QStringLiteral(",") : QString()).arg(i);
    QStringList ms;
    for (const qint64 secs : waited)
        ms << QString::number(secs * 1000);
    return engine.evaluate(
        kStandInElements +
        QStringLiteral("var elements={},list=[],scrolled=0,readsAfterWrite=0,waitedMs=[%1];"
                       "var handlers={},window={innerHeight:%2,"
                       " addEventListener:function(name,f){handlers[name]=f;}};"
                       "Object.defineProperty(window,'scrollY',{get:function(){return scrolled;}});"
                       "var document={getElementById:function(id){return "
                       "elements.hasOwnProperty(id)?elements[id]:null;},"
                       " createElement:function(){var m={style:{}};Object.defineProperty(m,'innerHTML',"
                       "  {set:function(v){m.firstElementChild=box(+v);}});return m;},"
                       " createTextNode:function(){return {remove:function(){}};},"
                       " querySelectorAll:function(){return [];},"
                       " body:{firstChild:null,insertBefore:function(){},appendChild:function(){}}};"
                       "function box(i){var top=10+130*i,ms=waitedMs[i];"
                       " var c=element('chat','');c.style={};c.id='chat'+i;"
                       " c.getBoundingClientRect=function(){if(written){++readsAfterWrite;}"
                       "  return {top:top-scrolled,bottom:top-scrolled+120};};"
                       " var w=element('waited','-');w.id='wait'+i;w.parentNode=c;"
                       " w.getAttribute=function(){return ''+ms;};"
                       " c.querySelector=function(){return w;};"
                       " c.remove=function(){delete elements['chat'+i];delete elements['wait'+i];};"
                       " elements['chat'+i]=c;elements['wait'+i]=w;list[i]=w;return c;}"
                       "function shownIn(i){return list[i]?list[i].textContent:'(none)';}"
                       "function inPage(i){return elements.hasOwnProperty('chat'+i);}")
            .arg(ms.join(QLatin1Char(',')))
            .arg(height) +
        scripts + QStringLiteral("boxData=[%1];").arg(data));
}

// The boxes a board page holds, as [id, HTML] pairs read from its box data.
QList<QStringList> boardBoxes(const QString &page)
{
    const QString start = QStringLiteral("<script type='application/json' class='boxdata'>");
    QJSEngine engine;
    QList<QStringList> boxes;
    for (qsizetype from = page.indexOf(start); from >= 0; from = page.indexOf(start, from + 1)) {
        const qsizetype json = from + start.size();
        engine.globalObject().setProperty(
            QStringLiteral("json"), page.mid(json, page.indexOf(QStringLiteral("</script>"), json) - json));
        for (const QVariant &box : engine.evaluate(QStringLiteral("JSON.parse(json)")).toVariant().toList())
            boxes << box.toStringList();
    }
    return boxes;
}

QString boxesHTML(const QString &page)
{
    QString html;
    for (const QStringList &box : boardBoxes(page))
        html += box.value(1);
    return html;
}

} // namespace

class TestChatBoard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        modGlobals::Globals->MyConnection = ME;
        modGlobals::Globals->MyLanguage = "EN";
        setOperators({operatorRecord(ME, "Me"), operatorRecord(OTHER, "Olga")});
    }

    void goldenPage()
    {
        FixedClock clock;
        addChat(101, "Waits 29", 29);
        addChat(102, "Waits 31", 31)->Department = "Sales";
        auto long61 = addChat(103, "Waits 61", 61);
        long61->Language = "de";
        long61->Translating = true;
        long61->WantsSkills = "German";
        auto taken = addChat(104, "Taken", 300);
        taken->TalkingToConnection = OTHER;
        taken->MonitoredBy = "Me";
        taken->Department = "Support";
        taken->WantsSkills = "Printers";
        auto o2o = addChat(105, "Olga", 10);
        o2o->ChatSession.IsOtherOperator = true;

        const QString expected = goldenBoard();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(modGlobals::ChattingVisitors->HTML(), expected);
    }

    void emptyBoard()
    {
        const QString full = goldenBoard();
        QVERIFY(!full.isEmpty());
        const QString head = full.left(full.indexOf("<body>\n") + 7);
        QCOMPARE(modGlobals::ChattingVisitors->HTML(), head + "</body></html>\n");
    }

    // Each of the board's script files parses, and the page carries it whole.
    void boardScriptsParse_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("waiting times") << ":/board/boardwaiting.js";
        QTest::newRow("boxes near the view") << ":/board/chatsboard.js";
    }
    void boardScriptsParse()
    {
        QFETCH(QString, path);
        const QString text = resourceText(path);
        QVERIFY(!text.isEmpty());
        QJSEngine engine;
        engine.globalObject().setProperty(QStringLiteral("source"), text);
        // Made into a function, not run: the script's syntax alone is checked.
        const QJSValue parsed = engine.evaluate(QStringLiteral("new Function(source)"));
        QVERIFY2(!parsed.isError(), qPrintable(parsed.toString() + QStringLiteral(" at line ") +
                                               parsed.property(QStringLiteral("lineNumber")).toString()));
        QVERIFY(!text.contains(QStringLiteral("</")));
        QVERIFY(modGlobals::ChattingVisitors->HTML().contains(QStringLiteral("<script lang='javascript'>") +
                                                              text + QStringLiteral("</script>")));
    }

    void boxColour_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("classes");
        QTest::newRow("0") << qint64(0) << ""
                           << "chat";
        QTest::newRow("30: the builder waits for more than 30") << qint64(30) << ""
                                                                << "chat";
        QTest::newRow("31") << qint64(31) << ""
                            << "chat waitingchat30";
        QTest::newRow("60") << qint64(60) << ""
                            << "chat waitingchat30";
        QTest::newRow("61") << qint64(61) << ""
                            << "chat waitingchat60";
        QTest::newRow("monitored by me: no waiting") << qint64(500) << "monitored"
                                                     << "chat";
        QTest::newRow("taken") << qint64(500) << "taken"
                               << "chat chatting";
        QTest::newRow("finished keeps its box") << qint64(45) << "finished"
                                                << "chat waitingchat30";
        // Mine, taken 5 seconds after the visitor came: waiting for me it counts on; once answered
        // it stops.
        QTest::newRow("waiting for me") << qint64(45) << "mine waits"
                                        << "chat chatting waitingforyou";
        QTest::newRow("mine, answered") << qint64(45) << "mine waits answered"
                                        << "chat chatting";
    }
    void boxColour()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, flags);
        QFETCH(QString, classes);
        FixedClock clock;
        auto chat = addChat(7, "Vic", seconds);
        chat->ChatSession.IsMonitoredByMe = flags.contains("monitored");
        chat->ChatSession.IsFinishedByVisitor = flags.contains("finished");
        if (flags.contains("taken"))
            chat->TalkingToConnection = OTHER;
        if (flags.contains("mine")) {
            chat->TalkingToConnection = ME;
            chat->ChatSession.HasStartedChatting = true;
            chat->ChatSession.StartDate = chat->ConnectedDate.addSecs(5);
        }
        if (flags.contains("waits"))
            QVERIFY(modGlobals::ChattingVisitors->ReachedMe(chat));
        if (flags.contains("answered"))
            modGlobals::ChattingVisitors->AnsweredByMe(*chat);
        const QString box = chat->HTMLBox();
        QCOMPARE(box.section('\n', 0, 0),
                 "<div onClick=\"showChat('chat://7');\" id='chat7' class='" + classes + "'>");
        QCOMPARE(boardBoxes(modGlobals::ChattingVisitors->HTML()), QList<QStringList>({{"7", box}}));
        // A chat whose wait counts up tells the board how long it has waited, in ms.
        const bool counts =
            !flags.contains("monitored") && !flags.contains("taken") && !flags.contains("answered");
        const QString waited = counts ? QStringLiteral("' data-waited='%1").arg(seconds * 1000) : QString();
        QVERIFY(
            box.contains(" <div id='wait7' class='waited" + waited + "'>" + chat->WaitedFor() + "</div>\n"));
    }

    void boxLines_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("my language, any case") << "language"
                                               << "eN"
                                               << " <div class='lang'>&nbsp; </div>";
        QTest::newRow("my language, translated") << "language+trans"
                                                 << "en"
                                                 << " <div class='lang'>&nbsp; (Trans) </div>";
        QTest::newRow("other language, translated") << "language+trans"
                                                    << "fr"
                                                    << " <div class='lang'>fr (Trans) </div>";
        QTest::newRow("no department, no skills") << "dept"
                                                  << "|"
                                                  << " <div class='dept'>&nbsp;</div>";
        QTest::newRow("skills alone") << "dept"
                                      << "| Printers "
                                      << " <div class='dept'>Printers</div>";
        QTest::newRow("department and skills") << "dept"
                                               << " Sales |Printers"
                                               << " <div class='dept'>Sales&nbsp;Printers</div>";
        QTest::newRow("department of blanks") << "dept"
                                              << "  |Printers"
                                              << " <div class='dept'>&nbsp;Printers</div>";
        QTest::newRow("operator name of 22") << "operator"
                                             << "Abcdefghijklmnopqrstuv"
                                             << " <div class='opname'>Abcdefghijklmnopqrstuv</div>";
        QTest::newRow("operator name of 23") << "operator"
                                             << "Abcdefghijklmnopqrstuvw"
                                             << " <div class='opname'>Abcdefghijklmnopqrstuv..</div>";
        QTest::newRow("cut before escaping") << "operator"
                                             << "Abcdefghijklmnopqrstu&vw"
                                             << " <div class='opname'>Abcdefghijklmnopqrstu&amp;..</div>";
        QTest::newRow("operator gone") << "operator"
                                       << ""
                                       << " <div class='opname'></div>";
        QTest::newRow("monitored") << "monitored"
                                   << "Ann & Bo"
                                   << " <div class='monitored'>Monitored By: Ann &amp; Bo</div>";
        QTest::newRow("not monitored") << "monitored"
                                       << ""
                                       << "<div class='monitored'>&nbsp;</div>";
    }
    void boxLines()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, line);
        auto chat = addChat(7, "Vic", 0);
        if (field.startsWith("language")) {
            chat->Language = value;
            chat->Translating = field.endsWith("trans");
        } else if (field == "dept") {
            chat->Department = value.section('|', 0, 0);
            chat->WantsSkills = value.section('|', 1);
        } else if (field == "operator") {
            if (!value.isEmpty())
                setOperators({operatorRecord(OTHER, value)});
            chat->TalkingToConnection = value.isEmpty() ? 77 : OTHER;
        } else {
            chat->MonitoredBy = value;
        }
        QVERIFY2(chat->HTMLBox().split('\n').contains(line), qPrintable(chat->HTMLBox()));
    }

    void hostileTextOnTheBoard()
    {
        setOperators({operatorRecord(OTHER, HOSTILE)});
        auto chat = addChat(7, HOSTILE + QChar(0x2028) + QStringLiteral("</script>"), 0);
        chat->Domain = HOSTILE;
        chat->Language = HOSTILE;
        chat->Department = HOSTILE;
        chat->WantsSkills = HOSTILE;
        chat->MonitoredBy = HOSTILE;
        chat->TalkingToConnection = OTHER;
        const QString page = modGlobals::ChattingVisitors->HTML();
        QVERIFY(!page.contains("'\"<>&"));
        // The page's scripts and the one that holds the boxes; no line or paragraph separator
        // ends a line of it.
        QCOMPARE(page.count("<script"), 4);
        QCOMPARE(page.count("</script>"), 4);
        QVERIFY(!page.contains(QChar(0x2028)));
        // Name, language, site, department and skills, monitoring names; the operator's name is cut.
        const QString boxes = boxesHTML(page);
        QCOMPARE(boxes.count("&#39;&quot;&lt;&gt;&amp; javascript:alert(1)"), 6);
        QVERIFY(boxes.contains(" <div class='opname'>&#39;&quot;&lt;&gt;&amp; javascript:alert..</div>"));
        QVERIFY(boxes.contains(QStringLiteral("\U0001F600") + QChar(0x2028) + "&lt;/script&gt;"));
    }

    // A box in the queue takes the colours of its wait; a taken chat's box, whose wait counts on
    // while the chat waits for the operator, keeps its own.
    void updateWaiting_data()
    {
        QTest::addColumn<QString>("was"); // the box's class before
        QTest::addColumn<qint64>("secs");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("wait");
        QTest::newRow("29") << "chat" << qint64(29) << "chat"
                            << "waited";
        QTest::newRow("30") << "chat" << qint64(30) << "chat waitingchat30"
                            << "waited";
        QTest::newRow("59") << "chat" << qint64(59) << "chat waitingchat30"
                            << "waited";
        QTest::newRow("60") << "chat" << qint64(60) << "chat waitingchat60"
                            << "waitedlong";
        for (const char *taken : {"chat chatting waitingforyou", "chat chatting"}) {
            QTest::addRow("%s, 30", taken) << taken << qint64(30) << taken << "waited";
            QTest::addRow("%s, 60", taken) << taken << qint64(60) << taken << "waited";
        }
    }
    void updateWaiting()
    {
        QFETCH(QString, was);
        QFETCH(qint64, secs);
        BoardScript script(modGlobals::ChattingVisitors->HTML());
        QVERIFY(script.load(true, true, was));
        QFETCH(QString, box);
        QFETCH(QString, wait);
        QCOMPARE(script.call("x Seconds", secs), QString());
        QCOMPARE(script.property("chat7", "className"), box);
        QCOMPARE(script.property("wait7", "className"), wait);
        QCOMPARE(script.property("wait7", "textContent"), "x Seconds");
        // The next second goes into the same text node, and a class that stays is not written.
        QCOMPARE(script.call("y Seconds", secs), QString());
        QCOMPARE(script.property("wait7", "textContent"), "y Seconds");
        QCOMPARE(script.property("wait7", "replaced"), "1");
        QCOMPARE(script.property("chat7", "classWrites"), box == was ? "0" : "1");
        QCOMPARE(script.property("wait7", "classWrites"), wait == "waited" ? "0" : "1");
    }

    void updateWaitingWithMissingElements_data()
    {
        QTest::addColumn<bool>("withBox");
        QTest::addColumn<bool>("withWait");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("wait");
        QTest::newRow("waiting element missing") << true << false << "chat waitingchat60"
                                                 << "(none)";
        QTest::newRow("box missing") << false << true << "(none)"
                                     << "waited";
        QTest::newRow("both missing") << false << false << "(none)"
                                      << "(none)";
    }
    void updateWaitingWithMissingElements()
    {
        QFETCH(bool, withBox);
        QFETCH(bool, withWait);
        BoardScript script(modGlobals::ChattingVisitors->HTML());
        QVERIFY(script.load(withBox, withWait));
        QCOMPARE(script.call("1 Minute", 60), QString());
        QTEST(script.property("chat7", "className"), "box");
        QTEST(script.property("wait7", "className"), "wait");
    }

    // The board counts the waiting times on by itself, in the client's words: a tick hands it the
    // milliseconds since the page was made, and it writes the boxes in view whose whole seconds
    // changed. Boxes below or above the view, and those whose seconds are as last written, are
    // left alone; a view with no height writes every box. A tick reads no box's position after it
    // has written one: in the page each such read lays out every box again.
    void theBoardCountsTheBoxesInView_data()
    {
        QTest::addColumn<int>("height"); // of the view; the boxes are 130 px apart from top 10
        QTest::addColumn<int>("scrolled");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QStringList>("texts"); // of the five boxes, that waited 0, 1, 59, 60, 3600 s
        QTest::newRow("two in view") << 270 << 0 << qint64(1500)
                                     << QStringList{"1 Seconds", "2 Seconds", "-", "-", "-"};
        QTest::newRow("scrolled to the middle")
            << 200 << 300 << qint64(1000) << QStringList{"-", "-", "1 Minute", "1 Minute 1 Seconds", "-"};
        QTest::newRow("the last one only")
            << 100 << 520 << qint64(61000) << QStringList{"-", "-", "-", "-", "61 Minutes 1 Seconds"};
        QTest::newRow("no height yet: every box")
            << 0 << 0 << qint64(1000)
            << QStringList{"1 Seconds", "2 Seconds", "1 Minute", "1 Minute 1 Seconds",
                           "60 Minutes 1 Seconds"};
        QTest::newRow("a second not yet complete writes nothing new")
            << 1000 << 0 << qint64(999)
            << QStringList{"", "1 Seconds", "59 Seconds", "1 Minute", "60 Minutes"};
    }
    void theBoardCountsTheBoxesInView()
    {
        QFETCH(int, height);
        QFETCH(int, scrolled);
        QFETCH(qint64, ms);
        QFETCH(QStringList, texts);
        QJSEngine engine;
        const QList<qint64> waited{0, 1, 59, 60, 3600};
        const QJSValue loaded = loadBoard(engine, height, waited);
        QVERIFY2(!loaded.isError(), qPrintable(loaded.toString()));
        // Made a moment ago: the first tick writes every box in view.
        const auto tick = [&engine](qint64 at) {
            return engine.evaluate(QStringLiteral("written=false;tickWaiting(%1);").arg(at));
        };
        QJSValue ticked = tick(0);
        QVERIFY2(!ticked.isError(), qPrintable(ticked.toString()));
        engine.evaluate(
            QStringLiteral("for(var k in list){list[k].textContent='-';}scrolled=%1;").arg(scrolled));
        ticked = tick(ms);
        QVERIFY2(!ticked.isError(), qPrintable(ticked.toString()));
        QStringList got;
        for (int i = 0; i < waited.size(); ++i)
            got << engine.evaluate(QStringLiteral("shownIn(%1)").arg(i)).toString();
        if (ms < 1000 && height > 0) {
            // Nothing changed its second: nothing written; the first tick wrote the words.
            QCOMPARE(got, QStringList(waited.size(), QStringLiteral("-")));
            engine.evaluate(QStringLiteral("for(var k in list){list[k].shownSecs=undefined;}"));
            tick(ms);
            got.clear();
            for (int i = 0; i < waited.size(); ++i)
                got << engine.evaluate(QStringLiteral("shownIn(%1)").arg(i)).toString();
        }
        QCOMPARE(got, texts);
        QCOMPARE(engine.evaluate(QStringLiteral("readsAfterWrite")).toInt(), 0);
    }

    // The client ticks twice a second. Boxes whose waits began at different moments of a second
    // still turn over together, at one tick a second, so the page changes (and the engine draws a
    // frame) once a second, not at every tick; each shows its wait within a second, never ahead of
    // it: a wait that ends then stops where it stood or later.
    void theBoxesInViewTurnOverTogether()
    {
        QJSEngine engine;
        const QJSValue loaded = loadBoard(engine, 1000, {0, 0, 0, 0, 0});
        QVERIFY2(!loaded.isError(), qPrintable(loaded.toString()));
        engine.evaluate(QStringLiteral("waitedMs=[0,300,700,1200,1900];"));
        QStringList writes;
        for (qint64 at = 0; at <= 3500; at += 500) {
            const QJSValue ticked =
                engine.evaluate(QStringLiteral("written=false;tickWaiting(%1);written").arg(at));
            QVERIFY2(!ticked.isError(), qPrintable(ticked.toString()));
            if (ticked.toBool())
                writes << QString::number(at);
        }
        QCOMPARE(writes, (QStringList{"0", "1000", "2000", "3000"}));
        QStringList shown;
        for (int i = 0; i < 5; ++i)
            shown << engine.evaluate(QStringLiteral("shownIn(%1)").arg(i)).toString();
        QCOMPARE(shown, (QStringList{"3 Seconds", "3 Seconds", "3 Seconds", "4 Seconds", "4 Seconds"}));
    }

    // The page holds only the boxes near the view. A waiting time and colour written for a box,
    // whether the box was in the page then or not, show when the box is built again.
    void aBoxBuiltAgainShowsItsLastWrite()
    {
        QJSEngine engine;
        const QJSValue loaded = loadBoard(engine, 100, {0, 1, 2, 3, 4, 5, 6, 7});
        QVERIFY2(!loaded.isError(), qPrintable(loaded.toString()));
        const auto run = [&engine](const QString &script) {
            const QJSValue v = engine.evaluate(script);
            return v.isError() ? QStringLiteral("error: ") + v.toString() : v.toString();
        };
        QCOMPARE(run("placeBoxes();[0,1,2,3,7].map(inPage).join()"), "true,true,true,false,false");
        QCOMPARE(run("updateWaiting('0','3 Minutes',180);updateWaiting('7','1 Minute 5 Seconds',65);"
                     "shownIn(0)+'|'+elements['chat0'].className"),
                 "3 Minutes|chat waitingchat60");
        // Scrolled to the end: the first boxes leave the page, the last come in with what was
        // written for them.
        QCOMPARE(run("scrolled=900;placeBoxes();[0,3,4,7].map(inPage).join()"), "false,false,true,true");
        QCOMPARE(run("shownIn(7)+'|'+elements['wait7'].className+'|'+elements['chat7'].className"),
                 "1 Minute 5 Seconds|waitedlong|chat waitingchat60");
        QCOMPARE(run("scrolled=0;placeBoxes();[0,7].map(inPage).join()"), "true,false");
        QCOMPARE(run("shownIn(0)+'|'+elements['chat0'].className"), "3 Minutes|chat waitingchat60");
    }

    // The client hands the board the time only when a second turns over, so boxes that a new size
    // of the view brings into view are written by the resize itself, not up to a second later.
    void boxesBroughtIntoViewByAResizeAreWrittenAtOnce_data()
    {
        QTest::addColumn<qint64>("ticked");     // ms since the page was made at the last tick; 0: none yet
        QTest::addColumn<int>("height");        // of the view after the resize; the boxes are 130 px apart
        QTest::addColumn<QStringList>("texts"); // of the six boxes, that waited 0 to 5 s
        QTest::newRow("taller") << qint64(5000) << 400
                                << QStringList{"5 Seconds", "6 Seconds", "7 Seconds", "-", "-", "-"};
        QTest::newRow("no tick yet") << qint64(0) << 400 << QStringList{"-", "-", "-", "-", "-", "-"};
        QTest::newRow("same height") << qint64(5000) << 100
                                     << QStringList{"5 Seconds", "-", "-", "-", "-", "-"};
    }
    void boxesBroughtIntoViewByAResizeAreWrittenAtOnce()
    {
        QFETCH(qint64, ticked);
        QFETCH(int, height);
        QJSEngine engine;
        const QJSValue loaded = loadBoard(engine, 100, {0, 1, 2, 3, 4, 5});
        QVERIFY2(!loaded.isError(), qPrintable(loaded.toString()));
        const auto run = [&engine](const QString &script) {
            const QJSValue v = engine.evaluate(script);
            return v.isError() ? QStringLiteral("error: ") + v.toString() : v.toString();
        };
        QCOMPARE(run(ticked ? QStringLiteral("tickWaiting(%1);'ok'").arg(ticked)
                            : QStringLiteral("placeBoxes();'ok'")),
                 "ok");
        QCOMPARE(run(QStringLiteral("window.innerHeight=%1;handlers.resize();'ok'").arg(height)), "ok");
        QStringList shown;
        for (int i = 0; i < 6; ++i)
            shown << run(QStringLiteral("shownIn(%1)").arg(i));
        QTEST(shown, "texts");
    }

    // The board's words for a wait are the client's.
    void theBoardWordsAWaitAsTheClient()
    {
        QJSEngine engine;
        const QString script =
            scriptDefining(modGlobals::ChattingVisitors->HTML(), QStringLiteral("waitedFor"));
        QVERIFY(!script.isEmpty());
        engine.evaluate(QStringLiteral("var window={addEventListener:function(){}};") + script);
        for (const qint64 s :
             {qint64(-5), qint64(0), qint64(1), qint64(59), qint64(60), qint64(61), qint64(119), qint64(120),
              qint64(121), qint64(3599), qint64(3600), qint64(86461)})
            QCOMPARE(engine.evaluate(QStringLiteral("waitedFor(%1)").arg(s)).toString(),
                     clsChattingVisitor::WaitedForText(s));
    }

    // A visitor who left and came back on the same connection has two boxes: each gets ids of its
    // own, and the script names the box of the chat it is for. Operator chats have no box.
    void boxesOfOneConnection()
    {
        FixedClock clock;
        auto left = addChat(17, "Left", 200);
        left->ChatSession.IsFinishedByVisitor = true;
        auto o2o = addChat(17, "Olga", 10);
        o2o->ChatSession.IsOtherOperator = true;
        addChat(18, "Other", 5);
        auto again = addChat(17, "Again", 75);
        again->ChatSession.ChatUID = "uid17b";
        const QString page = modGlobals::ChattingVisitors->HTML();
        for (const char *id : {"chat17", "wait17", "chat17_2", "wait17_2", "chat18", "wait18"})
            QCOMPARE(page.count(QStringLiteral("id='%1'").arg(QLatin1String(id))), 1);
        QVERIFY(!page.contains("chat17_3"));
        QCOMPARE(page.count("showChat('chat://17')"), 2);
        const clsChattingVisitors &chats = *modGlobals::ChattingVisitors;
        QCOMPARE(chats.BoardId(*left), QStringLiteral("17"));
        QCOMPARE(chats.BoardId(*again), QStringLiteral("17_2"));
        QCOMPARE(chats.BoardId(*o2o), QString());
        QCOMPARE(chats.BoardId(*waitingChat(19, "Not listed", 0)), QString());
    }
};

BRELVO_TEST_MAIN(TestChatBoard)
#include "test_chatboard.moc"
