/*
 * Hands out one shared flag by reference, false until set.
 */
#include "netshared/NetShared.h"

#include "core/Session.h"

bool& ProcessingBitmapNetlist()
{
    static CSessionValue<bool> on(SessionTier::Domain, "netshared.processingBitmapNetlist", false);
    return *on;
}
