// The clean-up services on a real Allegro board (skipped when absent): its inner planes and top
// silkscreen run dark, clear, dark; Composite To Layer and Layer To Polygons give dark data that
// images as the source did, and the pad rows of the top copper are sound.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "apertures/ApertureList.h"
#include "fab/DePolarize.h"
#include "fab/LayerPolys.h"
#include "fab/LayerToPolygons.h"
#include "fab/PadRows.h"
#include "fab/PolyItemConvert.h"
#include "io/FormatRegistry.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"

namespace fs = std::filesystem;

namespace {

// Reads Gerber artwork through the format registry into layers of a design, runs the clean-up
// services on them and judges the result by geometry rather than by item lists. Both source and
// result are flattened to polygons, and the area where they differ must stay small. The fixture
// supplies the design and gives up early when the board folder is absent. Tests that loop over
// several files call TearDown and SetUp themselves before each one, so every file starts on a
// fresh design.
fs::path CleanupBoard() { return GerberTestdataRoot() / "allegro172-adi-08_057494d"; }

// A null list from MakePolyList is handed on, and an empty one is returned without flattening, so
// callers have to check for both before they measure anything.
std::unique_ptr<CZandroPolyList> CleanupFlat(CLayer& layer)
{
    std::unique_ptr<CZandroPolyList> list = MakePolyList(layer, PolyListMode{}, false, 0);
    if (list && !list->IsEmpty())
        list->FlattenBXData();
    return list;
}

// A slot can be null or hold no live item, so GetSlotCount is only an upper bound and the slots
// have to be walked.
int CleanupLiveCount(const CLayer& layer)
{
    int n = 0;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem())
            ++n;
    return n;
}

// Joins the log into one text, so that a failed conversion prints the messages logged during it.
std::string CleanupLog()
{
    std::string out;
    for (const tagBXLOG& e : LogEntries())
        out += e.text + "\n";
    return out;
}

class CleanupTestdataTest : public GerberProgramReaderTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so the base fixture is not set up and GoogleTest
        // does not run the test body.
        if (!fs::is_directory(CleanupBoard()))
            GTEST_SKIP() << "no shared test data at " << CleanupBoard();
        GerberProgramReaderTest::SetUp();
    }
    // The file read through the registry onto the first free layer; its index.
    int ReadBoardFile(const char* name) { return ReadBoardFile(CleanupBoard() / name); }
    int ReadBoardFile(const fs::path& file)
    {
        std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
        // The free layer has to be asked for before the read, because the read fills it and a
        // later call would name another. Without a free layer the result is -1, which callers
        // catch with their check for n >= 0.
        CLayer* free = Design().GetFreeLayer(false);
        const int n = free ? free->GetNumber() : -1;
        EXPECT_TRUE(CFormatRegistry::ReadWith(*gerber, file.string(), Design())) << file;
        return n;
    }
};

}  // namespace

// A table made without an aperture list takes the design's: the D-codes read go there, and every
// flash and draw of the file finds its aperture, the one of its table's list.
TEST_F(CleanupTestdataTest, TheTablesApertureListHoldsTheFilesDCodes)
{
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "bare table" : "table with its own list");
        // Declared outside the branch because the table reference below may point into it for the
        // rest of the pass.
        std::unique_ptr<CLayerTable> own;
        if (bare) {
            own = std::make_unique<CLayerTable>();
            own->Reset(0);
            own->InitAllLayers(false);
        }
        CLayerTable& table = bare ? *own : Design();
        std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
        ASSERT_TRUE(CFormatRegistry::ReadWith(*gerber, (CleanupBoard() / "l2_gnd.art").string(), table));
        EXPECT_EQ(table.GetApertureList(), bare ? GetDesignApertureList() : &Apertures());
        CLayer& l = *table.GetLayer(0);
        int items = 0, undefined = 0;
        // Polygon items are left out; the aperture checks concern the other live items only.
        for (int64_t i = 0; i < l.GetSlotCount(); ++i)
            if (CItemSlot* s = l.GetSlot(i); s && s->HasLiveItem() && s->item->GetType() != ITEM_POLY) {
                ++items;
                if (!table.GetApertureList()->IsShapeDefined(s->item->GetDCodeValue(), true))
                    ++undefined;
                // The item looks its aperture up by itself, and that must agree with a direct
                // lookup in the list of the table it was read into.
                EXPECT_EQ(s->item->GetAperture(s->item->GetDCodeValue()),
                          table.GetApertureList()->GetAt(s->item->GetDCodeValue()));
            }
        // Without this lower bound an empty layer would pass, as it has no undefined apertures
        // either.
        EXPECT_GT(items, 100);
        EXPECT_EQ(undefined, 0);
    }
}

TEST_F(CleanupTestdataTest, CompositeToLayerAndLayerToPolygonsImageAsTheSource)
{
    const struct {
        const char* file;
        // 0 selects LayerToPolygons; other values go to CDePolarize as its method. This holds only
        // while neither kDePolarize constant is 0.
        int method;
    } cases[] = {
        {"l2_gnd.art", kDePolarizeAnalyze},   {"l2_gnd.art", kDePolarizeMinimal},
        {"l3_vcc.art", kDePolarizeAnalyze},   {"l3_vcc.art", kDePolarizeMinimal},
        {"silk_prm.art", kDePolarizeAnalyze}, {"silk_prm.art", kDePolarizeMinimal},
        {"l2_gnd.art", 0},                    {"l3_vcc.art", 0},
        {"silk_prm.art", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method));
        // Starts each case on a fresh design, so that layers filled by the previous case cannot
        // take the place of the source or the destination.
        TearDown();
        SetUp();
        const int source = ReadBoardFile(c.file);
        ASSERT_GE(source, 0);
        CLayer& src = *Layer(source);
        src.GetExtents(true);
        // The reference image is taken before the conversion, so a service that altered its source
        // could not alter the reference as well.
        std::unique_ptr<CZandroPolyList> before = CleanupFlat(src);
        ASSERT_TRUE(before && !before->IsEmpty());
        const int destination = source + 1;
        if (c.method == 0) {
            const tagLAYERTOPOLYGONS r = LayerToPolygons(Design(), source, destination);
            ASSERT_TRUE(r.converted) << r.warning;
            EXPECT_EQ(r.destination, destination);
        } else {
            CDePolarize converter(Design());
            ASSERT_TRUE(converter.ConvertLayer(source, destination, c.method)) << CleanupLog();
        }
        CLayer& dst = *Layer(destination);
        ASSERT_FALSE(dst.IsEmpty(true));
        for (int64_t i = 0; i < dst.GetSlotCount(); ++i)
            if (CItemSlot* s = dst.GetSlot(i); s && s->HasLiveItem()) {
                EXPECT_FALSE(s->item->IsClear()) << "dark data only";
            }
        dst.GetExtents(true);
        std::unique_ptr<CZandroPolyList> after = CleanupFlat(dst);
        ASSERT_TRUE(after && !after->IsEmpty());
        // XOR leaves the area covered by just one of the two images; a null result counts as no
        // difference. The limit grows with the outline, like a band 2.54 wide along it: a
        // perimeter of 1000 allows an area of 2540.
        std::unique_ptr<CZandroPolyList> x(before->XOR(after.get(), 6));
        EXPECT_LE(x ? std::fabs(x->Area()) : 0.0, before->Perimeter(true) * 2.54);
        EXPECT_EQ(CleanupLiveCount(src) > 0, true) << "the source stays";
    }
}

TEST_F(CleanupTestdataTest, PadRowsOfTheTopCopper)
{
    // The arena's pads are 1.6 mm at a 2.54 mm pitch or more: more than 0.65 mm apart, no row.
    const struct {
        fs::path file;
        bool rows;
    } files[] = {{CleanupBoard() / "l1_primary.art", true},
                 {GerberTestdataRoot() / "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl", false}};
    for (const auto& [file, rows] : files) {
        // SetUp checks the board folder only, and the second file lies in another folder, so each
        // file is checked here and passed over when absent.
        if (!fs::exists(file))
            continue;
        SCOPED_TRACE(file.string());
        TearDown();
        SetUp();
        const int n = ReadBoardFile(file);
        ASSERT_GE(n, 0);
        // Database units run 100000 to the millimetre. The arena pads leave 2.54 - 1.6 = 0.94 mm
        // between their edges, which is above this limit.
        CFPRowFinder finder(65000, false);  // 0.65 mm
        EXPECT_EQ(finder.FindRows(*Layer(n)) > 0, rows);
        // Kept across all rows of one file, so a pad that turns up in a second row is noticed.
        std::set<const CDbFlash*> seen;
        for (const auto& row : finder.rows) {
            ASSERT_GE(row->pads.size(), 3u);
            const TPt<int> a = row->firstEnd, b = row->secondEnd;
            const double len = std::hypot(double(b.x - a.x), double(b.y - a.y));
            // Fatal on failure, because the length is the divisor below.
            ASSERT_GT(len, 0.0);
            for (const CDbFlash* pad : row->pads) {
                EXPECT_EQ(pad->GetDCode(), row->dcode);
                const TPt<int> p = pad->GetLocation();
                // Distance of the pad centre from the line through the row's ends: cross product
                // over length. With a = (0,0), b = (1000,0) and p = (500,8) it is 1000 * 8 / 1000
                // = 8, within the limit of 10. The casts to double keep the products from
                // overflowing int.
                const double off = std::fabs(double(b.x - a.x) * (p.y - a.y) - double(b.y - a.y) * (p.x - a.x)) / len;
                EXPECT_LE(off, 10.0);
                EXPECT_TRUE(seen.insert(pad).second) << "a pad in two rows";
            }
        }
    }
}
