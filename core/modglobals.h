#pragma once
// The program-wide objects. They live for the whole run; the session replaces the
// collections of server data with new empty ones when it ends.
#include <QString>
#include <QStringList>
#include <memory>

#include "core/clsglobals.h"
#include "model/canned.h"
#include "model/chats.h"
#include "model/documents.h"
#include "model/operators.h"
#include "model/sites.h"
#include "model/skills.h"
#include "model/visitors.h"

namespace modGlobals {

extern std::shared_ptr<clsGlobals> Globals;
extern std::shared_ptr<clsSites> Sites;
extern std::shared_ptr<clsVisitors> Visitors;
extern std::shared_ptr<clsChattingVisitors> ChattingVisitors;
extern std::shared_ptr<clsOperators> Operators;
extern std::shared_ptr<clsChatCannedResponses> CannedResponses;
extern std::shared_ptr<clsSkills> SkillGroups;
extern std::shared_ptr<clsUploadedFiles> UploadedFiles;

// Recipient and body of the last e-mail that reached its mail server (the error report's repeat test).
extern QString LastEmailTo;
extern QString LastEmailBody;

// Stop words by initial letter: entries 1 to 26 for a to z; entries 0 and 27 stay empty.
extern QStringList StopWordsAlpha;

// The one-character strings of the protocol and the settings file.
inline const QString vbTab = QStringLiteral("\t");
inline const QString vbCr = QStringLiteral("\r");
inline const QString vbLf = QStringLiteral("\n");
inline const QString vbEscape = QString(QChar(27));

// The program's line ending.
inline const QString EOL = QStringLiteral("\n");

// Creates every program-wide object with its defaults (tests call this for a fresh state).
void CreateObjects();

} // namespace modGlobals
