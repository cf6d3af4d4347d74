/*
 * Walks the lists of a requirement set and hands entries, or properties matched by name, to the
 * caller's functions.
 */
#include "panel/coupons/CouponProps.h"

#include "core/StringTable.h"

void ReadProperties(const pxdb::CReqSetEntry& entry,
                    std::initializer_list<std::pair<std::string_view, CouponPropReader>> readers)
{
    auto& list = const_cast<TList<pxdb::CReqSetProperty*>&>(entry.properties);
    for (auto it = list.GetFirst(); it; ++it) {
        const pxdb::CReqSetProperty* p = *it;
        if (!p || !p->name)
            continue;
        const std::string_view name = StringPtr(p->name);
        for (const auto& r : readers)
            if (r.first == name) {
                r.second(*p);
                // The first reader with a matching name wins, while a property that occurs twice
                // in the entry reaches its reader twice, in list order.
                break;
            }
    }
}

std::string_view EntryName(const pxdb::CReqSetEntry& entry)
{
    // A string view owns no characters, so it must not outlive the name behind it.
    return entry.type ? std::string_view(StringPtr(entry.type)) : std::string_view();
}

void ForEachEntry(const pxdb::CReqSet& set, const std::function<void(const pxdb::CReqSetEntry&)>& fn)
{
    auto& list = const_cast<TList<pxdb::CReqSetEntry*>&>(set.entries);
    for (auto it = list.GetFirst(); it; ++it)
        if (*it)
            fn(**it);
}
