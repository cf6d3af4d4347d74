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

bool CStackupBase::RemoveSpecRef(CSpec* spec) { return specs.RemoveValue(spec); }

bool CStackupBase::References(const CSpec* spec) const
{
    for (const CSpec* s : specs)
        if (s == spec)
            return true;
    return false;
}

CSpecEntry* CStackupBase::FindSpecEntry(int kind, STRID type, bool create, TList<CSpec*>& specList)
{
    for (CSpec* s : specs)
        if (CSpecEntry* e = s->FindEntry(kind, type, false))
            return e;
    if (!create || kind < 0 || kind >= kSpecKindCount)
        return nullptr;
    CSpec* target = specs.IsEmpty() ? nullptr : specs.GetHead()->value;
    if (!target) {
        const char* own = name ? StringPtr(name) : "";
        target = new CSpec(StringId(std::string(own ? own : "") + "_SPEC_1"));
        specList.AddTail(target);
        specs.AddTail(target);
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

bool CStackupGroup::RemoveSpecRef(CSpec* spec)
{
    bool removed = CStackupBase::RemoveSpecRef(spec);
    for (CStackupLayer* l : layers)
        l->RemoveSpecRef(spec);
    return removed;
}

CStackup::CStackup(const char* nameText, int thickness, int tolPlus, int tolMinus, unsigned whereMeasured,
                   const char* comment)
    : CStackupBase(nameText, thickness, tolPlus, tolMinus, comment), whereMeasured(whereMeasured)
{}

CStackup::~CStackup() { groups.DeleteAllObjects(); }

bool CStackup::RemoveSpecRef(CSpec* spec)
{
    bool removed = CStackupBase::RemoveSpecRef(spec);
    for (CStackupGroup* g : groups)
        g->RemoveSpecRef(spec);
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

bool CStackup::IsSpecReferenced(const CSpec* spec) const
{
    if (References(spec))
        return true;
    for (const CStackupGroup* g : groups) {
        if (g->References(spec))
            return true;
        for (const CStackupLayer* l : g->layers)
            if (l->References(spec))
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

CSpec* FindSpec(TList<CSpec*>& specList, STRID name, bool create)
{
    for (CSpec* s : specList)
        if (s->name == name)
            return s;
    if (!create)
        return nullptr;
    auto* s = new CSpec(name);
    specList.AddHead(s);
    return s;
}

}  // namespace pxdb
