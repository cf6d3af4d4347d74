#include "app/PrintSettings.h"

#include "core/Session.h"

tagPRINTSETTINGS& MacroPrintSettings()
{
    static CSessionValue<tagPRINTSETTINGS> v(SessionTier::AppServices, "app.printSettings");
    return *v;
}
