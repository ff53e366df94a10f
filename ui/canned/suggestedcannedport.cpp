#include "ui/canned/suggestedcannedport.h"

#include "core/debugnotes.h"

namespace {

SuggestedCannedWindow *installed = nullptr;
bool noted = false;

} // namespace

void SuggestedCanned::SetWindow(SuggestedCannedWindow *window)
{
    installed = window;
}

void SuggestedCanned::Fill()
{
    if (installed) {
        installed->Fill();
    } else if (!noted) {
        noted = true;
        DebugNotes::Record(QStringLiteral("not built yet: SuggestedCannedWindow::Fill"));
    }
}
