/*
 * Checks how site settings are read from key=value text, written back as text and used to build
 * the tracking snippet for a web page. Reading goes through INIData: a test fills it, calls
 * ParseINI, then looks at the properties and at INIOriginal, which gathers the accepted lines. The
 * largest table names a property in each row and reads it as text through a map of small
 * functions, so that one test body serves values of different types. Further tests send settings
 * through clsSites by site key, fix the layout that INI writes, and feed that output back to
 * ParseINI.
 */
#include "core/extensionmethods.h"
#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "support/testmain.h"

#include <functional>
#include <map>

namespace {
using P = clsSiteProperties;

// Gives booleans a text form, so they fit the same QString column as the other values in the lines
// table.
QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// The properties the tables look at, by name, as text.
const std::map<QString, std::function<QString(const P &)>> &readers()
{
    // Built on the first call and shared by later rows. The keys are the names used in the
    // "property" column of lines_data, so a row about another property needs an entry here first.
    static const std::map<QString, std::function<QString(const P &)>> r = {
        {"Name", [](const P &p) { return p.Name; }},
        {"Domain", [](const P &p) { return p.Domain; }},
        {"Type", [](const P &p) { return QString::number(p.Type); }},
        {"Paused", [](const P &p) { return boolText(p.Paused); }},
        {"Exclude", [](const P &p) { return p.Exclude; }},
        {"GMTBias", [](const P &p) { return QString::number(p.GMTBias); }},
        {"ChatEnabled", [](const P &p) { return boolText(p.ChatEnabled); }},
        {"ChatMaxOperators", [](const P &p) { return QString::number(p.ChatMaxOperators); }},
        {"ChatWaitingSecs",
         [](const P &p) {
             // Shows all three elements at once, so a row also proves that its neighbours stayed
             // untouched: "0,30,0" means that only element 1 was set.
             return QStringLiteral("%1,%2,%3")
                 .arg(p.ChatWaitingSecs[0])
                 .arg(p.ChatWaitingSecs[1])
                 .arg(p.ChatWaitingSecs[2]);
         }},
        {"ChatWaitingMsg",
         [](const P &p) {
             // The bars keep empty elements visible: "||Please" is elements 0 and 1 empty and
             // element 2 filled.
             return p.ChatWaitingMsg[0] + '|' + p.ChatWaitingMsg[1] + '|' + p.ChatWaitingMsg[2];
         }},
        {"ChatOpeningMessage", [](const P &p) { return p.ChatOpeningMessage; }},
        {"ChatEmailVisitorTemplate", [](const P &p) { return p.ChatEmailVisitorTemplate; }},
        {"ChatSkillRulesXML", [](const P &p) { return p.ChatSkillRulesXML; }},
        {"ChatTextRulesXML", [](const P &p) { return p.ChatTextRulesXML; }},
        {"ChatForwardURL", [](const P &p) { return p.ChatForwardURL; }},
        {"ChatRemoveSentFIle", [](const P &p) { return QString::number(p.ChatRemoveSentFIle); }},
        {"ChatLeaveMessageSMS", [](const P &p) { return boolText(p.ChatLeaveMessageSMS); }},
        {"COBrowsePassword", [](const P &p) { return p.COBrowsePassword; }},
        {"AdminDate", [](const P &p) { return p.AdminDate; }},
        {"ChatClosingMessage", [](const P &p) { return p.ChatClosingMessage; }},
    };
    return r;
}

QString read(const P &p, const QString &property)
{
    const auto it = readers().find(property);
    // An unknown name is a mistake in the table, not in the parser, so the run is aborted instead
    // of one row failing with a misleading value.
    if (it == readers().end())
        qFatal("no reader for %s", qPrintable(property));
    return it->second(p);
}

// ParseINI takes its text from INIData, so that has to be set before the call. The object starts
// fresh, which lets a row expect defaults for whatever its text does not set.
P parsed(const QString &text)
{
    P p;
    p.INIData = text;
    p.ParseINI();
    return p;
}

// Builds one record in the form that clsSites::Update is given here: fields joined by tabs, found
// by their position.
QString recordOf(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}
} // namespace

class TestSitesProperties : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and again before each data row, but after the
    // _data function has run. Tables must therefore not rely on what CreateObjects sets up;
    // trackingCode may, and does.
    void init() { modGlobals::CreateObjects(); }

    // The "accepted" column is the expected INIOriginal: lines with a known key, exactly as they
    // came in, each followed by EOL. It is empty where the line was refused, which tells a refused
    // line from one that merely set a default value.
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("accepted");

        const QString eol = modGlobals::EOL;
        QTest::newRow("upper-case key") << "NAME=Shop"
                                        << "Name"
                                        << "Shop"
                                        << "NAME=Shop" + eol;
        QTest::newRow("lower-case key") << "name=Shop"
                                        << "Name"
                                        << "Shop"
                                        << "name=Shop" + eol;
        // Blanks and tabs are trimmed from the key for the lookup, but not from the value, and the
        // accepted line keeps them in both places.
        QTest::newRow("blanks around the key, value untouched") << "  Domain \t= shop.example "
                                                                << "Domain"
                                                                << " shop.example "
                                                                << "  Domain \t= shop.example " + eol;
        // The line is split at its first equals sign, so the value "a=b=" keeps both of its own.
        QTest::newRow("further = in the value") << "NAME=a=b="
                                                << "Name"
                                                << "a=b="
                                                << "NAME=a=b=" + eol;
        // A known key with nothing after the equals sign still counts as accepted, so a text can
        // set a property to empty.
        QTest::newRow("empty value accepted") << "EXCLUDE="
                                              << "Exclude"
                                              << ""
                                              << "EXCLUDE=" + eol;
        // Reading a number stops at the first character that does not fit, so "12ab" gives 12.
        QTest::newRow("integer with letters") << "GMTBIAS=12ab"
                                              << "GMTBias"
                                              << "12"
                                              << "GMTBIAS=12ab" + eol;
        // The fraction is cut off towards zero: -2.9 gives -2, where rounding would give -3.
        QTest::newRow("integer negative fraction") << "TYPE=-2.9"
                                                   << "Type"
                                                   << "-2"
                                                   << "TYPE=-2.9" + eol;
        // Text without a leading number gives 0, and the line is still accepted; INIOriginal does
        // not show that the value was unusable.
        QTest::newRow("integer not a number") << "CHATMAXOPERATORS=many"
                                              << "ChatMaxOperators"
                                              << "0"
                                              << "CHATMAXOPERATORS=many" + eol;
        QTest::newRow("boolean yes") << "PAUSED=Yes"
                                     << "Paused"
                                     << "true"
                                     << "PAUSED=Yes" + eol;
        QTest::newRow("boolean -1") << "PAUSED=-1"
                                    << "Paused"
                                    << "true"
                                    << "PAUSED=-1" + eol;
        // Because the value is not trimmed, " true" with its leading blank is not one of the words
        // taken as true.
        QTest::newRow("boolean not trimmed") << "PAUSED= true"
                                             << "Paused"
                                             << "false"
                                             << "PAUSED= true" + eol;
        // Here the key and the property have different names: ChatVisitors in the text sets
        // ChatEnabled in the object.
        QTest::newRow("chat visitors sets ChatEnabled") << "ChatVisitors=1"
                                                        << "ChatEnabled"
                                                        << "true"
                                                        << "ChatVisitors=1" + eol;
        QTest::newRow("sent file key spelling") << "CHATREMOVESENTFILE=4"
                                                << "ChatRemoveSentFIle"
                                                << "4"
                                                << "CHATREMOVESENTFILE=4" + eol;
        // The digit in the key is the array index, so SECS1 fills the second element. Only 1 and 2
        // exist as keys; the two rows for 0 and 3 below are refused and leave the array at zeros.
        QTest::newRow("waiting seconds 1") << "CHATWAITINGSECS1=30"
                                           << "ChatWaitingSecs"
                                           << "0,30,0"
                                           << "CHATWAITINGSECS1=30" + eol;
        QTest::newRow("waiting seconds 2") << "chatwaitingsecs2=45"
                                           << "ChatWaitingSecs"
                                           << "0,0,45"
                                           << "chatwaitingsecs2=45" + eol;
        QTest::newRow("waiting seconds 0 unknown") << "CHATWAITINGSECS0=9"
                                                   << "ChatWaitingSecs"
                                                   << "0,0,0"
                                                   << "";
        QTest::newRow("waiting seconds 3 unknown") << "CHATWAITINGSECS3=9"
                                                   << "ChatWaitingSecs"
                                                   << "0,0,0"
                                                   << "";
        // Messages are decoded on the way in, while INIOriginal keeps the line in its stored form
        // with the tag.
        QTest::newRow("waiting message decoded") << "CHATWAITINGMSG2=Please<br>wait"
                                                 << "ChatWaitingMsg"
                                                 << "||Please" + eol + "wait"
                                                 << "CHATWAITINGMSG2=Please<br>wait" + eol;
        QTest::newRow("opening message decoded") << "CHATOPENINGMESSAGE=Hi%crlf%there"
                                                 << "ChatOpeningMessage"
                                                 << "Hi" + eol + "there"
                                                 << "CHATOPENINGMESSAGE=Hi%crlf%there" + eol;
        // After the control character, 0048 and 0069 are the code points of H and i.
        QTest::newRow("template code points")
            << QString("CHATEMAILVISITORTEMPLATE=") + QChar(2) + "00480069"
            << "ChatEmailVisitorTemplate"
            << "Hi" << QString("CHATEMAILVISITORTEMPLATE=") + QChar(2) + "00480069" + eol;
        // For this key only the %CRLF% markers become line ends. The br tag stays, since in XML it
        // may be part of the content, so the message decoding must not be used here.
        QTest::newRow("skill rules markers any case") << "CHATSKILLRULESXML=<a>%CRLF%<b>%crlf%<br>"
                                                      << "ChatSkillRulesXML"
                                                      << "<a>" + eol + "<b>" + eol + "<br>"
                                                      << "CHATSKILLRULESXML=<a>%CRLF%<b>%crlf%<br>" + eol;
        // The text rules are not decoded at all, unlike the skill rules in the row above, so the
        // marker stays in the property.
        QTest::newRow("text rules stored as sent") << "CHATTEXTRULESXML=<a>%CRLF%<b>"
                                                   << "ChatTextRulesXML"
                                                   << "<a>%CRLF%<b>"
                                                   << "CHATTEXTRULESXML=<a>%CRLF%<b>" + eol;
        QTest::newRow("forward url not decoded") << "CHATFORWARDURL=a<br>b"
                                                 << "ChatForwardURL"
                                                 << "a<br>b"
                                                 << "CHATFORWARDURL=a<br>b" + eol;
        // The property exists but no key leads to it, so the line is refused like any unknown one.
        QTest::newRow("closing message has no key") << "CHATCLOSINGMESSAGE=Bye"
                                                    << "ChatClosingMessage"
                                                    << ""
                                                    << "";
        QTest::newRow("unknown key") << "COLOUR=red"
                                     << "Name"
                                     << ""
                                     << "";
        QTest::newRow("line without =") << "[12]"
                                        << "Name"
                                        << ""
                                        << "";
        // The key is trimmed to nothing, and an empty key matches no setting.
        QTest::newRow("key of blanks") << " =x"
                                       << "Name"
                                       << ""
                                       << "";
        // The second value replaces the first in the property, yet both lines are recorded:
        // INIOriginal is a log of accepted lines, not a list of current values.
        QTest::newRow("key twice, later wins") << "NAME=a\nNAME=b"
                                               << "Name"
                                               << "b"
                                               << "NAME=a" + eol + "NAME=b" + eol;
        QTest::newRow("empty lines skipped") << "\n\nADMINDATE=2026-01-01\n\n"
                                             << "AdminDate"
                                             << "2026-01-01"
                                             << "ADMINDATE=2026-01-01" + eol;
        // Lines are split at LF alone, so with CR LF text the CR stays as the last character of
        // the value. This row and the next two show what that does to text, integer and boolean
        // values.
        QTest::newRow("CR LF: text keeps the CR") << "NAME=Shop\r\nTYPE=2\r\n"
                                                  << "Name"
                                                  << "Shop\r"
                                                  << "NAME=Shop\r" + eol + "TYPE=2\r" + eol;
        QTest::newRow("CR LF: integer keeps its number") << "TYPE=2\r\n"
                                                         << "Type"
                                                         << "2"
                                                         << "TYPE=2\r" + eol;
        // The value compared is "true" plus a CR, which does not match, for the same reason as the
        // row with a leading blank.
        QTest::newRow("CR LF: boolean reads false") << "PAUSED=true\r\n"
                                                    << "Paused"
                                                    << "false"
                                                    << "PAUSED=true\r" + eol;
        // Without an LF this is a single line, so TYPE=3 is part of the name and not a setting.
        QTest::newRow("CR alone does not split") << "NAME=a\rTYPE=3"
                                                 << "Name"
                                                 << "a\rTYPE=3"
                                                 << "NAME=a\rTYPE=3" + eol;
        QTest::newRow("password stored as sent") << "COBROWSEPASSWORD=s3cr=t"
                                                 << "COBrowsePassword"
                                                 << "s3cr=t"
                                                 << "COBROWSEPASSWORD=s3cr=t" + eol;
    }

    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(QString, accepted);
        const P p = parsed(text);
        QCOMPARE(read(p, property), value);
        QCOMPARE(p.INIOriginal, accepted);
        // Holds for the rows with refused lines too: Loaded says that a text was parsed, not that
        // anything in it was recognised.
        QVERIFY(p.Loaded);
    }

    // Parsing does not reset the object. Properties that the second text leaves out keep their
    // values, and INIOriginal grows across calls.
    void secondTextParsesOverTheFirst()
    {
        P p;
        QVERIFY(!p.Loaded);
        p.INIData = QStringLiteral("NAME=One\nEXCLUDE=/admin\nCOLOUR=red\n");
        p.ParseINI();
        p.INIData = QStringLiteral("NAME=Two\nTYPE=5\n");
        p.ParseINI();
        QCOMPARE(p.Name, QStringLiteral("Two"));
        // EXCLUDE is absent from the second text, so the value from the first one is still there.
        QCOMPARE(p.Exclude, QStringLiteral("/admin"));
        QCOMPARE(p.Type, 5);
        const QString eol = modGlobals::EOL;
        // Four accepted lines from two texts, in order of arrival. COLOUR is missing because its
        // key is unknown, and the old NAME line stays although its value was replaced.
        QCOMPARE(p.INIOriginal,
                 "NAME=One" + eol + "EXCLUDE=/admin" + eol + "NAME=Two" + eol + "TYPE=5" + eol);

        // An empty text changes nothing and leaves the object loaded.
        p.INIData.clear();
        p.ParseINI();
        QCOMPARE(p.Name, QStringLiteral("Two"));
        QVERIFY(p.Loaded);
    }

    // ParseINILine compares the key exactly as given, in capitals. Lower-case keys work in
    // ParseINI because it prepares the key first; a direct caller has to do that itself.
    void parseLineNeedsTheKeyPrepared()
    {
        P p;
        QVERIFY(p.ParseINILine(QStringLiteral("UTACCOUNT"), QStringLiteral("acct")));
        QCOMPARE(p.UTAccount, QStringLiteral("acct"));
        // The result is false and the later check finds "acct" still in place, so a refused key
        // changes nothing.
        QVERIFY(!p.ParseINILine(QStringLiteral("utaccount"), QStringLiteral("other")));
        QVERIFY(!p.ParseINILine(QString(), QStringLiteral("other")));
        QCOMPARE(p.UTAccount, QStringLiteral("acct"));
    }

    void settingsReachTheSiteWithThatKey()
    {
        clsSites sites;
        // Thirty empty fields, of which only the key at position 0 and the name at position 1 are
        // filled. The list is reused for the second site with those two overwritten.
        QStringList fields(30);
        fields[0] = QStringLiteral("12");
        fields[1] = QStringLiteral("Shop");
        sites.Update(recordOf(fields));
        fields[0] = QStringLiteral("7");
        fields[1] = QStringLiteral("Other");
        const auto other = sites.Update(recordOf(fields));

        // An unknown key gives a null result and creates no site, so callers have to check the
        // pointer. The next two lines confirm that the settings did not land on an existing site
        // instead.
        QCOMPARE(sites.UpdateSiteProperties(QStringLiteral("99"), QStringLiteral("DOMAIN=x")), nullptr);
        QCOMPARE(sites.SiteFromKey(QStringLiteral("12"))->Properties.Domain, QString());
        QVERIFY(!sites.SiteFromKey(QStringLiteral("12"))->Properties.Loaded);

        // The key "012" finds the site stored as "12", so a leading zero does not prevent a match.
        const auto site =
            sites.UpdateSiteProperties(QStringLiteral("012"), QStringLiteral("DOMAIN=shop.example"));
        QVERIFY(site);
        QCOMPARE(site->SiteKey, QStringLiteral("12"));
        // The site keeps its own key "12", while its Properties take the key as the caller wrote
        // it. The two can differ, so they should not be compared as text.
        QCOMPARE(site->Properties.SiteKey, QStringLiteral("012"));
        // The settings text has no NAME line, so this value comes from the site record sent to
        // Update.
        QCOMPARE(site->Properties.Name, QStringLiteral("Shop"));
        QCOMPARE(site->Properties.INIData, QStringLiteral("DOMAIN=shop.example"));
        QCOMPARE(site->Properties.Domain, QStringLiteral("shop.example"));
        QVERIFY(!other->Properties.Loaded);
    }

    // Fixes the order of the lines as well as their defaults. Adding, removing or moving a line in
    // INI shifts these positions, and those in iniLineBreaks with them.
    void iniOfNewObject()
    {
        const QStringList lines = P().INI().split(QLatin1Char('\n'));
        // Splitting text that ends in LF gives one more, empty, element: 35 + 1 = 36.
        QCOMPARE(lines.size(), 36); // 35 lines, each ending in LF
        QCOMPARE(lines.last(), QString());
        QCOMPARE(lines.at(0), QStringLiteral("[]"));
        QCOMPARE(lines.at(1), QStringLiteral("Name="));
        QCOMPARE(lines.at(3), QStringLiteral("Type=0"));
        QCOMPARE(lines.at(4), QStringLiteral("GmtBiasUseDefault=False"));
        QCOMPARE(lines.at(10), QStringLiteral("ChatOpeningMessage="));
        QCOMPARE(lines.at(13), QStringLiteral("ChatWaitingSecs1=0"));
        QCOMPARE(lines.at(34), QStringLiteral("UTDefaultLang="));
    }

    void iniLineBreaks()
    {
        P p;
        p.SiteKey = QStringLiteral("12");
        p.ChatForwardURL = QStringLiteral("a\r\nb\rc");
        p.ChatOnLineMessage = QStringLiteral("We are\nonline");
        const QStringList lines = p.INI().split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("[12]"));
        // Messages are encoded, so their break becomes a tag and the setting stays on one line,
        // which leaves the positions after it unchanged.
        QCOMPARE(lines.at(11), QStringLiteral("ChatOnLineMessage=We are<br />online"));
        // A plain text value with line breaks spills onto extra lines, each break an LF.
        QCOMPARE(lines.mid(17, 3), (QStringList{"ChatForwardURL=a", "b", "c"}));
        // The 36 elements of a new object plus one for each of the two breaks in ChatForwardURL.
        // Here CR LF counts as one break, unlike in the message encoding, where it gives two tags.
        QCOMPARE(lines.size(), 38);
        QVERIFY(!p.INI().contains(QLatin1Char('\r')));
    }

    // What INI writes, ParseINI reads back into the same properties.
    void iniRoundTrip()
    {
        P p;
        p.SiteKey = QStringLiteral("12");
        // The equals sign and the blanks around it must survive, which works because the reader
        // splits at the first one and leaves the value untrimmed.
        p.Name = QStringLiteral("Shop = one");
        p.Domain = QStringLiteral("shop.example");
        p.Type = 3;
        p.GMTBiasUseDefault = true;
        p.GMTBias = -120;
        p.EmailAddress = QStringLiteral("desk@shop.example");
        p.ChatPreSelect = QStringLiteral("Sales");
        // The break has to be EOL: it is written as a tag, and the reader turns tags back into
        // EOL, so another kind of line end might not compare equal.
        p.ChatOpeningMessage = "Hello" + modGlobals::EOL + "there";
        p.ChatOnLineMessage = QStringLiteral("On <b>line</b>");
        p.ChatOffLineMessage = QStringLiteral("Gone");
        // Element 0 stays at 0 because the reader knows no key for it; another value there would
        // not come back.
        p.ChatWaitingSecs = {0, 30, 60};
        p.ChatWaitingMsg = {QString(), QStringLiteral("Wait"), "Still" + modGlobals::EOL + "waiting"};
        p.ChatForwardURL = QStringLiteral("http://forward.example/?a=1");
        p.ChatNotAnsweredAfter = 90;
        p.ChatTheme = QStringLiteral("Blue");
        p.ChatWindowHeight = 480;
        p.ChatWindowWidth = 640;
        p.ChatNameAsked = 2;
        // Two line ends in a row must come back as two, and %name% must pass through without being
        // taken for a line break marker.
        p.ChatEmailVisitorTemplate = "Dear %name%," + modGlobals::EOL + modGlobals::EOL + "Thanks";
        p.ChatUseGravatar = true;
        p.ChatStyle = 4;
        p.ChatPosition = 1;
        p.UTranslation = true;
        p.UTAccount = QStringLiteral("acct");
        p.UTPassword = QStringLiteral("pw");
        p.UTDefaultLang = QStringLiteral("fr");
        // Written, but not settings keys the reader knows.
        p.CallBackEnabled = true;
        p.CallBackMessage = QStringLiteral("Call me");

        P back;
        back.INIData = p.INI();
        back.ParseINI();

        // SiteKey is left out of the comparison: it is written as the section line, which has no
        // equals sign and is not read back.
        QCOMPARE(back.Name, p.Name);
        QCOMPARE(back.Domain, p.Domain);
        QCOMPARE(back.Type, p.Type);
        QCOMPARE(back.GMTBiasUseDefault, p.GMTBiasUseDefault);
        QCOMPARE(back.GMTBias, p.GMTBias);
        QCOMPARE(back.EmailAddress, p.EmailAddress);
        QCOMPARE(back.ChatPreSelect, p.ChatPreSelect);
        QCOMPARE(back.ChatOpeningMessage, p.ChatOpeningMessage);
        QCOMPARE(back.ChatOnLineMessage, p.ChatOnLineMessage);
        QCOMPARE(back.ChatOffLineMessage, p.ChatOffLineMessage);
        QCOMPARE(back.ChatWaitingSecs, p.ChatWaitingSecs);
        QCOMPARE(back.ChatWaitingMsg, p.ChatWaitingMsg);
        QCOMPARE(back.ChatForwardURL, p.ChatForwardURL);
        QCOMPARE(back.ChatNotAnsweredAfter, p.ChatNotAnsweredAfter);
        QCOMPARE(back.ChatTheme, p.ChatTheme);
        QCOMPARE(back.ChatWindowHeight, p.ChatWindowHeight);
        QCOMPARE(back.ChatWindowWidth, p.ChatWindowWidth);
        QCOMPARE(back.ChatNameAsked, p.ChatNameAsked);
        QCOMPARE(back.ChatEmailVisitorTemplate, p.ChatEmailVisitorTemplate);
        QCOMPARE(back.ChatUseGravatar, p.ChatUseGravatar);
        QCOMPARE(back.ChatStyle, p.ChatStyle);
        QCOMPARE(back.ChatPosition, p.ChatPosition);
        QCOMPARE(back.UTranslation, p.UTranslation);
        QCOMPARE(back.UTAccount, p.UTAccount);
        QCOMPARE(back.UTPassword, p.UTPassword);
        QCOMPARE(back.UTDefaultLang, p.UTDefaultLang);
        // The call-back values were set in p but have no keys on the reading side, so the new
        // object keeps its defaults.
        QVERIFY(!back.CallBackEnabled);
        QCOMPARE(back.CallBackMessage, QString());
        // The section line and the six call-back lines are not accepted.
        QCOMPARE(back.INIOriginal.count(modGlobals::EOL), 35 - 7);
    }

    // Each row gives the two gateways, the domain and the chat switch, along with the one script
    // line that depends on the addresses. The rest of the snippet is put together in trackingCode.
    void trackingCode_data()
    {
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("sslGateway");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("noChat");
        QTest::addColumn<QString>("scriptLine");

        // The snippet always loads over http from the plain gateway; an SSL gateway changes nothing.
        const QString serverScript =
            "<script type='text/javascript' src='http://chat.example:8080/include.js?"
            "domain=shop.example'></script>";
        // With no gateway on the site, the address falls back to the global server name, which
        // trackingCode sets to chat.example. The port in the expected text is not set by the test.
        QTest::newRow("server gateway") << ""
                                        << ""
                                        << "shop.example" << false << serverScript;
        QTest::newRow("server gateway, SSL gateway set") << ""
                                                         << "secure.example:443"
                                                         << "shop.example" << false << serverScript;
        // A site gateway is used as it is stored: without a port it gets none, unlike the fallback
        // address above.
        QTest::newRow("site gateway as stored, no chat")
            << "gw.example"
            << ""
            << "shop.example" << true
            << "<script type='text/javascript' "
               "src='http://gw.example/include.js?domain=shop.example'></script>";
        QTest::newRow("site gateway with port, SSL gateway set")
            << "gw.example:81"
            << "gw.example:443"
            << "shop.example" << false
            << "<script type='text/javascript' "
               "src='http://gw.example:81/include.js?domain=shop.example'></script>";
        // The src attribute is enclosed in single quotes, so a quote in the gateway is written as
        // &#39; and does not end it. Blanks and brackets pass unchanged.
        QTest::newRow("gateway cannot leave the attribute")
            << "gw.example' onload='alert(1)"
            << ""
            << "shop.example" << false
            << "<script type='text/javascript' src='http://gw.example&#39; onload=&#39;alert(1)/include.js?"
               "domain=shop.example'></script>";
        // The domain is percent-encoded as a query value rather than HTML-escaped: the quote
        // becomes %27, the angle brackets %3C and %3E, and the slash %2F.
        QTest::newRow("domain cannot leave the attribute")
            << ""
            << ""
            << "x'></script><script>alert(1)</script>" << false
            << "<script type='text/javascript' src='http://chat.example:8080/include.js?"
               "domain=x%27%3E%3C%2Fscript%3E%3Cscript%3Ealert%281%29%3C%2Fscript%3E'></script>";
        // The null character becomes %00 and does not cut the text short. The last character is
        // encoded by its UTF-8 bytes, F0 9F 98 80, not by its two UTF-16 units.
        QTest::newRow("hostile text fixture")
            << ""
            << ""
            << QStringLiteral("'\"<>& javascript:alert(1)\r\n") + QChar(0) + QStringLiteral("\U0001F600")
            << false
            << "<script type='text/javascript' src='http://chat.example:8080/include.js?"
               "domain=%27%22%3C%3E%26%20javascript%3Aalert%281%29%0D%0A%00%F0%9F%98%80'></script>";
        // Encoding & as %26 and = as %3D keeps the whole text inside the one domain parameter. The
        // é takes two bytes in UTF-8, hence %C3%A9.
        QTest::newRow("domain query cannot grow")
            << ""
            << ""
            << "a.example&x=\"1\" é" << false
            << "<script type='text/javascript' src='http://chat.example:8080/include.js?"
               "domain=a.example%26x%3D%221%22%20%C3%A9'></script>";
    }

    void trackingCode()
    {
        QFETCH(QString, gateway);
        QFETCH(QString, sslGateway);
        QFETCH(QString, domain);
        QFETCH(bool, noChat);
        QFETCH(QString, scriptLine);

        // These are set here and not in the table because the _data function runs before init.
        // AppName supplies the name in the two HTML comments expected below.
        modGlobals::Globals->ServerName = QStringLiteral("chat.example");
        modGlobals::Globals->AppName = QStringLiteral("Brelvo");
        P p;
        p.GatewayAddress = gateway;
        p.GatewayAddressSSL = sslGateway;
        p.Domain = domain;
        p.TrackingNoChat = noChat;

        QStringList expected = {
            "<!-- Embedded Brelvo: Insert the script below at the point on your page where you want the "
            "Click To "
            "Chat link to appear -->",
            scriptLine,
            "<script type='text/javascript' >",
            "if(typeof sBRTrackPage=='function')sBRTrackPage();",
            "</script>",
            "<!-- End of embedded Brelvo -->",
        };
        // Position 3 lies just after the opening tag of the second script, so the variable is
        // cleared before sBRTrackPage is called.
        if (noChat)
            expected.insert(3, "sBRResponse='';");
        // join puts EOL between the lines only; the last line needs its own, since the snippet
        // ends with one.
        QCOMPARE(p.TrackingCode(), expected.join(modGlobals::EOL) + modGlobals::EOL);
    }
};

BRELVO_TEST_MAIN(TestSitesProperties)
#include "test_sitesproperties.moc"
