// Real boards (skipped when the shared test data is absent): the copper layers and the through
// drills are loaded, the netlist generated and the board's IPC-D-356 imported as external nets.
// Each IPC point takes the extracted net of the copper under it on its access layer; every IPC
// net must map to one extracted net (no opens) and no extracted net may hold two IPC nets (no
// shorts). On the bitmap path the compare's bitmap must give each point the same net as the
// polygons. The boards together take a few seconds; each board and path is a case of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/AnalysisError.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "fab/ItemPolys.h"
#include "io/FormatRegistry.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "IpcBoardFiles.h"
#include "ionc/NcReaderFixture.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/Netlist.h"
#include "nc/DrillData.h"
#include "netlist/external/ExNetlistBitmap.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NlcErrors.h"
#include "netlist/extract/NetlistBitmap.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/ipc356/IpcImport.h"
#include "netlist/NetFollowUps.h"
#include "netlist/external/NetlistCompareRun.h"
#include "appsvc/CommandSettings.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/archive/Archive.h"
#include "support/GerberLayerFile.h"
#include "support/SanitizerBuild.h"
#include "support/TempFolder.h"
#include "view/NetlistBitmapDraw.h"

namespace fs = std::filesystem;

namespace {

struct IpcBoard {
    const char* board;
    std::vector<const char*> copper;  // Top first, Bottom last
    const char* drill;
    const char* ipc;
    int integerDigits, decimalDigits;  // of the drill file
    int metric;
    const char* zip = nullptr;  // Gerbers and drills packed in gerber/<zip>/<name>
};

const IpcBoard kIpcBoards[] = {
    {"allegro172-adi-08_057494d",
     {"l1_primary.art", "l2_gnd.art", "l3_vcc.art", "l4_secondary.art"},
     "ncdrill-1-4.drl",
     "08_057494d-ipc356.ipc",
     2,
     4,
     0},
    {"allegro-minnowboard-max",
     {"MinnowMax_lyr1_GAF.art", "MinnowMax_lyr2.art", "MinnowMax_lyr3.art", "MinnowMax_lyr4.art", "MinnowMax_lyr5.art",
      "MinnowMax_lyr6.art", "MinnowMax_lyr7.art", "MinnowMax_lyr8.art", "MinnowMax_lyr9.art",
      "MinnowMax_lyr10_GAF.art"},
     "MinnowMax_RevA1_NCDRILL.drl",
     "MinnowMax_RevA1_IPC356A.ipc",
     3,
     5,
     0},
    {"kicad9-g4-arena-top",
     {"arena_top_12-12-F_Cu.gtl", "arena_top_12-12-B_Cu.gbl"},
     "arena_top_12-12-PTH.drl",
     "netlist.ipc",
     3,
     3,
     1,
     "kicad9-g4-arena-top-zip/G4.1_Arena_Top_12-12__Modular_LED_Display_v0.4.3.zip"},
};

// The differences that the copper really has against the IPC netlist, each with its cause. A
// difference not listed here fails, and so does a listed one that no longer occurs.
struct IpcDifference {
    const char* board;
    const char* what;  // "open NET" or "short NET NET ..." (names sorted)
    const char* cause;
};

const IpcDifference kIpcDifferences[] = {
    {"allegro-minnowboard-max", "open GND",
     "J9 pins 2 and 3 are plated slots, which are in the rout file and not in the drill file loaded"},
    {"allegro-minnowboard-max", "short +VCORE VSUMN_R", "net-tie part SP3 joins its two pins in copper"},
    {"allegro-minnowboard-max", "short PHASE1 VSUMP_R", "net-tie part SP4 joins its two pins in copper"},
    {"allegro-minnowboard-max", "short +VGFX VSUMNG_R", "net-tie part SP1 joins its two pins in copper"},
    {"allegro-minnowboard-max", "short PHASEG VSUMPG_R", "net-tie part SP2 joins its two pins in copper"},
};

// Differences the compare finds besides those: it takes a through point's net from the Bottom
// layer, labelled last, where the polygons above take the first copper layer holding it.
const IpcDifference kCompareOnlyDifferences[] = {
    {"allegro-minnowboard-max", "open GND_EARTH",
     "J3 pins 8 and 9: no drill loaded joins their Top and Bottom pads, and the Bottom pads are not on GND_EARTH"},
};

// Points whose net from the compare's bitmap differs from the polygons' (which take the first
// copper layer holding the point), each with its cause.
struct CompareBitmapDifference {
    const char* board;
    const char* pin;
    const char* cause;
};

const CompareBitmapDifference kCompareBitmapDifferences[] = {
    {"allegro-minnowboard-max", "J9(2)", "plated slot in the rout file: Top and Bottom pads apart, Bottom run last"},
    {"allegro-minnowboard-max", "J9(3)", "plated slot in the rout file: Top and Bottom pads apart, Bottom run last"},
    {"allegro-minnowboard-max", "J3(8)", "Top and Bottom pads not joined by a drill loaded, Bottom run last"},
    {"allegro-minnowboard-max", "J3(9)", "Top and Bottom pads not joined by a drill loaded, Bottom run last"},
};

// The compare with all five checks as a user runs it on each board as File > Import > Gerber
// leaves it: every error counted by its cause. A count that changes fails, and so does a pad-size
// error of no cause below.
struct CompareCounts {
    const char* board;
    int shorts, opens, noCopper, noExternal;
    // Pad-size errors by cause (PadSizeCause).
    int padOffCentre, padSizeRounded, padShape, padLarger, padOther;
};

const CompareCounts kCompareCounts[] = {
    // Four net-tie parts; the plated slots of J9 are in the rout file; ten pads of no record.
    {"allegro-minnowboard-max", 4, 1, 0, 10, 1273, 29, 137, 12, 0},
    {"kicad9-g4-arena-top", 0, 0, 0, 0, 178, 0, 60, 0, 0},
};

// The rounding of an IPC-D-356 coordinate or size given in 0.0001 inch, in design units.
constexpr int kIpcFileUnit = 254;

enum class PadCause { OffCentre, SizeRounded, Shape, Larger, Other };

// Why a flash did not cover the probe of its point: the point is off the flash's centre by no
// more than the rounding of the file's coordinates and passes on it; so, once its size is taken
// one unit of the file down; the flash is an oblong or a custom shape, which the record can only
// give as a rectangle (or circle) of its width and height; a round, square or rectangular flash
// smaller than the record says; anything else.
PadCause PadSizeCause(const CNLCPadSizeError& e, CDbItem* item)
{
    if (!item || item->GetType() != ITEM_FLASH)
        return PadCause::Other;
    const CAperture* ap = static_cast<const CDbFlash*>(item)->GetItemAperture();
    if (!ap)
        return PadCause::Other;
    const TPt<int> at = item->GetLocation();
    if (std::abs(static_cast<long long>(at.x) - e.pad.location.x) <= kIpcFileUnit / 2 &&
        std::abs(static_cast<long long>(at.y) - e.pad.location.y) <= kIpcFileUnit / 2) {
        CExternalNetPt p = e.pad;
        p.location = at;
        if (PadCoversProbe(p, *item, 100))
            return PadCause::OffCentre;
        p.padWidth = std::max(p.padWidth - kIpcFileUnit, 1);
        if (p.padHeight != 0)
            p.padHeight = std::max(p.padHeight - kIpcFileUnit, 1);
        if (PadCoversProbe(p, *item, 100))
            return PadCause::SizeRounded;
    }
    switch (ap->GetShapeType()) {
    case ApShapeOblong:
    case ApShapeCustom:
        return PadCause::Shape;
    case ApShapeRound:
    case ApShapeSquare:
    case ApShapeRectangle:
        return PadCause::Larger;
    default:
        return PadCause::Other;
    }
}

// Under the sanitizers the bitmaps are drawn at 1000 dpi, a quarter of the pixels the automatic
// resolution (2000 dpi) of the normal suite takes: the minnowboard's closest copper is still
// apart there (at 850 dpi its items group otherwise than by polygons).
constexpr int kSanitizerDpi = 1000;

std::string IpcNameOf(STRID id)
{
    const char* s = id ? StringPtr(id) : nullptr;
    return s ? s : "";
}

// Each board is extracted twice: by the netlist bitmap drawn by the view and by polygons; on the
// bitmap run every copper layer is first labelled both ways alone and must group its items alike.
class NetlistIpcTestdataTest : public NcReaderTest,
                               public ::testing::WithParamInterface<std::tuple<const IpcBoard*, bool>> {
protected:
    void SetUp() override
    {
        NcReaderTest::SetUp();
        if (Bitmap())
            SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
        AppSettings().PutInt("Netlist", "Zandro", Bitmap() ? 0 : 1);
        if (kUnderAddressSanitizer || kUnderThreadSanitizer)
            AppSettings().PutInt("Netlist", "DPI", kSanitizerDpi);
        SetNetlist(&ExternalNetsProvider());
        m_clock.Set(CFixedClock::MakeTime(2026, 3, 4, 5, 6, 7), 0);
        SetClock(&m_clock);
    }
    void TearDown() override
    {
        AppSettings().DeleteEntry("Netlist", "Zandro");
        if (kUnderAddressSanitizer || kUnderThreadSanitizer)
            AppSettings().DeleteEntry("Netlist", "DPI");
        SetNetlistBitmapDraw(nullptr);
        DeleteExternalNets();
        SetCurrentLayerTable(nullptr);
        HeadlessUiPort().Clear();
        SetNetlist(nullptr);
        SetClock(nullptr);
        NcReaderTest::TearDown();
    }
    static bool Bitmap() { return std::get<1>(GetParam()); }
    bool LoadGerber(const fs::path& p, CLayer* layer) { return pxtest::LoadGerberLayerFile(p, layer); }
    bool LoadDrill(const fs::path& p, CLayer* layer)
    {
        std::ifstream in(p, std::ios::binary);
        if (!in)
            return false;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            ImportNCData(text, p.filename().string(), *layer, format, true, nullptr, true, false, options);
        } catch (const CCommandAbortException&) {
            return false;
        }
        return true;
    }
    // The extracted net of the copper under the point on a layer, 0 for none: a pad before a
    // trace before a polygon, as a probe lands on the pad that a pour may also reach.
    static uint64_t NetUnder(CLayer& layer, const TPt<int>& at)
    {
        const CZandroPt p(at.x, at.y);
        for (const int kind : {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY})
            for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
                const CItemSlot* slot = layer.GetSlot(i);
                if (!slot || !slot->HasLiveItem() || slot->item->GetType() != kind || slot->item->IsClear() ||
                    slot->item->GetNet() == 0 || !slot->item->GetExtents().Contains(at))
                    continue;
                const std::unique_ptr<CZandroPolyList> own = MakeItemPolyList(slot->item, false);
                CZandroPoly* found = nullptr;
                if (own && own->PointInPoly(p, &found))
                    return slot->item->GetNet();
            }
        return 0;
    }

    // One layer's copper numbered by polygons and labelled in the bitmap: the same groups of items.
    static void ExpectSameLayerNets(CLayer& layer)
    {
        SCOPED_TRACE(NetLayerLabel(layer));
        std::vector<uint64_t> polygons, bitmap;
        for (const auto& [zandro, nets] : {std::pair{1, &polygons}, std::pair{0, &bitmap}}) {
            AppSettings().PutInt("Netlist", "Zandro", zandro);
            ASSERT_GT(GenerateLayerNetlist(layer, 2000, false, false), 0);
            for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
                if (const CItemSlot* slot = layer.GetSlot(i); slot && slot->HasLiveItem())
                    nets->push_back(slot->item->GetNet());
        }
        AppSettings().PutInt("Netlist", "Zandro", 0);
        ASSERT_EQ(polygons.size(), bitmap.size());
        std::map<uint64_t, uint64_t> toBitmap, toPolygons;
        int differing = 0;
        for (size_t i = 0; i < polygons.size(); ++i)
            if (toBitmap.emplace(polygons[i], bitmap[i]).first->second != bitmap[i] ||
                toPolygons.emplace(bitmap[i], polygons[i]).first->second != polygons[i])
                ++differing;
        EXPECT_EQ(differing, 0) << "items whose bitmap net groups them otherwise than their polygon net";
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
            if (const CItemSlot* slot = layer.GetSlot(i); slot && slot->HasLiveItem())
                slot->item->SetNet(0);
    }

    // The compare's bitmap run on every copper layer gives each point the extracted net that the
    // polygons find under it.
    static void ExpectCompareBitmapNets(CLayerTable& table, const std::vector<CLayer*>& layers, CExternalNets& nets,
                                        const std::map<const CExternalNetPt*, uint64_t>& polygonNet, const char* board)
    {
        for (const auto& net : nets.Nets())
            for (const auto& pt : net->points)
                pt->internalNet = 0;
        CDrillData drills(&table);
        drills.keepExtra = true;
        drills.Build(&GetDesignEnv().Netlists[0]);
        for (CLayer* layer : layers) {
            CExNetlistBitmap bitmap(*layer, &drills);
            ASSERT_TRUE(bitmap.AssignExternalNets(nets));
        }
        int same = 0;
        std::set<std::string> listed, seen;
        for (const CompareBitmapDifference& d : kCompareBitmapDifferences)
            if (std::string(d.board) == board)
                listed.insert(d.pin);
        for (const auto& [pt, found] : polygonNet) {
            if (pt->internalNet == found) {
                ++same;
                continue;
            }
            const std::string pin = pt->GetRefPin();
            seen.insert(pin);
            EXPECT_TRUE(listed.count(pin))
                << board << " point " << pin << " at " << pt->location.x << "," << pt->location.y << " side "
                << pt->side << ": bitmap " << IpcNameOf(pt->internalNet) << ", polygons "
                << IpcNameOf(static_cast<STRID>(found));
            // A through point takes the net of the Bottom layer, labelled last.
            EXPECT_EQ(pt->internalNet, NetUnder(*layers.back(), pt->location)) << pin;
        }
        for (const std::string& pin : listed)
            EXPECT_TRUE(seen.count(pin)) << "listed point no longer differs: " << pin;
        std::printf("%s: compare bitmap %d points as the polygons, %zu otherwise\n", board, same, seen.size());
    }

    // The compare itself: the assignment, then the open and short searches name exactly the listed
    // differences; with the listed shorts made legal no short remains. The other three searches
    // are counted.
    static void ExpectCompareErrors(CExternalNets& nets, const std::map<const CExternalNetPt*, uint64_t>& polygonNet,
                                    const char* board)
    {
        ASSERT_TRUE(nets.AssignInternalNets());
        // The assignment gives each point the net the polygons find, but for the listed points.
        std::set<std::string> listedPins;
        for (const CompareBitmapDifference& d : kCompareBitmapDifferences)
            if (std::string(d.board) == board)
                listedPins.insert(d.pin);
        for (const auto& [pt, found] : polygonNet) {
            if (pt->internalNet != found) {
                EXPECT_TRUE(listedPins.count(pt->GetRefPin())) << board << " point " << pt->GetRefPin();
            }
        }
        CAnalysisErrorList errors;
        ASSERT_TRUE(nets.CheckShorts(errors));
        nets.CheckOpens(errors);
        std::set<std::string> found, listed;
        for (CAnalysisError* e : errors.Errors()) {
            if (auto* open = dynamic_cast<CNLCOpenError*>(e)) {
                found.insert("open " + IpcNameOf(open->net));
            } else if (auto* shorted = dynamic_cast<CNLCShortError*>(e)) {
                std::set<std::string> names;
                for (STRID n : shorted->nets)
                    names.insert(IpcNameOf(n));
                std::string what = "short";
                for (const std::string& n : names)
                    what += " " + n;
                found.insert(what);
            }
        }
        for (const IpcDifference& d : kIpcDifferences)
            if (std::string(d.board) == board)
                listed.insert(d.what);
        for (const IpcDifference& d : kCompareOnlyDifferences)
            if (std::string(d.board) == board)
                listed.insert(d.what);
        EXPECT_EQ(found, listed) << "the compare's opens and shorts";
        for (const IpcDifference& d : kIpcDifferences) {
            if (std::string(d.board) != board || std::string(d.what).rfind("short ", 0) != 0)
                continue;
            auto tie = std::make_unique<CLegalNetShort>();
            std::string rest = d.what + 6;
            for (std::size_t at; !rest.empty(); rest = at == std::string::npos ? "" : rest.substr(at + 1)) {
                at = rest.find(' ');
                tie->nets.push_back(StringId(rest.substr(0, at)));
            }
            nets.LegalShorts().push_back(std::move(tie));
        }
        CAnalysisErrorList legal;
        nets.AssignInternalNets();
        nets.CheckShorts(legal);
        EXPECT_EQ(legal.GetCount(), 0) << "shorts left with the listed ones legal";
        CAnalysisErrorList rest;
        nets.CheckNoCopper(rest);
        const int noCopper = rest.GetCount();
        nets.CheckNoExternal(rest);
        const int noExternal = rest.GetCount() - noCopper;
        nets.CheckPadSizes(rest);
        const int padSizes = rest.GetCount() - noCopper - noExternal;
        // The pads meet their points within the index's tolerance, the probe test asks for the
        // point's own location: count how many failed on an offset (the IPC-D-356 coordinates'
        // resolution) and how many on the shape or size at the very location.
        int offset = 0;
        for (CAnalysisError* e : rest.Errors())
            if (auto* ps = dynamic_cast<CNLCPadSizeError*>(e))
                if (const CDbItem* it = ps->GetItem(0); it && it->GetLocation() != ps->pad.location)
                    ++offset;
        std::printf("%s: compare %zu opens and shorts, %d no copper, %d no external net, %d pad size (%d off the "
                    "point's location)\n",
                    board, found.size(), noCopper, noExternal, padSizes, offset);
    }

    // The compare run itself, as the command and the macro start it: its list holds the same opens
    // and shorts.
    static void ExpectCompareRun(const char* board)
    {
        const tagNLCSETTINGS saved = CommandSettingsRecords().NetlistCompare;
        CommandSettingsRecords().NetlistCompare = tagNLCSETTINGS{};
        CommandSettingsRecords().NetlistCompare.AssignNetNames = false;
        CommandSettingsRecords().NetlistCompare.AssignUserData = false;
        RegisterNetlistCompareCheckRuns();
        SetNetlistCompareSource(&ProgramNetlistCompareSource());
        GetDesignEnv().MacroRunning = 1;
        EXPECT_TRUE(RunNetlistCompare());
        GetDesignEnv().MacroRunning = 0;
        SetNetlistCompareSource(nullptr);
        CommandSettingsRecords().NetlistCompare = saved;
        CAnalysisErrorList* list = nullptr;
        for (CAnalysisErrorList* l : AnalysisResults().lists)
            if (l->listKind == 7)
                list = l;
        ASSERT_NE(list, nullptr);
        std::set<std::string> found, listed;
        for (CAnalysisError* e : list->Errors()) {
            if (auto* open = dynamic_cast<CNLCOpenError*>(e)) {
                found.insert("open " + IpcNameOf(open->net));
            } else if (auto* shorted = dynamic_cast<CNLCShortError*>(e)) {
                std::set<std::string> names;
                for (STRID n : shorted->nets)
                    names.insert(IpcNameOf(n));
                std::string what = "short";
                for (const std::string& n : names)
                    what += " " + n;
                found.insert(what);
            }
        }
        for (const IpcDifference& d : kIpcDifferences)
            if (std::string(d.board) == board)
                listed.insert(d.what);
        for (const IpcDifference& d : kCompareOnlyDifferences)
            if (std::string(d.board) == board)
                listed.insert(d.what);
        EXPECT_EQ(found, listed) << "the compare run's opens and shorts";
        RemoveErrorList(AnalysisResults(), list);
    }

    CFixedClock m_clock;
};

TEST_P(NetlistIpcTestdataTest, ExtractedNetsMatchTheBoardsIpcNetlist)
{
    const IpcBoard& b = *std::get<0>(GetParam());
    std::optional<netlisttest::BoardFiles> files = netlisttest::FindIpcBoard(b.board, b.drill, b.ipc, b.zip);
    if (!files)
        GTEST_SKIP() << "no shared test data at " << netlisttest::SharedTestdataRoot();
    const fs::path& gerbers = files->gerbers;
    const fs::path& drill = files->drill;
    const fs::path& ipc = files->ipc;
    SCOPED_TRACE(b.board);
    CLayerTable* table = GetMainLayerTable();
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table);
    const int copper = static_cast<int>(b.copper.size());
    for (int i = 0; i < table->GetCount(); ++i)
        table->GetLayer(i)->Type = LT_UNDEFINED;
    std::vector<CLayer*> layers;
    for (int i = 0; i < copper; ++i) {
        CLayer* layer = table->GetLayer(i);
        layer->Type = i == 0 ? LT_TOP : i == copper - 1 ? LT_BOTTOM : LT_INNER;
        ASSERT_TRUE(LoadGerber(gerbers / b.copper[i], layer)) << b.copper[i];
        layers.push_back(layer);
    }
    CLayer* nc = table->GetLayer(copper);
    nc->Type = LT_NC;
    format.integerDigits = b.integerDigits;
    format.decimalDigits = b.decimalDigits;
    format.metric = b.metric;
    ASSERT_TRUE(LoadDrill(drill, nc));
    GetDesignEnv().Netlists[0].DrillLayer = copper;
    GetDesignEnv().Netlists[0].Flags = 0x4000;
    GetDesignEnv().MacroRunning = 1;
    if (Bitmap())
        for (CLayer* layer : layers)
            ExpectSameLayerNets(*layer);
    ASSERT_TRUE(RunNetlistGeneration(*table, 2540));
    ASSERT_NE(ImportIPC356(*table, ipc.string(), false), Ipc356Variant::None);
    GetDesignEnv().MacroRunning = 0;
    const CExternalNets* nets = GetExternalNets();
    ASSERT_NE(nets, nullptr);

    // IPC net -> extracted nets of its points, extracted net -> IPC nets on it.
    std::map<std::string, std::map<uint64_t, int>> mapped;
    std::map<uint64_t, std::set<std::string>> holders;
    std::map<std::pair<std::string, uint64_t>, std::string> where;  // a pin of the pair, for the report
    std::map<const CExternalNetPt*, uint64_t> polygonNet;
    int points = 0, unconnected = 0, offCopper = 0;
    for (const auto& net : nets->Nets()) {
        const std::string name = IpcNameOf(net->name);
        for (const auto& pt : net->points) {
            ++points;
            if (name == "N/C") {
                ++unconnected;
                continue;
            }
            uint64_t found = 0;
            for (CLayer* layer : layers)
                if (pt->IsOnLayer(*layer) && (found = NetUnder(*layer, pt->location)) != 0)
                    break;
            polygonNet[pt.get()] = found;
            if (found == 0) {
                ++offCopper;
                continue;
            }
            ++mapped[name][found];
            std::string& pin = where[{name, found}];
            if (pin.empty())
                pin = (pt->GetRefPin().empty() ? std::string("via") : pt->GetRefPin()) + " at " +
                    std::to_string(pt->location.x) + "," + std::to_string(pt->location.y) + " side " +
                    std::to_string(pt->side);
            holders[found].insert(name);
        }
    }
    std::printf("%s: %zu IPC nets, %d points, %d N/C, %d on no copper\n", b.board, nets->Nets().size(), points,
                unconnected, offCopper);
    EXPECT_GT(points, 0);
    std::map<std::string, std::string> differences;  // what -> the details
    for (const auto& [name, found] : mapped)
        if (found.size() > 1) {
            std::string parts;
            for (const auto& [net, count] : found)
                parts += " " + IpcNameOf(static_cast<STRID>(net)) + " (" + std::to_string(count) + " points, " +
                    where[{name, net}] + ")";
            differences["open " + name] = "IPC net " + name + " falls into" + parts;
        }
    for (const auto& [net, names] : holders)
        if (names.size() > 1) {
            std::string what = "short", parts;
            for (const std::string& n : names) {
                what += " " + n;
                parts += " " + n + " (" + where[{n, net}] + ")";
            }
            differences[what] = "extracted net " + IpcNameOf(static_cast<STRID>(net)) + " holds" + parts;
        }
    if (Bitmap()) {
        ExpectCompareBitmapNets(*table, layers, *GetExternalNets(), polygonNet, b.board);
        ExpectCompareRun(b.board);
        ExpectCompareErrors(*GetExternalNets(), polygonNet, b.board);
    }
    std::set<std::string> listed;
    for (const IpcDifference& d : kIpcDifferences)
        if (std::string(d.board) == b.board) {
            listed.insert(d.what);
            if (differences.count(d.what))
                std::printf("  known %s: %s\n", d.what, d.cause);
            else
                ADD_FAILURE() << "listed difference no longer occurs: " << d.what;
        }
    for (const auto& [what, details] : differences)
        if (!listed.count(what))
            ADD_FAILURE() << what << ": " << details;
}

TEST_P(NetlistIpcTestdataTest, CompareAsTheWindowRunsItGivesTheErrorsOfTheirCauses)
{
    const IpcBoard& b = *std::get<0>(GetParam());
    const CompareCounts* want = nullptr;
    for (const CompareCounts& c : kCompareCounts)
        if (std::string(c.board) == b.board)
            want = &c;
    if (!Bitmap() || !want)
        GTEST_SKIP() << "the compare's counts are taken on the bitmap path of the two boards";
    if (kUnderAddressSanitizer || kUnderThreadSanitizer)
        GTEST_SKIP() << "the counts hold at the automatic resolution";
    std::optional<netlisttest::BoardFiles> files = netlisttest::FindIpcBoard(b.board, b.drill, b.ipc, b.zip);
    if (!files)
        GTEST_SKIP() << "no shared test data at " << netlisttest::SharedTestdataRoot();
    SCOPED_TRACE(b.board);
    CLayerTable* table = GetMainLayerTable();
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table);
    for (int i = 0; i < table->GetCount(); ++i)
        table->GetLayer(i)->Type = LT_UNDEFINED;
    // The files in the order of their names, each typed as its place in the stack says.
    std::vector<std::string> byName(b.copper.begin(), b.copper.end());
    std::sort(byName.begin(), byName.end());
    const int copper = static_cast<int>(byName.size());
    for (int i = 0; i < copper; ++i) {
        CLayer* layer = table->GetLayer(i);
        const std::string& name = byName[static_cast<std::size_t>(i)];
        layer->Type = name == b.copper.front() ? LT_TOP : name == b.copper.back() ? LT_BOTTOM : LT_INNER;
        ASSERT_TRUE(LoadGerber(files->gerbers / name, layer)) << name;
    }
    CLayer* nc = table->GetLayer(copper);
    nc->Type = LT_NC;
    format.integerDigits = b.integerDigits;
    format.decimalDigits = b.decimalDigits;
    format.metric = b.metric;
    ASSERT_TRUE(LoadDrill(files->drill, nc));
    GetDesignEnv().Netlists[0].DrillLayer = copper;
    GetDesignEnv().Netlists[0].Flags = 0x4000;
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(RunNetlistGeneration(*table, 2540));
    ASSERT_NE(ImportIPC356(*table, files->ipc.string(), false), Ipc356Variant::None);

    const tagNLCSETTINGS saved = CommandSettingsRecords().NetlistCompare;
    CommandSettingsRecords().NetlistCompare = tagNLCSETTINGS{};
    CommandSettingsRecords().NetlistCompare.AssignNetNames = false;
    CommandSettingsRecords().NetlistCompare.AssignUserData = false;
    RegisterNetlistCompareCheckRuns();
    SetNetlistCompareSource(&ProgramNetlistCompareSource());
    EXPECT_TRUE(RunNetlistCompare());
    GetDesignEnv().MacroRunning = 0;
    SetNetlistCompareSource(nullptr);
    CommandSettingsRecords().NetlistCompare = saved;
    CAnalysisErrorList* list = nullptr;
    for (CAnalysisErrorList* l : AnalysisResults().lists)
        if (l->listKind == 7)
            list = l;
    ASSERT_NE(list, nullptr);

    CompareCounts got{b.board, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (CAnalysisError* e : list->Errors()) {
        if (auto* shorted = dynamic_cast<CNLCShortError*>(e)) {
            ++got.shorts;
            std::string names;
            for (STRID n : shorted->nets)
                names += " " + IpcNameOf(n);
            std::printf("  short%s\n", names.c_str());
        } else if (auto* open = dynamic_cast<CNLCOpenError*>(e)) {
            ++got.opens;
            std::printf("  open %s on %zu internal nets, %d points on no copper\n", IpcNameOf(open->net).c_str(),
                        open->internalNets.size(), open->noNetCount);
        } else if (auto* none = dynamic_cast<CNLCNoCopperError*>(e)) {
            ++got.noCopper;
            std::printf("  no copper: %s at %d,%d side %d\n", IpcNameOf(none->net).c_str(), none->location.x,
                        none->location.y, none->side);
        } else if (auto* extra = dynamic_cast<CNLCNoExNetError*>(e)) {
            ++got.noExternal;
            std::printf("  no external net: flash at %d,%d side %d\n", extra->location.x, extra->location.y,
                        extra->side);
        } else if (auto* pad = dynamic_cast<CNLCPadSizeError*>(e)) {
            CDbItem* item = pad->GetItem(0);
            const PadCause cause = PadSizeCause(*pad, item);
            int* counts[] = {&got.padOffCentre, &got.padSizeRounded, &got.padShape, &got.padLarger, &got.padOther};
            ++*counts[static_cast<int>(cause)];
            if (cause == PadCause::Larger || cause == PadCause::Other) {
                const CAperture* ap = item && item->GetType() == ITEM_FLASH
                                          ? static_cast<const CDbFlash*>(item)->GetItemAperture()
                                          : nullptr;
                std::printf("  pad %s: %s %s at %d,%d %dx%d r%d; flash at %d,%d shape %d %dx%d r%d\n",
                            cause == PadCause::Larger ? "larger" : "other", pad->pad.GetRefPin().c_str(),
                            IpcNameOf(pad->pad.netName).c_str(), pad->pad.location.x, pad->pad.location.y,
                            pad->pad.padWidth, pad->pad.padHeight, pad->pad.padRotation,
                            item ? item->GetLocation().x : 0, item ? item->GetLocation().y : 0,
                            ap ? static_cast<int>(ap->GetShapeType()) : -1, ap ? ap->GetWidth() : 0,
                            ap ? ap->GetHeight() : 0, ap ? ap->GetRotation() : 0);
            }
        }
    }
    std::printf("%s as imported: %d shorts, %d opens, %d no copper, %d no external net; pad size %d off centre, "
                "%d size rounded, %d shape, %d larger, %d other\n",
                b.board, got.shorts, got.opens, got.noCopper, got.noExternal, got.padOffCentre, got.padSizeRounded,
                got.padShape, got.padLarger, got.padOther);
    EXPECT_EQ(got.shorts, want->shorts);
    EXPECT_EQ(got.opens, want->opens);
    EXPECT_EQ(got.noCopper, want->noCopper);
    EXPECT_EQ(got.noExternal, want->noExternal);
    EXPECT_EQ(got.padOffCentre, want->padOffCentre);
    EXPECT_EQ(got.padSizeRounded, want->padSizeRounded);
    EXPECT_EQ(got.padShape, want->padShape);
    EXPECT_EQ(got.padLarger, want->padLarger);
    EXPECT_EQ(got.padOther, want->padOther);
    RemoveErrorList(AnalysisResults(), list);
}

// Bitmap_<board> and Polygons_<board>, the board's folder with underscores.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<const IpcBoard*, bool>>& info)
{
    std::string name = std::get<1>(info.param) ? "Bitmap_" : "Polygons_";
    for (const char* c = std::get<0>(info.param)->board; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

std::vector<const IpcBoard*> IpcBoardCases()
{
    std::vector<const IpcBoard*> boards;
    for (const IpcBoard& b : kIpcBoards)
        boards.push_back(&b);
    return boards;
}

INSTANTIATE_TEST_SUITE_P(Paths, NetlistIpcTestdataTest,
                         ::testing::Combine(::testing::ValuesIn(IpcBoardCases()), ::testing::Bool()), CaseName);

}  // namespace
