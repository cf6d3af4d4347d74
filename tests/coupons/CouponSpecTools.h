// What the coupon tests look at: a layer's items of a type, a property of a stored coupon, and
// whether two stored coupons say the same.
#pragma once

#include <vector>

#include "core/TList.h"
#include "pxdb/stackup/ReqSet.h"

class CDbItem;
class CLayer;

namespace pxtest {

// Live items of the type (19: every type) in layer order.
std::vector<CDbItem*> ItemsOf(const CLayer* layer, int type);
// The first property of that name in the first entry of that name; null when none.
const pxdb::CReqSetProperty* FindProp(const pxdb::CReqSet& set, const char* entry, const char* property);
// Same name, the same entries in order (kind, name, properties equal).
bool SameReqSet(const pxdb::CReqSet& a, const pxdb::CReqSet& b);
void DeleteSets(TList<pxdb::CReqSet*>& sets);

}  // namespace pxtest
