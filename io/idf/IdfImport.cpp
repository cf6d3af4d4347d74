/*
 * Puts the records of an IDF file on the design's layers. CIdfFormatReader::Read parses the file,
 * lets the dialog settle the target layers and then calls ImportIdfRecords, which works inside one
 * undo frame. That function walks the records twice: outlines and placements first, V-score lines
 * and holes second. Except for V-score records, a record's targetLayer decides where its items go;
 * a record without a usable target is skipped, with a log line if it held anything.
 */
#include "io/idf/IdfImport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/StringTable.h"
#include "io/idf/IdfReader.h"
#include "io/idf/IdfVScore.h"
#include "io/idf/ImportIdfDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "model/UserProp.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

namespace {

constexpr std::uint32_t kIdfViaFlag = 0x80000000u;
constexpr std::size_t kIdfLayerNameMax = 260;

// An NC layer for holes: the target when it is one, an unused target made one, else (and
// without a target) the first unused layer of the table; null when there is none.
CLayer* IdfDrillLayer(CLayerTable& design, CLayer* target)
{
    CLayer* layer = target;
    // A used layer of another type is not converted: GetFreeLayer supplies a layer instead, so the
    // caller must take the number from the layer returned.
    if (!layer || !layer->IsNCLayer()) {
        if (!layer || !layer->IsUnused())
            layer = design.GetFreeLayer(true);
        if (!layer)
            return nullptr;
        layer->SetType(LT_NC, true);
    }
    // If no table can be made, the layer is returned without tools and its holes get tool number
    // 0.
    if (!layer->GetNCToolTable()) {
        CNCToolTable* table = design.NewNCToolTable(design.MakeUniqueToolTableName("IDF").c_str(), 0);
        if (table)
            layer->SetNCToolTable(table);
    }
    return layer;
}

// Holes outrank polygons and polygons outrank placements. LogIdfRecordLeftOut picks its wording in
// the same order, so the count and the noun stay matched.
std::size_t IdfItemCount(const CImportIDF::tagIDFRecord& r)
{
    return r.hasHoles ? r.holes.size() : !r.polygons.empty() ? r.polygons.size() : r.placements.size();
}

// A record sent to no layer leaves its items out: the log says which and how many.
void LogIdfRecordLeftOut(const CImportIDF::tagIDFRecord& r)
{
    const std::size_t n = IdfItemCount(r);
    if (n == 0)
        return;
    const char* what = r.hasHoles ? "hole(s)" : !r.polygons.empty() ? "polygon(s)" : "placement(s)";
    AddLogLine("IDF: '" + r.name + "' has no layer: " + std::to_string(n) + " " + what + " not imported",
               LOG_WARNING);
}

// Adapts the import to the registry of file formats. Sniff answers Maybe at best, since it tests
// only for ".HEADER" in the head of the file; Read turns a CIdfError into a warning box and a
// return value.
class CIdfFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "IDF"; }
    std::vector<std::string> Extensions() const override { return {"emn", "brd", "bdf", "idb", "idf"}; }
    ReadKind Kind() const override { return ReadKind::Layers; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        return !file.isFolder && file.head.find(".HEADER") != std::string::npos ? SniffResult::Maybe
                                                                                : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        const auto* own = FormatOptionsAs<CIdfImportOptions>(file.options);
        bool landing = false;
        try {
            CImportIDF reader(file.path);
            int border = -1, vscore = -1;
            // Walking down from the last layer leaves the lowest-numbered border and V-score
            // layers in the variables, or -1 where there is none.
            for (int i = design.GetCount() - 1; i >= 0; --i) {
                if (design.GetLayer(i)->Type == LT_BORDER)
                    border = i;
                if (design.GetLayer(i)->Type == LT_VSCORE)
                    vscore = i;
            }
            reader.Read(border, vscore);
            CImportIDFDialog dialog(reader, std::filesystem::path(file.path).filename().string(),
                                    [&design](int n) { return design.IsValidLayer(n, false); });
            dialog.OnInitDialog();
            dialog.layerCount = design.GetCount();
            // Without a chooser the dialog is confirmed as it opened; a chooser that returns false
            // ends the read before any record is added.
            if (own && own->chooseLayers && !own->chooseLayers(dialog))
                return false;
            dialog.OnOK();
            // Set before the import so that the handler can tell two failures apart: a file that
            // cannot be read returns false, while a failure during the import returns true,
            // because items may be in the design already.
            landing = true;
            ImportIdfRecords(reader, design);
            return true;
        } catch (const CIdfError& e) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", e.what());
            return landing;
        }
    }
};

}  // namespace

void ImportIdfRecords(CImportIDF& reader, CLayerTable& design)
{
    CApertureList* list = design.GetApertureList();
    if (!list)
        return;
    UndoRecorder().BeginUndoFrame();
    // The frame closes whatever ends the walk.
    struct FrameEnd {
        ~FrameEnd() { UndoRecorder().EndUndoFrame("Import IDF"); }
    } frameEnd;
    const int zero = list->FindOrAddRound(0, true);
    // Only an unnamed layer takes the record's name, so existing names stay, and where several
    // records share a layer the first name given is kept.
    const auto nameLayer = [](CLayer& layer, const CImportIDF::tagIDFRecord& r) {
        if (layer.LyrName.empty() || layer.LyrName == "<empty>")
            layer.LyrName = r.name.substr(0, kIdfLayerNameMax);
    };
    // V-score lines and holes come last: the layer they take when they have none of their own
    // must be one that no other record fills.
    for (const auto& r : reader.Records()) {
        if (r->vscore || r->hasHoles)
            continue;
        CLayer* layer = design.IsValidLayer(r->targetLayer, false) ? design.GetLayer(r->targetLayer) : nullptr;
        if (!layer) {
            LogIdfRecordLeftOut(*r);
            continue;
        }
        if (!r->polygons.empty()) {
            for (const auto& p : r->polygons) {
                p->SetDCode(zero);
                p->SetRaster(r->fill);
                if (p->GetOutline() && p->GetOutline()->GetCount() > 0)
                    layer->AddItem(p.get(), SLOT_INDEXED, true, false);
            }
        } else if (!r->placements.empty()) {
            for (const CImportIDF::tagIDFPlacement& pl : r->placements) {
                // The rotation is part of the aperture, so placements at different angles need
                // different D-codes.
                CApTriangle mark(1000000, 2000000, ApTypeThruHole, pl.rotation);
                const int d = list->FindOrAddAperture(mark, true);
                layer->AddFlash(TPt<int>(pl.x, pl.y), d, 0, 0, 0, true);
            }
        }
        nameLayer(*layer, *r);
    }
    for (const auto& r : reader.Records()) {
        if (r->vscore) {
            // V-score records do not go through the targetLayer test; AddVScoreFromRegion gets the
            // whole design.
            for (const auto& p : r->polygons)
                AddVScoreFromRegion(design, *p);
            continue;
        }
        if (!r->hasHoles)
            continue;
        const bool valid = design.IsValidLayer(r->targetLayer, false);
        // kNewNcLayer is a request for a fresh layer, not a layer number, so it passes this test
        // and reaches IdfDrillLayer as a null target.
        if (!valid && r->targetLayer != CImportIDF::kNewNcLayer) {
            LogIdfRecordLeftOut(*r);
            continue;
        }
        // Tested before IdfDrillLayer is called, so that a record without holes does not use up a
        // free layer.
        if (r->holes.empty())
            continue;
        CLayer* layer = IdfDrillLayer(design, valid ? design.GetLayer(r->targetLayer) : nullptr);
        if (!layer)
            throw CIdfError("Can't allocate a drill layer.");
        // The layer can differ from the one asked for, so the record is updated to the one really
        // used.
        r->targetLayer = layer->GetNumber();
        CNCToolTable* tools = layer->GetNCToolTable();
        for (const CImportIDF::tagIDFHole& h : r->holes) {
            // A tool of the hole's size and plating: plated and unplated holes of one size do not
            // share a tool, or the unplated ones would be drilled as plated.
            CNCTool* tool = tools ? tools->FindDrillToolOfSize(h.diameter,
                                                               h.plated ? NC_USAGE_PLATED : NC_USAGE_NONPLATED, true)
                                  : nullptr;
            CDbDrill drill(TPt<int>(h.x, h.y), tool ? tool->number : 0, 999);
            drill.AddProp(std::make_unique<CUserProp>(StringId(".idf_hole_type"), h.type.c_str()));
            drill.AddProp(std::make_unique<CUserProp>(StringId(".idf_associated_part"), h.part.c_str()));
            drill.AddProp(std::make_unique<CUserProp>(StringId(".idf_owner"), h.owner.c_str()));
            if (h.type == "VIA")
                drill.SetFlag(kIdfViaFlag, true);
            layer->AddItem(&drill, SLOT_INDEXED, true, false);
        }
        nameLayer(*layer, *r);
    }
}

std::unique_ptr<IFormatReader> MakeIdfFormatReader() { return std::make_unique<CIdfFormatReader>(); }
