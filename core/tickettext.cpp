/*
 * Builds the text of a ticket as a mail-like message: header lines, an empty line, the body and a
 * line with a single dot. Compose collects the lines in a fixed order, keeps each header value on
 * one line and makes the line ends uniform as its last step. The other functions serve the choice
 * of time zone and country: two fixed lists, built on first use, and a helper that cuts the short
 * label out of a time zone row.
 */
#include "core/tickettext.h"

#include "core/oneline.h"

namespace TicketText {

namespace {

// Every line end CR LF: CR LF pairs and lone CRs become LF first.
QString crlf(QString text)
{
    // The pairs have to go first: if lone CRs were replaced first, "a\r\nb" would turn into
    // "a\n\nb" and gain an empty line. After the second step only LFs are left, so the third
    // cannot double a CR. "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

} // namespace

// Subject, sender, site key and creator get a header line even when their value is empty, while
// the fields written through fieldIfSet drop out. The category and the chat are optional as a
// whole and are read only after a test that they are there.
QString Compose(const Fields &f)
{
    QStringList lines;
    // Values from outside reach a header line only through here. Blanking keeps a value with a
    // line break from ending its line and starting a header of its own: "a\r\nb" becomes "a", two
    // blanks and "b".
    auto field = [&lines](const QString &name, const QString &value) {
        lines << name + QLatin1String(": ") + OneLine::Blanked(value);
    };
    // The test looks at the value before blanking, so a value made only of blanks or control
    // characters still gives a line.
    auto fieldIfSet = [&field](const QString &name, const QString &value) {
        if (!value.isEmpty())
            field(name, value);
    };

    field(QStringLiteral("Subject"), f.subject);
    field(QStringLiteral("From"), f.email);
    field(QStringLiteral("X-Mailer"), QStringLiteral("Brelvo Client"));
    field(QStringLiteral("X-Brelvo-Status"), QStringLiteral("0"));
    // Only an important ticket carries X-Brelvo-priority. In X-Priority, by mail convention, 1 is
    // the highest and 3 is normal.
    if (f.important) {
        field(QStringLiteral("X-Priority"), QStringLiteral("1"));
        field(QStringLiteral("X-Brelvo-priority"), QStringLiteral("5"));
    } else {
        field(QStringLiteral("X-Priority"), QStringLiteral("3"));
    }
    field(QStringLiteral("X-Brelvo-sitekey"), f.siteKey);
    // The presence of chat data alone decides the source, and the same test further down adds the
    // visitor lines, so the two agree.
    field(QStringLiteral("X-Brelvo-source"),
          f.chat ? QStringLiteral("Chat") : QStringLiteral("Brelvo Client"));
    field(QStringLiteral("X-Brelvo-createdby"), f.createdBy);
    if (f.category) {
        field(QStringLiteral("X-Brelvo-category"), f.category->tag);
        field(QStringLiteral("X-Brelvo-categorydesc"), f.category->description);
    }
    fieldIfSet(QStringLiteral("X-Brelvo-topic"), f.topic);
    fieldIfSet(QStringLiteral("X-Brelvo-requesteddept"), f.requestedDept);
    fieldIfSet(QStringLiteral("X-Brelvo-name"), f.name);
    fieldIfSet(QStringLiteral("X-Brelvo-company"), f.company);
    fieldIfSet(QStringLiteral("X-Brelvo-country"), f.country);
    fieldIfSet(QStringLiteral("X-Brelvo-email"), f.email);
    fieldIfSet(QStringLiteral("X-Brelvo-phone"), f.phone);
    fieldIfSet(QStringLiteral("X-Brelvo-timezone"), f.timeZone);
    if (f.chat) {
        const Fields::Chat &c = *f.chat;
        fieldIfSet(QStringLiteral("X-Brelvo-visitorip"), c.visitorIP);
        fieldIfSet(QStringLiteral("X-Brelvo-visitorusername"), c.visitorUserName);
        // A number has no empty state, so 0 and below take that part here and give no line.
        if (c.visitNumber > 0)
            field(QStringLiteral("X-Brelvo-visitorvisitno"), QString::number(c.visitNumber));
        fieldIfSet(QStringLiteral("X-Brelvo-chatuid"), c.chatUID);
        fieldIfSet(QStringLiteral("X-Brelvo-takenbyuser"), c.takenByUser);
        fieldIfSet(QStringLiteral("X-Brelvo-takenbyskillid"), c.takenBySkillId);
        fieldIfSet(QStringLiteral("X-Brelvo-takenbydept"), c.takenByDept);
    }
    // The empty string makes the blank line that separates headers from body. The body goes in
    // without blanking, as its line breaks belong to it, and the dot stands on a line of its own
    // at the end.
    lines << QStringLiteral("Content-type: text/html;") << QStringLiteral("Content-transfer-encoding: 7bit")
          << QString() << f.body << QStringLiteral(".");
    // The conversion runs over the joined text, so breaks inside the body become CR LF along with
    // those between the lines. The join adds nothing behind the last line, so the result ends with
    // the dot and no line end.
    return crlf(lines.join(QLatin1Char('\n')));
}

// Takes what stands between the first character and the first closing bracket: in "(GMT -3:30)
// Newfoundland" the bracket is at 10, so 9 characters from index 1 give "GMT -3:30". The first
// character is dropped without a look at it, so a row has to start with its opening bracket.
QString TimeZoneLabel(const QString &row)
{
    const qsizetype close = row.indexOf(QLatin1Char(')'));
    // Covers a missing bracket (-1) and one at the very front (0). For 0 the length would be -1,
    // which mid takes as everything up to the end.
    if (close < 1)
        return QString();
    return row.mid(1, close - 1);
}

const QStringList &TimeZones()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. Each row starts with a bracketed label that TimeZoneLabel can cut out, and no
    // two rows share a label, so a label leads back to one row. A new row must keep both rules.
    static const QStringList rows{
        QStringLiteral("(Default)"),
        QStringLiteral("(GMT -12:00) Eniwetok, Kwajalein"),
        QStringLiteral("(GMT -11:00) Midway Island, Samoa"),
        QStringLiteral("(GMT -10:00) Hawaii"),
        QStringLiteral("(GMT -9:00) Alaska"),
        QStringLiteral("(GMT -8:00) Pacific Time (US & Canada)"),
        QStringLiteral("(GMT -7:00) Mountain Time (US & Canada)"),
        QStringLiteral("(GMT -6:00) Central Time (US & Canada), Mexico City"),
        QStringLiteral("(GMT -5:00) Eastern Time (US & Canada), Bogota, Lima"),
        QStringLiteral("(GMT -4:00) Atlantic Time (Canada), Caracas, La Paz"),
        QStringLiteral("(GMT -3:30) Newfoundland"),
        QStringLiteral("(GMT -3:00) Brazil, Buenos Aires, Georgetown"),
        QStringLiteral("(GMT -2:00) Mid-Atlantic"),
        QStringLiteral("(GMT -1:00) Azores, Cape Verde Islands"),
        QStringLiteral("(GMT) Western Europe Time, London, Lisbon, Casablanca"),
        QStringLiteral("(GMT +1:00) Brussels, Copenhagen, Madrid, Paris"),
        QStringLiteral("(GMT +2:00) Kaliningrad, South Africa"),
        QStringLiteral("(GMT +3:00) Baghdad, Riyadh, Moscow, St. Petersburg"),
        QStringLiteral("(GMT +3:30) Tehran"),
        QStringLiteral("(GMT +4:00) Abu Dhabi, Muscat, Baku, Tbilisi"),
        QStringLiteral("(GMT +4:30) Kabul"),
        QStringLiteral("(GMT +5:00) Ekaterinburg, Islamabad, Karachi, Tashkent"),
        QStringLiteral("(GMT +5:30) Bombay, Calcutta, Madras, New Delhi"),
        QStringLiteral("(GMT +5:45) Kathmandu"),
        QStringLiteral("(GMT +6:00) Almaty, Dhaka, Colombo"),
        QStringLiteral("(GMT +7:00) Bangkok, Hanoi, Jakarta"),
        QStringLiteral("(GMT +8:00) Beijing, Perth, Singapore, Hong Kong"),
        QStringLiteral("(GMT +9:00) Tokyo, Seoul, Osaka, Sapporo, Yakutsk"),
        QStringLiteral("(GMT +9:30) Adelaide, Darwin"),
        QStringLiteral("(GMT +10:00) Eastern Australia, Guam, Vladivostok"),
        QStringLiteral("(GMT +11:00) Magadan, Solomon Islands, New Caledonia"),
        QStringLiteral("(GMT +12:00) Auckland, Wellington, Fiji, Kamchatka"),
    };
    return rows;
}

// The nine countries at the top appear again in the full list, so a name can stand at two
// positions. A search from the front finds the upper one, and two different row numbers can mean
// the same country.
const QStringList &Countries()
{
    // The common countries first; the full list after them keeps "Austria" ahead of "Australia".
    static const QStringList rows{
        "United States",
        "United Kingdom",
        "France",
        "Germany",
        "Spain",
        "Italy",
        "Netherlands",
        "Canada",
        "Australia",
        // A
        "Afghanistan",
        "Albania",
        "Algeria",
        "American Samoa",
        "Andorra",
        "Anguilla",
        "Antarctica",
        "Antigua and Barbuda",
        "Argentina",
        "Armenia",
        "Aruba",
        "Austria",
        "Australia",
        "Azerbaijan",
        // B
        "Bahamas",
        "Bahrain",
        "Bangladesh",
        "Barbados",
        "Belarus",
        "Belgium",
        "Belize",
        "Benin",
        "Bermuda",
        "Bhutan",
        "Bolivia",
        "Botswana",
        "Bouvet Island",
        "Brazil",
        "British Indian Ocean Territory",
        "Brunei Darussalam",
        "Bulgaria",
        "Burkina Faso",
        "Burundi",
        // C
        "Cambodia",
        "Cameroon",
        "Canada",
        "Cape Verde",
        "Cayman Islands",
        "Central African Republic",
        "Chad",
        "Chile",
        "China",
        "Christmas Island",
        "Cocos (Keeling) Islands",
        "Colombia",
        "Comoros",
        "Congo",
        "Cook Islands",
        "Costa Rica",
        "Cote D'Ivoire",
        "Croatia (local name: Hrvatska)",
        "Cyprus",
        "Czech Republic",
        // D
        "Denmark",
        "Djibouti",
        "Dominica",
        "Dominican Republic",
        // E
        "East Timor",
        "Ecuador",
        "Egypt",
        "El Salvador",
        "Equatorial Guinea",
        "Eritrea",
        "Estonia",
        "Ethiopia",
        // F
        "Falkland Islands (Malvinas)",
        "Faroe Islands",
        "Fiji",
        "Finland",
        "France",
        "France - Metropolitan",
        "French Guiana",
        "French Polynesia",
        "French Southern Territories",
        // G
        "Gabon",
        "Gambia",
        "Georgia",
        "Germany",
        "Ghana",
        "Gibraltar",
        "Greece",
        "Greenland",
        "Grenada",
        "Guadeloupe",
        "Guam",
        "Guatemala",
        "Guinea",
        "Guinea-Bissau",
        "Guyana",
        // H
        "Haiti",
        "Heard and Mc Donald Islands",
        "Honduras",
        "Hong Kong",
        "Hungary",
        // I
        "Iceland",
        "India",
        "Indonesia",
        "Ireland",
        "Israel",
        "Italy",
        // J
        "Jamaica",
        "Japan",
        "Jordan",
        // K
        "Kazakhstan",
        "Kenya",
        "Kiribati",
        "Korea - Republic of",
        "Kuwait",
        "Kyrgyzstan",
        // L
        "Lao People's Democratic Republic",
        "Latvia",
        "Lebanon",
        "Lesotho",
        "Liberia",
        "Liechtenstein",
        "Lithuania",
        "Luxembourg",
        // M
        "Macau",
        "Macedonia - the former Yugoslav Republic of",
        "Madagascar",
        "Malawi",
        "Malaysia",
        "Maldives",
        "Mali",
        "Malta",
        "Marshall Islands",
        "Martinique",
        "Mauritania",
        "Mauritius",
        "Mayotte",
        "Mexico",
        "Micronesia - Federated States of",
        "Moldova - Republic of",
        "Monaco",
        "Mongolia",
        "Montserrat",
        "Morocco",
        "Mozambique",
        "Myanmar",
        // N
        "Namibia",
        "Nauru",
        "Nepal",
        "Netherlands",
        "Netherlands Antilles",
        "New Caledonia",
        "New Zealand",
        "Nicaragua",
        "Niger",
        "Nigeria",
        "Niue",
        "Norfolk Island",
        "Northern Mariana Islands",
        "Norway",
        // O
        "Oman",
        // P
        "Pakistan",
        "Palau",
        "Panama",
        "Papua New Guinea",
        "Paraguay",
        "Peru",
        "Philippines",
        "Pitcairn",
        "Poland",
        "Portugal",
        "Puerto Rico",
        // Q
        "Qatar",
        // R
        "Reunion",
        "Romania",
        "Russian Federation",
        "Rwanda",
        // S
        "Saint Kitts and Nevis",
        "Saint Lucia",
        "Saint Vincent and the Grenadines",
        "Samoa",
        "San Marino",
        "Sao Tome and Principe",
        "Saudi Arabia",
        "Senegal",
        "Seychelles",
        "Sierra Leone",
        "Singapore",
        "Slovakia (Slovak Republic)",
        "Slovenia",
        "Solomon Islands",
        "Somalia",
        "South Africa",
        "Spain",
        "Sri Lanka",
        "St. Helena",
        "St. Pierre and Miquelon",
        "Sudan",
        "Suriname",
        "Svalbard and Jan Mayen Islands",
        "Swaziland",
        "Sweden",
        "Switzerland",
        // T
        "Taiwan",
        "Tajikistan",
        "Tanzania - United Republic of",
        "Thailand",
        "Togo",
        "Tokelau",
        "Tonga",
        "Trinidad and Tobago",
        "Tunisia",
        "Turkey",
        "Turkmenistan",
        "Turks and Caicos Islands",
        "Tuvalu",
        // U
        "Uganda",
        "Ukraine",
        "United Arab Emirates",
        "United Kingdom",
        "United States",
        "United States Minor Outlying Islands",
        "Uruguay",
        "Uzbekistan",
        // V
        "Vanuatu",
        "Vatican City State (Holy See)",
        "Venezuela",
        "Viet Nam",
        "Virgin Islands (British)",
        "Virgin Islands (U.S.)",
        // W
        "Wallis And Futuna Islands",
        "Western Sahara",
        // Y
        "Yemen",
        "Yugoslavia",
        // Z
        "Zaire",
        "Zambia",
        "Zimbabwe",
    };
    return rows;
}

} // namespace TicketText
