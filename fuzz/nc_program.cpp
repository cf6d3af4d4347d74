// An NC drill or rout program as the open chain reads it: sniffed, then read onto an NC layer of a
// design in the dialect, zero suppression, units and plating the first byte picks (also quietly,
// as the preview reads). The layer ends with a tool table and only NC items, and what was read
// writes in the dialect and reads again.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "core/Exceptions.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcFormats.h"
#include "io/nc/NcImport.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

void InstallOnce()
{
    static CNcToolLibrary library;
    static bool done = false;
    if (done)
        return;
    done = true;
    SetNcTools(&library);
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetDesignLayers(&LayerTableDesignLayers());
}

struct tagHOLE {
    int type;
    TPt<int> at;
    int size;
};

// A slot whose ends meet on the written grid is written as the hit it is, so slots are compared
// with hits, by their first end.
std::vector<tagHOLE> Holes(CLayer& layer)
{
    std::vector<tagHOLE> out;
    for (int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (!slot || !slot->HasLiveItem())
            continue;
        const int type = slot->item->GetType();
        const int size = layer.GetNCToolSize(slot->item->GetTool());
        if (type == ITEM_DRILL || type == ITEM_DRILLED_CIRCLE || type == ITEM_DRILLED_TEXT)
            out.push_back({type, slot->item->GetLocation(), size});
        else if (type == ITEM_SLOT)
            out.push_back({ITEM_DRILL, static_cast<const CDbSlot&>(*slot->item).GetSegment().p1, size});
    }
    return out;
}

// Tool patterns are written as the hits they stand for, so a layer with them is not compared.
bool HasPatterns(CLayer& layer)
{
    const CNCToolTable* table = layer.GetNCToolTable();
    for (int i = 0; table && i < table->GetToolCount(); ++i)
        if (table->GetToolAt(i)->isPatternTool || table->GetToolAt(i)->pattern)
            return true;
    return false;
}

void CompareHoles(CLayer& first, CLayer& again, const tagFILEFORMAT& format, const std::string& written)
{
    if (HasPatterns(first))
        return;
    // One unit of the written coordinates; Sieb & Meyer sizes are hundredths of a millimetre.
    double unit = (format.metric ? 100000.0 : 2540000.0) / std::pow(10.0, std::clamp(format.decimalDigits, 0, 7));
    if (format.dialect == kNcSiebMeyer1000 || format.dialect == kNcSiebMeyer3000)
        unit = format.dialect == kNcSiebMeyer1000 ? 1000.0 : 100.0;  // hundredths or thousandths of a mm
    const double place = std::max(unit, 1.0), size = std::max(unit, 1000.0);
    const std::vector<tagHOLE> a = Holes(first), b = Holes(again);
    pxfuzz::Require(a.size() == b.size(),
                    "the written program reads back " + std::to_string(b.size()) + " holes of " +
                        std::to_string(a.size()),
                    written);
    // Each hole of the first reading has one of its own among those read back, within a unit.
    auto cell = [place](const TPt<int>& p) {
        return std::make_pair(static_cast<long long>(std::floor(p.x / place)),
                              static_cast<long long>(std::floor(p.y / place)));
    };
    std::map<std::pair<long long, long long>, std::vector<std::size_t>> cells;
    for (std::size_t i = 0; i < b.size(); ++i)
        cells[cell(b[i].at)].push_back(i);
    std::vector<bool> used(b.size(), false);
    // A Takeuchi header holds no tool sizes.
    auto sameSize = [&](const tagHOLE& x, const tagHOLE& y) {
        return format.dialect == kNcTakeuchi || std::abs(static_cast<double>(x.size) - y.size) <= size;
    };
    for (const tagHOLE& h : a) {
        const auto [cx, cy] = cell(h.at);
        // Holes of other tools, or of the same, may stand within a unit: the nearest of the same
        // size, else the nearest.
        std::size_t found = b.size();
        double best = 0;
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                auto it = cells.find({cx + dx, cy + dy});
                if (it == cells.end())
                    continue;
                for (std::size_t j : it->second) {
                    const double ex = std::abs(static_cast<double>(b[j].at.x) - h.at.x);
                    const double ey = std::abs(static_cast<double>(b[j].at.y) - h.at.y);
                    if (used[j] || b[j].type != h.type || ex > place || ey > place)
                        continue;
                    const double d = ex + ey + (sameSize(b[j], h) ? 0 : 4 * place);
                    if (found == b.size() || d < best)
                        found = j, best = d;
                }
            }
        pxfuzz::Require(found != b.size(),
                        "a hole at " + std::to_string(h.at.x) + "," + std::to_string(h.at.y) +
                            " does not read back there in its kind",
                        written);
        used[found] = true;
        pxfuzz::Require(sameSize(h, b[found]),
                        "a hole reads back with tool size " + std::to_string(b[found].size) + " instead of " +
                            std::to_string(h.size),
                        written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    InstallOnce();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view text = pxfuzz::AsText(data, size);
    SniffNcProgram(text.substr(0, 65536), false);

    tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
    format.dialect = 1 + mode % 5;
    format.zeroSuppression = (mode >> 3) % 3;
    format.metric = (mode >> 5) & 1;
    format.rnM02Decrement = (mode >> 7) & 1;
    tagNCIMPORTOPTIONS options;
    options.plating = (mode >> 6) & 1 ? 2 : 0;
    const bool quiet = (mode >> 6) & 1;

    CApertureList apertures(true);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    CLayer* layer = design.GetLayer(0);
    try {
        ImportNCData(std::string(text), pxfuzz::WorkFolder() + "/tmp/fuzz.drl", *layer, format, quiet, nullptr, true,
                     false, options);
    } catch (const CCommandAbortException&) {}
    pxfuzz::Require(layer->GetNCToolTable() != nullptr, "the layer has no tool table");
    // What was read writes in the dialect and reads again: the same holes, drilled circles and
    // drilled texts, at the same places with the same tool sizes. An export that stops (a value
    // or a tool the dialect cannot hold) writes nothing.
    std::string written;
    bool exported = false;
    try {
        exported = ExportNCLayerText(format, *layer, tagNCEXPORTOPTIONS{}, written);
    } catch (const CCommandAbortException&) {}
    if (exported) {
        tagFILEFORMAT again = format;
        // Sieb & Meyer programs are written in millimetres, as the open chain reads them.
        if (format.dialect == kNcSiebMeyer1000 || format.dialect == kNcSiebMeyer3000)
            again.metric = 1;
        bool readBack = true;
        try {
            readBack = ImportNCData(written, pxfuzz::WorkFolder() + "/tmp/again.drl", *design.GetLayer(1), again, true,
                                    nullptr, true, false, options);
        } catch (const CCommandAbortException&) {
            readBack = false;
        }
        if (readBack)
            CompareHoles(*layer, *design.GetLayer(1), format, written);
    }
    for (int64_t k = 0, n = layer->GetSlotCount(); k < n; ++k) {
        CItemSlot* slot = layer->GetSlot(k);
        pxfuzz::Require(!slot || !slot->item || slot->item->IsNC(), "an item that is not an NC item");
    }
    return 0;
}
