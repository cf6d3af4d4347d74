/*
 * Turns the candidates of one pick into display rows and keeps the chosen one highlighted in the
 * view. SelectionPickRows builds the text and icon of the rows, and CSelectionPickModel holds them
 * beside its own copy of the candidates, matched by index. Changing the choice goes through Select
 * to Highlight, which swaps the entry in the shared highlight table. That table keeps the address
 * of m_shown, so the entry has to be removed before the model goes. The window's place and column
 * widths are read from and written to the profile separately.
 */
#include "commands/edit/SelectionPick.h"

#include <utility>

#include "apertures/ApShapeIcons.h"
#include "apertures/Aperture.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "appsvc/WindowPlacement.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/NcItem.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

// A panel image instance's design file name without its folder.
std::string BareFileName(const std::string& path)
{
    // Accepts both kinds of separator: "jobs/a\top.gbr" gives "top.gbr". A path ending in a
    // separator gives an empty name.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The first column: the text and its icon.
std::pair<std::string, int> Properties(const CDbItem& item, const CLayer* layer)
{
    if (const auto* instance = dynamic_cast<const CDbInstance*>(&item)) {
        const CBlock* block = instance->GetInstanceBlock();
        if (instance->IsPanelInstance())
            return {BareFileName(block->GetName()), kPickPanelIcon};
        if (instance->IsPartInstance())
            return {block->GetName(), kPickPartIcon};
        return {"", -1};
    }
    if (item.GetType() == ITEM_POLY && static_cast<const CDbPoly&>(item).IsRaster())
        return {"Raster", kPickRasterIcon};
    if (layer && layer->Type == LT_EXTERNAL_NET)
        return {"External Net Point", kPickRasterIcon};
    if (item.IsGerber()) {
        const auto& g = static_cast<const CDbGerber&>(item);
        const CAperture* ap = g.GetItemAperture();
        // Without an aperture the text stops after the code, as in "D10: ", and the icon falls
        // back to index 0.
        return {"D" + std::to_string(g.GetDCode()) + ": " + (ap ? ap->GetSizeText(true, true) : std::string()),
                ap ? DcodeIconIndex(*ap) : 0};
    }
    if (item.IsNC()) {
        const auto& nc = static_cast<const CDbNC&>(item);
        return {"T" + std::to_string(nc.GetTool()) + ": " + FormatCoord(nc.GetToolSize()), kPickToolIcon};
    }
    return {"", -1};
}

// Tests instances and polygons itself for a finer name than the item type gives. An instance that
// is neither panel nor part falls through to the general type name.
std::string TypeText(const CDbItem& item)
{
    if (const auto* instance = dynamic_cast<const CDbInstance*>(&item)) {
        if (instance->IsPanelInstance())
            return "Panel Image";
        if (instance->IsPartInstance())
            return "Part Instance";
    }
    if (item.GetType() == ITEM_POLY) {
        const auto& poly = static_cast<const CDbPoly&>(item);
        if (poly.IsRaster())
            return "Polygon";
        return poly.GetOutline() && poly.GetOutline()->IsClosed() ? "Polyline (Closed)" : "Polyline";
    }
    return GetItemTypeName(item.GetType());
}

}  // namespace

std::vector<tagPICKROW> SelectionPickRows(const CDbSelectedList& candidates)
{
    std::vector<tagPICKROW> rows;
    for (const CDbSelectedItem& sel : candidates) {
        const CDbItem* item = sel.GetItem();
        if (!item) {
            // A blank row keeps row and candidate indexes equal; skipping it would make Highlight
            // show the wrong item for the rows after it.
            rows.push_back(tagPICKROW{});
            continue;
        }
        const CLayer* layer = item->GetLayer();
        // Layer numbers are stored from 0 and shown from 1. Part instances show their side
        // instead, and panel images "n/a".
        std::string where = std::to_string(item->GetLayerNumber() + 1);
        if (const auto* instance = dynamic_cast<const CDbInstance*>(item)) {
            if (instance->IsPartInstance()) {
                // A block that is not a CPartBlock counts as "Top".
                const auto* part = dynamic_cast<const CPartBlock*>(instance->GetInstanceBlock());
                where = part && !part->Top ? "Bottom" : "Top";
            } else if (instance->IsPanelInstance()) {
                where = "n/a";
            }
        }
        auto [properties, icon] = Properties(*item, layer);
        rows.push_back(tagPICKROW{std::move(properties), TypeText(*item), where, icon});
    }
    return rows;
}

CSelectionPickModel::CSelectionPickModel(const CDbSelectedList& candidates)
    : m_candidates(candidates), m_rows(SelectionPickRows(candidates))
{
    // The first row is highlighted already during construction; an empty list leaves the choice at
    // -1.
    if (!m_rows.empty())
        Select(0);
}

CSelectionPickModel::~CSelectionPickModel() { Close(); }

// An index out of range becomes -1, and Highlight still runs so that the previous item loses its
// highlight.
void CSelectionPickModel::Select(int row)
{
    m_picked = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1;
    Highlight();
}

// Replaces the old highlight with that of m_picked. The order is fixed: the old item is repainted
// in its own colours while m_shown still lists it, then the entry is removed, and after that the
// list may change.
void CSelectionPickModel::Highlight()
{
    IHighlights& table = Highlights();
    // The slot number alone is not enough, since the table may have given it to another owner; the
    // data address tells whether it is still ours.
    if (m_slot >= 0 && table.IsHighlightProcData(m_slot, &m_shown)) {
        table.CallHighlightProc(m_slot, kHighlightItemColours, 1, kHighlightCopyRop);
        table.RemoveHighlightProc(m_slot);
    }
    m_slot = -1;
    m_shown.clear();
    if (m_picked < 0)
        return;
    // Filled before registering and calling, because the procedure draws from this list through
    // its address.
    m_shown.push_back(m_candidates[static_cast<size_t>(m_picked)]);
    m_slot = table.AddHighlightProc(table.StandardProc(HighlightKind::ItemList), &m_shown, &QueryHighlightColor());
    if (m_slot >= 0)
        table.CallHighlightProc(m_slot, kHighlightOwnColour, 1, kHighlightCopyRop);
}

bool CSelectionPickModel::Ok()
{
    if (m_picked < 0) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "Please select an item first.");
        return false;
    }
    return true;
}

// May be called repeatedly: once m_slot is -1 the table is left alone, so the destructor can
// follow an explicit call. m_picked is kept, so PickedIndex still answers afterwards.
void CSelectionPickModel::Close()
{
    IHighlights& table = Highlights();
    if (m_slot >= 0 && table.IsHighlightProcData(m_slot, &m_shown)) {
        table.CallHighlightProc(m_slot, kHighlightItemColours, 1, kHighlightCopyRop);
        table.RemoveHighlightProc(m_slot);
    }
    m_slot = -1;
    m_shown.clear();
}

std::optional<tagPICKPLACEMENT> StoredSelectionPickPlacement()
{
    const auto rect = ParseDialogRect(ProfileGetString("Settings", "SelectionPickPos"));
    // Without a usable rectangle the stored column widths are ignored too.
    if (!rect)
        return std::nullopt;
    tagPICKPLACEMENT p;
    p.rect = *rect;
    if (auto columns = ParseColumnWidths(ProfileGetString("Settings", "SelectionPick Columns"), 3))
        p.columns = std::move(*columns);
    return p;
}

void SaveSelectionPickPlacement(const std::array<int, 4>& rect, const std::vector<int>& columns)
{
    ProfilePutString("Settings", "SelectionPickPos", FormatDialogRect(rect));
    std::string widths;
    // Writes at most three widths, with a space after each: 120, 80, 60, 40 is stored as "120 80
    // 60 ".
    for (size_t i = 0; i < columns.size() && i < 3; ++i)
        widths += std::to_string(columns[i]) + " ";
    ProfilePutString("Settings", "SelectionPick Columns", widths);
}
