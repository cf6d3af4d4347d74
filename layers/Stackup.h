// The design's stack-up and its list of requirement sets: one of each per running program,
// cleared together by the design reset and the session reset. The list operations here keep
// the two consistent (a requirement set nothing refers to any more is deleted with its layer).
#pragma once

#include <string>

#include "core/StringTable.h"
#include "core/TList.h"
#include "pxdb/stackup/StackupModel.h"

class CLayer;

// The design's stack-up (null when it has none).
pxdb::CStackup* DesignStackup();
// Replaces it (ownership passes; the old one is deleted, its requirement sets stay).
void SetDesignStackup(pxdb::CStackup* stackup);
// Hands the stack-up over to the caller (null when there is none); the design has none after.
pxdb::CStackup* ReleaseDesignStackup();
// The design's requirement sets, which own the CReqSet objects.
TList<pxdb::CReqSet*>& DesignReqSets();
// Deletes the stack-up and every requirement set.
void ResetDesignStackup();
// The temporary file that keeps the model while a dialog runs ("" when none); a session value.
std::string& StackupTempFileSlot();

// The first requirement set of that name; a new empty one at the head of the list when none and asked.
pxdb::CReqSet* FindReqSet(STRID name, bool create);
// FindReqSet(name, true), attached to the stack-up's own references when not there yet.
pxdb::CReqSet* AttachReqSetToStackup(STRID name);
bool IsReqSetReferenced(const pxdb::CReqSet* reqSet);
// The element's entry, making its default requirement set in the design's list when asked.
pxdb::CReqSetEntry* FindReqSetEntry(pxdb::CStackupBase* element, int kind, STRID type, bool create);
// Removes the entries of the kind (and type when not 0) from the named requirement set.
void RemoveReqSetEntries(STRID reqSetName, int kind, STRID type);

// Removes the design layer's stack-up layers and CAD layer names from every group, deleting the
// requirement sets only they used; true when a stack-up layer was removed.
bool RemoveLayerFromStackup(const CLayer* layer);

// Deletes the impedance entries of the requirement set; an emptied requirement set is detached and
// deleted when there is a stack-up.
void DeleteImpedanceReqSet(pxdb::CReqSet* reqSet);
void DeleteImpedanceReqSets();
// Deletes the coupon requirement sets (detached from the stack-up first).
void DeleteCouponReqSets();
// Detaches a requirement set from the stack-up, takes it out of the list and deletes it.
void DeleteReqSet(pxdb::CReqSet* reqSet);

// The navigator's layer branch and stack-up tree are rebuilt (layers/NavigatorUpdates.h), and the
// layer table's listeners told.
void UpdateNavigatorLayers();
void UpdateNavigatorStackup();
