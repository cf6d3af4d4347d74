/*
 * Turns the two paste layers, the step list and the export settings into a flat list of dialog
 * rows, and carries edits and ticks back. A row holds only a side, a step index and an outline
 * kind, so names and thicknesses are looked up afresh in settings and steps on each call. Because
 * the index is a position in the step list, rows have to be built again after that list is
 * reordered or shortened. The column functions convert the list's three widths to and from text.
 */
#include "stencil/steps/StepExportRows.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "layers/StepExport.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Paths.h"

namespace {

// Scans the layer's live polygons and stops at the first hit. With outlinesOnly set, any step
// outline counts and id is not looked at; otherwise the polygon's step index has to equal id.
bool UsedOn(const CLayer& layer, int id, bool outlinesOnly)
{
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_POLY)
            continue;
        if (outlinesOnly ? IsStepOutline(*slot->item) : slot->item->GetStepIndex() == id)
            return true;
    }
    return false;
}

}  // namespace

std::vector<StepExportRow> BuildStepExportRows(const CLayerTable& table, const CStepExportSettings& settings,
                                               const std::vector<CST_Data>& steps)
{
    std::vector<StepExportRow> rows;
    const bool separate = settings.SeparateCut != 0;
    for (bool top : {true, false}) {
        const CLayer* layer = table.FindLayerByType(top ? LT_PASTE_TOP : LT_PASTE_BOT);
        if (!layer)
            continue;
        // The paste file row has step and outline both at -1; that pair, not its cut flag, is how
        // the functions below recognise it.
        rows.push_back({top, -1, true, -1, true});
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (!UsedOn(*layer, steps[i].Id, false))
                continue;
            rows.push_back({top, static_cast<int>(i), false, -1, true});
            if (separate)
                rows.push_back({top, static_cast<int>(i), true, -1, true});
        }
        if (separate && UsedOn(*layer, -1, true))
            for (int kind = 0; kind < 3; ++kind)
                rows.push_back({top, -1, false, kind, true});
    }
    return rows;
}

std::string StepExportRowName(const StepExportRow& row, const CStepExportSettings& settings,
                              const std::vector<CST_Data>& steps)
{
    // Outline rows also carry step -1, so this test must come before the step test or they would
    // get the paste file's name.
    if (row.outline >= 0)
        return (row.top ? settings.TopOutlineNames : settings.BottomOutlineNames)[static_cast<std::size_t>(row.outline)];
    if (row.step < 0)
        return row.top ? settings.TopCutFileName : settings.BottomCutFileName;
    const CST_Data& s = steps[static_cast<std::size_t>(row.step)];
    if (row.cut)
        return row.top ? s.TopCutName : s.BottomCutName;
    return row.top ? s.TopStepName : s.BottomStepName;
}

void ApplyStepExportRows(CLayerTable& table, CStepExportSettings& settings, std::vector<CST_Data>& steps,
                         const std::vector<StepExportRow>& rows)
{
    // All earlier marks and selections are dropped first, so the ticked rows alone decide the
    // result; a step without a row ends up unselected on that side.
    for (int i = 0; i < table.GetCount(); ++i)
        table.GetLayer(i)->exportMark = 0;
    for (CST_Data& s : steps)
        s.ExportTopStep = s.ExportBottomStep = s.ExportTopCut = s.ExportBottomCut = false;
    settings.TopOutlineSelected = {false, false, false};
    settings.BottomOutlineSelected = {false, false, false};
    for (const StepExportRow& row : rows) {
        if (!row.ticked)
            continue;
        if (row.outline >= 0) {
            (row.top ? settings.TopOutlineSelected : settings.BottomOutlineSelected)[static_cast<std::size_t>(row.outline)] =
                true;
        } else if (row.step < 0) {
            if (CLayer* layer = table.FindLayerByType(row.top ? LT_PASTE_TOP : LT_PASTE_BOT))
                layer->exportMark = 1;
        } else if (static_cast<std::size_t>(row.step) < steps.size()) {
            // The nested choice yields a reference to one of four flags: a top row with cut set
            // turns on ExportTopCut, a bottom one without it ExportBottomStep.
            CST_Data& s = steps[static_cast<std::size_t>(row.step)];
            (row.cut ? (row.top ? s.ExportTopCut : s.ExportBottomCut) : (row.top ? s.ExportTopStep : s.ExportBottomStep)) =
                true;
        }
    }
}

bool SetStepExportRowName(const StepExportRow& row, std::string_view text, CStepExportSettings& settings,
                          std::vector<CST_Data>& steps)
{
    const std::string name = SafeBareName(text);
    if (name.empty())
        return false;
    if (row.outline >= 0 && row.outline < 3) {
        (row.top ? settings.TopOutlineNames : settings.BottomOutlineNames)[static_cast<std::size_t>(row.outline)] = name;
        return true;
    }
    // An outline kind of 3 or more stops here; with its step of -1 it would otherwise rename the
    // side's paste file.
    if (row.outline >= 0)
        return false;
    if (row.step < 0) {
        (row.top ? settings.TopCutFileName : settings.BottomCutFileName) = name;
        return true;
    }
    if (row.step >= static_cast<int>(steps.size()))
        return false;
    CST_Data& s = steps[static_cast<std::size_t>(row.step)];
    if (row.cut)
        (row.top ? s.TopCutName : s.BottomCutName) = name;
    else
        (row.top ? s.TopStepName : s.BottomStepName) = name;
    return true;
}

std::string StepExportRowLayerText(const CLayerTable& table, const StepExportRow& row)
{
    const CLayer* layer = table.FindLayerByType(row.top ? LT_PASTE_TOP : LT_PASTE_BOT);
    if (!layer)
        return {};
    std::string name = layer->LyrName;
    const std::size_t first = name.find_first_not_of(" \t");
    // For "  Top " first is 2 and the last non-blank is at 4, giving a length of 3; an all-blank
    // name becomes empty and takes the numbered fallback.
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t") - first + 1);
    if (name.empty())
        name = "Layer" + std::to_string(layer->GetNumber() + 1);
    return name;
}

std::string StepExportRowThicknessText(const StepExportRow& row, const CStepExportSettings& settings,
                                       const std::vector<CST_Data>& steps)
{
    if (row.outline >= 0)
        return "N/A";
    if (row.step >= 0)
        return static_cast<std::size_t>(row.step) < steps.size()
                   ? GetStepThicknessName(&steps[static_cast<std::size_t>(row.step)])
                   : std::string();
    return settings.BaseThickness >= 0 ? ThicknessToText(settings.BaseThickness) : std::string();
}

StepExportColumnWidths DefaultStepExportColumns(int clientWidth)
{
    const int w = clientWidth > 0 ? clientWidth : 0;
    // A width of 400 gives 196, 100 and 80, leaving 6 per cent of the list unassigned; zero or
    // negative widths give three zeros.
    return {w * 49 / 100, w * 25 / 100, w * 20 / 100};
}

bool ParseStepExportColumns(const std::string& text, StepExportColumnWidths& widths)
{
    // Widths are collected in a local array so that a failure on the second or third leaves the
    // caller's values whole.
    StepExportColumnWidths read{};
    std::size_t i = 0;
    for (int& width : read) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        // At most five digits keep std::stoi far inside the range of int, and the character after
        // them must be a blank or the end, so "120px" and "-5" are refused.
        if (i == start || i - start > 5 || (i < text.size() && text[i] != ' '))
            return false;
        width = std::stoi(text.substr(start, i - start));
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size())
        return false;
    widths = read;
    return true;
}

std::string FormatStepExportColumns(const StepExportColumnWidths& widths)
{
    std::string text;
    for (int width : widths)
        text += std::to_string(width) + " ";
    return text;
}

void RefreshStepExportFileNames(CStepExportSettings& settings, std::vector<CST_Data>& steps, const CLayerTable& table,
                                std::string_view designPath)
{
    const bool separate = settings.SeparateCut != 0;
    for (bool top : {true, false}) {
        if (!table.FindLayerByType(top ? LT_PASTE_TOP : LT_PASTE_BOT))
            continue;
        RefreshStepExportNames(settings, table, designPath, top);
        // Every step gets new names for this side, used on its layer or not; without separate cut
        // files the stored cut names stay as they are.
        for (CST_Data& step : steps) {
            (top ? step.TopStepName : step.BottomStepName) =
                MakeStepFileName(settings, table, designPath, top, false, step.Thickness);
            if (separate)
                (top ? step.TopCutName : step.BottomCutName) =
                    MakeStepFileName(settings, table, designPath, top, true, step.Thickness);
        }
    }
}
