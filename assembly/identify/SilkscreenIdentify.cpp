#include "assembly/identify/SilkscreenIdentify.h"

#include <algorithm>
#include <unordered_set>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Messages.h"
#include "core/AsciiText.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/TextItem.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kSilkIdSection = "Silk Screen Part Identification";

}  // namespace

int RefDesPrefixLength(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsAsciiLetter(text[i]))
        ++i;
    const std::size_t letters = i;
    while (i < text.size() && IsAsciiDigit(text[i]))
        ++i;
    if (letters == 0 || i == letters)
        return 0;
    while (i < text.size() && IsAsciiLetter(text[i]))
        ++i;
    return i == text.size() ? static_cast<int>(letters) : 0;
}

CSSRefDes MakeSilkRefDes(CDbText& item)
{
    CSSRefDes r;
    r.item = &item;
    if (item.GetLineCount() == 1)
        r.text = item.GetLines().front();
    if (const int n = RefDesPrefixLength(r.text); n > 0) {
        r.prefix = r.text.substr(0, static_cast<std::size_t>(n));
        r.hasPrefix = true;
    }
    return r;
}

void CollectSilkRefDes(CLayer& layer, const CLayerTable& design, bool skipExisting, std::vector<CSSRefDes>& list)
{
    std::unordered_set<std::string> named;
    if (skipExisting)
        for (const CPartBlock* part : design.GetPartBlocks())
            named.insert(part->RefDes);
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_TEXT)
            continue;
        CSSRefDes r = MakeSilkRefDes(*static_cast<CDbText*>(slot->item));
        if (r.hasPrefix && !named.count(r.text))
            list.push_back(std::move(r));
    }
}

void SortRefDes(std::vector<CSSRefDes>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const CSSRefDes& a, const CSSRefDes& b) { return CompareNatural(a.text, b.text) < 0; });
}

int RemoveDuplicateRefDes(std::vector<CSSRefDes>& list, CAnalysisErrorList& errors)
{
    if (list.size() < 2)
        return 0;
    std::vector<CSSRefDes> kept;
    kept.reserve(list.size());
    int groups = 0;
    for (std::size_t i = 0; i < list.size();) {
        std::size_t end = i + 1;
        while (end < list.size() && CompareNatural(list[end].text, list[i].text) == 0)
            ++end;
        if (end - i == 1) {
            kept.push_back(std::move(list[i]));
        } else {
            auto* e = new CPISSDuplicate();
            e->refDes = StringId(list[i].text);
            TRct<int> box = TRct<int>::Empty();
            for (std::size_t k = i; k < end; ++k) {
                CAnalysisItemRef ref;
                SetAnalysisItemRefFromItem(ref, list[k].item);
                e->texts.push_back(ref);
                box.Cover(list[k].item->GetExtents());
            }
            e->SetExtents(box);
            errors.Append(e);
            ++groups;
        }
        i = end;
    }
    list = std::move(kept);
    return groups;
}

SilkscreenIdSettings SilkscreenIdSettings::Load(const CLayerTable& design)
{
    SilkscreenIdSettings s;
    const CSettingsFile& settings = AppSettings();
    s.tolerance = settings.GetInt(kSilkIdSection, "Tolerance", 2540);
    s.topOffered = design.FindLayerByType(LT_TOP) && design.FindLayerByType(LT_SILK_TOP);
    s.bottomOffered = design.FindLayerByType(LT_BOTTOM) && design.FindLayerByType(LT_SILK_BOT);
    s.useTop = s.topOffered && settings.GetInt(kSilkIdSection, "Top Layer", 1) != 0;
    s.useBottom = s.bottomOffered && settings.GetInt(kSilkIdSection, "Bottom Layer", 0) != 0;
    s.findAdditional = settings.GetInt(kSilkIdSection, "Find Additional", 0) != 0;
    return s;
}

void SilkscreenIdSettings::Save() const
{
    CSettingsFile& settings = AppSettings();
    settings.PutInt(kSilkIdSection, "Tolerance", tolerance);
    settings.PutInt(kSilkIdSection, "Top Layer", useTop ? 1 : 0);
    settings.PutInt(kSilkIdSection, "Bottom Layer", useBottom ? 1 : 0);
    settings.PutInt(kSilkIdSection, "Find Additional", findAdditional ? 1 : 0);
}

SilkscreenRunStart StartSilkscreenRun(const CLayerTable& design, const SilkscreenIdSettings& settings,
                                      bool skipExisting, CAnalysisErrorList& errors)
{
    SilkscreenRunStart run;
    if (settings.useTop)
        if (CLayer* silk = design.FindLayerByType(LT_SILK_TOP))
            CollectSilkRefDes(*silk, design, skipExisting, run.designators);
    if (settings.useBottom)
        if (CLayer* silk = design.FindLayerByType(LT_SILK_BOT))
            CollectSilkRefDes(*silk, design, skipExisting, run.designators);
    if (run.designators.empty()) {
        run.warning = "No reference designators on silk screen layer(s)!";
        return run;
    }
    SortRefDes(run.designators);
    RemoveDuplicateRefDes(run.designators, errors);
    return run;
}
