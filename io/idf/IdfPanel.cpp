/*
 * Builds a panel from an IDF file and a board file. CreatePanelFromIdf reads the IDF file, makes
 * sure of a drill layer and a profile layer, and sends each record by its name to the code that
 * adds outlines, holes, fiducials, text, boards or V-score lines. The board's NC layers are mapped
 * to the same drill layer the IDF holes land on, which lets DeleteRedundantDrills compare the two
 * once the records are in. The settings live in one session value behind PanelFromIdfSettings and
 * ResetPanelFromIdfSettings.
 */
#include "io/idf/IdfPanel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "io/idf/IdfReader.h"
#include "io/idf/IdfVScore.h"
#include "layers/Fiducials.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "model/UserProp.h"
#include "nc/ToolingHoles.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/ImageLayerMap.h"
#include "panel/ImageNcToolMaps.h"
#include "panel/PanelData.h"
#include "platform/UiPort.h"

namespace {

constexpr int kIdfTool26 = 260000;   // 2.6 mm
constexpr int kIdfTool32 = 320000;   // 3.2 mm
constexpr int kIdfToolBand = 200;    // a hole this much above a standard tool is drilled by it

// The clearances are read when this runs, so a later change of the tooling hole settings shows
// only after the next ResetPanelFromIdfSettings.
tagPANELFROMIDF DefaultPanelFromIdf()
{
    tagPANELFROMIDF s;
    s.planeClearance = GetToolingHolePlaneClearance();
    s.maskClearance = GetToolingHoleMaskClearance();
    return s;
}

CSessionValue<tagPANELFROMIDF>& SettingsValue()
{
    static CSessionValue<tagPANELFROMIDF> value(SessionTier::Domain, "idf.panelFromIdf");
    return value;
}

// The record's name is the key, or the key followed by its owner.
bool IdfRecordIs(const std::string& name, std::string_view key)
{
    if (SameNoCase(name, key))
        return true;
    // The length test comes first because string_view::substr throws when its start lies past the
    // end; it also demands at least one character after the separator. "DRILLED_HOLES - ECAD"
    // matches the key "DRILLED_HOLES", "DRILLED_HOLES2" does not.
    return name.size() > key.size() + 3 && SameNoCase(std::string_view(name).substr(0, key.size()), key) &&
           std::string_view(name).substr(key.size(), 3) == " - ";
}

// The region's group text; null when it has none.
const char* GroupOf(const CDbPoly& poly)
{
    const CPropertyList* list = poly.GetPropertyList();
    const CUserProp* p = list ? list->Find(StringId(".comp_group_name")) : nullptr;
    return p && p->GetKind() == UPK_STRING && p->GetString() ? StringPtr(p->GetString()) : nullptr;
}

// The first layer of the undefined type of that name (any case), else the first unused layer
// given the name.
CLayer* PanelTextLayer(CLayerTable& design)
{
    for (int i = 0; i < design.GetCount(); ++i)
        if (CLayer* l = design.GetLayer(i); l && l->Type == LT_UNDEFINED && SameNoCase(l->LyrName, "Panel Text"))
            return l;
    // Null when the table has no free layer left; the caller then leaves the text region out.
    CLayer* layer = design.GetFreeLayer(true);
    if (layer)
        layer->LyrName = "Panel Text";
    return layer;
}

void AddRegion(CLayer& layer, CDbPoly& poly, int dcode)
{
    if (!poly.GetOutline() || poly.GetOutline()->GetCount() == 0)
        return;
    poly.SetDCode(dcode);
    layer.AddItem(&poly, SLOT_INDEXED, true, false);
}

void AddHoles(CLayer& layer, const std::vector<CImportIDF::tagIDFHole>& holes, const tagPANELFROMIDF& s)
{
    CNCToolTable* tools = layer.GetNCToolTable();
    if (!tools) {
        if (!holes.empty())
            AddLogLine("IDF panel: the drill layer has no tool table: " + std::to_string(holes.size()) +
                           " hole(s) not added",
                       LOG_WARNING);
        return;
    }
    for (const CImportIDF::tagIDFHole& h : holes) {
        // The tool can be slightly smaller than the hole: 260150 is drilled with the 260000 tool.
        // Plated and unplated holes of one size still ask for tools of different usage.
        const tagIDFHOLETOOL t = IdfHoleTool(h.diameter);
        CNCTool* tool = tools->FindOrAddTool(t.size, t.tolerance, NC_TOOL_DRILL,
                                             h.plated ? NC_USAGE_PLATED : NC_USAGE_NONPLATED);
        if (!tool || !AddDrillWithClearances(layer, TPt<int>(h.x, h.y), tool->number, 0, s.maskClearance,
                                             s.planeClearance))
            AddLogLine("IDF panel: a hole at (" + std::to_string(h.x) + ", " + std::to_string(h.y) +
                           ") could not be added",
                       LOG_WARNING);
    }
}

// The board at every placement, its origin on the placement's point; its NC layers drill onto
// the panel's drill layer, so that the IDF holes it drills itself can be told.
void PlaceBoard(CLayerTable& design, const std::vector<CImportIDF::tagIDFPlacement>& placements,
                const std::string& board, CLayer& drills)
{
    CPanelData* panel = GetPanelData(design);
    if (!panel)
        panel = &SetPanelData(design, std::make_unique<CPanelData>(&design));
    // Called for its effect alone, so that a "BoardProfile" border layer exists, if one can be
    // had, before the board file is added.
    GetNamedBorderLayer(design, "BoardProfile");
    std::vector<TPt<int>> points;
    std::vector<int32_t> angles;
    for (const CImportIDF::tagIDFPlacement& p : placements) {
        points.emplace_back(p.x, p.y);
        angles.push_back(p.rotation);
    }
    CPanelImage* image = panel->AddImageFile(board, design, {}, {}, 0);
    if (!image || !image->Block)
        return;
    image->Optimize = false;
    // The numbers are gathered first, so SetLayerMapping is not called while LayerMap is being
    // walked.
    std::vector<int> ncLayers;
    for (const std::unique_ptr<CImageLyr>& l : image->LayerMap.All())
        if (l && l->type == LT_NC)
            ncLayers.push_back(l->number);
    for (int n : ncLayers)
        image->Block->SetLayerMapping(drills.GetNumber(), n);
    CheckNCToolMaps(image->Block->GetImage());
    image->Layout.InitFromPlacements(points.data(), angles.data(), static_cast<int>(points.size()));
    image->Layout.Locations = image->Layout.ManualLocations;
    PlaceImageInstances(*image->Block, *image, &design);
}

// The visitor must not delete items, since the slots are still being walked; DeleteRedundantDrills
// therefore collects first. The item type is tested before the static_cast that relies on it.
template <class Visit>
void ForEachLiveDrill(CLayer& layer, Visit visit)
{
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* slot = layer.GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_DRILL)
            visit(*static_cast<CDbDrill*>(slot->item));
}

// IDF drills that the placed boards drill themselves go: the boards' drills of the drill layer
// are laid on a scratch layer and each IDF drill within half the smaller size of one is deleted.
void DeleteRedundantDrills(CLayerTable& design, CLayer& drills)
{
    CLayer* scratch = design.GetFreeLayer(false);
    if (!scratch)
        return;
    CNCToolTable* table =
        design.NewNCToolTable(design.MakeUniqueToolTableName("DeleteRedundantDrillsTemp").c_str(), 0);
    if (!table)
        return;
    scratch->SetType(LT_NC, true);
    scratch->SetNCToolTable(table);
    // An instance counts only while its store slot still holds it and is not deleted, so a board
    // that was removed but is still listed in its block does not cost the panel any IDF drills.
    for (const CBlock* block : design.GetBlocks())
        if (block && block->GetKind() == BLOCK_PANEL)
            for (const CDbInstance* instance : block->GetInstances())
                if (const CItemSlot* slot = instance ? instance->GetStoreSlot() : nullptr;
                    slot && slot->item == instance && !slot->IsDeleted())
                    instance->CopyNCItems(drills.GetNumber(), scratch, 1, -1);
    // A copy carries the panel tool its image tool is mapped to: the drill layer's table sizes it.
    struct tagHit {
        TPt<int> at;
        int size;
    };
    std::vector<tagHit> board;
    ForEachLiveDrill(*scratch, [&](CDbDrill& d) { board.push_back({d.GetLocation(), drills.GetNCToolSize(d.GetTool())}); });
    // Deletion waits until the walk is over, because it changes the layer being walked.
    std::vector<CDbItem*> redundant;
    ForEachLiveDrill(drills, [&](CDbDrill& d) {
        const int size = drills.GetNCToolSize(d.GetTool());
        // The smaller of the two sizes sets the reach: for sizes 260000 and 300000 it is 130000,
        // so a drill 130000 away goes and one 130001 away stays. The return at the first hit lists
        // a drill once, even when several board drills cover it.
        for (const tagHit& h : board)
            if (PointDistanceTrunc(h.at, d.GetLocation()) <= std::min(size, h.size) / 2) {
                redundant.push_back(&d);
                return;
            }
    });
    for (CDbItem* item : redundant)
        drills.DeleteItem(item, true, false, true);
    if (!redundant.empty())
        AddLogLine("IDF panel: " + std::to_string(redundant.size()) + " drill(s) the boards drill removed", LOG_INFORMATION);
    scratch->Clear(false);
    scratch->Reset(false);
    design.DeleteNCToolTable(table);
}

}  // namespace

// Hands out the stored value itself, so whatever one caller changes is what the next one sees.
tagPANELFROMIDF& PanelFromIdfSettings()
{
    CSessionValue<tagPANELFROMIDF>& v = SettingsValue();
    return *v;
}

void ResetPanelFromIdfSettings() { PanelFromIdfSettings() = DefaultPanelFromIdf(); }

// Both ends of a band belong to it: 260000 to 260200 gives the 2.6 mm tool, and 260201 keeps its
// own size. Holes below a standard tool are not moved up to it, so 259999 stays as it is.
tagIDFHOLETOOL IdfHoleTool(int diameter)
{
    if (diameter >= kIdfTool26 && diameter <= kIdfTool26 + kIdfToolBand)
        return {kIdfTool26, 5000};
    if (diameter >= kIdfTool32 && diameter <= kIdfTool32 + kIdfToolBand)
        return {kIdfTool32, 8000};
    return {diameter, 5000};
}

// A number that is no valid layer means a free one, while a valid number is taken literally: a
// used layer that is no NC layer gives null, and CreatePanelFromIdf then returns false.
CLayer* GetIdfDrillLayer(CLayerTable& design, int number)
{
    CLayer* layer = design.IsValidLayer(number, false) ? design.GetLayer(number) : design.GetFreeLayer(true);
    if (!layer)
        return nullptr;
    // Remembered before SetType can change the answer: the name "IDF Drills" goes only to a layer
    // turned into an NC layer here, and an existing NC layer keeps its own name.
    const bool nc = layer->IsNCLayer();
    if (!nc && !layer->IsUnused())
        return nullptr;
    // An NC layer without tools takes them as a new drill layer does.
    if (!layer->GetNCToolTable()) {
        // The design's first tool table is preferred; a new one is made only when that yields
        // none.
        CNCToolTable* table = design.ToolTables().empty() || !design.ToolTables().front()
                                  ? nullptr
                                  : design.ToolTables().front()->Self();
        if (!table)
            table = design.NewNCToolTable(design.MakeUniqueToolTableName("IDF").c_str(), 0);
        if (!nc)
            layer->SetType(LT_NC, true);
        if (table)
            layer->SetNCToolTable(table);
    }
    if (!nc) {
        layer->SetType(LT_NC, true);
        layer->LyrName = "IDF Drills";
    }
    return layer;
}

// Name and type must both match, so a layer of that name but another type is left alone and a free
// layer is taken. Null when no layer is free.
CLayer* GetNamedBorderLayer(CLayerTable& design, const char* name)
{
    for (int i = 0; i < design.GetCount(); ++i)
        if (CLayer* l = design.GetLayer(i); l && l->Type == LT_BORDER && SameNoCase(l->LyrName, name))
            return l;
    CLayer* layer = design.GetFreeLayer(true);
    if (!layer)
        return nullptr;
    layer->LyrName = name;
    layer->SetType(LT_BORDER, true);
    return layer;
}

// The early returns all come before BeginUndoFrame, so none of them leaves a frame open. After
// that, a hole or region that cannot be added is passed over and the result is still true.
bool CreatePanelFromIdf(CLayerTable& design, const tagPANELFROMIDF& s)
{
    if (s.idfFile.empty() || s.boardFile.empty())
        return false;
    CApertureList* apertures = design.GetApertureList();
    if (!apertures)
        return false;
    std::unique_ptr<CImportIDF> reader;
    try {
        reader = std::make_unique<CImportIDF>(s.idfFile);
        reader->Read();
    } catch (const CIdfError& e) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", e.what());
        return false;
    }
    CLayer* drills = GetIdfDrillLayer(design, s.drillLayer);
    if (!drills)
        return false;
    CLayer* profile = GetNamedBorderLayer(design, "PanelProfile");
    if (!profile)
        return false;

    UndoRecorder().BeginUndoFrame();
    const int zero = apertures->FindOrAddRound(0, true);
    // A record whose name matches none of the branches is ignored.
    for (const auto& r : reader->Records()) {
        if (IdfRecordIs(r->name, "BOARD_OUTLINE") || IdfRecordIs(r->name, "PANEL_OUTLINE")) {
            for (const auto& p : r->polygons)
                AddRegion(*profile, *p, zero);
        } else if (IdfRecordIs(r->name, "DRILLED_HOLES")) {
            AddHoles(*drills, r->holes, s);
        } else if (IdfRecordIs(r->name, "PLACE_REGION - BOTH") || IdfRecordIs(r->name, "PLACE_REGION - TOP")) {
            for (const auto& p : r->polygons) {
                const char* group = GroupOf(*p);
                if (!group)
                    continue;
                if (SameNoCase(group, "LOCATION_REFERENCE_MARK")) {
                    const TRct<int> e = p->GetExtents();
                    // The sums are taken in 64 bits: edges at 2000000000 and 2100000000 add up to
                    // more than an int holds, though their middle, 2050000000, fits.
                    const TPt<int> c(static_cast<int>((static_cast<int64_t>(e.x1) + e.x2) / 2),
                                     static_cast<int>((static_cast<int64_t>(e.y1) + e.y2) / 2));
                    AddFiducial(design, c, kFiducialSize, kFiducialMaskSize);
                } else if (SameNoCase(group, "ID_Text")) {
                    if (CLayer* text = PanelTextLayer(design))
                        AddRegion(*text, *p, zero);
                }
            }
        } else if (IdfRecordIs(r->name, "PLACEMENT")) {
            PlaceBoard(design, r->placements, s.boardFile, *drills);
        } else if (IdfRecordIs(r->name, "VSCORE")) {
            if (s.generateVCuts)
                for (const auto& p : r->polygons)
                    AddVScoreFromRegion(design, *p);
        }
    }
    // Has to wait for the end of the loop: the records are handled in the reader's order, and both
    // the IDF holes and the placed boards must be there to be compared.
    if (s.deleteRedundantDrills)
        DeleteRedundantDrills(design, *drills);
    UndoRecorder().EndUndoFrame("Create Panel From IDF");
    LayerBarChanged();
    return true;
}
