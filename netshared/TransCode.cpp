/*
 * Keeps one item list per session domain and refills it by a window scan, using a browse built
 * from the current select filter and widened to crossing items.
 */
#include "netshared/TransCode.h"

#include <climits>

#include "core/Session.h"

CDbSelectedList& TransCodeItems()
{
    static CSessionValue<CDbSelectedList> items(SessionTier::Domain, "netlist.transCodeItems");
    return *items;
}

int CollectTransCodeItems(const TRct<int>& window)
{
    CDbSelectedList& list = TransCodeItems();
    // Earlier results go first, so the returned count covers this scan alone.
    list.clear();
    CDbBrowse browse(CurrentSelectFilter());
    // Items that only cross the window belong to it as well.
    browse.mode |= FILTER_MODE_CROSSING;
    browse.WindowScan(window, &list, true);
    return static_cast<int>(list.size());
}

TRct<int> WholePlane() { return TRct<int>(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }
