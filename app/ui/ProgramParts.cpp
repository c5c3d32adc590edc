/*
 * Installs the library panel, then the bake setting, on the application.
 */
#include "app/ui/ProgramParts.h"

#include "app/ui/BakeSetting.h"
#include "app/ui/LibraryPanelSetup.h"

void installProgramParts(CDomivoApp& app)
{
    installLibraryPanel(app);
    installBakeSetting(app);
}
