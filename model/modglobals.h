#pragma once
// The program-wide objects. They live for the whole run; the session replaces the
// collections of server data with new empty ones when it ends.
#include <QString>
#include <QStringList>
#include <memory>

#include "core/stopwords.h"
#include "core/textchars.h"
#include "model/canned.h"
#include "model/chats.h"
#include "model/clsglobals.h"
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

// Creates every program-wide object with its defaults (tests call this for a fresh state).
void CreateObjects();

} // namespace modGlobals
