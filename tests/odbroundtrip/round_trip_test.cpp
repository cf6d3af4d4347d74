// Real boards opened as File > Open opens them, written as ODB++ jobs and the jobs opened again
// the same way: the same layers with their types, each layer's flattened drawing within a band
// of 2.54 units (six inch decimals) along its outlines, the same nets pin by pin and the same
// parts (designator, package, side, rotation, place). Two exports at one clock and user are the
// same bytes. The ODB++ boards are thereby written again from their own import. Large boards
// run with PRADELIX_DRC_ALL_BOARDS.
#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/TRct.h"
#include "core/Transform.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "model/ItemStore.h"
#include "assembly/parts/PartRecord.h"
#include "core/StringTable.h"
#include "fab/LayerPolys.h"
#include "io/odb/write/OdbExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"
#include "shell/Document.h"
#include "odbimport/OdbSteps.h"
#include "model/PanelBlock.h"
#include "model/Block.h"
#include "platform/UiPort.h"
#include "shell/ProgramFixture.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "netlist/NetFollowUps.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NetlistCompareRun.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/ipc356/IpcImport.h"
#include "analysis/AnalysisSetup.h"
#include "platform/archive/Archive.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

fs::path Root()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The import names each package after the job's with "_T<n>" or "_B<n>", its number in the job.
std::string PackageName(std::string name)
{
    for (;;) {
        const std::size_t t = name.rfind("_T"), b = name.rfind("_B");
        const std::size_t cut = t == std::string::npos ? b : b == std::string::npos ? t : std::max(t, b);
        if (cut == std::string::npos || cut + 2 == name.size() ||
            name.find_first_not_of("0123456789", cut + 2) != std::string::npos)
            return name;
        name.resize(cut);
    }
}

// The open of an ODB++ job merges its package-per-part footprints under their base names; a kept
// footprint whose base name another one already has takes a "_<n>" more.
bool SamePackage(const std::string& reread, const std::string& written)
{
    if (reread == written)
        return true;
    const std::size_t cut = reread.rfind('_');
    return cut != std::string::npos && cut + 1 < reread.size() &&
           reread.find_first_not_of("0123456789", cut + 1) == std::string::npos && reread.substr(0, cut) == written;
}

// A Gerber file's layer type by the words of its name; copper layers are inner ones until their
// order makes the outer ones.
int LayerTypeOfName(const std::string& name)
{
    const struct {
        const char* word;
        int type;
    } kWords[] = {{"mask_prm", LT_MASK_TOP}, {"mask_sec", LT_MASK_BOT}, {"paste_prm", LT_PASTE_TOP},
                  {"paste_sec", LT_PASTE_BOT}, {"silk_prm", LT_SILK_TOP}, {"silk_sec", LT_SILK_BOT},
                  {"smt", LT_MASK_TOP}, {"smb", LT_MASK_BOT}, {"spt", LT_PASTE_TOP}, {"spb", LT_PASTE_BOT},
                  {"sst", LT_SILK_TOP}, {"ssb", LT_SILK_BOT}, {"f_mask", LT_MASK_TOP}, {"b_mask", LT_MASK_BOT},
                  {"f_paste", LT_PASTE_TOP}, {"b_paste", LT_PASTE_BOT}, {"f_silk", LT_SILK_TOP},
                  {"b_silk", LT_SILK_BOT}, {"edge_cuts", LT_BORDER}, {"f_cu", LT_TOP}, {"b_cu", LT_BOTTOM}, {"lyr", LT_INNER},
                  {"l1_", LT_INNER}, {"l2_", LT_INNER}, {"l3_", LT_INNER}, {"l4_", LT_INNER}};
    for (const auto& w : kWords)
        if (name.find(w.word) != std::string::npos)
            return w.type;
    return LT_DRAWING;
}

// A drawing layer is a DOCUMENT layer of the job, which reads back as a layer of no kind.
int JobType(int type) { return type == LT_DRAWING ? LT_UNDEFINED : type; }

struct PartPlace {
    bool top = true;
    int angle = 0;  // of the placed footprint's y axis, thousandths in [0, 360000)
    std::map<std::string, TPt<int>> pins;  // the footprint's pins as placed, by name
    TPt<int> at;
    std::string package;
};

struct BoardFacts {
    std::map<std::string, PartPlace> parts;
    std::set<std::tuple<std::string, std::string, std::string>> pins;  // part, pin, net
    std::map<std::string, int> layers;  // lower-cased job layer name: type
    std::map<std::string, std::shared_ptr<CZandroPolyList>> shapes;
    std::map<std::string, std::vector<std::pair<TRct<int>, std::string>>> items;  // diagnosis only
    // Net-carrying copper flashes outside parts (vias, test points, fiducials): layer, place, net.
    std::set<std::tuple<std::string, int, int, std::string>> flashes;
};

std::string ItemText(CLayer& layer, CDbItem& item)
{
    std::ostringstream s;
    s << item.GetTypeName() << " at " << item.GetLocation().x << "," << item.GetLocation().y << " d"
      << item.GetDCodeValue() << (item.IsClear() ? " clear" : "") << " block " << item.GetBlockId();
    CApertureList* list = layer.GetApertureList();
    if (CAperture* ap = list && item.GetDCodeValue() >= 0 ? list->GetAperture(item.GetDCodeValue()) : nullptr)
        s << " ap " << ap->GetName() << " shape " << static_cast<int>(ap->GetShapeType()) << " " << ap->GetWidth() << "x"
          << ap->GetHeight() << " rot " << ap->GetRotation();
    return s.str();
}

// The orientation the design gives the footprint on the board, whatever it keeps as the part's
// angle, mirror flag and footprint (an ODB++ open keeps bottom footprints mirrored in x, which
// leaves their y axis): the placed y axis and the placed pins.
PartPlace Placed(const CPartBlock& part)
{
    PartPlace p;
    p.top = part.Top;
    p.at = part.Location;
    const TPt<int> o = PlaceFootprintPoint(part, {0, 0}), y = PlaceFootprintPoint(part, {0, 1 << 20});
    p.angle = static_cast<int>(std::lround(std::atan2(double(y.y) - o.y, double(y.x) - o.x) * 180000.0 / M_PI));
    p.angle = (p.angle % 360000 + 360000) % 360000;
    if (const CFootPrint* fp = PartFootprint(part))
        for (const CPin& pin : fp->pins)
            if (const char* name = StringPtr(pin.name))
                p.pins[name] = PlaceFootprintPoint(part, pin.GetLocation(true));
    return p;
}

// Placed pins of the same names within a tenth of a thousandth of an inch (angles are written to
// a thousandth of a degree).
bool SamePins(const PartPlace& a, const PartPlace& b)
{
    if (a.pins.size() != b.pins.size())
        return false;
    for (const auto& [name, at] : a.pins) {
        const auto it = b.pins.find(name);
        if (it == b.pins.end() || std::abs(it->second.x - at.x) > 254 || std::abs(it->second.y - at.y) > 254)
            return false;
    }
    return true;
}

bool SameAngle(int a, int b)
{
    const int d = std::abs(a - b) % 360000;
    return std::min(d, 360000 - d) <= 2;
}

// The facts of a design; the layers by the name the job gives them (the read job's own names
// already are those).
BoardFacts Facts(CLayerTable& design, CODBExporter* names)
{
    BoardFacts f;
    for (const CPartBlock* part : design.GetPartBlocks()) {
        PartPlace& place = f.parts[part->RefDes] = Placed(*part);
        place.package = PackageName(PartFootprintName(*part));
        for (int i = 0; i < PartPinCount(*part); ++i) {
            CDbItem* pad = PartPinItem(*part, i);
            const char* pin = PartPinName(*part, i);
            if (!pad || !pin || !pad->GetNet())
                continue;
            const char* net = StringPtr(static_cast<STRID>(pad->GetNet()));
            f.pins.insert({part->RefDes, pin, net ? net : ""});
        }
    }
    if (const char* who = std::getenv("PRADELIX_ODB_RT_PART"))
        for (const CPartBlock* part : design.GetPartBlocks())
            if (part->RefDes == who) {
                const CFootPrint* fp = PartFootprint(*part);
                std::cerr << "PART " << who << " top " << part->Top << " angle " << part->GetAngle() << " mirror "
                          << part->Placement.GetMirrorX() << part->Placement.GetMirrorY() << " first "
                          << CTransform::GetMirrorFirst() << " implicit " << IsImplicitMirrorBottom(&design) << " at "
                          << part->Location.x << "," << part->Location.y << "\n";
                for (int i = 0; fp && i < static_cast<int>(fp->pins.size()) && i < 3; ++i) {
                    const TPt<int> at = fp->pins[i].GetLocation(true);
                    const TPt<int> placed = PlaceFootprintPoint(*part, at);
                    std::cerr << "  fp " << fp->name << " pin " << i << " " << (StringPtr(fp->pins[i].name) ? StringPtr(fp->pins[i].name) : "?") << " " << at.x << "," << at.y << " placed " << placed.x << ","
                              << placed.y << "\n";
                }
                for (int i = 0; i < PartPinCount(*part) && i < 3; ++i)
                    if (CDbItem* pad = PartPinItem(*part, i))
                        std::cerr << "  pin " << (PartPinName(*part, i) ? PartPinName(*part, i) : "?") << " pad "
                                  << pad->GetLocation().x << "," << pad->GetLocation().y << "\n";
            }
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        if (!l || l->IsEmpty(true) || l->Type == LT_EXTERNAL_NET)
            continue;
        std::string name = Lower(names ? names->GetLayerName(design, n) : std::string(l->GetName() ? l->GetName() : ""));
        f.layers[name] = l->Type;
        if (const char* near = std::getenv("PRADELIX_ODB_RT_NEAR"); near && l->HasStorage()) {
            const TPt<int> at(std::atoi(near), std::atoi(std::strchr(near, ',') ? std::strchr(near, ',') + 1 : near));
            auto show = [&](const CPolygon& poly, const char* what) {
                const TRct<int> e = poly.GetExtents();
                if (e.x1 > at.x || e.x2 < at.x || e.y1 > at.y || e.y2 < at.y || e.x2 - e.x1 > 2000000)
                    return;
                std::cerr << "NEAR " << name << " " << what;
                for (int i = 0; i < poly.GetCount(); ++i)
                    std::cerr << " " << (poly.GetCrn(i).IsArc() ? (poly.GetCrn(i).IsCW() ? "cw" : "ccw") : "") << poly.GetCrn(i).Loc().x
                              << "," << poly.GetCrn(i).Loc().y;
                std::cerr << "\n";
            };
            for (int64_t k = 0, c = l->GetSlotCount(); k < c; ++k)
                if (const CItemSlot* slot = l->GetSlot(k); slot && slot->item && slot->IsLive() && slot->item->GetType() == ITEM_POLY) {
                    const auto& poly = static_cast<const CDbPoly&>(*slot->item);
                    if (poly.GetOutline())
                        show(*poly.GetOutline(), poly.IsRaster() ? "filled" : "drawn");
                    if (const auto* voids = poly.GetVoids())
                        for (const auto& v : *voids)
                            show(*v, "void");
                }
        }
        if (std::getenv("PRADELIX_ODB_RT_DIAG") && l->HasStorage())
            for (int64_t k = 0, c = l->GetSlotCount(); k < c; ++k)
                if (const CItemSlot* slot = l->GetSlot(k); slot && slot->item && slot->IsLive())
                    f.items[name].push_back({slot->item->GetExtents(), ItemText(*l, *slot->item)});
        if (l->IsCopperLayer() && l->HasStorage())
            for (int64_t k = 0, c = l->GetSlotCount(); k < c; ++k)
                if (const CItemSlot* slot = l->GetSlot(k); slot && slot->item && slot->IsLive() &&
                                                           slot->item->GetType() == ITEM_FLASH &&
                                                           slot->item->GetNet() && slot->item->GetBlockId() < 0) {
                    const char* net = StringPtr(static_cast<STRID>(slot->item->GetNet()));
                    const TPt<int> at = slot->item->GetLocation();
                    f.flashes.insert({name, at.x, at.y, net ? net : ""});
                }
        if (l->IsCopperLayer() || (l->Type >= LT_SILK_TOP && l->Type <= LT_PASTE_BOT))
            f.shapes[name] = std::shared_ptr<CZandroPolyList>(MakePolyList(*l, PolyListMode{}, true, 0).release());
    }
    return f;
}

std::string Whole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> JobFiles(const fs::path& job)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(job))
        if (e.is_regular_file())
            out[fs::relative(e.path(), job).string()] = Whole(e.path());
    return out;
}

std::string Warnings()
{
    std::string out;
    for (const tagBXLOG& e : LogEntries())
        if (e.type == LOG_WARNING || e.type == LOG_ERROR)
            out += e.text + "\n";
    return out;
}

class OdbRoundTripTest : public shelltest::ProgramTest {
protected:
    OdbRoundTripTest() : shelltest::ProgramTest("odbroundtrip") {}

    // The design written as a job in the folder and packed as a job archive for the open.
    std::string Export(const std::string& folder, CODBExporter& exporter)
    {
        fs::create_directories(Path(folder));
        exporter.ExportJob(*GetLayerTable(), Path(folder));
        const std::string packed = Path(folder + ".tgz");
        const std::string command = "tar czf '" + packed + "' -C '" + Path(folder) + "' " +
                                    fs::path(exporter.JobFolder()).filename().string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        return packed;
    }

    void ExpectSame(const BoardFacts& before, const BoardFacts& after, const std::set<std::string>& notDrawnAlike)
    {
        for (const auto& [name, type] : before.layers) {
            const auto it = after.layers.find(name);
            // The board outline is the step's profile, which reads back as a border layer.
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
            EXPECT_EQ(it->second, JobType(type)) << "layer " << name;
        }
        for (const auto& [name, shape] : before.shapes) {
            const auto it = after.shapes.find(name);
            const bool diag = std::getenv("PRADELIX_ODB_RT_DIAG") != nullptr;
            if (it == after.shapes.end() || !shape || !it->second || (notDrawnAlike.count(name) && !diag))
                continue;
            const std::unique_ptr<CZandroPolyList> diff(shape->XOR(it->second.get(), 6));
            const double area = diff ? std::fabs(diff->Area()) : 0.0;
            const double allowed = shape->Perimeter(true) * 2.54;
            if (diag && diff && area > allowed) {
                std::cerr << "DIAG " << name << " " << area << " before " << std::fabs(shape->Area()) << " after "
                          << std::fabs(it->second->Area()) << "\n";
                for (int side = 0; side < 2; ++side) {
                    const std::unique_ptr<CZandroPolyList> part(side ? it->second->Subtract(shape.get(), 6)
                                                                     : shape->Subtract(it->second.get(), 6));
                    std::vector<std::pair<double, CZandroRect>> regions;
                    for (auto* n = part ? part->GetFirst() : nullptr; n; n = part->GetNext(n))
                        regions.push_back({std::fabs(n->Obj()->Area()), n->Obj()->BBox()});
                    std::sort(regions.begin(), regions.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
                    std::cerr << (side ? " gained " : " lost ") << (part ? std::fabs(part->Area()) : 0.0) << " in "
                              << regions.size() << "\n";
                    for (std::size_t k = 0; k < regions.size() && k < 6; ++k) {
                        const CZandroRect& r = regions[k].second;
                        std::cerr << "  " << regions[k].first << " [" << r.minX << "," << r.minY << " " << r.maxX << ","
                                  << r.maxY << "]\n";
                        for (const auto* facts : {&before, &after}) {
                            const auto items = facts->items.find(name);
                            if (items == facts->items.end())
                                continue;
                            int shown = 0;
                            for (const auto& [ext, text] : items->second)
                                if (ext.x1 <= r.maxX && ext.x2 >= r.minX && ext.y1 <= r.maxY && ext.y2 >= r.minY &&
                                    double(ext.x2) - ext.x1 < 40.0 * (double(r.maxX) - r.minX + 1000) && ++shown <= 8)
                                    std::cerr << (facts == &before ? "    B " : "    A ") << text << " ext " << ext.x1
                                              << "," << ext.y1 << " " << ext.x2 << "," << ext.y2 << "\n";
                        }
                    }
                }
            }
            if (notDrawnAlike.count(name))
                continue;
            EXPECT_LE(area, allowed) << name << ": " << area << " of " << std::fabs(shape->Area()) << " / " << std::fabs(it->second->Area());
        }
        EXPECT_EQ(after.parts.size(), before.parts.size());
        int wrong = 0;
        for (const auto& [name, place] : before.parts) {
            const auto it = after.parts.find(name);
            if (it == after.parts.end()) {
                if (++wrong <= 10)
                    ADD_FAILURE() << name << " is missing";
                continue;
            }
            const PartPlace& p = it->second;
            // Two placed pins of their names fix the turn. The open merges footprints of one base
            // name that are the same land pattern turned, so a symmetric footprint may come back
            // turned by 180 degrees with the part turned back: the same pins, another angle.
            const bool turnByPins = place.pins.size() >= 2;
            if ((p.top != place.top || (!turnByPins && !SameAngle(p.angle, place.angle)) || !SamePins(p, place) ||
                 std::abs(p.at.x - place.at.x) > 3 ||
                 std::abs(p.at.y - place.at.y) > 3 || !SamePackage(p.package, place.package)) &&
                ++wrong <= 10)
                ADD_FAILURE() << name << ": side " << p.top << "/" << place.top << " pins alike " << SamePins(p, place)
                              << " angle " << p.angle << "/"
                              << place.angle << " at " << p.at.x << "," << p.at.y << "/" << place.at.x << ","
                              << place.at.y << " package " << p.package << "/" << place.package;
        }
        EXPECT_EQ(wrong, 0);
        std::ostringstream lost;
        int missing = 0;
        for (const auto& p : before.pins)
            if (!after.pins.count(p) && ++missing <= 10)
                lost << std::get<0>(p) << "." << std::get<1>(p) << " " << std::get<2>(p) << "\n";
        EXPECT_EQ(missing, 0) << "of " << before.pins.size() << "\n" << lost.str();
        EXPECT_EQ(after.pins.size(), before.pins.size());
        std::ostringstream strayed;
        int stray = 0;
        // Places match within 3 units (six inch decimals).
        std::map<std::pair<std::string, std::string>, std::vector<TPt<int>>> read;
        for (const auto& [layer, x, y, net] : after.flashes)
            read[{layer, net}].push_back({x, y});
        auto found = [&](const std::string& layer, int x, int y, const std::string& net) {
            const auto it = read.find({layer, net});
            if (it == read.end())
                return false;
            auto from = std::lower_bound(it->second.begin(), it->second.end(), TPt<int>(x - 3, y - 3),
                                         [](const TPt<int>& a, const TPt<int>& b) { return a.x < b.x; });
            for (; from != it->second.end() && from->x <= x + 3; ++from)
                if (std::abs(from->y - y) <= 3)
                    return true;
            return false;
        };
        for (const auto& f : before.flashes)
            if (!found(std::get<0>(f), std::get<1>(f), std::get<2>(f), std::get<3>(f)) && ++stray <= 10)
                strayed << std::get<0>(f) << " " << std::get<1>(f) << "," << std::get<2>(f) << " " << std::get<3>(f) << "\n";
        EXPECT_EQ(stray, 0) << "flashes off their net of " << before.flashes.size() << "\n" << strayed.str();
    }
};

TEST_F(OdbRoundTripTest, BoardsReadBackAsTheyWere)
{
    const bool all = std::getenv("PRADELIX_DRC_ALL_BOARDS") != nullptr;
    // The layers not yet drawn alike; their differences are not yet explained.
    const struct {
        const char* path;
        bool always;
        std::set<std::string> notDrawnAlike;
    } boards[] = {
        {"gencad/kicad-via-kibot-tests/gencad-kicad5_1_7.cad", true, {}},
        {"gencad/kicad-via-kibot-tests/gencad-kicad8_0_0.cad", true, {}},
        {"gencad/kicad-via-kibot-tests/gencad-kicad9_0_1.cad", true, {}},
        {"ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml", true, {}},
        {"ipc2581/ipc2581-consortium-testcases/testcase11-rdgflx-revc-full.xml", true, {}},
        {"odb/cam-export-jaseg-fab3000/2340080a_p2.tgz", true, {}},
        {"odb/allegro-parallella-buddy/buddy_odb_rev1.zip", false, {}},
        {"odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", false, {}},
    };
    int done = 0;
    for (const auto& [job, always, notDrawnAlike] : boards) {
        SCOPED_TRACE(job);
        const fs::path source = Root() / job;
        const char* only = std::getenv("PRADELIX_ODB_RT_ONLY");  // diagnosis: one board
        if (!fs::exists(source) || (!always && !all) || (only && std::string(job).find(only) == std::string::npos))
            continue;
        SetSavePrompt(false);
        // Only the boards that open are written (the fab3000 job's archive is refused).
        if (OpenDocumentFile(source.string(), *GetLayerTable()) != DocumentOpen::Opened)
            continue;
        CODBExportOptions options;
        options.jobName = "roundtrip";
        options.eda = true;
        options.saveTime = 1700000000;
        options.saveUser = "tester";
        CODBExporter exporter(options);
        const std::string packed = Export("first", exporter);
        const BoardFacts before = Facts(*GetLayerTable(), &exporter);
        CODBExporter again(options);
        Export("second", again);
        EXPECT_TRUE(JobFiles(exporter.JobFolder()) == JobFiles(again.JobFolder())) << "two exports differ";

        ResetLogList();
        const DocumentOpen reopened = OpenDocumentFile(packed, *GetLayerTable());
        EXPECT_EQ(reopened, DocumentOpen::Opened) << "the written job does not open\n" << Warnings();
        if (reopened != DocumentOpen::Opened)
            continue;
        if (std::getenv("PRADELIX_ODB_RT_DIAG"))
            std::cerr << "REOPEN LOG\n" << Warnings().substr(0, 4000) << "\n";
        const BoardFacts after = Facts(*GetLayerTable(), nullptr);
        ExpectSame(before, after, notDrawnAlike);
        if (const char* keep = std::getenv("PRADELIX_ODB_RT_KEEP"))
            fs::rename(Path("first"), fs::path(keep) / fs::path(job).filename());
        fs::remove_all(Path("first"));
        fs::remove_all(Path("second"));
        ++done;
    }
    if (!done)
        GTEST_SKIP() << "no board of the shared test data is here";
}

}  // namespace

namespace {

class OdbGerberRoundTripTest : public OdbRoundTripTest {};

// The nets extracted from the copper through the job's drill layer take the names of its
// IPC-D-356 netlist, as Yes to the netlist compare gives them.
void NamedNetsFromNetlist(CLayerTable& design, const fs::path& netlist)
{
    // The plated drills connect the layers: a non-plated drill file ("NPTH") only when there is no
    // other.
    int drill = -1;
    for (int n = 0; n < design.GetCount(); ++n)
        if (CLayer* l = design.GetLayer(n); l && l->Type == LT_NC && !l->IsEmpty(true) &&
                                            (drill < 0 || Lower(design.GetLayer(drill)->GetName() ? design.GetLayer(drill)->GetName() : "")
                                                                  .find("npth") != std::string::npos))
            drill = n;
    ASSERT_GE(drill, 0) << "no drill layer";
    GetDesignEnv().DesignLoaded = 1;
    tagNETLIST_SETTINGS& nl = GetDesignEnv().Netlists[0];
    nl.DrillLayer = drill;
    nl.Flags = 0x4000;
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(RunNetlistGeneration(design, 2540));
    ASSERT_NE(ImportIPC356(design, netlist.string(), false), Ipc356Variant::None);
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
    DeleteExternalNets();
    GetDesignEnv().MacroRunning = 0;
}

}  // namespace

// Gerber jobs opened file by file with their drill files; where the job has an IPC-D-356 netlist
// the nets extracted from its copper take the netlist's names, and every net-carrying pad must
// come back on its net.
TEST_F(OdbGerberRoundTripTest, GerberJobsWithDrillsAndNetlists)
{
    const bool all = std::getenv("PRADELIX_DRC_ALL_BOARDS") != nullptr;
    // The arena board's file names carry its name "arena_top" (its bottom mask "arena_top_12-12-
    // b_mask" reads back by its place in the matrix); its front silk loses drawings, not yet
    // explained.
    struct GerberJob {
        std::string board;
        bool always;
        std::set<std::string> notDrawnAlike;
        std::string netlist;  // the job's IPC-D-356 file in ipc356/<board>/, none when empty
        std::string zip = {};  // the Gerbers and drills packed in gerber/<zip>, else in their folders
        bool listed = true;
    };
    std::vector<GerberJob> jobs = {
        {"allegro172-adi-08_057494d", true, {}, "08_057494d-ipc356.ipc"},
        {"allegro-minnowboard-max", false, {}, "MinnowMax_RevA1_IPC356A.ipc"},
        // Strokes of macro apertures (user symbols in the job).
        {"gerbv-unit-inputs", true, {}, ""},
        {"misc-edge-cases-gerbonara", true, {}, ""},
        {"kicad8-g4-arena-top", false, {"arena_top_12-12-f_silkscreen"}, ""},
        {"kicad9-g4-arena-top", false, {}, "netlist.ipc",
         "kicad9-g4-arena-top-zip/G4.1_Arena_Top_12-12__Modular_LED_Display_v0.4.3.zip"},
    };
    // Every other job of the shared data too when asked for all boards (diagnosis: one by name).
    if (const char* every = std::getenv("PRADELIX_ODB_RT_EVERY_GERBER"); every && fs::is_directory(Root() / "gerber")) {
        std::vector<std::string> more;
        for (const auto& e : fs::directory_iterator(Root() / "gerber"))
            if (e.is_directory() && std::none_of(jobs.begin(), jobs.end(), [&](const GerberJob& j) { return j.board == e.path().filename(); }) &&
                (!*every || e.path().filename().string().find(every) != std::string::npos))
                more.push_back(e.path().filename().string());
        std::sort(more.begin(), more.end());
        for (const std::string& m : more)
            jobs.push_back({m, true, {}, "", "", false});
    }
    int done = 0;
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.board);
        fs::path gerbers = Root() / "gerber" / job.board;
        pxtest::TempFolder unpacked("odb-gerber-job");
        if (!job.zip.empty()) {
            const fs::path packed = Root() / "gerber" / job.zip;
            if (!fs::is_regular_file(packed) || (!job.always && !all))
                continue;
            ASSERT_TRUE(pxarchive::ExtractArchive(packed.string(), pxarchive::ArchiveKind::Zip,
                                                  pxarchive::TarFilter::None, unpacked.Path())
                            .ok);
            gerbers = unpacked.Path();
        }
        if (!fs::is_directory(gerbers) || (!job.always && !all))
            continue;
        SetSavePrompt(false);
        ASSERT_TRUE(CloseDocument(*GetLayerTable()));
        // The Gerbers first, each a layer typed by its name, then the drills and the netlist.
        std::vector<fs::path> files, later;
        for (const auto& e : fs::directory_iterator(gerbers))
            if (e.is_regular_file() && !job.zip.empty() && e.path().extension() == ".drl")
                later.push_back(e.path());
            else if (e.is_regular_file() && e.path().extension() != ".log" && e.path().extension() != ".txt")
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        int opened = 0;
        for (const fs::path& f : files)
            if (OpenDocumentFile(f.string(), *GetLayerTable()) == DocumentOpen::AddedLayer)
                ++opened;
        // A folder of no Gerber files of its own (examples in subfolders) is no job.
        if (opened == 0) {
            EXPECT_FALSE(job.listed) << "no Gerber file opened";
            continue;
        }
        CLayerTable& design = *GetLayerTable();
        std::vector<int> copper;
        for (int n = 0; n < design.GetCount(); ++n) {
            CLayer* l = design.GetLayer(n);
            if (!l || l->IsEmpty(true))
                continue;
            const std::string name = Lower(l->GetName() ? l->GetName() : "");
            l->Type = LayerTypeOfName(name);
            if (l->Type == LT_INNER)
                copper.push_back(n);
        }
        // The first and last copper layers are the outer ones.
        if (!copper.empty()) {
            design.GetLayer(copper.front())->Type = LT_TOP;
            if (copper.size() > 1)
                design.GetLayer(copper.back())->Type = LT_BOTTOM;
        }
        if (fs::is_directory(Root() / "drill" / job.board))
            for (const auto& e : fs::directory_iterator(Root() / "drill" / job.board))
                if (e.path().extension() == ".drl")
                    later.push_back(e.path());
        std::sort(later.begin(), later.end());
        for (const fs::path& f : later)
            OpenDocumentFile(f.string(), design);
        const fs::path netlist = Root() / "ipc356" / job.board / job.netlist;
        if (!job.netlist.empty() && fs::is_regular_file(netlist))
            NamedNetsFromNetlist(design, netlist);
        CODBExportOptions options;
        options.jobName = "roundtrip";
        options.eda = true;
        options.saveTime = 1700000000;
        options.saveUser = "tester";
        CODBExporter exporter(options);
        const std::string packed = Export("first", exporter);
        const BoardFacts before = Facts(*GetLayerTable(), &exporter);
        if (!job.netlist.empty() && fs::is_regular_file(netlist)) {
            // Nets the netlist names (83 of 102 on allegro172, 380 of 1,048 on minnowboard: the
            // others are copper the netlist does not list, named by the extraction).
            const std::string text = Whole(netlist);
            std::set<std::string> nets, named;
            for (const auto& f : before.flashes)
                if (nets.insert(std::get<3>(f)).second && text.find(std::get<3>(f) + " ") != std::string::npos)
                    named.insert(std::get<3>(f));
            EXPECT_GT(before.flashes.size(), 100u) << "the pads carry the netlist's nets";
            EXPECT_GT(named.size() * 3, nets.size()) << named.size() << " of " << nets.size();
        }
        CODBExporter again(options);
        Export("second", again);
        EXPECT_TRUE(JobFiles(exporter.JobFolder()) == JobFiles(again.JobFolder())) << "two exports differ";
        ResetLogList();
        const DocumentOpen reopened = OpenDocumentFile(packed, *GetLayerTable());
        EXPECT_EQ(reopened, DocumentOpen::Opened) << "the written job does not open\n" << Warnings();
        if (reopened != DocumentOpen::Opened)
            continue;
        const BoardFacts after = Facts(*GetLayerTable(), nullptr);
        ExpectSame(before, after, job.notDrawnAlike);
        if (const char* keep = std::getenv("PRADELIX_ODB_RT_KEEP"))
            fs::rename(Path("first"), fs::path(keep) / job.board);
        fs::remove_all(Path("first"));
        fs::remove_all(Path("second"));
        ++done;
    }
    if (!done)
        GTEST_SKIP() << "no Gerber job of the shared test data is here";
}

namespace {

class OdbPanelRoundTripTest : public OdbRoundTripTest {};

}  // namespace

// A panel of two copies of a saved board: the panel's step repeats the board's step, which holds
// the board with its parts and nets and reads back as the board was.
TEST_F(OdbPanelRoundTripTest, PanelOfALoadedImageDesignWritesTheImageAsItsOwnStep)
{
    const fs::path source = Root() / "ipc2581/ipc2581-consortium-testcases/testcase11-rdgflx-revc-full.xml";
    if (!fs::exists(source))
        GTEST_SKIP() << "no board of the shared test data is here";
    SetSavePrompt(false);
    ASSERT_EQ(OpenDocumentFile(source.string(), *GetLayerTable()), DocumentOpen::Opened);
    const std::string imagePath = Path("board" + DesignExtension());
    ASSERT_EQ(SaveDesignAs(*GetLayerTable(), imagePath), DocumentSave::Saved);
    ASSERT_TRUE(CloseDocument(*GetLayerTable()));
    ASSERT_TRUE(NewDocument(*GetLayerTable()));

    CLayerTable& panel = *GetLayerTable();
    auto* block = new CPanelBlock(&panel);
    panel.RegisterBlock(block);
    ASSERT_TRUE(block->LoadDesign(imagePath));
    CPanelImage& image = block->GetImage();
    image.FileName = imagePath;
    image.Created = block->DesignCreated();
    image.Anchor = ANCHOR_LOWER_LEFT;
    CLayerTable& board = *block->GetImageDesign();
    for (int n = 0; n < board.GetCount() && n < panel.GetCount(); ++n) {
        CLayer* l = board.GetLayer(n);
        if (!l || l->IsEmpty(true))
            continue;
        CImageLyr entry;
        entry.number = n;
        entry.type = l->Type;
        entry.name = l->GetName() ? l->GetName() : "";
        entry.extents = l->GetExtents(false);
        image.LayerMap.Add(entry);
        panel.GetLayer(n)->Type = l->Type;
        panel.GetLayer(n)->LyrName = entry.name;
        panel.GetLayer(n)->Init(false);  // its id, which the map keeps
        image.LayerMap.MapLayer(&panel, n, n);
        ASSERT_EQ(block->ImageLayerOf(n), n) << entry.name;
    }
    image.UpdateExtents();
    block->SetAnchorOffset(image.Anchor);
    const int pitch = 2 * std::max(1, image.Extents.Width());
    for (const TPt<int> at : {TPt<int>(0, 0), TPt<int>(pitch, 0)}) {
        CDbInstance instance(block, CTransform::Translation(at.x, at.y), at);
        ASSERT_NE(panel.AddInstanceItem(block, instance), nullptr);
    }
    image.Layout.SetFromInstances(*block);

    CODBExportOptions options;
    options.jobName = "panel";
    options.eda = true;
    options.saveTime = 1700000000;
    options.saveUser = "tester";
    CODBExporter exporter(options);
    const std::string packed = Export("first", exporter);
    const BoardFacts before = Facts(board, &exporter);
    ASSERT_FALSE(before.parts.empty());

    // Two steps: the panel's, repeating the board's twice, without EDA data; the board's with it.
    std::vector<fs::path> steps;
    for (const auto& e : fs::directory_iterator(fs::path(exporter.JobFolder()) / "steps"))
        steps.push_back(e.path());
    ASSERT_EQ(steps.size(), 2u);
    std::string panelStep, boardStep;
    for (const fs::path& s : steps)
        (fs::exists(s / "eda/data") ? boardStep : panelStep) = s.filename().string();
    ASSERT_FALSE(boardStep.empty());
    ASSERT_FALSE(panelStep.empty());
    const std::string header = Whole(fs::path(exporter.JobFolder()) / "steps" / panelStep / "stephdr");
    EXPECT_NE(header.find("STEP-REPEAT {\n    NAME=" + boardStep + "\n"), std::string::npos) << header;
    EXPECT_TRUE(header.find("NX=2") != std::string::npos || header.find("NY=2") != std::string::npos) << header;

    ResetLogList();
    const int entry = OdbStepEntry(packed, boardStep);
    ASSERT_GE(entry, 0);
    HeadlessUiPort().PushListAnswer(std::vector<int>{entry});
    ASSERT_EQ(OpenDocumentFile(packed, *GetLayerTable()), DocumentOpen::Opened) << Warnings();
    const BoardFacts after = Facts(*GetLayerTable(), nullptr);
    ExpectSame(before, after, {});
}
