// Real boards exported as GenCAD and read back by the program's GenCAD import: the file reads
// without a warning; the parts, their places and the nets of their pins, the vias and free pads
// with their nets, and the layers come back as they were; a second export is the same bytes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/AnalysisSetup.h"
#include "apertures/Aperture.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "fab/LayerPolys.h"
#include "io/gencad/write/GenCADExporter.h"
#include "io/gencad/write/GenCADNames.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcImport.h"
#include "io/odb/read/OdbImport.h"
#include "io/odbx/read/OdbxImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "netlist/NetFollowUps.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NetlistCompareRun.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/ipc356/IpcImport.h"
#include "platform/archive/Archive.h"
#include "shell/Document.h"
#include "shell/ProgramFixture.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

bool SquareCorners(const CAperture& ap)
{
    int kind = AP_CORNER_PLAIN, size = 0;
    uint32_t mask = 0;
    return !ap.GetCorners(kind, mask, size) || kind == AP_CORNER_PLAIN || size == 0 || mask == 0;
}

fs::path Root()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

struct PartPlace {
    bool top = true;
    int angle = 0;  // normalised
    TPt<int> at;
    std::string device;  // as the file names it
    int shapePins = -1;  // the footprint's pins
};

std::string DeviceName(const CPartBlock& part)
{
    const CDevice* d = PartDevice(part);
    if (!d)
        return "";
    return !d->partNumber.empty() ? d->partNumber : !d->name.empty() ? d->name : "DEVICE" + std::to_string(d->number);
}

// What a board says of its parts and of the nets of their pins.
struct BoardFacts {
    std::map<std::string, PartPlace> parts;
    std::set<std::tuple<std::string, std::string, std::string>> pins;  // part, pin, net
    std::map<std::string, int> layers;  // the non-empty layers' types by name, the external nets' none
    // Copper pads of a net: their places by layer name and net.
    std::map<std::pair<std::string, std::string>, std::set<std::pair<int, int>>> pads;
    std::string drillLayer;
    int drillHits = 0;
    // Each copper, mask, paste and silkscreen layer flattened.
    std::map<std::string, std::shared_ptr<CZandroPolyList>> shapes;
};

BoardFacts Facts(const CLayerTable& design, bool drawings)
{
    BoardFacts f;
    for (const CPartBlock* part : design.GetPartBlocks()) {
        const CFootPrint* fp = PartFootprint(*part);
        f.parts[part->RefDes] = {part->Top, NormalisePartAngle(part->GetAngle()), part->Location, DeviceName(*part),
                                 fp ? fp->GetPinCount() : -1};
        for (int i = 0; i < PartPinCount(*part); ++i) {
            CDbItem* pad = PartPinItem(*part, i);
            const char* pin = PartPinName(*part, i);
            if (!pad || !pin || !pad->GetNet())
                continue;
            const char* net = StringPtr(static_cast<STRID>(pad->GetNet()));
            f.pins.insert({part->RefDes, pin, MakeGenCADName(net ? net : "")});
        }
    }
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* l = design.GetLayer(n);
        if (!l || l->IsEmpty(true) || l->Type == LT_EXTERNAL_NET)
            continue;
        // The read layer's name ends with the file's name for it in brackets.
        std::string name = l->GetName() ? l->GetName() : "";
        if (const size_t cut = name.rfind(" ("); cut != std::string::npos && name.back() == ')')
            name.resize(cut);
        f.layers[name] = l->Type;
        if (drawings && (l->IsCopperLayer() || (l->Type >= LT_SILK_TOP && l->Type <= LT_PASTE_BOT)))
            f.shapes[name] = std::shared_ptr<CZandroPolyList>(
                MakePolyList(*const_cast<CLayer*>(l), PolyListMode{}, true, 0).release());
        if (l->IsCopperLayer() && l->Type != LT_PLANE_NEG)
            for (int64_t i = 0; i < l->GetSlotCount(); ++i) {
                const CItemSlot* slot = l->GetSlot(i);
                // Part pads are the pins' (above); these are the vias and the free pads.
                if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH || !slot->item->GetNet() ||
                    slot->item->GetBlockId() != -1)
                    continue;
                // A free pad of another shape, or a rectangle with rounded or chamfered corners, is
                // written as its outline, a plane.
                const CAperture* ap = static_cast<const CDbFlash*>(slot->item)->GetItemAperture();
                if (!ap || !(ap->GetShapeType() == ApShapeRound ||
                             (IsSquareOrRect(ap->GetShapeType()) && ap->GetRotation() == 0 && SquareCorners(*ap))))
                    continue;
                const char* net = StringPtr(static_cast<STRID>(slot->item->GetNet()));
                const TPt<int> at = slot->item->GetLocation();
                f.pads[{name, MakeGenCADName(net ? net : "")}].insert({at.x, at.y});
            }
        if (n == GetDesignEnv().Netlists[0].DrillLayer) {
            f.drillLayer = name;
            f.drillHits = l->CountItems(false, ITEM_DRILL);
        }
    }
    return f;
}

// The DEVICE line of each COMPONENT record of a written file.
std::map<std::string, std::string> ComponentDevices(const std::string& text)
{
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line, component;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("COMPONENT ", 0) == 0)
            component = line.substr(10);
        else if (line.rfind("DEVICE ", 0) == 0 && !component.empty())
            out[component] = line.substr(7);
        else if (line == "$ENDCOMPONENTS")
            break;
    }
    return out;
}

// The layer types the file names.
bool CarriedType(int type)
{
    switch (type) {
    case LT_TOP: case LT_BOTTOM: case LT_INNER: case LT_PLANE_NEG: case LT_PLANE_POS: case LT_SILK_TOP:
    case LT_SILK_BOT: case LT_MASK_TOP: case LT_MASK_BOT: case LT_PASTE_TOP: case LT_PASTE_BOT: case LT_BORDER:
        return true;
    default:
        return false;
    }
}

std::string Warnings()
{
    std::string out;
    for (const tagBXLOG& e : LogEntries())
        if (e.type == LOG_WARNING || e.type == LOG_ERROR)
            out += e.text + "\n";
    return out;
}

// The pins of a GenCAD file's SIGNALS section as (component, pin, net written as a GenCAD name).
std::set<std::tuple<std::string, std::string, std::string>> SignalPins(const std::string& text)
{
    std::set<std::tuple<std::string, std::string, std::string>> out;
    std::istringstream in(text);
    std::string line, signal;
    bool inside = false;
    auto words = [](const std::string& l) {
        std::vector<std::string> w;
        for (size_t i = 0; i < l.size();) {
            if (l[i] == ' ') {
                ++i;
            } else if (l[i] == '"') {
                const size_t end = l.find('"', i + 1);
                w.push_back(l.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
                i = end == std::string::npos ? l.size() : end + 1;
            } else {
                const size_t end = l.find(' ', i);
                w.push_back(l.substr(i, end == std::string::npos ? std::string::npos : end - i));
                i = end == std::string::npos ? l.size() : end;
            }
        }
        return w;
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "$SIGNALS")
            inside = true;
        else if (line == "$ENDSIGNALS")
            inside = false;
        else if (inside) {
            const std::vector<std::string> w = words(line);
            if (w.size() >= 2 && w[0] == "SIGNAL")
                signal = w[1];
            else if (w.size() >= 3 && w[0] == "NODE")
                out.insert({w[1], w[2], MakeGenCADName(signal)});
        }
    }
    return out;
}

class GenCADRoundTripTest : public shelltest::ProgramTest {
protected:
    GenCADRoundTripTest() : shelltest::ProgramTest("gencadroundtrip") {}
};

TEST_F(GenCADRoundTripTest, BoardsReadBackWithTheirPartsAndNets)
{
    // Each layer's drawing is compared but on the layers listed with their cause.
    const struct {
        std::string path;
        std::set<std::string> drawnApart;
        const char* step = nullptr;  // a job of several steps: the one read (no chooser headless)
        // Clear items taken out first: a route has no polarity, so the file cannot carry them
        // (the export counts them); what is left must read back alike on every layer.
        bool withoutClears = false;
    } jobs[] = {
        {"gencad/kicad-via-kibot-tests/gencad-kicad5_1_7.cad", {}},
        {"gencad/kicad-via-kibot-tests/gencad-kicad8_0_0.cad", {}},
        {"gencad/kicad-via-kibot-tests/gencad-kicad9_0_1.cad", {}},
        // KiCad 6's TO-92 hand-solder pads lie off their holes: the copper comes back where it was.
        {std::string(PRADELIX_TEST_DATA) + "/cadset/kicad6-complex_hierarchy.cad", {}},
        {"odb/allegro-parallella-buddy/buddy_odb_rev1.zip", {}},
        {"odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", {}},
        // ODB++(X) is read by the outside reader Vannock: without it the board cannot open.
        {"odb/allegro-parallella-parasdr-odbx/parasdr_odb++.xml", {}},
        // The mechanical pins have no copper in the design: they name a pad stack without pads.
        // Parts at 45, 135, 225 and 315 degrees, and a bottom one at 82.601 with rectangular pads:
        // their pads come back at the same turn.
        {"ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml", {}},
        {"ipc2581/ipc2581-consortium-testcases/testcase11-rdgflx-revc-full.xml", {}},
        // A fabricator's CAM job of three steps, no parts and no EDA nets: its edited step. Its
        // copper and silkscreens hold 240 clear lines, pads and surfaces; its masks hold smaller
        // openings drawn within larger ones.
        {"odb/cam-export-jaseg-fab3000/2340080a_p2.tgz", {}, "EDIT", true},
    };
    int done = 0;
    for (const auto& [job, drawnApart, step, withoutClears] : jobs) {
        SCOPED_TRACE(job);
        const fs::path source = Root() / job;
        if (!fs::exists(source))
            continue;
        SetSavePrompt(false);
        if (IsODBXFile(source.string()) && !VannockAvailable()) {
            // Taken by the ODB++(X) reader (not as IPC-2581 XML), which says why it cannot read.
            ResetLogList();
            EXPECT_EQ(OpenDocumentFile(source.string(), *GetLayerTable()), DocumentOpen::Failed);
            EXPECT_NE(Warnings().find(kVannockMissing), std::string::npos) << Warnings();
            RecordProperty("not read", "ODB++(X) without its reader: " + job);
            continue;
        }
        if (step)
            ASSERT_TRUE(ImportODBJobForMacro(source.string(), step, false, false, false, false));
        else
            ASSERT_EQ(OpenDocumentFile(source.string(), *GetLayerTable()), DocumentOpen::Opened);
        if (withoutClears) {
            CLayerTable& design = *GetLayerTable();
            for (int n = 0; n < design.GetCount(); ++n) {
                CLayer* l = design.GetLayer(n);
                std::vector<CDbItem*> clear;
                for (int64_t i = 0; l && i < l->GetSlotCount(); ++i)
                    if (const CItemSlot* slot = l->GetSlot(i); slot && slot->HasLiveItem() && slot->item->IsClear())
                        clear.push_back(slot->item);
                for (CDbItem* item : clear)
                    ASSERT_TRUE(l->DeleteItem(item, false, true, true));
            }
        }
        const BoardFacts before = Facts(*GetLayerTable(), true);
        // A GenCAD board's own import has every pin of its signals, on its pad.
        if (source.extension() == ".cad") {
            EXPECT_EQ(before.pins, SignalPins(Read(source.string())));
        }
        const std::string out = Path(source.stem().string() + ".cad");
        ASSERT_TRUE(ExportGenCADFile(*GetLayerTable(), out));
        // A second export of the same design is the same bytes.
        const std::string again = Path(source.stem().string() + "-again.cad");
        ASSERT_TRUE(ExportGenCADFile(*GetLayerTable(), again));
        EXPECT_TRUE(Read(out) == Read(again)) << "two exports of one design differ";

        // The file names each part's own device.
        const std::map<std::string, std::string> devices = ComponentDevices(Read(out));
        for (const auto& [name, place] : before.parts) {
            const auto it = devices.find(name);
            EXPECT_TRUE(it != devices.end() && it->second == place.device) << name << " " << place.device;
        }
        ResetLogList();
        ASSERT_EQ(OpenDocumentFile(out, *GetLayerTable()), DocumentOpen::Opened);
        EXPECT_EQ(Warnings(), "") << "the written file reads without a warning";
        const BoardFacts after = Facts(*GetLayerTable(), true);
        EXPECT_EQ(after.parts.size(), before.parts.size());
        for (const auto& [name, place] : before.parts) {
            const auto it = after.parts.find(name);
            if (it == after.parts.end()) {
                ADD_FAILURE() << name << " is missing";
                continue;
            }
            EXPECT_EQ(it->second.top, place.top) << name;
            EXPECT_EQ(it->second.angle, place.angle) << name;
            EXPECT_LE(std::abs(it->second.at.x - place.at.x), 2) << name;
            EXPECT_LE(std::abs(it->second.at.y - place.at.y), 2) << name;
            EXPECT_EQ(it->second.shapePins, place.shapePins) << name;
            EXPECT_EQ(it->second.device, place.device) << name;
        }
        std::ostringstream lost;
        int missing = 0;
        for (const auto& p : before.pins)
            if (!after.pins.count(p) && ++missing <= 10)
                lost << std::get<0>(p) << "." << std::get<1>(p) << " " << std::get<2>(p) << "\n";
        EXPECT_EQ(missing, 0) << lost.str();
        EXPECT_EQ(after.pins.size(), before.pins.size());
        // Six inch decimals hold a place to 2.54 units.
        std::ostringstream padsLost;
        int padsMissing = 0, padCount = 0;
        for (const auto& [key, places] : before.pads) {
            const auto it = after.pads.find(key);
            for (const auto& [x, y] : places) {
                ++padCount;
                bool found = false;
                if (it != after.pads.end())
                    for (auto p = it->second.lower_bound({x - 3, INT_MIN}); p != it->second.end() && p->first <= x + 3 && !found; ++p)
                        found = std::abs(p->second - y) <= 3;
                if (!found && ++padsMissing <= 10)
                    padsLost << key.first << " " << x << "," << y << " " << key.second << "\n";
            }
        }
        EXPECT_EQ(padsMissing, 0) << "of " << padCount << "\n" << padsLost.str();
        // The layers drawn alike: what lies in one but not the other is at most a band of 2.54
        // units (six inch decimals) along the outlines.
        for (const auto& [name, shape] : before.shapes) {
            const auto it = after.shapes.find(name);
            if (it == after.shapes.end() || !shape || !it->second || drawnApart.count(name))
                continue;
            const std::unique_ptr<CZandroPolyList> diff(shape->XOR(it->second.get(), 6));
            const double area = diff ? diff->Area() : 0.0;
            const double allowed = shape->Perimeter(true) * 2.54;
            EXPECT_LE(area, allowed) << name << ": " << area << " of " << shape->Area();
        }
        for (const auto& [name, type] : before.layers) {
            // The drill layer's holes come back on the reader's own drill layer.
            if (name == before.drillLayer) {
                if (before.drillHits) {
                    EXPECT_TRUE(after.layers.count("NC_TH_DRILL")) << name;
                }
                continue;
            }
            const auto it = after.layers.find(name);
            // The board outline comes back on the reader's own border layer.
            if (it == after.layers.end() && type == LT_BORDER) {
                bool border = false;
                for (const auto& l : after.layers)
                    border = border || l.second == LT_BORDER;
                EXPECT_TRUE(border) << name;
                continue;
            }
            if (it == after.layers.end()) {
                ADD_FAILURE() << "layer " << name << " is missing";
                continue;
            }
            // Drawing, NC and the other kinds the file has no word for come back as Other.
            EXPECT_EQ(it->second, CarriedType(type) ? type : LT_UNDEFINED) << name;
        }
        ++done;
    }
    if (!done)
        GTEST_SKIP() << "no board of the shared test data is here";
}


// A plane of a route is a filled area when read back, with its voids cut out of it: a square
// void, a round one (two half arcs), none.
TEST_F(GenCADRoundTripTest, ARoutesPlaneReadsBackAsAFilledArea)
{
    const std::string head =
        "$HEADER\nGENCAD 1.4\nUSER \"t\"\nDRAWING \"t\"\nREVISION \"0\"\nUNITS INCH\nORIGIN 0 0\n"
        "INTERTRACK 0\n$ENDHEADER\n$BOARD\n$ENDBOARD\n$PADS\n$ENDPADS\n$PADSTACKS\n$ENDPADSTACKS\n"
        "$ARTWORKS\n$ENDARTWORKS\n$SHAPES\n$ENDSHAPES\n$COMPONENTS\n$ENDCOMPONENTS\n$DEVICES\n"
        "$ENDDEVICES\n$SIGNALS\nSIGNAL GND\n$ENDSIGNALS\n$TRACKS\nTRACK D0_Track 0.000001\n$ENDTRACKS\n"
        "$LAYERS\nDEFINE TOP \"Top\"\n$ENDLAYERS\n$ROUTES\nROUTE GND\nTRACK D0_Track\nLAYER TOP\n"
        "PLANE POLY_1\nLINE 0 0 2 0\nLINE 2 0 2 1\nLINE 2 1 0 1\nLINE 0 1 0 0\n";
    const std::string tail = "TRACK D0_Track\nROUTE N_NONE\n$ENDROUTES\n$MECH\n$ENDMECH\n";
    constexpr double kSquareInch = 2540000.0 * 2540000.0;
    const double pi = std::acos(-1.0);
    const struct {
        const char* what;
        std::string voids;
        double area;  // square inches
    } cases[] = {
        {"no void", "", 2.0},
        {"a square void",
         "PLANE POLY_1_Void_1\nLINE 0.5 0.25 0.75 0.25\nLINE 0.75 0.25 0.75 0.5\nLINE 0.75 0.5 0.5 0.5\n"
         "LINE 0.5 0.5 0.5 0.25\n",
         2.0 - 0.0625},
        {"a round void", "PLANE POLY_1_Void_1\nARC 1 0.4 1 0.6 1 0.5\nARC 1 0.6 1 0.4 1 0.5\n", 2.0 - pi * 0.01},
        // An island of copper in the void is a plane of its own, not a second void.
        {"an island in a square void",
         "PLANE POLY_1_Void_1\nLINE 0.5 0.25 0.75 0.25\nLINE 0.75 0.25 0.75 0.5\nLINE 0.75 0.5 0.5 0.5\n"
         "LINE 0.5 0.5 0.5 0.25\nPLANE POLY_2\nLINE 0.55 0.3 0.7 0.3\nLINE 0.7 0.3 0.7 0.45\nLINE 0.7 0.45 0.55 0.45\n"
         "LINE 0.55 0.45 0.55 0.3\n",
         2.0 - 0.0625 + 0.0225},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("plane" + std::to_string(++k) + ".cad");
        {
            std::ofstream o(path, std::ios::binary);
            o << head << c.voids << tail;
        }
        ResetLogList();
        ASSERT_EQ(OpenDocumentFile(path, *GetLayerTable()), DocumentOpen::Opened);
        EXPECT_EQ(Warnings(), "");
        CLayer* top = GetLayerTable()->GetTopLayer();
        ASSERT_NE(top, nullptr);
        const bool island = c.voids.find("POLY_2") != std::string::npos;
        int polygons = 0;
        size_t voids = 0;
        for (int64_t i = 0; i < top->GetSlotCount(); ++i) {
            const CItemSlot* slot = top->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_POLY)
                continue;
            ++polygons;
            const auto* p = static_cast<const CDbPoly*>(slot->item);
            EXPECT_TRUE(p->IsRaster()) << "filled";
            voids += p->GetVoids() ? p->GetVoids()->size() : 0u;
        }
        EXPECT_EQ(polygons, island ? 2 : 1);
        EXPECT_EQ(voids, c.voids.empty() ? 0u : 1u);
        const auto drawn = MakePolyList(*top, PolyListMode{}, true, 0);
        ASSERT_TRUE(drawn);
        EXPECT_NEAR(drawn->Area() / kSquareInch, c.area, 0.001);
    }
}

// A Gerber job of the shared test data: its layers, its through drills and its IPC-D-356 netlist
// (the nets extracted from the copper take the netlist's names), exported as GenCAD and read
// back: the same layers and types, each layer drawn alike, the pads and vias with their nets.
struct GerberJob {
    const char* board;
    std::vector<std::pair<const char*, int>> layers;  // Top first, Bottom last among the copper
    const char* drill;
    const char* ipc;
    int integerDigits, decimalDigits, metric;  // of the drill file
    const char* zip;  // Gerbers and drill packed in gerber/<zip>
    bool always;  // else only with PRADELIX_DRC_ALL_BOARDS
    std::set<std::string> drawnApart;  // layers whose drawings differ, with the cause below
};

const GerberJob kGerberJobs[] = {
    {"allegro172-adi-08_057494d",
     {{"l1_primary.art", LT_TOP},
      {"l2_gnd.art", LT_INNER},
      {"l3_vcc.art", LT_INNER},
      {"l4_secondary.art", LT_BOTTOM},
      {"mask_prm.art", LT_MASK_TOP},
      {"mask_sec.art", LT_MASK_BOT},
      {"silk_prm.art", LT_SILK_TOP},
      {"silk_sec.art", LT_SILK_BOT}},
     "ncdrill-1-4.drl",
     "08_057494d-ipc356.ipc",
     2,
     4,
     0,
     nullptr,
     true,
     // Clear (negative) flashes on every copper layer and the bottom silkscreen: a GenCAD route has
     // no polarity, so they are written (the export says how many), and read back, as copper.
     {"l1_primary", "l2_gnd", "l3_vcc", "l4_secondary", "silk_sec"}},
    {"kicad9-g4-arena-top",
     {{"arena_top_12-12-F_Cu.gtl", LT_TOP}, {"arena_top_12-12-B_Cu.gbl", LT_BOTTOM}},
     "arena_top_12-12-PTH.drl",
     "netlist.ipc",
     3,
     3,
     1,
     "kicad9-g4-arena-top-zip/G4.1_Arena_Top_12-12__Modular_LED_Display_v0.4.3.zip",
     true,
     // 24 pads of the bottom copper (turned rounded rectangles, written as planes) lie within the
     // GND plane: each has a route of its own, else the reader would nest it as a hole.
     {}},
    {"allegro-minnowboard-max",
     {{"MinnowMax_lyr1_GAF.art", LT_TOP},
      {"MinnowMax_lyr2.art", LT_INNER},
      {"MinnowMax_lyr3.art", LT_INNER},
      {"MinnowMax_lyr4.art", LT_INNER},
      {"MinnowMax_lyr5.art", LT_INNER},
      {"MinnowMax_lyr6.art", LT_INNER},
      {"MinnowMax_lyr7.art", LT_INNER},
      {"MinnowMax_lyr8.art", LT_INNER},
      {"MinnowMax_lyr9.art", LT_INNER},
      {"MinnowMax_lyr10_GAF.art", LT_BOTTOM}},
     "MinnowMax_RevA1_NCDRILL.drl",
     "MinnowMax_RevA1_IPC356A.ipc",
     3,
     5,
     0,
     nullptr,
     false,
     // Clear (negative) items on every copper layer (1351 on lyr2), written and read back as copper
     // as above; with them made dark in the design the layers are drawn alike.
     {"MinnowMax_lyr1_GAF", "MinnowMax_lyr2", "MinnowMax_lyr3", "MinnowMax_lyr4", "MinnowMax_lyr5",
      "MinnowMax_lyr6", "MinnowMax_lyr7", "MinnowMax_lyr8", "MinnowMax_lyr9", "MinnowMax_lyr10_GAF"}},
};

TEST_F(GenCADRoundTripTest, GerberJobsReadBackWithTheirLayersAndNets)
{
    const bool all = std::getenv("PRADELIX_DRC_ALL_BOARDS") != nullptr;
    int done = 0;
    for (const GerberJob& job : kGerberJobs) {
        if (!job.always && !all)
            continue;
        SCOPED_TRACE(job.board);
        const fs::path root = Root();
        fs::path gerbers = root / "gerber" / job.board;
        fs::path drill = root / "drill" / job.board / job.drill;
        const fs::path ipc = root / "ipc356" / job.board / job.ipc;
        pxtest::TempFolder unpacked("gencad-job");
        if (job.zip) {
            const fs::path packed = root / "gerber" / job.zip;
            if (!fs::is_regular_file(packed))
                continue;
            ASSERT_TRUE(pxarchive::ExtractArchive(packed.string(), pxarchive::ArchiveKind::Zip,
                                                  pxarchive::TarFilter::None, unpacked.Path())
                            .ok);
            gerbers = unpacked.Path();
            drill = gerbers / job.drill;
        }
        if (!fs::is_directory(gerbers) || !fs::is_regular_file(drill) || !fs::is_regular_file(ipc))
            continue;
        SetSavePrompt(false);
        ASSERT_TRUE(CloseDocument(*GetLayerTable()));
        CLayerTable& design = *GetLayerTable();
        design.Reset(0);
        design.InitAllLayers(false);
        for (int n = 0; n < design.GetCount(); ++n)
            design.GetLayer(n)->Type = LT_UNDEFINED;
        const int count = static_cast<int>(job.layers.size());
        for (int n = 0; n < count; ++n) {
            CLayer* layer = design.GetLayer(n);
            layer->Type = job.layers[static_cast<size_t>(n)].second;
            const fs::path file = gerbers / job.layers[static_cast<size_t>(n)].first;
            ASSERT_TRUE(pxtest::LoadGerberLayerFile(file, layer)) << file;
            layer->SetLyrName(file.stem().string().c_str());
        }
        CLayer* nc = design.GetLayer(count);
        nc->Type = LT_NC;
        nc->SetLyrName("Drill");
        tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
        format.integerDigits = job.integerDigits;
        format.decimalDigits = job.decimalDigits;
        format.metric = job.metric;
        tagNCIMPORTOPTIONS options;
        try {
            ImportNCData(Read(drill.string()), drill.filename().string(), *nc, format, true, nullptr, true, false,
                         options);
        } catch (const CCommandAbortException&) {
            FAIL() << "the drill file was refused";
        }
        GetDesignEnv().DesignLoaded = 1;
        tagNETLIST_SETTINGS& nl = GetDesignEnv().Netlists[0];
        nl.DrillLayer = count;
        nl.Flags = 0x4000;
        GetDesignEnv().MacroRunning = 1;
        ASSERT_TRUE(RunNetlistGeneration(design, 2540));
        ASSERT_NE(ImportIPC356(design, ipc.string(), false), Ipc356Variant::None);
        // The extracted nets take the names of the board's netlist, as Yes to the compare gives.
        const tagNLCSETTINGS saved = CommandSettingsRecords().NetlistCompare;
        CommandSettingsRecords().NetlistCompare = tagNLCSETTINGS{};
        CommandSettingsRecords().NetlistCompare.AssignNetNames = true;
        CommandSettingsRecords().NetlistCompare.AssignUserData = false;
        RegisterNetlistCompareCheckRuns();
        SetNetlistCompareSource(&ProgramNetlistCompareSource());
        RunNetlistCompare();
        SetNetlistCompareSource(nullptr);
        CommandSettingsRecords().NetlistCompare = saved;
        ASSERT_NE(GetExternalNets(), nullptr);
        GetExternalNets()->ApplyNetNames();
        GetDesignEnv().MacroRunning = 0;

        const BoardFacts before = Facts(design, true);
        EXPECT_FALSE(before.pads.empty()) << "the pads have nets";
        const std::string out = Path(std::string(job.board) + ".cad");
        ASSERT_TRUE(ExportGenCADFile(design, out));
        const std::string again = Path(std::string(job.board) + "-again.cad");
        ASSERT_TRUE(ExportGenCADFile(design, again));
        EXPECT_TRUE(Read(out) == Read(again)) << "two exports of one design differ";
        DeleteExternalNets();
        ResetLogList();
        ASSERT_EQ(OpenDocumentFile(out, *GetLayerTable()), DocumentOpen::Opened);
        EXPECT_EQ(Warnings(), "") << "the written file reads without a warning";
        const BoardFacts after = Facts(*GetLayerTable(), true);

        std::set<std::string> netsBefore, netsAfter;
        for (const auto& [key, places] : before.pads)
            netsBefore.insert(key.second);
        for (const auto& [key, places] : after.pads)
            netsAfter.insert(key.second);
        EXPECT_EQ(netsAfter, netsBefore);
        std::ostringstream padsLost;
        int padsMissing = 0, padCount = 0;
        for (const auto& [key, places] : before.pads) {
            const auto it = after.pads.find(key);
            for (const auto& [x, y] : places) {
                ++padCount;
                bool found = false;
                if (it != after.pads.end())
                    for (auto p = it->second.lower_bound({x - 3, INT_MIN}); p != it->second.end() && p->first <= x + 3 && !found; ++p)
                        found = std::abs(p->second - y) <= 3;
                if (!found && ++padsMissing <= 10)
                    padsLost << key.first << " " << x << "," << y << " " << key.second << "\n";
            }
        }
        EXPECT_EQ(padsMissing, 0) << "of " << padCount << "\n" << padsLost.str();
        for (const auto& [name, shape] : before.shapes) {
            const auto it = after.shapes.find(name);
            ASSERT_TRUE(it != after.shapes.end()) << name;
            if (!shape || !it->second || job.drawnApart.count(name))
                continue;
            const std::unique_ptr<CZandroPolyList> diff(shape->XOR(it->second.get(), 6));
            const double area = diff ? diff->Area() : 0.0;
            EXPECT_LE(area, shape->Perimeter(true) * 2.54) << name << ": " << area << " of " << shape->Area();
        }
        for (const auto& [name, type] : before.layers) {
            if (name == before.drillLayer) {
                EXPECT_TRUE(after.layers.count("NC_TH_DRILL")) << name;
                continue;
            }
            const auto it = after.layers.find(name);
            if (it == after.layers.end()) {
                ADD_FAILURE() << "layer " << name << " is missing";
                continue;
            }
            EXPECT_EQ(it->second, CarriedType(type) ? type : LT_UNDEFINED) << name;
        }
        ++done;
    }
    if (!done)
        GTEST_SKIP() << "no Gerber job of the shared test data is here";
}

}  // namespace
