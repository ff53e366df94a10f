/*
 * Copies the server's operator profile and shared settings into the program-wide globals.
 * UpdateNamedUser applies whichever fields arrived and then arms or stops the password timer,
 * whose tick runs the supplied prompt. UpdateServerSentSettings cuts its data at ESC and passes
 * the second part on to CannedResponses. Globals and CannedResponses must therefore exist before a
 * record arrives.
 */
#include "session/operatorprofile.h"

#include <QStringList>
#include <algorithm>
#include <limits>

#include "core/debugnotes.h"
#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "core/textchars.h"
#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

namespace {

// Zero-based positions after the split at TAB; their order is the wire order.
enum NamedUserField {
    AdminField = 0,
    NameField,
    DepartmentField,
    EmailField,
    PhoneField,
    SMSField,
    TitleField,
    MaxChatsField,
    // field 8 is not used by the client
    SupervisorField = 9,
    PasswordResetField,
};

} // namespace

OperatorProfile::OperatorProfile(QTimer &passwordChangeTimer, QObject *parent)
    : QObject(parent)
    , PasswordChangeTimer(passwordChangeTimer)
{
    PasswordChangeTimer.setSingleShot(true);
    PasswordChangeTimer.setInterval(PasswordChangeDelayMs);
    connect(&PasswordChangeTimer, &QTimer::timeout, this, &OperatorProfile::PasswordChangeTimer_Action);
}

void OperatorProfile::UpdateNamedUser(const QString &data)
{
    clsGlobals &g = *modGlobals::Globals;
    const QStringList fields = data.split(QLatin1Char('\t'));
    const auto has = [&](int field) { return field < fields.size(); };

    // An older or changed server may send fewer fields: what is missing keeps its value.
    if (!has(MaxChatsField))
        DebugNotes::Record(QStringLiteral("@NAMEDUSER: short record (%1 of at least 8 fields); the missing "
                                          "ones were left as they were")
                               .arg(fields.size()));

    if (has(AdminField))
        g.Admin = ExtensionMethods::ToBoolean(fields[AdminField]);
    // An empty field still counts as present: with CanChangeName off it blanks the name.
    if (has(NameField) && (g.MyName.isEmpty() || !g.CanChangeName))
        g.MyName = fields[NameField];
    if (has(DepartmentField) && (g.MyDepartment.isEmpty() || !g.CanChangeName))
        g.MyDepartment = fields[DepartmentField];
    if (has(EmailField))
        g.MyEmail = fields[EmailField];
    if (has(PhoneField))
        g.MyPhone = fields[PhoneField];
    if (has(SMSField))
        g.MySMS = fields[SMSField];
    if (has(TitleField))
        g.MyTitle = fields[TitleField];
    if (has(MaxChatsField)) {
        // Clamped before narrowing, so 3000000000 becomes 2147483647 instead of wrapping to a
        // negative number.
        g.MaxChats =
            int(std::clamp<qint64>(leadingInt(fields[MaxChatsField]), std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
        // The server's limit, when it sets one, is the operator's automatic-busy limit.
        if (g.MaxChats > 0) {
            g.AutoBusyNumber = g.MaxChats;
            g.AutoBusy = true;
        }
    }
    if (has(SupervisorField))
        g.Supervisor = ExtensionMethods::ToBoolean(fields[SupervisorField]);
    if (has(PasswordResetField))
        g.PasswordResetRequired = ExtensionMethods::ToBoolean(fields[PasswordResetField]);

    // Tests the stored flag, not the field, so a short record goes by the earlier value. Another
    // start restarts the delay: two records within a second give one prompt.
    if (g.PasswordResetRequired)
        PasswordChangeTimer.start();
    else
        PasswordChangeTimer.stop();
}

void OperatorProfile::UpdateServerSentSettings(const QString &data)
{
    const qsizetype escape = data.indexOf(modGlobals::vbEscape);
    if (escape < 0) {
        // Links alone: the canned responses the server sent before stay.
        modGlobals::Globals->LinksSentFromServer = data;
        return;
    }
    modGlobals::Globals->LinksSentFromServer = data.left(escape);
    const QString rest = data.mid(escape + 1);
    // A second ESC ends the responses: "A ESC B ESC C" gives links A and responses B. Without one,
    // indexOf returns -1 and left(-1) keeps the whole rest.
    modGlobals::CannedResponses->Update(rest.left(rest.indexOf(modGlobals::vbEscape)));
}

void OperatorProfile::PasswordChangeTimer_Action()
{
    PasswordChangeTimer.stop();
    if (passwordPrompt)
        passwordPrompt();
}
