// The shipped package definitions on real boards' pad layers, against the boards' own placement
// files: the entries of the packages the definitions describe are found at their place, each
// footprint's parts turned alike against the file (modulo the footprint's symmetry), and no part
// is made where the file has none. The counts are what the search reaches today; the entries it
// misses are named with their reason below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PackageIdRun.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/parts/PartRecord.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "platform/Paths.h"
#include "support/GerberLayerFile.h"
#include "platform/archive/Archive.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "model/GerberItems.h"

namespace pkgboards_test {

namespace fs = std::filesystem;

struct BoardEntry {
    std::string refDes;
    std::string package;
    TPt<int> at;  // database units
    int rotation = 0;  // thousandths of a degree
    bool top = true;
};

// Altium's "Pick Place" text report: designator, footprint, mid x and y in mm, ..., side, rotation.
std::vector<BoardEntry> ReadAltiumPickPlace(const fs::path& file)
{
    std::vector<BoardEntry> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string ref, footprint, midX, midY, refX, refY, padX, padY, side, rotation;
        if (!(words >> ref >> footprint >> midX >> midY >> refX >> refY >> padX >> padY >> side >> rotation))
            continue;
        if (midX.size() < 3 || midX.substr(midX.size() - 2) != "mm")
            continue;
        out.push_back({ref, footprint,
                       {static_cast<int>(std::lround(std::stod(midX) * 100000)),
                        static_cast<int>(std::lround(std::stod(midY) * 100000))},
                       static_cast<int>(std::lround(std::stod(rotation) * 1000)) % 360000, side == "T"});
    }
    return out;
}

// Protel's pick-and-place .csv: quoted fields, lengths in mils.
std::vector<BoardEntry> ReadProtelPickPlace(const fs::path& file)
{
    std::vector<BoardEntry> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        size_t i = 0;
        while ((i = line.find('"', i)) != std::string::npos) {
            const size_t j = line.find('"', i + 1);
            if (j == std::string::npos)
                break;
            f.push_back(line.substr(i + 1, j - i - 1));
            i = j + 1;
        }
        if (f.size() < 10 || f[2].size() < 4 || f[2].substr(f[2].size() - 3) != "mil")
            continue;
        out.push_back({f[0], f[1],
                       {static_cast<int>(std::lround(std::stod(f[2]) * 2540)),
                        static_cast<int>(std::lround(std::stod(f[3]) * 2540))},
                       static_cast<int>(std::lround(std::stod(f[9]) * 1000)) % 360000, f[8] == "T"});
    }
    return out;
}

// The angle at which the part's footprint x axis stands on the board, seen from the top, in
// thousandths of a degree: a part placed through the mirror turns the other way round.
int PlacedAngle(const CPartBlock& part)
{
    const TPt<int> o = PlaceFootprintPoint(part, {0, 0});
    const TPt<int> x = PlaceFootprintPoint(part, {100000, 0});
    const double degrees = std::atan2(double(x.y) - o.y, double(x.x) - o.x) * 180.0 / 3.14159265358979323846;
    return static_cast<int>(std::lround(degrees * 1000) + 360000) % 360000;
}

struct Board {
    const char* name;
    const char* gerberFolder;
    const char* topLayer;
    const char* bottomLayer;
    const char* placements;
    std::vector<BoardEntry> (*read)(const fs::path&);
    int window;  // how far a part's pad centroid may lie from the file's place
    // The packages the definitions describe: entries in the file, entries found.
    std::map<std::string, std::pair<int, int>> listed;
    size_t extra;  // parts where the file has none
    const char* zip = nullptr;  // the layers' archive in the folder, unpacked first
    // The file gives a bottom part's rotation as seen from below, turning the other way round.
    bool bottomSeenFromBelow = false;
};

class PackageIdentificationBoardsTest : public shelltest::ProgramTest {
protected:
    PackageIdentificationBoardsTest() : shelltest::ProgramTest("pkgidboards") {}
    void SetUp() override
    {
        shelltest::ProgramTest::SetUp();
        // The user's folder is the test's own, so that no copy of the machine's user is read.
        SetApplicationDataFolder(Path(""));
        Options().paths.SetText("AppDataFolder", Path(""));
        LastPartIdSettings() = CPartIdDlg();
        LastPartIdSettings().doNotPrompt = true;
    }
    void TearDown() override
    {
        SetApplicationDataFolder({});
        shelltest::ProgramTest::TearDown();
    }
    void Check(const Board& board)
    {
        SCOPED_TRACE(board.name);
        const fs::path root = fs::path(PRADELIX_SHARED_TESTDATA);
        fs::path gerber = root / board.gerberFolder;
        const fs::path places = root / board.placements;
        if (!fs::exists(gerber) || !fs::exists(places))
            GTEST_SKIP() << board.name << " is not in the shared test data";
        if (board.zip) {
            const std::string folder = Path("unpacked");
            fs::create_directories(folder);
            const auto unpacked = pxarchive::ExtractArchive((gerber / board.zip).string(), pxarchive::ArchiveKind::Zip,
                                                            pxarchive::TarFilter::None, folder);
            ASSERT_TRUE(unpacked.ok) << unpacked.reason;
            gerber = folder;
        }
        CLayerTable& design = *GetLayerTable();
        design.GetLayer(0)->Type = LT_TOP;
        design.GetLayer(1)->Type = LT_BOTTOM;
        ASSERT_TRUE(pxtest::LoadGerberLayerFile(gerber / board.topLayer, design.GetLayer(0)));
        ASSERT_TRUE(pxtest::LoadGerberLayerFile(gerber / board.bottomLayer, design.GetLayer(1)));
        // As the import ends: customs that draw a standard shape become that aperture, turned as
        // drawn, so that pads the CAD tool wrote as turned outlines carry their angle.
        design.ConvertCustomsToIntrinsics();
        design.CorrectCustomApertureOrigins(false);
        const auto result = IdentifyPartsByPackageDefinitions(design, {});
        ASSERT_TRUE(result);
        const std::vector<BoardEntry> entries = board.read(places);
        const std::vector<CPartBlock*> parts = design.GetPartBlocks();
        std::vector<bool> used(parts.size(), false);
        std::map<std::string, int> inFile, found;
        // Per footprint, the turns between the file's rotation and the part's, modulo its symmetry.
        std::map<uint32_t, std::set<int>> turns;
        CFootPrintLibrary& library = GetFootPrintLibrary(design);
        for (const BoardEntry& e : entries) {
            ++inFile[e.package];
            for (size_t k = 0; k < parts.size(); ++k) {
                const TPt<int> c = PartCentroid(*parts[k]);
                if (used[k] || parts[k]->Top != e.top || std::abs(c.x - e.at.x) > board.window ||
                    std::abs(c.y - e.at.y) > board.window)
                    continue;
                used[k] = true;
                ++found[e.package];
                CFootPrint* fp = library.FindFootPrintById(static_cast<int>(parts[k]->FootPrintId));
                const int symmetry = fp && fp->GetSymmetryAngle() > 0 ? fp->GetSymmetryAngle() : 360000;
                const int rotation = e.top || !board.bottomSeenFromBelow ? e.rotation : (360000 - e.rotation) % 360000;
                const int turn = ((PlacedAngle(*parts[k]) - rotation) % symmetry + 2 * symmetry) % symmetry;
                turns[parts[k]->FootPrintId].insert(turn);
                break;
            }
        }
        size_t extra = 0;
        for (bool u : used)
            extra += u ? 0 : 1;
        for (const auto& [package, counts] : board.listed) {
            EXPECT_EQ(inFile[package], counts.first) << package;
            EXPECT_EQ(found[package], counts.second) << package;
        }
        EXPECT_EQ(extra, board.extra) << "parts where the file has none";
        for (const auto& [footprint, set] : turns) {
            const CFootPrint* fp = library.FindFootPrintById(static_cast<int>(footprint));
            const std::string name = fp ? fp->name : std::to_string(footprint);
            std::string seen;
            for (int t : set)
                seen += std::to_string(t) + " ";
            EXPECT_EQ(set.size(), 1u) << "footprint " << name << " turned other ways than the file: " << seen;
        }
        RecordProperty("parts", static_cast<int>(parts.size()));
    }
};

TEST_F(PackageIdentificationBoardsTest, LimeSdrPanelPadMasters)
{
    // Misses: the four SOT23-3, whose group rectangle a neighbouring 0402 pad crosses (the
    // foreign-pad rule); R59 and R62 of each of the four boards (8 RES0402), two alternative 0 ohm
    // links on the bottom whose second pads overlap 14 um apart: each pair's segment crosses the
    // other link's pad, so the two-pin search takes neither. The 44 extras: pairs of the pads of
    // the SKY13411 switches and the ESD7016 diodes, which no definition describes. The chips at 45
    // and 135 degrees, whose pads the file flashes as turned outlines, are found once the import
    // has made them turned rectangles. The 0402 capacitors' 0.6 x 0.5 mm pads stay apart from the
    // resistors' 0.6 x 0.6 mm ones (the pad shape test holds the boxes to the tolerance), so the
    // resistors' footprint no longer pairs the capacitors' two-by-two blocks the other way.
    Check({"limesdr panel",
           "gerber/altium-limesdr-mini-panel",
           "LimeSDR_Mini_1v2_Rounded_panel.GPT",
           "LimeSDR_Mini_1v2_Rounded_panel.GPB",
           "bom-centroid/altium-limesdr-mini-panel/Pick Place for LimeSDR_Mini_1v2_Rounded_panel.txt",
           ReadAltiumPickPlace,
           5000,
           {{"CAP0201", {404, 404}},
            {"RES0201", {164, 164}},
            {"CAP0402", {356, 356}},
            {"RES0402", {400, 392}},
            {"CAP0603", {60, 60}},
            {"RES0805", {16, 16}},
            {"RES0805_0603", {8, 8}},
            {"SOT23-3", {4, 0}}},
           44});
}

// KiCad's position file: designator, mid x, mid y (mm), rotation, side; the footprints come from
// the bill of materials beside it (its quoted designator lists, then the footprint).
std::vector<BoardEntry> ReadKicadPositions(const fs::path& file)
{
    std::map<std::string, std::string> footprints;
    std::ifstream bom(file.parent_path() / "bom.csv");
    std::string line;
    while (std::getline(bom, line)) {
        std::string refs, rest;
        if (!line.empty() && line[0] == '"') {
            const size_t end = line.find('"', 1);
            if (end == std::string::npos)
                continue;
            refs = line.substr(1, end - 1);
            rest = line.substr(end + 2);
        } else {
            const size_t comma = line.find(',');
            if (comma == std::string::npos)
                continue;
            refs = line.substr(0, comma);
            rest = line.substr(comma + 1);
        }
        const std::string footprint = rest.substr(0, rest.find(','));
        std::stringstream list(refs);
        std::string ref;
        while (std::getline(list, ref, ','))
            footprints[ref.substr(ref.find_first_not_of(' '))] = footprint;
    }
    std::vector<BoardEntry> out;
    std::ifstream in(file);
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
            f.push_back(field);
        if (f.size() < 5)
            continue;
        out.push_back({f[0], footprints[f[0]],
                       {static_cast<int>(std::lround(std::stod(f[1]) * 100000)),
                        static_cast<int>(std::lround(std::stod(f[2]) * 100000))},
                       static_cast<int>(std::lround(std::stod(f[3]) * 1000)) % 360000, f[4].rfind("top", 0) == 0});
    }
    return out;
}

TEST_F(PackageIdentificationBoardsTest, ProtelPickAndPlaceBoard)
{
    // The SOT-23 centres of the file are the bodies', a tenth of a millimetre off the pads'. 175 of
    // the 177 entries found. Miss: U200, listed twice, as SOL-28 and as SSOP-28, both footprints
    // drawn on the copper one over the other: one of the SSOP-28's rows (oblong pads, 25.6 mil
    // pitch) runs between the SOL-28's rows and one of the SOL-28's rows between the SSOP-28's, so
    // each group's rectangle holds pads of the other that are not round and the foreign-pad check
    // rejects both (the wide SOIC and the TSSOP definitions describe them).
    Check({"protel-pnp",
           "gerber/gerbv-examples/protel-pnp",
           "SE_SG_IF_V2.GTL",
           "SE_SG_IF_V2.GBL",
           "bom-centroid/gerbv-examples/protel-pnp/Pick_Place_for_SE_SG_IF_V2.csv",
           ReadProtelPickPlace,
           25000,
           {{"0805_REFL", {106, 106}},
            {"1206_REFL", {24, 24}},
            {"1206-D_REFL", {30, 30}},
            {"SO-8", {1, 1}},
            {"SO-16", {1, 1}},
            {"SOL-28", {1, 0}},
            {"SSOP-28", {1, 0}},
            {"SOT-23", {8, 8}},
            {"SOT-23A", {1, 1}},
            {"SOT-23_MOS", {3, 3}},
            {"SOT-23_MOS_REFL", {1, 1}}},
           0});
}

TEST_F(PackageIdentificationBoardsTest, KicadArenaPastes)
{
    // The round board's parts stand at every 30 degrees; the file flashes the pads of those not at
    // a quarter turn as rounded outlines, which the import makes turned rectangles: the four 1210
    // on the bottom (C3, C6, C9, C12) too, whose pads lie at 60 and 150 degrees. The barrel jack
    // and the headers are no package of the file.
    Check({"arena",
           "gerber/kicad9-g4-arena-top-zip",
           "arena_top_12-12-F_Paste.gtp",
           "arena_top_12-12-B_Paste.gbp",
           "bom-centroid/kicad9-g4-arena-top/positions.csv",
           ReadKicadPositions,
           5000,
           {{"1210", {12, 12}}, {"CP_Elec_6.3x7.7", {12, 12}}},
           0,
           "G4.1_Arena_Top_12-12__Modular_LED_Display_v0.4.3.zip",
           true});
}

// Every pad the board tool writes as a rounded outline, at any of its turns, becomes a standard
// aperture at the automatic tolerance: customs left after the import's conversion.
class KicadArenaConversionTest : public shelltest::ProgramTest {
protected:
    KicadArenaConversionTest() : shelltest::ProgramTest("arenaconv") {}
    void Convert(const char* folderName, const char* zip)
    {
        fs::path gerber = fs::path(PRADELIX_SHARED_TESTDATA) / "gerber" / folderName;
        if (!fs::exists(gerber))
            GTEST_SKIP() << folderName << " is not in the shared test data";
        if (zip) {
            const std::string folder = Path("unpacked");
            fs::create_directories(folder);
            const auto unpacked = pxarchive::ExtractArchive((gerber / zip).string(), pxarchive::ArchiveKind::Zip,
                                                            pxarchive::TarFilter::None, folder);
            ASSERT_TRUE(unpacked.ok) << unpacked.reason;
            gerber = folder;
        }
        const char* files[] = {"arena_top_12-12-F_Cu.gtl",    "arena_top_12-12-B_Cu.gbl",
                               "arena_top_12-12-F_Paste.gtp", "arena_top_12-12-B_Paste.gbp",
                               "arena_top_12-12-F_Mask.gts",  "arena_top_12-12-B_Mask.gbs"};
        CLayerTable& design = *GetLayerTable();
        for (int i = 0; i < 6; ++i) {
            CLayer* layer = design.GetLayer(i) ? design.GetLayer(i) : design.InsertLayer(i, false);
            ASSERT_TRUE(layer);
            ASSERT_TRUE(pxtest::LoadGerberLayerFile(gerber / files[i], layer)) << files[i];
        }
        CApertureList& list = *design.GetApertureList();
        auto customs = [&list]() {
            int n = 0;
            list.UpdateLastDCode();
            for (int d = 10; d <= list.GetLastDCode(); ++d)
                n += list.IsDefined(d, true) && list.GetAt(d) && list.GetAt(d)->IsCustom() ? 1 : 0;
            return n;
        };
        before = customs();
        design.ConvertCustomsToIntrinsics();
        after = customs();
    }
    int before = -1, after = -1;
};

TEST_F(KicadArenaConversionTest, Kicad9)
{
    Convert("kicad9-g4-arena-top-zip", "G4.1_Arena_Top_12-12__Modular_LED_Display_v0.4.3.zip");
    printf("customs %d before, %d after\n", before, after);
    EXPECT_EQ(after, 0);
}

TEST_F(KicadArenaConversionTest, Kicad8)
{
    Convert("kicad8-g4-arena-top", nullptr);
    printf("customs %d before, %d after\n", before, after);
    EXPECT_EQ(after, 0);
}

}  // namespace pkgboards_test
