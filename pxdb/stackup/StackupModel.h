// The board's stack-up: the stack-up, its groups and their layers, each with a thickness,
// tolerances, texts and the requirement sets attached to it. A stack-up layer names the design
// layer it stands for. The stack-up owns its groups, a group its layers and CAD layer names;
// nobody here owns a requirement set (the design's list does).
#pragma once

#include <string>
#include <string_view>

#include "core/StringTable.h"
#include "core/TList.h"
#include "pxdb/PxdbExport.h"
#include "pxdb/stackup/ReqSet.h"

namespace pxdb {

class PXDB_API CStackupBase {
public:
    CStackupBase(const char* nameText, int thickness, int tolPlus, int tolMinus, const char* commentText);
    CStackupBase(const CStackupBase&) = delete;
    CStackupBase& operator=(const CStackupBase&) = delete;
    virtual ~CStackupBase();

    // Drops the first reference to the requirement set here (and, for a group or the stack-up,
    // in everything below); true when this element had one.
    virtual bool RemoveReqSetRef(CReqSet* reqSet);
    TIter<CReqSet*> GetFirstReqSet() { return reqSets.GetFirst(); }
    // The first entry of the kind (and type when not 0) among the attached requirement sets; when
    // none and asked, one is added to the first attached requirement set, or to a new default one
    // ("<name>_SPEC_1") appended to `reqSetList` and attached here.
    CReqSetEntry* FindReqSetEntry(int kind, STRID type, bool create, TList<CReqSet*>& reqSetList);
    bool References(const CReqSet* reqSet) const;

    STRID name = 0;
    int thickness = 0;
    int tolPlus = 0;
    int tolMinus = 0;
    std::string comment;
    std::string matDes;
    TList<CReqSet*> reqSets;
};

class PXDB_API CStackupLayer : public CStackupBase {
public:
    CStackupLayer(const char* nameText, int thickness, int tolPlus, int tolMinus, int sequence, const char* comment);
    int sequence = 0;  // 1-based within its group; 0: none
};

class PXDB_API CStackupGroup : public CStackupBase {
public:
    CStackupGroup(const char* nameText, int thickness, int tolPlus, int tolMinus, const char* comment);
    ~CStackupGroup() override;
    bool RemoveReqSetRef(CReqSet* reqSet) override;
    TIter<CStackupLayer*> GetFirstLayer() { return layers.GetFirst(); }

    TList<CStackupLayer*> layers;
    TList<std::string> cadLayerRefs;
};

enum WhereMeasured : unsigned {
    kMeasuredNone = 0,
    kMeasuredLaminate = 1,
    kMeasuredMetal,
    kMeasuredMask,
    kMeasuredOther
};

class PXDB_API CStackup : public CStackupBase {
public:
    CStackup(const char* nameText, int thickness, int tolPlus, int tolMinus, unsigned whereMeasured,
             const char* comment);
    ~CStackup() override;
    bool RemoveReqSetRef(CReqSet* reqSet) override;
    TIter<CStackupGroup*> GetFirstGroup() { return groups.GetFirst(); }
    // "LAMINATE", "METAL", "MASK"; "OTHER" for anything else.
    const char* GetWhereMeasuredName() const;
    // True when the stack-up, a group or a layer has the requirement set attached.
    bool IsReqSetReferenced(const CReqSet* reqSet) const;
    CStackupGroup* FirstGroup() const { return groups.IsEmpty() ? nullptr : groups.GetHead()->value; }

    unsigned whereMeasured = kMeasuredLaminate;
    TList<CStackupGroup*> groups;
};

// Compared without case: LAMINATE 1, METAL 2, MASK 3, anything else 4.
PXDB_API void SetWhereMeasured(CStackup* stackup, std::string_view text);

// The first requirement set of the list with that name; when none and asked, a new empty one put
// at the head of the list.
PXDB_API CReqSet* FindReqSet(TList<CReqSet*>& reqSetList, STRID name, bool create);

}  // namespace pxdb
