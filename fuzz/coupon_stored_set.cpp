// Coupons from requirement sets: the input is a requirement set as text (the first byte picks the
// coupon type and the display units), a coupon of the type is built from it, writes its set, is
// built again from what it wrote and writes again; the two written sets are the same.
//
// Input lines: "N <set name>", "E <kind 0-9> <entry type>", "P <name>|<value>|<unit>|<text>|<layer>".
// Types whose constructor is registered (panel/coupons/CouponTypes.cpp) use it; for the others the
// shared parts of the base (identity, layer references, tool/land pairs) make the round trip. A
// propagated D coupon whose check fails writes no set, as it always has.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/ToolLand.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

// Long inputs say nothing more about the reading; they only slow the run.
constexpr size_t kMaxLines = 400;

std::vector<std::string_view> Fields(std::string_view s, char sep)
{
    std::vector<std::string_view> out;
    size_t from = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            out.push_back(s.substr(from, i - from));
            from = i + 1;
        }
    return out;
}

void ReadInput(std::string_view text, pxdb::CReqSet& set)
{
    pxfuzz::Lines lines(text);
    pxdb::CReqSetEntry* entry = nullptr;
    std::string line;
    for (size_t n = 0; n < kMaxLines && lines.Next(line); ++n) {
        if (line.size() < 2)
            continue;
        const std::string_view rest = std::string_view(line).substr(2);
        if (line[0] == 'N') {
            set.name = StringId(rest);
        } else if (line[0] == 'E' && !rest.empty()) {
            entry = set.AddEntry(rest[0] - '0', rest.size() > 2 ? StringId(rest.substr(2)) : 0);
        } else if (line[0] == 'P' && entry) {
            const std::vector<std::string_view> f = Fields(rest, '|');
            pxdb::CReqSetProperty p;
            p.name = StringId(f[0]);
            double v = 0;
            if (f.size() > 1 && ParseNumber(f[1], v))
                p.value = v;
            long long unit = 0;
            if (f.size() > 2 && ParseInteger(f[2], unit) && unit >= 0 && unit < 64)
                p.unit = static_cast<int>(unit);
            if (f.size() > 3 && !f[3].empty())
                p.text = StringId(f[3]);
            if (f.size() > 4 && !f[4].empty())
                p.layerOrGroupRef = StringId(f[4]);
            entry->AddProperty(p);
        }
    }
}

bool SameSet(const pxdb::CReqSet& a, const pxdb::CReqSet& b)
{
    if (a.name != b.name || a.entries.GetCount() != b.entries.GetCount())
        return false;
    auto ib = b.entries.begin();
    for (const pxdb::CReqSetEntry* ea : a.entries) {
        const pxdb::CReqSetEntry* eb = *ib++;
        if (ea->GetKind() != eb->GetKind() || ea->type != eb->type ||
            ea->properties.GetCount() != eb->properties.GetCount())
            return false;
        auto pb = eb->properties.begin();
        for (const pxdb::CReqSetProperty* pa : ea->properties)
            if (!(*pa == **pb++))
                return false;
    }
    return true;
}

std::string Describe(const pxdb::CReqSet& s)
{
    std::string out = std::string(s.name ? StringPtr(s.name) : "") + ":";
    for (const pxdb::CReqSetEntry* e : s.entries) {
        out += " [" + std::to_string(e->GetKind()) + " " + (e->type ? StringPtr(e->type) : "");
        for (const pxdb::CReqSetProperty* p : e->properties)
            out += " " + std::string(PropertyName(*p)) + "=" + std::to_string(p->value) + "/" + PropertyText(*p);
        out += "]";
    }
    return out;
}

// The base's own parts for a type not built yet: identity, layer references, tool/land pairs.
class CBaseParts final : public CCoupon {
public:
    CBaseParts(int type, CCouponDesign* design, const pxdb::CReqSet& set) : CCoupon(-1, design, type), m_type(type)
    {
        if (!ReadIdentity(set))
            return;
        bool first = true;
        for (const pxdb::CReqSetEntry* e : set.entries) {
            if (first) {
                first = false;
                continue;
            }
            const char* type = e->type ? StringPtr(e->type) : "";
            if (std::string_view(type) == "Layer Reference") {
                bool single = false;
                for (const pxdb::CReqSetProperty* p : e->properties)
                    single = single || PropertyName(*p) == "Usage";
                m_refs.push_back({ReadLayerReference(*e, Layers()), single});
            } else if (std::string_view(type) == "Tool Land") {
                m_pairs.push_back(ReadToolLandEntry(*e));
            }
        }
    }
    int GetType() const override { return m_type; }
    bool Check(std::string& message) override
    {
        message.clear();
        for (const SToolLand& p : m_pairs) {
            std::string m;
            if (!CheckToolLand(p, 100 * 2540000, m))
                AppendMessage(message, m);
        }
        return message.empty();
    }
    bool Generate() override { return false; }
    pxdb::CReqSet* WriteSpec(TList<pxdb::CReqSet*>& sets) override
    {
        pxdb::CReqSet* set = BeginStoredSet(sets, nullptr);
        for (const auto& [info, single] : m_refs)
            MakeLayerReferenceEntry(*set, info, Layers(), "Layer Reference", single);
        for (const SToolLand& p : m_pairs)
            MakeToolLandEntry(*set, p, "Tool Land");
        return set;
    }
    bool UsesLayer(int) override { return false; }

private:
    int m_type;
    std::vector<std::pair<SCouponLayerInfo, bool>> m_refs;
    std::vector<SToolLand> m_pairs;
};

std::unique_ptr<CCoupon> Build(int type, CCouponDesign& design, const pxdb::CReqSet& set)
{
    if (CouponFactory(type).fromStored)
        return std::unique_ptr<CCoupon>(CouponFactory(type).fromStored(&design, set));
    return std::make_unique<CBaseParts>(type, &design, set);
}

void DeleteAll(TList<pxdb::CReqSet*>& sets)
{
    for (pxdb::CReqSet* s : sets)
        delete s;
    sets.RemoveAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const int type = mode % 4;
    GetDesignEnv().Units = (mode / 4) % 2 ? kUnitMillimetre : kUnitInch;

    // An eight-layer board with its drill layer; the coupon design mirrors it.
    CApertureList apertures(false);
    CLayerTable board(&apertures);
    board.Reset(0);
    board.InitAllLayers(false);
    for (int i = 0; i < 8; ++i) {
        board.GetLayer(i)->Type = i == 0 ? LT_TOP : i == 7 ? LT_BOTTOM : LT_INNER;
        board.GetLayer(i)->LyrName = "L" + std::to_string(i + 1);
    }
    board.GetLayer(8)->Type = LT_NC;
    board.GetLayer(8)->LyrName = "Drill";
    CCouponDesign design;
    pxfuzz::Require(PrepareCouponDesign(design, board, 8, nullptr), "the coupon design cannot be prepared");

    pxdb::CReqSet input;
    ReadInput(pxfuzz::AsText(data, size), input);
    std::unique_ptr<CCoupon> coupon = Build(type, design, input);
    if (!coupon)
        return 0;
    std::string message;
    const bool valid = coupon->Check(message);
    TList<pxdb::CReqSet*> first, second;
    pxdb::CReqSet* written = coupon->WriteSpec(first);
    // The propagated D coupon writes nothing while its check fails.
    if (!written && !valid && type == kCouponPropagatedD)
        return 0;
    pxfuzz::Require(written && CouponTypeOfReqSet(*written) == type, "a coupon writes no set of its type", message);
    std::unique_ptr<CCoupon> again = Build(type, design, *written);
    pxfuzz::Require(again != nullptr, "a written coupon set does not build a coupon", Describe(*written));
    again->Check(message);
    pxdb::CReqSet* rewritten = again->WriteSpec(second);
    pxfuzz::Require(rewritten && SameSet(*written, *rewritten), "a coupon set differs after a rebuild",
                    Describe(*written), rewritten ? Describe(*rewritten) : std::string());
    DeleteAll(first);
    DeleteAll(second);
    return 0;
}
