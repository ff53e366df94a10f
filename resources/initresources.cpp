#include "resources/initresources.h"

#include <QtGlobal>

void InitResources()
{
    static const bool registered = [] {
        // One line per resources/*.qrc: a file missing here shows no picture where it is named.
        Q_INIT_RESOURCE(about);
        Q_INIT_RESOURCE(appicon);
        Q_INIT_RESOURCE(canned);
        Q_INIT_RESOURCE(lists);
        Q_INIT_RESOURCE(preferences);
        Q_INIT_RESOURCE(sounds);
        Q_INIT_RESOURCE(toolbar);
        return true;
    }();
    Q_UNUSED(registered);
}
