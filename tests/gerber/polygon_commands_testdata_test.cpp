// The polygon commands on real boards (skipped when the shared test data is absent): the chords of
// a board written without circular interpolation unsegmented into arcs they lie on, a board's
// filled polygons oversized as Clipper offsets them, and a copper layer's pours turned into solid
// vector fill that the difference check finds no fault with.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyListItems.h"
#include "fab/PolyOverUnder.h"
#include "fab/PolygonFill.h"
#include "fab/RasterToVector.h"
#include "fab/Unsegment.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"

namespace fs = std::filesystem;

namespace {

// Each test reads one real layer file onto layer 0, runs a polygon command on its items and checks
// the outcome by separate means: plain circle geometry, Clipper's offset, or the filler's own
// difference check. ReadBoard loads the file and Live lists the items before and after the
// command. SetUp swaps the global design layers for those of the layer table, and TearDown puts
// the earlier ones back.
class PolygonCommandsTestdata : public GerberReaderTest {
protected:
    // Items find their layer through the layer table, as in the program.
    void SetUp() override
    {
        GerberReaderTest::SetUp();
        // Has to be taken before the next line replaces it, or TearDown would restore the wrong
        // object.
        m_layers = &DesignLayers();
        SetDesignLayers(&LayerTableDesignLayers());
    }
    void TearDown() override
    {
        // The pour test makes the fixture's design the current table, so the pointer is cleared
        // before the base class tears down. The earlier design layers return only after that,
        // which keeps the layer lookup in place meanwhile.
        SetCurrentLayerTable(nullptr);
        GerberReaderTest::TearDown();
        SetDesignLayers(m_layers);
    }
    // Reads the set's file onto layer n; false (and the test skipped) when it is absent.
    bool ReadBoard(const fs::path& file, int n = 0)
    {
        if (!fs::is_regular_file(file))
            return false;
        SetItemPolygons(&ProgramItemPolygons());
        CLayer* l = Layer(n);
        l->importFormat = format;
        l->SetFile(file.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(file.string());
        // A missing file only skips the test, but one that exists and cannot be opened is recorded
        // as a failure.
        EXPECT_NE(source, nullptr);
        if (!source)
            return false;
        reader.Read(*source, l, nullptr, false, 0, file.string());
        l->Visibility = 1;
        return l->HasStorage();
    }
    // A negative type takes items of every type. The result is a snapshot of pointers, so a caller
    // may delete items from the layer while looping over it, but a pointer is no use once its item
    // is gone.
    std::vector<CDbItem*> Live(int n, int type) const
    {
        std::vector<CDbItem*> out;
        CLayer* l = Layer(n);
        if (!l->HasStorage())
            return out;
        for (int64_t i = 0; i < l->GetSlotCount(); ++i)
            if (CItemSlot* s = l->GetSlot(i); s && s->HasLiveItem() && (type < 0 || s->item->GetType() == type))
                out.push_back(s->item);
        return out;
    }
    IDesignLayers* m_layers = nullptr;
};

// The contours of the list as Clipper paths, arcs chorded to within a unit.
ClipperLib::Paths ClipperPathsOf(const CZandroPolyList& list)
{
    // Outlines and voids become separate paths, with their points in the order the contour gives
    // them. Clipper tells a hole from an outline by its direction, so the points must not be
    // reordered here.
    ClipperLib::Paths paths;
    const auto add = [&](const CZandroPEdgeList* contour) {
        if (!contour)
            return;
        ClipperLib::Path path;
        for (const TPt<int>& p : ContourToChordPoints(*contour, TPt<int>(0, 0), 1))
            path.emplace_back(p.x, p.y);
        paths.push_back(std::move(path));
    };
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        add(n->Obj()->GetOutline());
        for (auto* v = n->Obj()->GetVoids().GetStart(); v; v = n->Obj()->GetVoids().GetNext(v))
            add(v->Obj());
    }
    return paths;
}

}  // namespace

TEST_F(PolygonCommandsTestdata, ChordsOfABoardWithoutArcsLieOnTheirNewArcs)
{
    const fs::path file = GerberTestdataRoot() / "pcad2006-zxinet" / "ZXINET.GTL";
    if (!ReadBoard(file))
        GTEST_SKIP() << "no shared test data at " << file;
    // Starting from no arcs, every arc found after the command is known to be one of its own.
    ASSERT_TRUE(Live(0, ITEM_ARC).empty());  // the board has no circular interpolation
    struct Chord {
        TPt<int> a, b;
        int dcode;
    };
    // The chords are copied by value, because the command takes draws off the layer and pointers
    // to them could not be compared afterwards.
    std::vector<Chord> before;
    for (CDbItem* d : Live(0, ITEM_DRAW)) {
        const auto* draw = static_cast<const CDbDraw*>(d);
        before.push_back({draw->GetStart(), draw->GetEnd(), d->GetDCodeValue()});
    }
    tagUNSEGMENT_ARCS settings;
    settings.Layer = 0;
    settings.AttachShortSegments = 0;
    const UnsegmentResult done = UnsegmentArcs(Design(), settings, false);
    ASSERT_TRUE(done.done);
    const std::vector<CDbItem*> arcs = Live(0, ITEM_ARC);
    ASSERT_GT(done.arcs, 0);
    // The reported count has to match what is really on the layer.
    EXPECT_EQ(static_cast<size_t>(done.arcs), arcs.size());

    // The chords that went: each end within the length tolerance of a new arc's circle, inside
    // its extents grown by the tolerance.
    std::vector<Chord> after;
    for (CDbItem* d : Live(0, ITEM_DRAW)) {
        const auto* draw = static_cast<const CDbDraw*>(d);
        after.push_back({draw->GetStart(), draw->GetEnd(), d->GetDCodeValue()});
    }
    // The D-code is part of the key, so a draw with the same ends but another aperture does not
    // count as the same chord.
    const auto key = [](const Chord& c) { return std::tuple(c.a.x, c.a.y, c.b.x, c.b.y, c.dcode); };
    const auto less = [&](const Chord& x, const Chord& y) { return key(x) < key(y); };
    std::sort(before.begin(), before.end(), less);
    std::sort(after.begin(), after.end(), less);
    std::vector<Chord> gone;
    // Both ranges must be sorted by the same order. Duplicates are counted: a chord found twice
    // before and once after is gone once.
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone), less);
    // On average at least two chords must have gone for each new arc.
    ASSERT_GE(gone.size(), arcs.size() * 2);
    // Converts inches to database units: a tolerance of 0.001 would be 2540 units.
    const double tol = settings.LengthTolerance * 2540000.0;
    const auto onAnArc = [&](const TPt<int>& p) {
        for (CDbItem* item : arcs) {
            const auto* arc = static_cast<const CDbArc*>(item);
            TRct<int> box = item->GetExtents();
            box.Inflate(static_cast<int>(tol));
            // Without the box, a point on the far side of the circle, where the arc does not run,
            // would pass the radius test.
            if (p.x < box.x1 || p.x > box.x2 || p.y < box.y1 || p.y > box.y2)
                continue;
            const TPt<int> c = arc->GetCentre(), s = arc->GetStart();
            // The coordinates become double before the subtraction, so large distances cannot
            // overflow int.
            const double r = std::hypot(double(s.x) - c.x, double(s.y) - c.y);
            if (std::fabs(std::hypot(double(p.x) - c.x, double(p.y) - c.y) - r) <= tol)
                return true;
        }
        return false;
    };
    int off = 0;
    // Each chord adds 0, 1 or 2, one for each end that lies on no arc.
    for (const Chord& c : gone)
        off += !onAnArc(c.a) + !onAnArc(c.b);
    EXPECT_EQ(off, 0) << "of " << gone.size() << " chords";
}

TEST_F(PolygonCommandsTestdata, OversizedPolygonsAgreeWithClippersOffset)
{
    const fs::path file = GerberTestdataRoot() / "gerbv-examples" / "Mentor-BoardStation" / "artwork_1.grb";
    if (!ReadBoard(file))
        GTEST_SKIP() << "no shared test data at " << file;
    // The settings are shared by the whole program, so they are reset first and no value left by
    // earlier code counts.
    PolyOverUnderSettings() = tagPOLYOVERUNDER();
    // The amount covers both sides of a shape: 20000 in all moves each edge by 10000, the distance
    // given to Clipper below.
    PolyOverUnderSettings().amount = 2 * 10000;  // 0.1 mm on every edge
    int compared = 0;
    for (CDbItem* item : Live(0, ITEM_POLY)) {
        // Only dark filled polygons are compared.
        if (!item->IsRasterPoly() || item->IsClear())
            continue;
        const std::unique_ptr<CZandroPolyList> source = MakeItemPolyList(item, true);
        if (!source || source->IsEmpty())
            continue;
        // Sized alone on a layer of its own.
        CLayer& work = *Layer(1);
        // Clears the previous polygon's result, which would otherwise be added to this one's area.
        for (CDbItem* old : Live(1, -1))
            work.DeleteItem(old, false, false, false);
        ASSERT_TRUE(work.AddItem(item, 0, false, false));
        // The command gets the item on layer 1, so the polygons of layer 0 that the outer loop
        // walks are not sized.
        CDbItem* copy = work.GetLastItem();
        ASSERT_NE(copy, nullptr);
        ASSERT_FALSE(SizePolygonItemByRecord(*copy));
        // The result is read back from the layer and summed, as sizing may leave more than one
        // polygon.
        double ours = 0;
        for (CDbItem* sized : Live(1, ITEM_POLY))
            if (const std::unique_ptr<CZandroPolyList> l = MakeItemPolyList(sized, true))
                ours += std::fabs(l->Area());
        // The second argument keeps Clipper's chords within one unit of the true round corner; the
        // first, the miter limit, has no effect on round joins.
        ClipperLib::ClipperOffset offset(2.0, 1.0);
        offset.AddPaths(ClipperPathsOf(*source), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths grown;
        offset.Execute(grown, 10000.0);
        double theirs = 0;
        // Areas are signed and holes run the other way, so they subtract themselves. The absolute
        // value is therefore taken of the sum, not of each path.
        for (const ClipperLib::Path& p : grown)
            theirs += ClipperLib::Area(p);
        // Allows an error of two units along the whole perimeter, for rounding and chords. The
        // offset itself adds roughly 10000 units along it, so the bound is about 1/5000 of the
        // growth.
        const double bound = source->Perimeter(true) * 2.0;
        EXPECT_LE(std::fabs(ours - std::fabs(theirs)), bound)
            << "ours " << ours << " theirs " << theirs << " source " << source->Area();
        ++compared;
    }
    // Without this the test would pass if every polygon had been skipped.
    EXPECT_GT(compared, 0);
}

TEST_F(PolygonCommandsTestdata, CopperPoursTurnedIntoSolidVectorFillShowNoDifferences)
{
    const fs::path file = GerberTestdataRoot() / "kicad4-chibi" / "chibi_2024-F.Cu.gbr";
    if (!ReadBoard(file))
        GTEST_SKIP() << "no shared test data at " << file;
    // Set after the read and before the conversion; TearDown clears it again.
    SetCurrentLayerTable(&Design());
    constexpr int kBorder = 990, kFill = 991;
    ASSERT_TRUE(Apertures().SetAperture(kBorder, new CApRound(10000)));
    ASSERT_TRUE(Apertures().SetAperture(kFill, new CApRound(10000)));
    size_t pours = 0;
    // Counted before the conversion, which removes these polygons; the count is what the
    // conversion has to return.
    for (CDbItem* item : Live(0, ITEM_POLY))
        pours += IsRasterPolygonItem(*item);
    ASSERT_GT(pours, 0u);
    tagAP_POUR settings;
    settings.FillType = 1;
    settings.VectorPattern = 1;
    settings.BorderDcode = kBorder;
    settings.FillDcode = kFill;
    // The check has to be on for the null Differences below to mean anything.
    settings.CheckDifferences = true;
    settings.DifferenceTolerance = 10000;
    {
        // The filler is given the address of the settings, so they are declared outside this block
        // and outlive it.
        CPolygonFill filler(&settings);
        EXPECT_EQ(ConvertLayerToVector(filler, 0), static_cast<int>(pours));
        EXPECT_EQ(filler.Differences(), nullptr);
    }
    // The pours must have been replaced by the fill, not just drawn over.
    size_t left = 0;
    for (CDbItem* item : Live(0, ITEM_POLY))
        left += IsRasterPolygonItem(*item);
    EXPECT_EQ(left, 0u);
}
