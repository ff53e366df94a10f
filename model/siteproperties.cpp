/*
 * Turns a site's settings text into typed fields and back, and builds the HTML a site owner pastes
 * into a page. Reading goes line by line through the kKeys table, where the matching row's setter
 * converts the value and stores it in its field. Writing takes the current fields in a fixed order
 * and codes the message texts that the setters decode. The table and the written list are
 * separate, so a new setting has to be added to each direction it should travel. The page snippet
 * uses the same fields, with the program's globals filling in the name and a missing gateway.
 */
#include "model/siteproperties.h"
#include "core/extensionmethods.h"
#include "core/htmlescape.h"
#include "core/numbers.h"
#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

#include <QUrl>

namespace {
using P = clsSiteProperties;
using Setter = void (*)(P &, const QString &);

// The field is a template argument, so each use in kKeys becomes a plain function with the one
// signature Setter asks for, and the table needs no captured state. This one stores the value
// untouched, blanks at either end included.
template<QString P::*M> void text(P &p, const QString &v)
{
    p.*M = v;
}

template<bool P::*M> void boolean(P &p, const QString &v)
{
    p.*M = ExtensionMethods::ToBoolean(v);
}

// The number is stored as leadingInt returns it; no range is checked here, so code using such a
// field has to cope with unusual values.
template<qint64 P::*M> void integer(P &p, const QString &v)
{
    p.*M = leadingInt(v);
}

// Message texts travel on one line with coded line breaks and code points.
template<QString P::*M> void decoded(P &p, const QString &v)
{
    p.*M = ExtensionMethods::DecodeBrelvoSetting(v);
}

// The skill rules only carry line-break markers, no other coding.
template<QString P::*M> void rules(P &p, const QString &v)
{
    // QString::replace changes the string it is called on, and v is const, hence the copy. The
    // marker counts in any letter case: "a%crlf%b" becomes "a" and "b" with a line break between
    // them.
    QString value = v;
    p.*M = value.replace(QStringLiteral("%CRLF%"), modGlobals::EOL, Qt::CaseInsensitive);
}

template<size_t I> void waitingSecs(P &p, const QString &v)
{
    p.ChatWaitingSecs[I] = leadingInt(v);
}

// Same numbering as waitingSecs, so a message and its delay share an index. The text is decoded
// here and coded again by INI().
template<size_t I> void waitingMsg(P &p, const QString &v)
{
    p.ChatWaitingMsg[I] = ExtensionMethods::DecodeBrelvoSetting(v);
}

// One row of the settings table: a key and the function that stores its value.
struct KeyRule
{
    // Must be written in capitals: ParseINI turns each key to upper case before the lookup, and
    // the comparison itself is exact, so a row with a small letter would not be found by it.
    QLatin1StringView key;
    Setter set;
};

using namespace Qt::Literals::StringLiterals;

// Walked in order for every line; short enough that an index would not pay.
const KeyRule kKeys[] = {
    {"NAME"_L1, text<&P::Name>},
    {"PAUSED"_L1, boolean<&P::Paused>},
    {"TYPE"_L1, integer<&P::Type>},
    {"DOMAIN"_L1, text<&P::Domain>},
    {"LASTERRORCONDITION"_L1, text<&P::LastErrorCondition>},
    {"GATEWAYADDRESS"_L1, text<&P::GatewayAddress>},
    {"GATEWAYADDRESSSSL"_L1, text<&P::GatewayAddressSSL>},
    {"GMTBIASUSEDEFAULT"_L1, boolean<&P::GMTBiasUseDefault>},
    {"GMTBIAS"_L1, integer<&P::GMTBias>},
    {"LOOKUPHEADERS"_L1, boolean<&P::LookupHeaders>},
    {"SHOWHEADERS"_L1, boolean<&P::ShowHeaders>},
    {"HOMEPAGE"_L1, text<&P::HomePage>},
    {"EXCLUDE"_L1, text<&P::Exclude>},
    {"EXCLUDEPAGES"_L1, text<&P::ExcludePages>},
    {"EXCLUDEREFERERS"_L1, text<&P::ExcludeReferers>},
    {"EXCLUDECOUNTRIES"_L1, text<&P::ExcludeCountries>},
    {"EMAILADDRESS"_L1, text<&P::EmailAddress>},
    {"AUTOARCHIVE"_L1, boolean<&P::AutoArchive>},
    {"AUTOARCHIVEDB"_L1, boolean<&P::AutoArchiveDB>},
    {"AUTOARCHIVEDAYS"_L1, integer<&P::AutoArchiveDays>},
    {"AUTOARCHIVEDAYSDB"_L1, integer<&P::AutoArchiveDaysDB>},
    {"AUTOARCHIVEDAYSDETAILDB"_L1, integer<&P::AutoArchiveDaysDetailDB>},
    {"CHATOPENINGMESSAGE"_L1, decoded<&P::ChatOpeningMessage>},
    {"CHATONLINEMESSAGE"_L1, decoded<&P::ChatOnLineMessage>},
    {"CHATOFFLINEMESSAGE"_L1, decoded<&P::ChatOffLineMessage>},
    {"CHATJAVAFOLDER"_L1, text<&P::ChatJavaFolder>},
    {"CHATVISITORS"_L1, boolean<&P::ChatEnabled>},
    {"CHATMAXOPERATORS"_L1, integer<&P::ChatMaxOperators>},
    {"CHATONLINEGRAPHICPATH"_L1, text<&P::ChatOnLineGraphicPath>},
    {"CHATOFFLINEGRAPHICPATH"_L1, text<&P::ChatOffLineGraphicPath>},
    {"CHATINVITEGRAPHICPATH"_L1, text<&P::ChatInviteGraphicPath>},
    {"CHATINVITECUSTOMGRAPHICPATH"_L1, text<&P::ChatInviteCustomGraphicPath>},
    {"CHATFRAUDGRAPHICPATH"_L1, text<&P::ChatFraudGraphicPath>},
    {"CHATINVITELOCY"_L1, integer<&P::ChatInviteLocY>},
    {"CHATDELETEOPSTATUSFILE"_L1, boolean<&P::ChatDeleteOpStatusFile>},
    {"CHATFORWARDURL"_L1, text<&P::ChatForwardURL>},
    {"CHATNOTANSWEREDAFTER"_L1, integer<&P::ChatNotAnsweredAfter>},
    {"CHATWAITINGSECS1"_L1, waitingSecs<1>},
    {"CHATWAITINGSECS2"_L1, waitingSecs<2>},
    {"CHATWAITINGMSG1"_L1, waitingMsg<1>},
    {"CHATWAITINGMSG2"_L1, waitingMsg<2>},
    {"CHATEMAILAUTO"_L1, boolean<&P::ChatEmailAuto>},
    {"CHATEMAILAUTOVD"_L1, boolean<&P::ChatEmailAutoVD>},
    {"CHATEMAILVISITORTEMPLATE"_L1, decoded<&P::ChatEmailVisitorTemplate>},
    {"CHATSMS"_L1, boolean<&P::ChatSMS>},
    {"CHATLEAVEMESSAGESMS"_L1, boolean<&P::ChatLeaveMessageSMS>},
    {"CHATROTATE"_L1, boolean<&P::ChatRotate>},
    {"CHATSURVEYPRE"_L1, text<&P::ChatSurveyPre>},
    {"CHATSURVEYPOST"_L1, text<&P::ChatSurveyPost>},
    {"CHATSURVEYPOSTURL"_L1, text<&P::ChatSurveyPostURL>},
    {"CHATSURVEYPOSTENABLED"_L1, boolean<&P::ChatSurveyPostEnabled>},
    {"CHATSURVEYPREENABLED"_L1, boolean<&P::ChatSurveyPreEnabled>},
    {"CHATTHEME"_L1, text<&P::ChatTheme>},
    {"CHATLANG"_L1, text<&P::ChatLang>},
    {"CHATPRESELECT"_L1, text<&P::ChatPreSelect>},
    {"CHATBACKGROUNDURL"_L1, text<&P::ChatBackgroundURL>},
    {"CHATWINDOWHEIGHT"_L1, integer<&P::ChatWindowHeight>},
    {"CHATWINDOWWIDTH"_L1, integer<&P::ChatWindowWidth>},
    {"CHATSCHEDULE"_L1, text<&P::ChatSchedule>},
    {"CHATCUSTOMINVITESXML"_L1, text<&P::ChatCustomInvitesXML>},
    {"CHATSKILLRULESXML"_L1, rules<&P::ChatSkillRulesXML>},
    {"CHATTEXTRULESXML"_L1, text<&P::ChatTextRulesXML>},
    {"CHATWRAPUPXML"_L1, text<&P::ChatWrapUpXML>},
    {"CHATSENDTOSTATUS"_L1, integer<&P::ChatSendToStatus>},
    {"CHATSLAWARNING"_L1, integer<&P::ChatSLAWarning>},
    {"CHATSLAERROR"_L1, integer<&P::ChatSLAError>},
    {"CHATSTORAGEOPTION"_L1, text<&P::ChatStorageOption>},
    {"CHATOPERATORPREVIEW"_L1, boolean<&P::ChatOperatorPreview>},
    {"CHATUSEGRAVATAR"_L1, boolean<&P::ChatUseGravatar>},
    {"CHATALLOWFILEUPLOAD"_L1, integer<&P::ChatAllowFileUpload>},
    {"CHATDISABLEFILESEND"_L1, boolean<&P::ChatDisableFileSend>},
    {"CHATREMOVEUPLOADEDFILE"_L1, integer<&P::ChatRemoveUploadedFile>},
    {"CHATREMOVESENTFILE"_L1, integer<&P::ChatRemoveSentFIle>},
    {"CHATFILETYPESFILTER"_L1, text<&P::ChatFileTypesFilter>},
    {"CHATNAMEASKED"_L1, integer<&P::ChatNameAsked>},
    {"CHATPOSITION"_L1, integer<&P::ChatPosition>},
    {"CHATSTYLE"_L1, integer<&P::ChatStyle>},
    {"UTRANSLATION"_L1, boolean<&P::UTranslation>},
    {"UTACCOUNT"_L1, text<&P::UTAccount>},
    {"UTPASSWORD"_L1, text<&P::UTPassword>},
    {"UTDEFAULTLANG"_L1, text<&P::UTDefaultLang>},
    {"COBROWSEACTIVE"_L1, boolean<&P::COBrowseActive>},
    {"COBROWSEUSER"_L1, text<&P::COBrowseUser>},
    {"COBROWSEPASSWORD"_L1, text<&P::COBrowsePassword>},
    {"VIDEOCHATACTIVE"_L1, boolean<&P::VideoChatActive>},
    {"VIDEOCHATUSER"_L1, text<&P::VideoChatUser>},
    {"VIDEOCHATPASSWORD"_L1, text<&P::VideoChatPassword>},
    {"ADMINCONTACT"_L1, text<&P::AdminContact>},
    {"ADMINEMAIL"_L1, text<&P::AdminEmail>},
    {"ADMINNOTES"_L1, text<&P::AdminNotes>},
    {"ADMINDATE"_L1, text<&P::AdminDate>},
};

// Writes one "key=value" line with the value as it stands. Message texts go through codedLine
// instead, because a line break inside a value would end its line early when the text is split
// again.
QString line(QLatin1StringView key, const QString &value)
{
    return QString(key) + u'=' + value + modGlobals::EOL;
}

QString line(QLatin1StringView key, qint64 value)
{
    return line(key, ExtensionMethods::ToString(value));
}

// Beware of passing a plain "..." literal as the value: C++ prefers turning a pointer into bool
// over building a QString, so this overload would be chosen and the text lost.
QString line(QLatin1StringView key, bool value)
{
    return line(key, ExtensionMethods::ToString(value));
}

// Counterpart of the decoded and waitingMsg setters. A field that uses one of them has to be
// written through here, or reading the text back would decode something that was never coded.
QString codedLine(QLatin1StringView key, const QString &value)
{
    return line(key, ExtensionMethods::EncodeBrelvoSetting(value));
}
} // namespace

// Fields whose key does not occur in INIData keep the value they had. When a key occurs twice the
// later line wins, while INIOriginal receives both. The first "=" divides the line: " Name =A=B"
// gives the key NAME and the value "A=B".
void clsSiteProperties::ParseINI()
{
    for (const QString &text : INIData.split(modGlobals::vbLf)) {
        if (text.isEmpty())
            continue;
        // A line without "=" (such as the "[key]" section line) names no setting.
        const qsizetype p = text.indexOf(u'=');
        // A line that starts with "=" gets past this test with an empty key, matches no row and is
        // dropped by the lookup.
        if (p < 0)
            continue;
        // The value stays exactly as sent: blanks, further "=" and a CR before the LF included.
        if (ParseINILine(text.left(p).trimmed().toUpper(), text.mid(p + 1)))
            INIOriginal += text + modGlobals::EOL;
    }
    // Set even when no line was recognised: it tells that the parsing has run, not that a setting
    // was found.
    Loaded = true;
}

// Expects the key already trimmed and in capitals, as ParseINI passes it. The result tells only
// whether the key is known, not whether the value made sense, and decides whether the line goes
// into INIOriginal.
bool clsSiteProperties::ParseINILine(const QString &key, const QString &value)
{
    for (const KeyRule &rule : kKeys) {
        if (key == rule.key) {
            rule.set(*this, value);
            return true;
        }
    }
    // An unknown key is no error: no field changes and the caller goes on with the next line.
    return false;
}

// Built from the fields as they are now, not from INIOriginal, so changes made after parsing are
// included. The mixed-case key names are fine for ParseINI, which ignores their case.
QString clsSiteProperties::INI() const
{
    // Line breaks are evened out once, at the end. There the CR LF pairs must be replaced before
    // the single CRs, or each pair would turn into two line breaks.
    QString ini;
    // No row of kKeys sets SiteKey, so it has to be filled in by other means before this is
    // called.
    ini += u'[' + SiteKey + u']' + modGlobals::EOL;
    ini += line("Name"_L1, Name);
    ini += line("Domain"_L1, Domain);
    ini += line("Type"_L1, Type);
    ini += line("GmtBiasUseDefault"_L1, GMTBiasUseDefault);
    ini += line("GmtBias"_L1, GMTBias);
    ini += line("EmailAddress"_L1, EmailAddress);
    ini += line("CallBackSelectDepartment"_L1, CallBackSelectDepartment);
    ini += line("CallBackSelectOperator"_L1, CallBackSelectOperator);
    ini += line("ChatPreSelect"_L1, ChatPreSelect);
    ini += codedLine("ChatOpeningMessage"_L1, ChatOpeningMessage);
    ini += codedLine("ChatOnLineMessage"_L1, ChatOnLineMessage);
    ini += codedLine("ChatOffLineMessage"_L1, ChatOffLineMessage);
    ini += line("ChatWaitingSecs1"_L1, ChatWaitingSecs[1]);
    ini += line("ChatWaitingSecs2"_L1, ChatWaitingSecs[2]);
    ini += codedLine("ChatWaitingMsg1"_L1, ChatWaitingMsg[1]);
    ini += codedLine("ChatWaitingMsg2"_L1, ChatWaitingMsg[2]);
    ini += line("ChatForwardURL"_L1, ChatForwardURL);
    ini += line("ChatNotAnsweredAfter"_L1, ChatNotAnsweredAfter);
    ini += line("ChatTheme"_L1, ChatTheme);
    ini += line("ChatWindowHeight"_L1, ChatWindowHeight);
    ini += line("ChatWindowWidth"_L1, ChatWindowWidth);
    ini += line("ChatNameAsked"_L1, ChatNameAsked);
    ini += codedLine("ChatEmailVisitorTemplate"_L1, ChatEmailVisitorTemplate);
    ini += line("ChatUseGravatar"_L1, ChatUseGravatar);
    ini += line("ChatStyle"_L1, ChatStyle);
    ini += line("ChatPosition"_L1, ChatPosition);
    ini += line("CallBackEnabled"_L1, CallBackEnabled);
    ini += codedLine("CallBackMessage"_L1, CallBackMessage);
    ini += codedLine("CallBackResponseOn"_L1, CallBackResponseOn);
    ini += codedLine("CallBackResponseOff"_L1, CallBackResponseOff);
    ini += line("UTranslation"_L1, UTranslation);
    ini += line("UTAccount"_L1, UTAccount);
    ini += line("UTPassword"_L1, UTPassword);
    ini += line("UTDefaultLang"_L1, UTDefaultLang);
    // Plain text values may hold line breaks of any kind; the written text has LF only.
    return ini.replace("\r\n"_L1, "\n"_L1).replace(u'\r', u'\n');
}

QString clsSiteProperties::TrackingCode() const
{
    // Globals may be null, so each use below tests it. The port ":8080" is added only to the
    // server name used as a fallback; a GatewayAddress that is set is taken whole, with whatever
    // port it carries.
    const auto &globals = modGlobals::Globals;
    const QString appName = globals ? globals->AppName : QString();
    // The gateway and the domain come from the server and go into a quoted attribute, the domain
    // also into a query.
    const QString gateway = HtmlEscape::Text(!GatewayAddress.isEmpty()
                                                 ? GatewayAddress
                                                 : (globals ? globals->ServerName : QString()) + ":8080"_L1);
    // Percent-encoding comes first, for the query, and HTML escaping second, for the attribute
    // around it: "a&b" becomes "a%26b". The encoded bytes are plain ASCII, so fromLatin1 loses
    // nothing.
    const QString domain = HtmlEscape::Text(QString::fromLatin1(QUrl::toPercentEncoding(Domain)));

    QString code;
    code +=
        "<!-- Embedded "_L1 + appName +
        ": Insert the script below at the point on your page where you want the Click To Chat link to appear -->"_L1 +
        modGlobals::EOL;
    // Loaded without async or defer, so the browser runs this script before the inline one that
    // follows and relies on it.
    code += "<script type='text/javascript' src='http://"_L1 + gateway + "/include.js?domain="_L1 + domain +
            "'></script>"_L1 + modGlobals::EOL;
    code += "<script type='text/javascript' >"_L1 + modGlobals::EOL;
    // Has to stand ahead of the tracking call, so that the variable is already set when the
    // function runs.
    if (TrackingNoChat)
        code += "sBRResponse='';"_L1 + modGlobals::EOL;
    // The typeof test covers a page where include.js did not load: calling an undeclared name
    // would raise a script error there, while typeof merely yields 'undefined'.
    code += "if(typeof sBRTrackPage=='function')sBRTrackPage();"_L1 + modGlobals::EOL;
    code += "</script>"_L1 + modGlobals::EOL;
    code += "<!-- End of embedded "_L1 + appName + " -->"_L1 + modGlobals::EOL;
    return code;
}
