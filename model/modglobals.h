#pragma once
// The program-wide objects. They live for the whole run; the session replaces the
// collections of server data with new empty ones when it ends. Only the pointers are declared
// here: a file that uses one of the objects includes its model header itself.
#include <QString>
#include <memory>

class clsChatCannedResponses;
class clsChattingVisitors;
class clsGlobals;
class clsOperators;
class clsSites;
class clsSkills;
class clsUploadedFiles;
class clsVisitors;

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
