/*
 * Works out which pads lie inside step areas and writes the matching record identifier into their
 * step index, and runs the small commands around this. A polygon names its thickness record
 * through the same index, so the lookups go through table.stepThicknesses. The assign functions
 * build a temporary bucket index over a layer's flashes, clear the old marks and then visit the
 * areas record by record. Dialogs are reached through installed hooks, and an empty hook counts as
 * Cancel. The outline settings at the end are kept in the profile and count what one run creates.
 */
#include "stencil/steps/StepMarks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

bool MacroRuns() { return GetDesignEnv().MacroRunning != 0; }

void Warn(std::string_view caption, std::string_view text) { UiPort().ShowMessage(MsgOk | MsgIconWarning, caption, text); }

// The flashes of a layer in a grid of buckets of about four flashes each: a step area visits only
// the buckets its extents cover, so a pass costs the flashes plus those near each area.
class CFlashIndex {
public:
    // Gathers the flashes and their bounding box, then sorts them into the grid. The positions are
    // copied and the items only pointed to, so the index is good only while no flash of the layer
    // moves or is removed.
    explicit CFlashIndex(CLayer& layer)
    {
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
            CItemSlot* slot = layer.GetSlot(i);
            if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH) {
                const TPt<int> at = slot->item->GetLocation();
                if (m_flashes.empty())
                    m_box = TRct<int>(at.x, at.y, at.x, at.y);
                m_box.x1 = std::min(m_box.x1, at.x);
                m_box.y1 = std::min(m_box.y1, at.y);
                m_box.x2 = std::max(m_box.x2, at.x);
                m_box.y2 = std::max(m_box.y2, at.y);
                m_flashes.push_back({at, slot->item});
            }
        }
        if (m_flashes.empty())
            return;
        // About sqrt(n / 4) buckets per side: 400 flashes give 10 by 10, fewer than 16 give a
        // single bucket.
        m_side = std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(static_cast<double>(m_flashes.size()) / 4.0)));
        // Widths are taken in 64 bits because the span of two int coordinates may not fit an int.
        // The added one keeps the last flash inside the grid: a span of 999 on 10 columns gives
        // cells of 100, and 999 / 100 is column 9.
        m_cellW = std::max<int64_t>(1, (static_cast<int64_t>(m_box.x2) - m_box.x1) / m_side + 1);
        m_cellH = std::max<int64_t>(1, (static_cast<int64_t>(m_box.y2) - m_box.y1) / m_side + 1);
        // Counting sort into the buckets: their starts, then the flashes in bucket order.
        m_start.assign(static_cast<std::size_t>(m_side * m_side + 1), 0);
        // Counts go one place past their bucket, so the running sum leaves each bucket's start at
        // its own place and its end at the next: counts 2, 0, 3 become 0, 2, 2, 5.
        for (const Entry& e : m_flashes)
            ++m_start[static_cast<std::size_t>(Cell(e.at) + 1)];
        for (std::size_t k = 1; k < m_start.size(); ++k)
            m_start[k] += m_start[k - 1];
        std::vector<Entry> sorted(m_flashes.size());
        // fill holds the next free place of each bucket and moves on as entries are placed, while
        // m_start must keep the starts for Inside.
        std::vector<std::size_t> fill(m_start.begin(), m_start.end() - 1);
        for (const Entry& e : m_flashes)
            sorted[fill[static_cast<std::size_t>(Cell(e.at))]++] = e;
        m_flashes = std::move(sorted);
    }
    // Calls visit for each flash whose position lies in the area. A flash sits in exactly one
    // bucket, so it is visited at most once per area. Only its location counts, not its size.
    template <class Visit>
    void Inside(const CDbPoly& area, Visit visit) const
    {
        if (m_flashes.empty())
            return;
        const TRct<int> r = area.GetPolyExtents();
        if (r.IsEmpty() || r.x2 < m_box.x1 || r.x1 > m_box.x2 || r.y2 < m_box.y1 || r.y1 > m_box.y2)
            return;
        // Clamping to the box first keeps every column and row at zero or above; Column and Row
        // themselves limit only the upper end.
        const int64_t cx1 = Column(std::max(r.x1, m_box.x1)), cx2 = Column(std::min(r.x2, m_box.x2));
        const int64_t cy1 = Row(std::max(r.y1, m_box.y1)), cy2 = Row(std::min(r.y2, m_box.y2));
        for (int64_t cy = cy1; cy <= cy2; ++cy)
            for (int64_t cx = cx1; cx <= cx2; ++cx) {
                const std::size_t cell = static_cast<std::size_t>(cy * m_side + cx);
                for (std::size_t k = m_start[cell]; k < m_start[cell + 1]; ++k) {
                    const Entry& e = m_flashes[k];
                    if (r.Contains(e.at) && area.ContainsPoint(e.at))
                        visit(*e.item);
                }
            }
    }
    // Resets the layer's flashes to -1, the value for no step. It can be const because it changes
    // the items pointed to, not the index, whose order depends on positions alone.
    void ClearMarks() const
    {
        for (const Entry& e : m_flashes)
            e.item->SetStepIndex(-1);
    }

private:
    struct Entry {
        TPt<int> at;
        CDbItem* item = nullptr;
    };
    int64_t Column(int x) const { return std::min(m_side - 1, (static_cast<int64_t>(x) - m_box.x1) / m_cellW); }
    int64_t Row(int y) const { return std::min(m_side - 1, (static_cast<int64_t>(y) - m_box.y1) / m_cellH); }
    int64_t Cell(const TPt<int>& p) const { return Row(p.y) * m_side + Column(p.x); }

    std::vector<Entry> m_flashes;
    std::vector<std::size_t> m_start;
    TRct<int> m_box = TRct<int>::Empty();
    int64_t m_side = 1, m_cellW = 1, m_cellH = 1;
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

std::function<bool(CStepAreaSettings&)>& StepAreaSettingsHook()
{
    static std::function<bool(CStepAreaSettings&)> hook;
    return hook;
}

}  // namespace

void SetStepAreaSettingsDialog(std::function<bool(CStepAreaSettings&)> dialog)
{
    StepAreaSettingsHook() = std::move(dialog);
}

bool EditStepAreaSettings(CStepAreaSettings& settings)
{
    // The stored settings replace whatever the caller passed in, so the dialog opens with them.
    // False can mean no dialog, Cancel or a failed Save, and the loaded or edited values remain in
    // settings then.
    settings.Load();
    if (!StepAreaSettingsHook() || !StepAreaSettingsHook()(settings))
        return false;
    return settings.Save();
}

void SetStepTableDialog(std::function<bool(std::vector<CST_Data>&)> dialog) { StepTableHook() = std::move(dialog); }

bool RunStepTableDialog(std::vector<CST_Data>& list)
{
    // The test comes first because calling an empty std::function throws std::bad_function_call.
    return StepTableHook() && StepTableHook()(list);
}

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
    // text stays null when nothing required is missing. The case of both layers missing is tested
    // before the single ones, which would otherwise claim it and name just one layer.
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
    // This check comes before the macro test, so a macro passes when a paste layer is already
    // active and otherwise fails without a question.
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
    // layers runs parallel to the first buttons. Cancel comes last and has no entry, so its answer
    // matches nothing in the loop below and gives false.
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
    // The dialog's answer is not used: what counts is whether the list holds a record afterwards.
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
        // Marks have to go before the areas are applied, or a pad no longer inside any area would
        // keep its old identifier.
        flashes.ClearMarks();
        // Records are applied in list order and overwrite each other: a pad in areas of Id 4 and
        // then Id 7 ends with 7.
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
        // The flashes come from the copper layer but the areas below from the paste layer on the
        // same side. With either layer absent the side is left alone, old marks included.
        const CFlashIndex flashes(*copper);
        flashes.ClearMarks();
        for (const CST_Data& r : table.stepThicknesses) {
            // Since such a record is skipped rather than applied, it does not undo the mark an
            // earlier record gave a pad in an overlapping area.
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
        // The size before the push is the position this record is about to take, so ticked indexes
        // texts and ids alike; with repeated Ids the last one wins.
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
        // Entry ids start at 1 because an answer of 0 or less means that nothing was chosen; the
        // -1 further down turns the answer back into a position.
        e.id = static_cast<int>(i) + 1;
        e.text = c.texts[i];
        e.checked = static_cast<int>(i) == c.ticked;
        menu.entries.push_back(std::move(e));
    }
    // The item stays highlighted while the menu is up, so the user sees which area is set.
    IHighlights& highlights = Highlights();
    const int slot = highlights.AddHighlightProc(highlights.StandardProc(HighlightKind::Item), &item,
                                                 &QueryHighlightColor());
    if (slot >= 0)
        highlights.CallHighlightProc(slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    const int chosen = UiPort().PopupMenu(menu);
    // A highlight drawn with the own colour is drawn over with the item's colours before its slot
    // is given up; a negative slot means none was drawn.
    if (slot >= 0) {
        highlights.CallHighlightProc(slot, kHighlightItemColours, 1, kHighlightCopyRop);
        highlights.RemoveHighlightProc(slot);
    }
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
// Position i in both tables belongs to entry i of the settings, and is also the Kind an enabled
// entry gets on Load.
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
        // The Put call stands before && ok so that it runs even after an earlier one failed; with
        // the order swapped, one failure would skip all later values.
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
        // Both formats take the same arguments in the same order, so only the wording depends on
        // the count; snprintf cuts a line longer than the buffer.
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
