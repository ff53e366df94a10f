/*
 * Defines the shared pointers through which the model's objects are reached. They start out null,
 * so CreateObjects() must run before code that dereferences one, as clsOperator::ChattingToNames()
 * does with ChattingVisitors.
 */
#include "model/modglobals.h"

#include "model/chatcannedresponses.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "model/skills.h"
#include "model/uploadedfiles.h"
#include "model/visitors.h"

namespace modGlobals {

std::shared_ptr<clsGlobals> Globals;
std::shared_ptr<clsSites> Sites;
std::shared_ptr<clsVisitors> Visitors;
std::shared_ptr<clsChattingVisitors> ChattingVisitors;
std::shared_ptr<clsOperators> Operators;
std::shared_ptr<clsChatCannedResponses> CannedResponses;
std::shared_ptr<clsSkills> SkillGroups;
std::shared_ptr<clsUploadedFiles> UploadedFiles;

QString LastEmailTo;
QString LastEmailBody;

// Calling it again swaps in new objects; an old one lives on only while someone else still holds a
// shared_ptr to it.
void CreateObjects()
{
    // Order matters: the collections' constructors may read Globals.
    Globals = std::make_shared<clsGlobals>();
    Sites = std::make_shared<clsSites>();
    Visitors = std::make_shared<clsVisitors>();
    ChattingVisitors = std::make_shared<clsChattingVisitors>();
    Operators = std::make_shared<clsOperators>();
    CannedResponses = std::make_shared<clsChatCannedResponses>();
    SkillGroups = std::make_shared<clsSkills>();
    UploadedFiles = std::make_shared<clsUploadedFiles>();
}

} // namespace modGlobals
