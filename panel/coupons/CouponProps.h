// Reading a coupon's requirement-set entry by property name: each known name goes to its reader,
// every other property is ignored.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "pxdb/stackup/ReqSet.h"

using CouponPropReader = std::function<void(const pxdb::CReqSetProperty&)>;

void ReadProperties(const pxdb::CReqSetEntry& entry,
                    std::initializer_list<std::pair<std::string_view, CouponPropReader>> readers);
// The entry's name ("" without one).
std::string_view EntryName(const pxdb::CReqSetEntry& entry);
// The entries of a set in order (the set's list has no const walk).
void ForEachEntry(const pxdb::CReqSet& set, const std::function<void(const pxdb::CReqSetEntry&)>& fn);

// Layer references kept from one stored coupon: a design has at most 999 layers.
inline constexpr int kMaxCouponLayerRefs = 999;
// Drill layer sets kept per net of a stored propagated D coupon.
inline constexpr int kMaxCouponDrillSets = 64;
