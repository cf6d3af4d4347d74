// Parts found on artwork alone, against the board's position file: the library is made on the
// board from the pads of the first listed part of each package (as FOOTPRINTID makes it), every
// further instance is searched on the pad layers, and each entry of the position file is matched
// to the part whose pads' box holds its point, its rotation off the file's by one constant per
// package.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/SelectFootprint.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/PartRecord.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/Settings.h"
#include "platform/archive/Archive.h"
#include "shell/Document.h"

namespace {

class ArtworkRecallTest : public shelltest::ProgramTest {
protected:
    ArtworkRecallTest() : shelltest::ProgramTest("artworkrecall") {}
};

struct Entry {
    std::string refDes;
    TPt<int> at;
    int rotation = 0;  // thousandths of a degree
    bool bottom = false;
};

std::vector<Entry> ReadPositions(const std::string& path)
{
    std::vector<Entry> out;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');)
            f.push_back(cell);
        if (f.size() < 5)
            continue;
        Entry e;
        e.refDes = f[0];
        e.at = TPt<int>(static_cast<int>(std::lround(std::stod(f[1]) * 100000)),
                        static_cast<int>(std::lround(std::stod(f[2]) * 100000)));
        e.rotation = static_cast<int>(std::lround(std::stod(f[3]) * 1000)) % 360000;
        e.bottom = f[4].find("bottom") != std::string::npos;
        out.push_back(e);
    }
    return out;
}

CLayer* LayerOfFile(CLayerTable& design, const std::string& ending)
{
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* l = design.GetLayer(i);
        if (l && l->File.size() >= ending.size() && l->File.compare(l->File.size() - ending.size(), ending.size(), ending) == 0)
            return l;
    }
    return nullptr;
}

// The pin-count nearest free flashes of the layer to the point.
std::vector<CDbFlash*> NearestPads(CLayer& layer, const TPt<int>& at, size_t count)
{
    std::vector<std::pair<double, CDbFlash*>> all;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_FLASH)
            continue;
        auto* f = static_cast<CDbFlash*>(s->item);
        if (f->GetPartId() >= 0)
            continue;
        const double dx = static_cast<double>(f->GetLocation().x) - at.x, dy = static_cast<double>(f->GetLocation().y) - at.y;
        all.emplace_back(dx * dx + dy * dy, f);
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CDbFlash*> out;
    for (size_t i = 0; i < all.size() && i < count; ++i)
        out.push_back(all[i].second);
    return out;
}

struct Package {
    const char* first;  // the first listed part of the package
    size_t pins;
    const char* prefix;  // the parts of the package: this prefix and a number in [from, to]
    int from, to;
};

// Every entry right, no part where the file has none. The 1210 capacitors at 30, 120, 210 and 300
// degrees (C9, C6, C3, C12) have pads written as custom shapes (the rounded rectangle drawn
// turned): they need "Check Customs Vs Intrinsics" to be compared with the rectangular pins the
// first capacitor gives its footprint, and are paired at the angle between them.
TEST_F(ArtworkRecallTest, ArenaPartsFromItsPadsMatchThePositionFile)
{
    const std::string root = PRADELIX_SHARED_TESTDATA;
    const std::string zip = root + "/gerber/kicad9-g4-arena-top-zip/G4.1_Arena_Top_12-12__Modular_LED_Display_v0.4.3.zip";
    const std::string csv = root + "/bom-centroid/kicad9-g4-arena-top/positions.csv";
    if (!std::filesystem::exists(zip) || !std::filesystem::exists(csv))
        GTEST_SKIP() << "the arena board is not in the shared test data";
    SetSavePrompt(false);
    AppSettings().PutInt("Part Identification", "Check Customs Vs Intrinsics", 1);
    const std::string folder = (std::filesystem::path(m_folder.Path()) / "arena").string();
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(pxarchive::ExtractArchive(zip, pxarchive::ArchiveKind::Zip, pxarchive::TarFilter::None, folder).ok);
    ASSERT_EQ(OpenDocumentFile(folder + "/arena_top_12-12-B_Cu.gbl", *GetLayerTable()), DocumentOpen::Opened);
    ASSERT_EQ(OpenDocumentFile(folder + "/arena_top_12-12-B_Paste.gbp", *GetLayerTable()), DocumentOpen::AddedLayer);
    CLayerTable& design = *GetLayerTable();
    CLayer* copper = LayerOfFile(design, "B_Cu.gbl");
    CLayer* paste = LayerOfFile(design, "B_Paste.gbp");
    ASSERT_NE(copper, nullptr);
    ASSERT_NE(paste, nullptr);
    // Only the bottom pads are the electrical layers of this run.
    for (int i = 0; i < design.GetCount(); ++i)
        if (CLayer* l = design.GetLayer(i); l && l != copper && l != paste && IsCopperType(l->Type))
            l->Type = LT_DRAWING;
    copper->Type = LT_BOTTOM;
    paste->Type = LT_PASTE_BOT;
    const std::vector<Entry> entries = ReadPositions(csv);
    ASSERT_EQ(entries.size(), 37u);
    const Package packages[] = {{"C1", 2, "C", 1, 12}, {"C13", 2, "C", 13, 24}, {"J4", 3, "J", 4, 4},
                                {"P1", 15, "P", 1, 12}};
    SelectFootprintSettings settings;
    for (const Package& p : packages) {
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.refDes == p.first; });
        ASSERT_NE(it, entries.end()) << p.first;
        std::vector<CDbFlash*> pads = NearestPads(*copper, it->at, p.pins);
        const FromPinsResult r = IdentifyPartFromPins(design, pads, settings, false, nullptr);
        EXPECT_TRUE(r.partMade) << p.first;
    }
    // Each entry to the part whose pads' box holds its point.
    std::map<std::string, int> offset;  // package's first designator: rotation difference
    int right = 0;
    std::string missed;
    std::vector<const CPartBlock*> used;
    for (const Entry& e : entries) {
        const CPartBlock* hit = nullptr;
        for (const CPartBlock* part : design.GetPartBlocks()) {
            const TRct<int> box = PartPadsExtents(*part);
            if (e.at.x >= box.x1 && e.at.x <= box.x2 && e.at.y >= box.y1 && e.at.y <= box.y2)
                hit = part;
        }
        const Package* package = nullptr;
        for (const Package& p : packages) {
            const std::string prefix = p.prefix;
            if (e.refDes.compare(0, prefix.size(), prefix) == 0) {
                const int n = std::atoi(e.refDes.c_str() + prefix.size());
                if (n >= p.from && n <= p.to)
                    package = &p;
            }
        }
        if (!hit || !package || hit->Top == e.bottom) {
            missed += e.refDes + " ";
            continue;
        }
        used.push_back(hit);
        const int difference = ((NormalisePartAngle(hit->GetAngle()) - e.rotation) % 360000 + 360000) % 360000;
        const auto [known, fresh] = offset.emplace(package->first, difference);
        const int symmetry = const_cast<CFootPrint*>(PartFootprint(*hit)) ? const_cast<CFootPrint*>(PartFootprint(*hit))->GetSymmetryAngle() : 0;
        const int period = symmetry > 0 ? symmetry : 360000;
        if (!fresh && (known->second - difference) % period != 0) {
            missed += e.refDes + "(angle) ";
            continue;
        }
        ++right;
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    EXPECT_EQ(right, static_cast<int>(entries.size())) << "missed: " << missed;
    EXPECT_EQ(design.GetPartBlocks().size(), used.size()) << "parts where the file has none";
    RecordProperty("right", right);
    RecordProperty("parts", static_cast<int>(design.GetPartBlocks().size()));
}

// One row of a pick-and-place file: lengths in units, rotation in thousandths of a degree.
struct Placement {
    std::string refDes, package;
    TPt<int> mid, pad;
    bool top = true;
    int rotation = 0;
};

int Thousandths(const std::string& degrees)
{
    return ((static_cast<int>(std::lround(std::atof(degrees.c_str()) * 1000)) % 360000) + 360000) % 360000;
}

// Protel's: quoted fields, lengths in mils.
std::vector<Placement> ReadProtelPlacements(const std::string& path)
{
    std::vector<Placement> out;
    std::ifstream in(path);
    std::string line;
    const auto mils = [](const std::string& text) { return static_cast<int>(std::lround(std::atof(text.c_str()) * 2540)); };
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        for (size_t at = line.find('"'); at != std::string::npos;) {
            const size_t end = line.find('"', at + 1);
            if (end == std::string::npos)
                break;
            f.push_back(line.substr(at + 1, end - at - 1));
            at = line.find('"', end + 1);
        }
        if (f.size() < 11 || f[0] == "Designator")
            continue;
        out.push_back({f[0], f[1], TPt<int>(mils(f[2]), mils(f[3])), TPt<int>(mils(f[6]), mils(f[7])), f[8] == "T",
                       Thousandths(f[9])});
    }
    return out;
}

// An entry left out of the measure, with why: only entries whose pads the test data lacks.
struct Excused {
    const char* refDes;
    const char* reason;
};

// An entry whose pads are there but which the search, as its rules stand, does not take, with the
// rule that refuses it. Each must still be missed: one found is taken off the list.
struct RuleBound {
    const char* refDes;
    const char* rule;
};

// A package whose first entry's window, the box of its pin 1 mirrored about its middle, takes a
// neighbour's pad or misses its own: half the width and height of the window round the middle, in
// units (0 and 0 keep that box). Another entry of the package may give the window instead. Where no
// window holds the package's pads only (a track end or a via flashed on a pin or between the rows),
// the apertures of its pins are named: the window's other flashes are left out, as a user of Select
// Footprint leaves them unpicked, and the pins picked go through the same step FOOTPRINTID runs.
struct PackageWindow {
    const char* package;
    int halfWidth, halfHeight;
    const char* entry = nullptr;
    std::vector<int> pinDCodes = {};
};

struct ArtworkFigures {
    int right = 0;
    int measured = 0;  // entries less the excused ones
    std::string missed;   // not found, or found at another side or turn
    std::string noLibrary;  // packages whose first entry's window made no part
    size_t parts = 0;
    size_t used = 0;  // parts some entry matched
    std::string extras;  // footprints of parts no entry matched and no rule explains, with their count
    std::string padsOfExcused;  // excused entries that have pads after all
    int ruleBound = 0;  // listed entries missed as their rule says
    std::string ruleBoundFound;  // listed entries found after all
    // Parts no entry matched that the rules make: the search runs on each side's copper alone, so
    // without drill data a through-hole part's pads on the other side are matched once more (the
    // footprint mirrored); and a one-pin footprint takes every free pad of its aperture.
    int otherSideTwins = 0;
    int onePinOnUnlistedPads = 0;
};

// The library made by FOOTPRINTID over the first listed entry of each package (on its side's copper:
// the macro reaches the bottom pads with the top layers hidden), the window the box of its pin 1
// mirrored about its middle unless the package's row of the windows says otherwise; its parts deleted and the library run made over both sides without
// prompts; then each entry matched to the part on its side whose pads' box holds its middle (the one
// whose centre is nearest when several do), its rotation off the file's by one constant per package
// and side (the difference most of them share), modulo the footprint's symmetry.
ArtworkFigures MeasureArtwork(CLayerTable& design, CLayer& top, CLayer& bottom, const std::vector<Placement>& entries,
                              const std::vector<Excused>& excused, const std::vector<PackageWindow>& windows = {},
                              const std::vector<RuleBound>& ruleBound = {})
{
    ArtworkFigures out;
    const auto isRuleBound = [&](const Placement& e) {
        return std::any_of(ruleBound.begin(), ruleBound.end(), [&](const RuleBound& x) { return e.refDes == x.refDes; });
    };
    const auto isExcused = [&](const Placement& e) {
        return std::any_of(excused.begin(), excused.end(), [&](const Excused& x) { return e.refDes == x.refDes; });
    };
    std::map<std::string, bool> made;
    for (const Placement& first : entries) {
        if (made.count(first.package) || isExcused(first))
            continue;
        const PackageWindow* window = nullptr;
        for (const PackageWindow& w : windows)
            if (first.package == w.package)
                window = &w;
        const Placement* chosen = &first;
        if (window && window->entry) {
            const auto it = std::find_if(entries.begin(), entries.end(),
                                         [&](const Placement& e) { return e.refDes == window->entry; });
            if (it != entries.end())
                chosen = &*it;
        }
        const Placement& e = *chosen;
        TPt<int> d(std::abs(e.pad.x - e.mid.x), std::abs(e.pad.y - e.mid.y));
        if (window && (window->halfWidth > 0 || window->halfHeight > 0))
            d = TPt<int>(window->halfWidth, window->halfHeight);
        const TPt<int> from(e.mid.x - d.x, e.mid.y - d.y), to(e.mid.x + d.x, e.mid.y + d.y);
        CLayer& layer = e.top ? top : bottom;
        std::vector<CDbFlash*> pins;
        SelectWindowPads(layer, from, to, pins);
        if (window && !window->pinDCodes.empty())
            std::erase_if(pins, [&](const CDbFlash* f) {
                return std::find(window->pinDCodes.begin(), window->pinDCodes.end(), f->GetDCode()) ==
                       window->pinDCodes.end();
            });
        // Pads that are all pins of parts already are the instances of a footprint the library
        // holds (1206-D_REFL's pads are 1206_REFL's). Where only some are, a smaller footprint took
        // a few pads of the package (three of a connector's row): those parts go first, as the user
        // deletes them before picking the package's pads.
        if (!pins.empty() &&
            std::all_of(pins.begin(), pins.end(), [](const CDbFlash* f) { return f->GetPartId() >= 0; })) {
            made[first.package] = true;
            continue;
        }
        for (const CDbFlash* f : pins)
            if (f->GetPartId() >= 0)
                design.DeletePartBlockById(f->GetPartId());
        if (window && !window->pinDCodes.empty()) {
            // What FOOTPRINTID sets up for its step: pads of deleted parts free again, no two-pin or
            // silk checks, the tolerance of the part identification settings.
            ReleaseStalePartPads(design);
            TwoPinRunSwitches() = TwoPinSwitches{true, false, false};
            SelectFootprintSettings settings;
            settings.tolerance = ProfileGetInt("Part Identification", "Tolerance", 2540);
            made[first.package] = !pins.empty() && IdentifyPartFromPins(design, pins, settings, false, nullptr).partMade;
        } else {
            made[first.package] = IdentifyPartAtPointMacro(design, from, to, &layer).partMade;
        }
        if (!made[first.package])
            out.noLibrary += first.package + " ";
    }
    // The parts go, the library stays; the library run finds them again, without prompts.
    design.DeleteAllPartBlocks();
    for (const auto& fp : GetFootPrintLibrary(design).footprints)
        fp->selected = 1;
    CPartIdDlg& settings = LastPartIdSettings();
    settings = CPartIdDlg();
    settings.doNotPrompt = true;
    IdentifyPartsFromLibrary(design, settings);
    const std::vector<CPartBlock*> parts = design.GetPartBlocks();
    std::vector<TRct<int>> boxes;
    for (const CPartBlock* part : parts)
        boxes.push_back(PartPadsExtents(*part));
    std::vector<bool> used(parts.size(), false);
    std::vector<std::pair<const Placement*, int>> found;  // entries with a part: the angle difference
    for (const Placement& e : entries) {
        if (isExcused(e)) {
            // An excuse holds only while no pad of the entry's side lies within 1 mm of its point and
            // no part of that side holds it (a part's pins may all lie farther off).
            const std::vector<CDbFlash*> near = NearestPads(e.top ? top : bottom, e.mid, 1);
            const bool held = std::any_of(parts.begin(), parts.end(), [&](const CPartBlock* part) {
                const TRct<int> box = PartPadsExtents(*part);
                return part->Top == e.top && e.mid.x >= box.x1 && e.mid.x <= box.x2 && e.mid.y >= box.y1 &&
                       e.mid.y <= box.y2;
            });
            if (held || (!near.empty() && std::hypot(static_cast<double>(near.front()->GetLocation().x) - e.mid.x,
                                                     static_cast<double>(near.front()->GetLocation().y) - e.mid.y) <
                                              100000))
                out.padsOfExcused += e.refDes + " ";
            continue;
        }
        ++out.measured;
        int hit = -1;
        double nearest = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            const TRct<int>& box = boxes[k];
            if (parts[k]->Top != e.top || e.mid.x < box.x1 || e.mid.x > box.x2 || e.mid.y < box.y1 || e.mid.y > box.y2)
                continue;
            const double dx = (box.x1 + box.x2) / 2.0 - e.mid.x, dy = (box.y1 + box.y2) / 2.0 - e.mid.y;
            if (hit < 0 || dx * dx + dy * dy < nearest) {
                hit = static_cast<int>(k);
                nearest = dx * dx + dy * dy;
            }
        }
        if (hit < 0) {
            if (isRuleBound(e))
                ++out.ruleBound;
            else
                out.missed += e.refDes + "(" + e.package + ") ";
            continue;
        }
        used[static_cast<size_t>(hit)] = true;
        const CPartBlock& part = *parts[static_cast<size_t>(hit)];
        // A bottom part's angle turns its mirrored footprint, so it runs against the file's, which
        // is seen from the top: there the sum is the package's constant.
        const int angle = NormalisePartAngle(part.GetAngle());
        CFootPrint* fp = PartFootprintForEdit(part);
        const int symmetry = fp ? fp->GetSymmetryAngle() : 0;
        const int period = symmetry > 0 ? symmetry : 360000;
        const int difference = ((e.top ? angle - e.rotation : angle + e.rotation) % period + period) % period;
        found.push_back({&e, difference});
    }
    // The package's constant is the difference most of its entries on the side share.
    std::map<std::pair<std::string, bool>, std::map<int, int>> votes;
    for (const auto& [e, difference] : found)
        ++votes[{e->package, e->top}][difference];
    for (const auto& [e, difference] : found) {
        const std::map<int, int>& v = votes[{e->package, e->top}];
        const int constant =
            std::max_element(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
        if (difference != constant) {
            if (isRuleBound(*e))
                ++out.ruleBound;
            else
                out.missed += e->refDes + "(" + e->package + " at " + std::to_string(difference - constant) + ") ";
            continue;
        }
        if (isRuleBound(*e))
            out.ruleBoundFound += e->refDes + " ";
        ++out.right;
    }
    std::map<std::string, int> extras;
    const auto sameBox = [](const TRct<int>& a, const TRct<int>& b) {
        const int slack = 2540;  // a mil: the same pads seen from the other side
        return std::abs(a.x1 - b.x1) <= slack && std::abs(a.y1 - b.y1) <= slack && std::abs(a.x2 - b.x2) <= slack &&
               std::abs(a.y2 - b.y2) <= slack;
    };
    const auto holdsAnEntry = [&](const TRct<int>& box) {
        return std::any_of(entries.begin(), entries.end(), [&](const Placement& e) {
            return e.mid.x >= box.x1 && e.mid.x <= box.x2 && e.mid.y >= box.y1 && e.mid.y <= box.y2;
        });
    };
    for (size_t k = 0; k < parts.size(); ++k) {
        if (used[k])
            continue;
        bool twin = false;
        for (size_t j = 0; j < parts.size() && !twin; ++j)
            twin = j != k && parts[j]->Top != parts[k]->Top && parts[j]->FootPrintId == parts[k]->FootPrintId &&
                   sameBox(boxes[j], boxes[k]) && (used[j] || parts[j]->Top);
        const CFootPrint* fp = PartFootprintForEdit(*parts[k]);
        if (twin)
            ++out.otherSideTwins;
        else if (fp && fp->pins.size() == 1 && !holdsAnEntry(boxes[k]))
            ++out.onePinOnUnlistedPads;
        else
            ++extras[PartFootprintName(*parts[k])];
    }
    for (const auto& [name, count] : extras)
        out.extras += name + " x" + std::to_string(count) + " ";
    out.parts = parts.size();
    out.used = static_cast<size_t>(std::count(used.begin(), used.end(), true));
    return out;
}

// The rows of an Altium pick-and-place text file: columns separated by spaces, lengths in mm.
std::vector<Placement> ReadAltiumPlacements(const std::string& path)
{
    std::vector<Placement> out;
    std::ifstream in(path);
    std::string line;
    const auto mm = [](const std::string& text) { return static_cast<int>(std::lround(std::atof(text.c_str()) * 100000)); };
    while (std::getline(in, line)) {
        std::stringstream row(line);
        std::vector<std::string> f;
        for (std::string w; row >> w && f.size() < 10;)
            f.push_back(w);
        if (f.size() < 10 || f[0] == "Designator")
            continue;
        out.push_back({f[0], f[1], TPt<int>(mm(f[2]), mm(f[3])), TPt<int>(mm(f[6]), mm(f[7])), f[8] == "T",
                       Thousandths(f[9])});
    }
    return out;
}

// Every entry right (HEAD excused: off the board). 379 parts are made, 281 of them an entry's; the 98
// others are what the search's rules make on this board, each kind counted: through-hole pads are on
// both copper layers and no drill data is given, so 69 through-hole parts are found once more on the
// other side (SMD10_1 x6, SMD1_2 x19, SMD1_3 x26, ...); and the one-pin footprint of test point MP100
// (a 50 mil round pad) takes the 29 other free pads of that aperture, which no entry lists (28 on the
// top, one on the bottom).
TEST_F(ArtworkRecallTest, ProtelBoardPartsFromItsPadsMatchThePickAndPlaceFile)
{
    const std::string root = PRADELIX_SHARED_TESTDATA;
    const std::string folder = root + "/gerber/gerbv-examples/protel-pnp";
    const std::string csv = root + "/bom-centroid/gerbv-examples/protel-pnp/Pick_Place_for_SE_SG_IF_V2.csv";
    if (!std::filesystem::exists(folder) || !std::filesystem::exists(csv))
        GTEST_SKIP() << "the protel board is not in the shared test data";
    SetSavePrompt(false);
    ASSERT_EQ(OpenDocumentFile(folder + "/SE_SG_IF_V2.GTL", *GetLayerTable()), DocumentOpen::Opened);
    ASSERT_EQ(OpenDocumentFile(folder + "/SE_SG_IF_V2.GBL", *GetLayerTable()), DocumentOpen::AddedLayer);
    CLayerTable& design = *GetLayerTable();
    CLayer* top = LayerOfFile(design, "SE_SG_IF_V2.GTL");
    CLayer* bottom = LayerOfFile(design, "SE_SG_IF_V2.GBL");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    for (int i = 0; i < design.GetCount(); ++i)
        if (CLayer* l = design.GetLayer(i); l && l != top && l != bottom && IsCopperType(l->Type))
            l->Type = LT_DRAWING;
    top->Type = LT_TOP;
    bottom->Type = LT_BOTTOM;
    const std::vector<Placement> entries = ReadProtelPlacements(csv);
    ASSERT_GT(entries.size(), 250u);
    const ArtworkFigures f = MeasureArtwork(
        design, *top, *bottom, entries,
        {{"HEAD", "listed at (-1968.5, -4133.9) mil, off the board, where neither copper layer has a pad"}},
        {// U202, the only one: track ends (D10) flashed on two pins, vias between the rows.
         {"SO-16", 0, 0, nullptr, {12}},
         // DS100: a track end (D52) on a pin; its pins (D25, 117 mil apart) are 1206_REFL's and
         // already parts of that footprint, so the library holds the package's footprint.
         {"1206-D_REFL", 0, 0, nullptr, {25}},
         // P100's window takes a track end (D49) beside its pin 1; P101's holds its three pads only.
         {"BOURNS3314J", 0, 0, "P101"},
         // U200 has the pads of an SSOP-28 drawn over it (D33, D34, one row between its rows), vias
         // between the rows and a track end (D50) on a pin; its pins are D11 (pin 1) and D12.
         {"SOL-28", 0, 0, nullptr, {11, 12}},
         // U100: a via on the line of its left pins, between them, crosses any window that crosses
         // both; U101 has a via and a track end on one spot there, U203 a round 50 mil pad (D44).
         {"OPTO1", 0, 0, nullptr, {12}},
         // U200 again: the SOL-28's pins (D12) run between its rows.
         {"SSOP-28", 0, 0, nullptr, {33, 34}},
         // X108, the only one: two track ends (D50) flashed on one of its pins.
         {"IDC6", 0, 0, nullptr, {71, 72}},
         // T200: pin 1 lies on the middle's vertical, so its box mirrored there has no width and
         // takes pin 1 alone; 37 x 40 mil each way holds its three pads.
         {"SOT-23_MOS_REFL", 37 * 2540, 40 * 2540}});
    EXPECT_EQ(f.padsOfExcused, "");
    EXPECT_EQ(f.right, f.measured) << f.right << " right of " << f.measured << "; no part from the window of: "
                                   << f.noLibrary << "; missed: " << f.missed;
    EXPECT_EQ(f.missed, "");
    EXPECT_EQ(f.extras, "") << "parts where the file has none";
    EXPECT_EQ(f.otherSideTwins, 69);
    EXPECT_EQ(f.onePinOnUnlistedPads, 29);
    EXPECT_EQ(f.parts, f.used + 69 + 29);
}

// The panel's pad masters as the electrical layers: 1,628 of the 1,636 placements right (the 12
// shield entries excused: off the panel), and the 8 others are bound by a rule of the two-pin
// search. 1,636 parts are made, 1,624 of them an entry's; the other 12 are the through-hole headers
// J3, J6 and J10 of each board found once more on the bottom (no drill data is given).
TEST_F(ArtworkRecallTest, LimesdrPanelPartsFromItsPadsMatchThePickAndPlaceFile)
{
    const std::string root = PRADELIX_SHARED_TESTDATA;
    const std::string folder = root + "/gerber/altium-limesdr-mini-panel";
    const std::string file = root + "/bom-centroid/altium-limesdr-mini-panel/Pick Place for LimeSDR_Mini_1v2_Rounded_panel.txt";
    if (!std::filesystem::exists(folder) || !std::filesystem::exists(file))
        GTEST_SKIP() << "the limesdr panel is not in the shared test data";
    SetSavePrompt(false);
    ASSERT_EQ(OpenDocumentFile(folder + "/LimeSDR_Mini_1v2_Rounded_panel.GPT", *GetLayerTable()), DocumentOpen::Opened);
    ASSERT_EQ(OpenDocumentFile(folder + "/LimeSDR_Mini_1v2_Rounded_panel.GPB", *GetLayerTable()), DocumentOpen::AddedLayer);
    CLayerTable& design = *GetLayerTable();
    CLayer* top = LayerOfFile(design, ".GPT");
    CLayer* bottom = LayerOfFile(design, ".GPB");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    for (int i = 0; i < design.GetCount(); ++i)
        if (CLayer* l = design.GetLayer(i); l && l != top && l != bottom && IsCopperType(l->Type))
            l->Type = LT_DRAWING;
    top->Type = LT_TOP;
    bottom->Type = LT_BOTTOM;
    const std::vector<Placement> entries = ReadAltiumPlacements(file);
    ASSERT_EQ(entries.size(), 1648u);
    const char* const offPanel = "the shield's entries of each board are listed at x -100 mm, off the panel, "
                                 "where neither pad master has a pad";
    // R59 and R62 of each board are two alternative 0 ohm links on the bottom whose second pads
    // overlap 14 um apart: the segment between each link's pads crosses the other link's pad, and
    // the two-pin search takes no pair whose path another pad blocks.
    const char* const blocked = "the path between its pads crosses the other link's overlapping pad";
    const ArtworkFigures f =
        MeasureArtwork(design, *top, *bottom, entries, {{"MECH5", offPanel}, {"MECH7", offPanel}, {"MECH15", offPanel}},
                       // VT4's pin-1 box reaches C172's pad; 0.25 mm less each way holds only its own three
                       {{"SOT23-3", 90000, 70000}}, {{"R59", blocked}, {"R62", blocked}});
    EXPECT_EQ(f.padsOfExcused, "");
    EXPECT_EQ(f.ruleBound, 8);
    EXPECT_EQ(f.ruleBoundFound, "") << "found now: take them off the list";
    EXPECT_EQ(f.right + f.ruleBound, f.measured) << f.right << " right of " << f.measured
                                                 << "; no part from the window of: " << f.noLibrary
                                                 << "; missed: " << f.missed;
    EXPECT_EQ(f.missed, "");
    EXPECT_EQ(f.extras, "") << "parts where the file has none";
    EXPECT_EQ(f.otherSideTwins, 12);
    EXPECT_EQ(f.onePinOnUnlistedPads, 0);
    EXPECT_EQ(f.parts, f.used + 12);
}

}  // namespace
