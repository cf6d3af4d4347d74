/*
 * Builds the stack-up tree and answers questions about the requirement sets attached to it. The
 * stack-up, its groups and their layers share one base that holds names, sizes, texts and attached
 * sets, and the overrides carry a call down from the stack-up to groups to layers. Destructors
 * delete downwards in the same way but leave the requirement sets alone, so a set has to be
 * detached with RemoveReqSetRef before its owner deletes it.
 */
#include "pxdb/stackup/StackupModel.h"

#include "core/AsciiText.h"

namespace pxdb {

namespace {

STRID NameId(const char* text) { return text ? StringId(text) : 0; }

}  // namespace

CStackupBase::CStackupBase(const char* nameText, int thickness, int tolPlus, int tolMinus, const char* commentText)
    : name(NameId(nameText)), thickness(thickness), tolPlus(tolPlus), tolMinus(tolMinus),
      comment(commentText ? commentText : "")
{}

CStackupBase::~CStackupBase() = default;

bool CStackupBase::RemoveReqSetRef(CReqSet* reqSet) { return reqSets.RemoveValue(reqSet); }

bool CStackupBase::References(const CReqSet* reqSet) const
{
    for (const CReqSet* s : reqSets)
        if (s == reqSet)
            return true;
    return false;
}

// The attached sets are searched in order without adding, so an entry in a later set is preferred
// to a new one in the first. The kind is checked before a set is made, so a kind out of range
// returns null and leaves no empty default set behind.
CReqSetEntry* CStackupBase::FindReqSetEntry(int kind, STRID type, bool create, TList<CReqSet*>& reqSetList)
{
    for (CReqSet* s : reqSets)
        if (CReqSetEntry* e = s->FindEntry(kind, type, false))
            return e;
    if (!create || kind < 0 || kind >= kReqSetKindCount)
        return nullptr;
    CReqSet* target = reqSets.IsEmpty() ? nullptr : reqSets.GetHead()->value;
    if (!target) {
        const char* own = name ? StringPtr(name) : "";
        target = new CReqSet(StringId(std::string(own ? own : "") + "_SPEC_1"));
        // The list owns the new set and this element only points to it, so it goes into both. For
        // an element named L1 the set is called L1_SPEC_1.
        reqSetList.AddTail(target);
        reqSets.AddTail(target);
    }
    return target->AddEntry(kind, type);
}

CStackupLayer::CStackupLayer(const char* nameText, int thickness, int tolPlus, int tolMinus, int sequence,
                             const char* comment)
    : CStackupBase(nameText, thickness, tolPlus, tolMinus, comment), sequence(sequence)
{}

CStackupGroup::CStackupGroup(const char* nameText, int thickness, int tolPlus, int tolMinus, const char* comment)
    : CStackupBase(nameText, thickness, tolPlus, tolMinus, comment)
{}

CStackupGroup::~CStackupGroup() { layers.DeleteAllObjects(); }

// The layers are cleared too, but their results are dropped: a set attached to a layer alone is
// removed and the call still returns false.
bool CStackupGroup::RemoveReqSetRef(CReqSet* reqSet)
{
    bool removed = CStackupBase::RemoveReqSetRef(reqSet);
    for (CStackupLayer* l : layers)
        l->RemoveReqSetRef(reqSet);
    return removed;
}

CStackup::CStackup(const char* nameText, int thickness, int tolPlus, int tolMinus, unsigned whereMeasured,
                   const char* comment)
    : CStackupBase(nameText, thickness, tolPlus, tolMinus, comment), whereMeasured(whereMeasured)
{}

CStackup::~CStackup() { groups.DeleteAllObjects(); }

// Each group's override passes the call on to its layers, so one call here reaches the whole tree.
// The result again covers only the stack-up's own reference.
bool CStackup::RemoveReqSetRef(CReqSet* reqSet)
{
    bool removed = CStackupBase::RemoveReqSetRef(reqSet);
    for (CStackupGroup* g : groups)
        g->RemoveReqSetRef(reqSet);
    return removed;
}

const char* CStackup::GetWhereMeasuredName() const
{
    switch (whereMeasured) {
    case kMeasuredLaminate:
        return "LAMINATE";
    case kMeasuredMetal:
        return "METAL";
    case kMeasuredMask:
        return "MASK";
    default:
        return "OTHER";
    }
}

bool CStackup::IsReqSetReferenced(const CReqSet* reqSet) const
{
    if (References(reqSet))
        return true;
    for (const CStackupGroup* g : groups) {
        if (g->References(reqSet))
            return true;
        for (const CStackupLayer* l : g->layers)
            if (l->References(reqSet))
                return true;
    }
    return false;
}

void SetWhereMeasured(CStackup* stackup, std::string_view text)
{
    if (!stackup)
        return;
    if (SameNoCase(text, "LAMINATE"))
        stackup->whereMeasured = kMeasuredLaminate;
    else if (SameNoCase(text, "METAL"))
        stackup->whereMeasured = kMeasuredMetal;
    else if (SameNoCase(text, "MASK"))
        stackup->whereMeasured = kMeasuredMask;
    else
        stackup->whereMeasured = kMeasuredOther;
}

// A new set goes to the head of the list, unlike the default set of FindReqSetEntry, which goes to
// the tail.
CReqSet* FindReqSet(TList<CReqSet*>& reqSetList, STRID name, bool create)
{
    for (CReqSet* s : reqSetList)
        if (s->name == name)
            return s;
    if (!create)
        return nullptr;
    auto* s = new CReqSet(name);
    reqSetList.AddHead(s);
    return s;
}

}  // namespace pxdb
