#include "stencil/steps/StepMarks.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/Log.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

bool MacroRuns() { return GetDesignEnv().MacroRunning != 0; }

void Warn(std::string_view caption, std::string_view text) { UiPort().ShowMessage(MsgOk | MsgIconWarning, caption, text); }

// The flashes of a layer sorted by x: a step area visits only those within its extents' x range,
// so a pass costs (flashes + areas) times a logarithm plus the flashes near each area.
class CFlashIndex {
public:
    explicit CFlashIndex(CLayer& layer)
    {
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
            CItemSlot* slot = layer.GetSlot(i);
            if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH)
                m_flashes.push_back({slot->item->GetLocation(), slot->item});
        }
        std::sort(m_flashes.begin(), m_flashes.end(), [](const Entry& a, const Entry& b) { return a.at.x < b.at.x; });
    }
    template <class Visit>
    void Inside(const CDbPoly& area, Visit visit) const
    {
        const TRct<int> r = area.GetPolyExtents();
        auto first = std::lower_bound(m_flashes.begin(), m_flashes.end(), r.x1,
                                      [](const Entry& e, int x) { return e.at.x < x; });
        for (auto it = first; it != m_flashes.end() && it->at.x <= r.x2; ++it)
            if (it->at.y >= r.y1 && it->at.y <= r.y2 && area.ContainsPoint(it->at))
                visit(*it->item);
    }
    void ClearMarks() const
    {
        for (const Entry& e : m_flashes)
            e.item->SetStepIndex(-1);
    }

private:
    struct Entry {
        TPt<int> at;
        CDbItem* item;
    };
    std::vector<Entry> m_flashes;
};

// The layer's polygons naming the identifier, in slot order.
std::vector<const CDbPoly*> AreasOf(const CLayer& layer, int id)
{
    std::vector<const CDbPoly*> out;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_POLY && slot->item->GetStepIndex() == id)
            out.push_back(static_cast<const CDbPoly*>(slot->item));
    }
    return out;
}

std::function<bool(std::vector<CST_Data>&)>& StepTableHook()
{
    // Wiring, not a session value: installed once by the composition root.
    static std::function<bool(std::vector<CST_Data>&)> hook;
    return hook;
}

}  // namespace

void SetStepTableDialog(std::function<bool(std::vector<CST_Data>&)> dialog) { StepTableHook() = std::move(dialog); }

bool StepTableCommand(CLayerTable& table)
{
    if (!StepTableHook()) {
        LogMessage(LOG_INFORMATION, "The step thickness table is not available here; nothing was changed.");
        return false;
    }
    return StepTableHook()(table.stepThicknesses);
}

bool RequirePasteLayers(const CLayerTable& table, int which)
{
    const bool top = table.FindLayerByType(LT_PASTE_TOP) != nullptr;
    const bool bottom = table.FindLayerByType(LT_PASTE_BOT) != nullptr;
    const char* text = nullptr;
    if (which == 0 && !bottom)
        text = "The bottom paste layer must exist to define the step area.";
    else if (which == 1 && !top)
        text = "The top paste layer must exist to define the step area.";
    else if (which == 2 && !top && !bottom)
        text = "Both the top and bottom paste layers must exist to define step areas.";
    else if (which == 2 && !bottom)
        text = "The bottom paste layer must exist to define step areas.";
    else if (which == 2 && !top)
        text = "The top paste layer must exist to define step areas.";
    if (!text)
        return true;
    Warn("Warning", text);
    return false;
}

bool EnsureActivePasteLayer(CLayerTable& table)
{
    const CLayer* active = table.GetLayer(GetDesignEnv().ActiveLayer);
    if (active && (active->Type == LT_PASTE_TOP || active->Type == LT_PASTE_BOT))
        return true;
    if (MacroRuns())
        return false;
    const int top = table.FindLayerNumberByType(LT_PASTE_TOP);
    const int bottom = table.FindLayerNumberByType(LT_PASTE_BOT);
    if (top < 0 && bottom < 0) {
        Warn("Step Area Thickness",
             "Step areas may only be defined on top or bottom paste layers, define top and/or bottom paste layers.");
        return false;
    }
    MessageRequest r;
    r.caption = "Step Area Thickness";
    r.text = "The active layer must be the top or bottom paste layer, set the active layer to:";
    r.buttons = MsgButtons::Custom;
    std::vector<int> layers;
    if (top >= 0) {
        r.customButtons.push_back("Top Paste");
        layers.push_back(top);
    }
    if (bottom >= 0) {
        r.customButtons.push_back("Bottom Paste");
        layers.push_back(bottom);
    }
    r.customButtons.push_back("Cancel");
    const int answer = UiPort().MessageBox(r).answer;
    const std::vector<int> answers = r.Answers();
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (answers[i] == answer) {
            GetEnvironment().SetActiveLayer(layers[i], false);
            if (CLayer* layer = table.GetLayer(layers[i]); layer && !layer->Visibility)
                layer->SetVisible(1, false);
            return true;
        }
    return false;
}

bool EnsureStepThicknesses(CLayerTable& table)
{
    if (!table.stepThicknesses.empty())
        return true;
    if (MacroRuns())
        return false;
    const int answer = UiPort().ShowMessage(
        MsgYesNo | MsgIconWarning, "Step Area Thickness",
        "Step thicknesses must be defined before step areas can be drawn, define step areas?");
    if (answer != IdYes)
        return false;
    StepTableCommand(table);
    return !table.stepThicknesses.empty();
}

void AssignStepThicknessToPads(CLayerTable& table)
{
    for (int type : {LT_PASTE_TOP, LT_PASTE_BOT}) {
        CLayer* layer = table.FindLayerByType(type);
        if (!layer)
            continue;
        const CFlashIndex flashes(*layer);
        flashes.ClearMarks();
        for (const CST_Data& r : table.stepThicknesses)
            for (const CDbPoly* area : AreasOf(*layer, r.Id))
                flashes.Inside(*area, [&](CDbItem& flash) { flash.SetStepIndex(r.Id); });
    }
}

void AssignStepShapeSetsToCopperPads(CLayerTable& table, STRID defaultShapeSet)
{
    for (auto [pasteType, copperType] : {std::pair{LT_PASTE_TOP, LT_TOP}, std::pair{LT_PASTE_BOT, LT_BOTTOM}}) {
        CLayer* paste = table.FindLayerByType(pasteType);
        CLayer* copper = table.FindLayerByType(copperType);
        if (!paste || !copper)
            continue;
        const CFlashIndex flashes(*copper);
        flashes.ClearMarks();
        for (const CST_Data& r : table.stepThicknesses) {
            if (r.ShapeSet == 0 || r.ShapeSet == defaultShapeSet)
                continue;
            for (const CDbPoly* area : AreasOf(*paste, r.Id))
                flashes.Inside(*area, [&](CDbItem& flash) {
                    if (flash.InBlock())
                        flash.SetStepIndex(r.Id);
                });
        }
    }
}

bool HasSteppedData(const CLayerTable& table)
{
    if (table.stepThicknesses.empty())
        return false;
    for (int type : {LT_PASTE_TOP, LT_PASTE_BOT})
        if (const CLayer* layer = table.FindLayerByType(type); layer && HasStepAreas(*layer, table.stepThicknesses))
            return true;
    return false;
}

void ToggleStepAreaView(CLayerTable& table)
{
    const bool on = GetDesignEnv().ViewSteps == 0;
    GetEnvironment().SetStepsView(on);
    for (int type : {LT_PASTE_TOP, LT_PASTE_BOT}) {
        CLayer* layer = table.FindLayerByType(type);
        if (!layer)
            continue;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->item || slot->IsDeleted() || !IsStepArea(*slot->item, table.stepThicknesses))
                continue;
            if (on)
                slot->state &= ~SLOT_HIDDEN;
            else
                slot->state |= SLOT_HIDDEN;
        }
    }
}

StepThicknessChoice StepThicknessChoices(const CLayerTable& table, const CDbItem& item)
{
    StepThicknessChoice c;
    for (const CST_Data& r : table.stepThicknesses) {
        if (r.Id == item.GetStepIndex())
            c.ticked = static_cast<int>(c.ids.size());
        c.texts.push_back(ThicknessToText(r.Thickness));
        c.ids.push_back(r.Id);
    }
    return c;
}

bool ChooseStepThicknessForItem(CLayerTable& table, CDbItem& item)
{
    if (!item.IsRasterPoly())
        return false;
    if (table.stepThicknesses.empty()) {
        Warn("Warning", "Stencil step thicknesses must be defined before they can be used\n"
                        "Define step thicknesses with \"Stencils | Step Table...\".");
        return false;
    }
    const StepThicknessChoice c = StepThicknessChoices(table, item);
    PopupMenuRequest menu;
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
        PopupMenuEntry e;
        e.id = static_cast<int>(i) + 1;
        e.text = c.texts[i];
        e.checked = static_cast<int>(i) == c.ticked;
        menu.entries.push_back(std::move(e));
    }
    const int chosen = UiPort().PopupMenu(menu);
    if (chosen <= 0 || chosen > static_cast<int>(c.ids.size()))
        return false;
    const int id = c.ids[static_cast<std::size_t>(chosen - 1)];
    if (id == item.GetStepIndex())
        return false;
    item.SetStepIndex(id);
    return true;
}

// ---- step outline settings

namespace {

constexpr const char* kOutlineSection = "Stencil Step Outline";
constexpr const char* kOutlineNames[3] = {"Weld", "Inside", "Outside"};
constexpr int kDefaultOffsets[3] = {0, 12700, 12700};

std::string OutlineKey(int entry, const char* word) { return std::string(kOutlineNames[entry]) + " " + word; }

}  // namespace

void CStepOutlineSettings::Load()
{
    for (int i = 0; i < 3; ++i) {
        CStepOutlineEntry& e = entries[static_cast<std::size_t>(i)];
        e.Kind = ProfileGetInt(kOutlineSection, OutlineKey(i, "Enabled"), 1) != 0 ? i : -1;
        e.Size = ProfileGetInt(kOutlineSection, OutlineKey(i, "Size"), 25400);
        e.Offset = ProfileGetInt(kOutlineSection, OutlineKey(i, "Offset"), kDefaultOffsets[i]);
    }
}

bool CStepOutlineSettings::Save() const
{
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        const CStepOutlineEntry& e = entries[static_cast<std::size_t>(i)];
        ok = ProfilePutInt(kOutlineSection, OutlineKey(i, "Enabled"), e.Kind != -1 ? 1 : 0) && ok;
        ok = ProfilePutInt(kOutlineSection, OutlineKey(i, "Size"), e.Size) && ok;
        ok = ProfilePutInt(kOutlineSection, OutlineKey(i, "Offset"), e.Offset) && ok;
    }
    return ok;
}

void CStepOutlineSettings::ResetCounts()
{
    for (CStepOutlineEntry& e : entries)
        e.Count = 0;
}

std::vector<std::string> CStepOutlineSettings::ResultLines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
        const CStepOutlineEntry& e = entries[static_cast<std::size_t>(i)];
        if (e.Kind == -1 || e.Count <= 0)
            continue;
        char text[256];
        std::snprintf(text, sizeof text, e.Count == 1 ? "Created %d %s step outline - Size: %s, Offset: %s"
                                                      : "Created %d %s step outlines - Size: %s, Offset: %s",
                      e.Count, kOutlineNames[i], FormatCoord(e.Size).c_str(), FormatCoord(e.Offset).c_str());
        lines.push_back(text);
    }
    return lines;
}

void CStepOutlineSettings::LogResults() const
{
    for (const std::string& line : ResultLines())
        AddTimedLogLine(line, LOG_INFORMATION);
}
