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
#include <tuple>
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
    int radius = 0;  // a drilled circle's
};

// A drilled circle of the first reading that may come back as a hit: the reader takes a circle
// narrower than twice its tool for a hit, and a tool defined again later in the program can make
// one of a circle read before. Near the limit the written diameter may land on either side.
constexpr int kCircleOrHit = -1;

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
        if (type == ITEM_DRILLED_CIRCLE)
            out.push_back({type, slot->item->GetLocation(), size,
                           static_cast<const CDbDrilledCircle&>(*slot->item).GetRadius()});
        else if (type == ITEM_DRILL || type == ITEM_DRILLED_TEXT)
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
    std::vector<tagHOLE> a = Holes(first);
    const std::vector<tagHOLE> b = Holes(again);
    if (format.dialect != kNcSiebMeyer1000 && format.dialect != kNcSiebMeyer3000) {
        const long long diameterUnit = format.metric ? 100 : 2540;  // of the written G84 diameter
        for (tagHOLE& h : a) {
            const long long diameter = 2LL * h.radius, limit = 2LL * h.size;
            if (h.type != ITEM_DRILLED_CIRCLE || diameter - diameterUnit >= limit)
                continue;
            h.type = diameter + diameterUnit < limit ? ITEM_DRILL : kCircleOrHit;
        }
    }
    pxfuzz::Require(a.size() == b.size(),
                    "the written program reads back " + std::to_string(b.size()) + " holes of " +
                        std::to_string(a.size()),
                    written);
    // Each hole of the first reading has one of its own among those read back, within a unit.
    auto cell = [place](const TPt<int>& p) {
        return std::make_pair(static_cast<long long>(std::floor(p.x / place)),
                              static_cast<long long>(std::floor(p.y / place)));
    };
    // A Takeuchi header holds no tool sizes.
    auto sameSize = [&](const tagHOLE& x, const tagHOLE& y) {
        return format.dialect == kNcTakeuchi || std::abs(static_cast<double>(x.size) - y.size) <= size;
    };
    auto within = [place](const tagHOLE& x, const tagHOLE& y) {
        const bool kind = x.type == y.type ||
                          (x.type == kCircleOrHit && (y.type == ITEM_DRILL || y.type == ITEM_DRILLED_CIRCLE));
        return kind && std::abs(static_cast<double>(x.at.x) - y.at.x) <= place &&
               std::abs(static_cast<double>(x.at.y) - y.at.y) <= place;
    };
    // The holes read back, those of one place, kind and size together (a repeat may stack
    // thousands on one place), by their cell of the unit grid.
    struct tagSTACK {
        tagHOLE hole;
        std::size_t count = 0;
        std::vector<std::size_t> owners;  // holes of the first reading that took one of them
    };
    std::vector<tagSTACK> stacks;
    {
        std::map<std::tuple<int, int, int, int>, std::size_t> index;
        for (const tagHOLE& h : b) {
            auto [it, added] = index.try_emplace({h.type, h.at.x, h.at.y, h.size}, stacks.size());
            if (added)
                stacks.push_back({h, 0, {}});
            ++stacks[it->second].count;
        }
    }
    std::map<std::pair<long long, long long>, std::vector<std::size_t>> cells;
    for (std::size_t k = 0; k < stacks.size(); ++k)
        cells[cell(stacks[k].hole.at)].push_back(k);
    // The stacks each hole may have come back in: of its kind and size, within a unit, nearest
    // first.
    std::vector<std::vector<std::size_t>> options(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto [cx, cy] = cell(a[i].at);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                if (auto it = cells.find({cx + dx, cy + dy}); it != cells.end())
                    for (std::size_t k : it->second)
                        if (within(a[i], stacks[k].hole) && sameSize(a[i], stacks[k].hole))
                            options[i].push_back(k);
        auto distance = [&](std::size_t k) {
            return std::abs(static_cast<double>(stacks[k].hole.at.x) - a[i].at.x) +
                   std::abs(static_cast<double>(stacks[k].hole.at.y) - a[i].at.y);
        };
        std::sort(options[i].begin(), options[i].end(),
                  [&](std::size_t x, std::size_t y) { return distance(x) < distance(y); });
    }
    // Holes closer than a unit may each be written on another's place: each hole of the first
    // reading gets one of its own among those read back, the nearest free one, else one freed by
    // moving others along (augmenting paths).
    std::vector<std::size_t> unmatched;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto free = std::find_if(options[i].begin(), options[i].end(),
                                 [&](std::size_t k) { return stacks[k].owners.size() < stacks[k].count; });
        if (free != options[i].end())
            stacks[*free].owners.push_back(i);
        else
            unmatched.push_back(i);
    }
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> seenStack(stacks.size(), kNone), seenHole(a.size(), kNone);
    struct tagSTEP {
        bool stack;  // a full stack whose owners are tried, else a hole whose options are
        std::size_t at, next;
    };
    for (std::size_t root : unmatched) {
        std::vector<tagSTEP> path{{false, root, 0}};
        seenHole[root] = root;
        bool done = false;
        while (!path.empty() && !done) {
            tagSTEP& step = path.back();
            const std::size_t n = step.stack ? stacks[step.at].owners.size() : options[step.at].size();
            if (step.next == n) {
                path.pop_back();
                continue;
            }
            if (step.stack) {
                const std::size_t i = stacks[step.at].owners[step.next++];
                if (seenHole[i] != root) {
                    seenHole[i] = root;
                    path.push_back({false, i, 0});
                }
                continue;
            }
            const std::size_t k = options[step.at][step.next++];
            if (seenStack[k] == root)
                continue;
            seenStack[k] = root;
            if (stacks[k].owners.size() == stacks[k].count) {
                path.push_back({true, k, 0});
                continue;
            }
            // Along the path each hole takes the place of the owner after it; the last one takes
            // the free hole.
            stacks[k].owners.push_back(path.back().at);
            for (std::size_t d = 1; d + 1 < path.size(); d += 2)
                stacks[path[d].at].owners[path[d].next - 1] = path[d - 1].at;
            done = true;
        }
        if (done)
            continue;
        const tagHOLE& h = a[root];
        for (const tagSTACK& other : stacks)
            pxfuzz::Require(!within(h, other.hole) || sameSize(h, other.hole),
                            "a hole reads back with tool size " + std::to_string(other.hole.size) + " instead of " +
                                std::to_string(h.size),
                            written);
        pxfuzz::Require(false,
                        "a hole at " + std::to_string(h.at.x) + "," + std::to_string(h.at.y) +
                            " does not read back there in its kind",
                        written);
    }
}

// The digits a written Excellon header states after its units ("METRIC,LZ,00000.0000"): the writer
// widens the integer digits to the farthest coordinate, and the open chain's sniffer reads them
// from there before the program is read.
void TakeStatedDigits(const std::string& written, tagFILEFORMAT& format)
{
    for (std::size_t at = 0; at < written.size();) {
        std::size_t end = written.find('\n', at);
        if (end == std::string::npos)
            end = written.size();
        std::string_view line(written.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line == "%")
            return;
        if (line.rfind("METRIC,", 0) != 0 && line.rfind("INCH,", 0) != 0)
            continue;
        const std::size_t digits = line.find(',', line.find(',') + 1);
        const std::size_t point = line.find('.', digits);
        if (digits == std::string_view::npos || point == std::string_view::npos)
            return;
        format.integerDigits = static_cast<int>(point - digits - 1);
        format.decimalDigits = static_cast<int>(line.size() - point - 1);
        return;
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
        else
            TakeStatedDigits(written, again);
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
