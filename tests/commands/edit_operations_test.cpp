// The edit operations on a real layer table with undo: rotate, scale, segment arcs, transcode,
// polarity, bring to front, delete vertex and segment, change origin, add array, the item editor,
// and Align Layer's external nets.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartLinksProvider.h"
#include "appsvc/MessageBoxEx.h"
#include "commands/add/AlignLayer.h"
#include "commands/edit/DeleteVertex.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/ItemEditor.h"
#include "commands/edit/OriginArray.h"
#include "commands/edit/Rotate.h"
#include "commands/edit/Scale.h"
#include "commands/edit/SegmentArcs.h"
#include "commands/edit/Transcode.h"
#include "commands/edit/UnsegmentDialogs.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/PartBlock.h"
#include "model/PartLinks.h"
#include "model/NcItems.h"
#include "model/PolyItem.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/external/ExternalNets.h"
#include "support/Units.h"

namespace {

// Base of the edit tests: an undo-capable layer table with the NC tables installed and three
// apertures defined. Tests add items with the last argument false, run an operation, then compare
// geometry, recorded boxes, frame counts and captions. They read items again through Item() or
// All() after an operation, because it may have replaced them.
class EditOperationsTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        // These three hooks are global. They are set after the base SetUp and before a test can
        // create mill paths, NC items or tools.
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_library);
        // D-codes 10 and 12 are round, so turning them changes nothing. 11 is the 2000 by 1000
        // rectangle that needs another aperture when turned by 45 degrees.
        Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
        Apertures().SetShape(11, ApShapeRectangle, 2000, 1000, 0, -1);
        Apertures().SetShape(12, ApShapeRound, 500, 500, 0, -1);
        HeadlessUiPort().Clear();
        ResetLogList();
    }
    void TearDown() override
    {
        UndoTest::TearDown();
        // m_library is a member of the fixture and dies with it, so the global hook must be
        // cleared here. The hooks are still set while the base TearDown runs.
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
    }
    CLayer& L0() { return *Layer(0); }
    // Counts the defined D-codes below 30000. Comparing the count before and after shows an
    // aperture being made or taken back without knowing its number.
    int Defined()
    {
        int n = 0;
        for (int d = 0; d < 30000; ++d)
            n += Apertures().IsDefined(d);
        return n;
    }
    CDbItem* Item(int i) { return L0().GetItem(i); }
    int Live(int type) { return L0().CountItems(false, type); }
    std::vector<CDbItem*> All() { return LiveItemsOf(L0()); }
    // A polyline (or filled polygon) through the points, closed when asked.
    CDbItem* AddOutline(std::initializer_list<TPt<int>> pts, bool closed, bool filled)
    {
        CPolygon p;
        for (const TPt<int>& q : pts)
            p.AddCrn(q);
        // Closing repeats the first corner at the end, so a closed outline of four points has a
        // fifth corner on top of the first.
        if (closed)
            p.Close(true);
        if (filled)
            p.SetFlagBits(POLY_RASTER, true);
        CDbPoly poly(p);
        poly.SetDCode(10);
        EXPECT_TRUE(L0().AddItem(&poly, SLOT_INDEXED, false, false));
        // poly lives only in this function, so the caller is given the item the layer holds and
        // never the address of the local.
        return L0().GetLastItem();
    }
    CNcToolLibrary m_library;
    // The cast is unchecked: pass only polygon items. The reference belongs to the item, so fetch
    // it again after an operation that replaces the outline.
    static const CPolygon& OutlineOf(CDbItem* item) { return *static_cast<CDbPoly*>(item)->GetOutline(); }
    static std::vector<TPt<int>> Corners(const CPolygon& p)
    {
        std::vector<TPt<int>> out;
        for (int i = 0; i < p.GetCount(); ++i)
            out.push_back(p.GetCrn(i).Loc());
        return out;
    }
};

// ---- rotate ----------------------------------------------------------------------------------------

TEST_F(EditOperationsTest, AnAngleOfAnySizeIsReducedModulo360)
{
    struct Case {
        double degrees;
        int thousandths;
    };
    // Whole turns come off and the sign stays: 450.5 - 360 = 90.5 gives 90500, and -720.25 + 720 =
    // -0.25 gives -250. The reduction has to come before the conversion to an int, since
    // 3600000045 degrees in thousandths is far beyond 32 bits.
    for (const Case& c : {Case{90.0, 90000}, Case{-90.0, -90000}, Case{450.5, 90500}, Case{3600090.0, 90000},
                          Case{3600000045.0, 45000}, Case{-720.25, -250}})
        EXPECT_EQ(c.thousandths, RotateAngleThousandths(c.degrees)) << c.degrees;

    // A flash turned by 360090 degrees lands where 90 degrees put it.
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    GetDesignEnv().Rotate = tagROTATE();
    GetDesignEnv().Rotate.Degrees = 360090.0;
    GetDesignEnv().Rotate.Pivot = 1;
    ASSERT_EQ(1, RotateList(*m_table, All(), TPt<int>(0, 0), false, false));
    // A positive angle turns from the X axis towards the Y axis, so (kInch, 0) goes to (0, kInch).
    EXPECT_EQ(TPt<int>(0, kInch), Item(0)->GetLocation());
}

TEST_F(EditOperationsTest, TheDialogStoresMinus180As180AndShows0As90)
{
    GetDesignEnv().Rotate.Degrees = 0.0;
    CRotateDialog dlg;
    dlg.Open();
    // A stored angle of zero would turn nothing, and Open offers 90 in its place.
    EXPECT_EQ("90.00", dlg.degreesText);
    dlg.degreesText = "-180";
    dlg.Accept();
    // -180 and 180 are the same turn, and the setting keeps the positive form.
    EXPECT_DOUBLE_EQ(180.0, GetDesignEnv().Rotate.Degrees);
}

TEST_F(EditOperationsTest, DrilledTextTurnsVerticalBy90AndAsksFor45)
{
    ASSERT_TRUE(L0().AddDrilledText(TPt<int>(0, 0), "AB", false, 1, 1, 0, 0, 0, false));
    // A run holds what the items of one rotation share. Begin() has to succeed before RotateItem
    // is called with it.
    CRotateRun run(90.0, true);
    ASSERT_TRUE(run.Begin());
    {
        // RotateItem works on one item inside a frame that the caller has opened, so the test
        // supplies the scope that RotateList would provide.
        CUndoFrameScope frame("Rotate Window");
        ASSERT_TRUE(RotateItem(L0(), *Item(0), run, TPt<int>(0, 0)));
    }
    EXPECT_TRUE(static_cast<CDbDrilledText*>(Item(0))->IsVertical());
    // A quarter turn can be kept as vertical text, so no question is asked.
    EXPECT_TRUE(Boxes().empty());

    // 45: Skip turns the text as an item; Convert lays it out as drills.
    CRotateRun turn45(45.0, true);
    ASSERT_TRUE(turn45.Begin());
    // The question comes up inside RotateItem, so its answer is queued first. Slot 1 is Skip and
    // slot 0 is Convert.
    HeadlessUiPort().PushAnswer(kBoxSlotIds[1]);
    {
        CUndoFrameScope frame("Rotate Window");
        RotateItem(L0(), *Item(0), turn45, TPt<int>(0, 0));
    }
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(std::string("Rotate: ") + kRotateDrilledTextQuestion, Boxes()[0]);
    EXPECT_EQ(1, Live(ITEM_DRILLED_TEXT));
    // Counted before the conversion, because the text item is gone afterwards. Each hit must come
    // back as one drill.
    const int hits = static_cast<int>(DrilledTextHits(*Item(0)).size());
    HeadlessUiPort().PushAnswer(kBoxSlotIds[0]);
    {
        CUndoFrameScope frame("Rotate Window");
        RotateItem(L0(), *Item(0), turn45, TPt<int>(0, 0));
    }
    EXPECT_EQ(0, Live(ITEM_DRILLED_TEXT));
    EXPECT_EQ(hits, Live(ITEM_DRILL));
}

TEST_F(EditOperationsTest, FortyFiveDegreesRecodesFlashesDrawsKeepTheirsAndUndoTakesTheApertureBack)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, 0), 11, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    GetDesignEnv().Rotate = tagROTATE();
    GetDesignEnv().Rotate.Degrees = 45.0;
    GetDesignEnv().Rotate.Pivot = 1;
    GetDesignEnv().Rotate.Value = 1;
    // Baselines taken after the items are added, so the differences below come from the rotation
    // alone.
    const int defined = Defined();
    const int frames = GetUndoCount();
    // The result counts all three items turned, including the draw that needed no new aperture.
    ASSERT_EQ(3, RotateList(*m_table, All(), TPt<int>(0, 0), false, false));
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Rotate Window", GetUndoCaption(GetUndoCount() - 1));
    const int turned = Item(0)->GetDCodeValue();
    EXPECT_NE(11, turned);
    EXPECT_EQ(turned, Item(1)->GetDCodeValue());  // one map per run
    // A draw takes its turn from its end points and keeps D-code 10.
    EXPECT_EQ(10, Item(2)->GetDCodeValue());
    // Two flashes were turned but one aperture was added. Undo must remove it again along with
    // restoring D-code 11.
    EXPECT_EQ(defined + 1, Defined());
    UndoLast(false);
    EXPECT_EQ(11, Item(0)->GetDCodeValue());
    EXPECT_EQ(defined, Defined());
}

TEST_F(EditOperationsTest, TheEmptySelectGroupSaysSo)
{
    EXPECT_EQ(0, RotateSelectGroup(*m_table, TPt<int>(0, 0)));
    ASSERT_EQ(1u, Boxes().size());
    // A box is recorded as its caption, a colon and its text. The same form is expected throughout
    // these tests.
    EXPECT_EQ("Note: No select group!", Boxes()[0]);
}

TEST_F(EditOperationsTest, NoToTheExternalNetQuestionChangesNothing)
{
    Layer(2)->Type = LT_EXTERNAL_NET;
    ASSERT_TRUE(Layer(2)->AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    CExternalNets* nets = CreateExternalNets();
    // The net point sits exactly where the flashes are, so all of them must move together or not
    // at all. The nets take ownership of it through the move below.
    auto pt = std::make_unique<CExternalNetPt>();
    pt->location = TPt<int>(kInch, 0);
    nets->AddPt(std::move(pt), StringId("N1"));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    GetDesignEnv().Rotate.Degrees = 90.0;
    // No makes RotateDesign return false before the first item moves, so neither layer 0 nor the
    // net point has changed.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(RotateDesign(*m_table, TPt<int>(0, 0)));
    EXPECT_EQ("Confirm: " + std::string(kRotateExternalNetsQuestion), Boxes().back());
    EXPECT_EQ(TPt<int>(kInch, 0), Item(0)->GetLocation());
    EXPECT_EQ(TPt<int>(kInch, 0), nets->Nets()[0]->points[0]->location);

    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(RotateDesign(*m_table, TPt<int>(0, 0)));
    EXPECT_EQ(TPt<int>(0, kInch), Item(0)->GetLocation());
    EXPECT_EQ(TPt<int>(0, kInch), nets->Nets()[0]->points[0]->location);
    // The turn with external nets leaves no undo frame, so after Yes there is nothing to take
    // back.
    EXPECT_EQ(0, GetUndoCount());
    // The external nets outlive the test unless deleted here. The nets pointer must not be used
    // after this.
    DeleteExternalNets();
}

// A part bound to no pad (its footprint has no pins) turns with the whole design as the pads do;
// the design's undo turns it back.
TEST_F(EditOperationsTest, RotateDesignTurnsPartsBoundToNoPad)
{
    // links is a local that the global hook points to, so the hook has to be reset before the test
    // ends.
    CPartLinksProvider links;
    SetPartLinks(&links);
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    auto fp = std::make_unique<CFootPrint>(&library);
    fp->name = "NOPINS";
    CFootPrint* footprint = library.AddFootPrint(std::move(fp));
    ASSERT_NE(footprint, nullptr);
    // A mirrored part turns the other way in its own angle: 360000 - 90000 = 270000, while its
    // location moves as for the plain part.
    struct Case {
        const char* name;
        bool mirrored;
        int angle;  // the part's angle after the design's 90 degrees
    } cases[] = {{"plain", false, 90000}, {"mirrored in x", true, 270000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty, initialised layer and no part blocks, so that Item(0) is
        // this case's flash.
        L0().Clear(false);
        L0().Init(false);
        ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
        m_table->DeleteAllPartBlocks();
        auto* part = new CPartBlock(m_table.get());
        // The location is written in hexadecimal: C350 is 50000, the X value compared after the
        // undo. The footprint number is taken from the library, because the part finds its
        // footprint by it.
        const std::vector<std::string> lines = {"Id 7", "FootPrintId " + std::to_string(footprint->number), "RefDes J7",
                                                "Location C350 0", "Unassociated N", "$End"};
        size_t next = 0;
        // The reader hands out one line per call and returns false when they are used up, so that
        // Read cannot run past the end.
        ASSERT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        if (c.mirrored)
            part->Placement.SetMirrorX(true);
        // From here the table holds the part, and the raw pointer stays usable until
        // DeleteAllPartBlocks.
        m_table->RegisterBlock(part);
        // Starts with an empty undo list once the design is set up, so the UndoLast below reaches
        // the rotation and nothing older.
        ASSERT_TRUE(ResetUndo());

        GetDesignEnv().Rotate.Degrees = 90.0;
        ASSERT_TRUE(RotateDesign(*m_table, TPt<int>(0, 0)));
        EXPECT_EQ(TPt<int>(0, kInch), Item(0)->GetLocation());
        EXPECT_EQ(TPt<int>(0, 50000), part->Location);
        // Angles are compared in normalised form, since a turn may leave the raw value outside one
        // full circle.
        EXPECT_EQ(NormalisePartAngle(part->GetAngle()), c.angle);
        EXPECT_FALSE(part->Unassociated);

        // One undo step has to bring back both the flash and the part, location and angle alike.
        UndoLast(false);
        EXPECT_EQ(TPt<int>(kInch, 0), Item(0)->GetLocation());
        EXPECT_EQ(TPt<int>(50000, 0), part->Location);
        EXPECT_EQ(NormalisePartAngle(part->GetAngle()), 0);
    }
    m_table->DeleteAllPartBlocks();
    SetPartLinks(nullptr);
}

TEST_F(EditOperationsTest, CentreRoundsHalvesAwayFromZero)
{
    // A half goes up: X runs from 0 to 3, centre 1.5, and gives 2; Y runs from -3 to 0, centre
    // -1.5, and gives -1.
    EXPECT_EQ(TPt<int>(2, -1), RoundedCentre(TRct<int>(0, -3, 3, 0)));
    // The width of this rectangle is 4294967294, which does not fit an int, so the centre must not
    // be worked out through a 32-bit width.
    EXPECT_EQ(TPt<int>(0, 0), RoundedCentre(TRct<int>(-INT_MAX, -INT_MAX, INT_MAX, INT_MAX)));
}

// ---- scale -----------------------------------------------------------------------------------------

TEST_F(EditOperationsTest, NothingToDoWarnsAndFactorsOfZeroOrLessAreOne)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
    struct Case {
        double sx, sy;
    };
    // Factors of zero or less are replaced by 1, so all three cases end up as factor 1 with no
    // offset.
    for (const Case& c : {Case{1.0, 1.0}, Case{0.0, 0.0}, Case{-2.0, -0.5}}) {
        HeadlessUiPort().Clear();
        GetDesignEnv().Scale = tagSCALE();
        GetDesignEnv().Scale.ScaleX = c.sx;
        GetDesignEnv().Scale.ScaleY = c.sy;
        // -1 means that the run was not started, which differs from 0, a run in which no item was
        // scaled.
        EXPECT_EQ(-1, ScaleList(*m_table, All(), "Scale Window"));
        ASSERT_EQ(1u, Boxes().size());
        EXPECT_EQ(std::string("Warning: ") + kScaleNothingToDo, Boxes()[0]);
        EXPECT_EQ(TPt<int>(kInch, kInch), Item(0)->GetLocation());
        // The corrected factor is written back to the settings, so the next run starts from 1 and
        // not from the refused value.
        EXPECT_DOUBLE_EQ(1.0, GetDesignEnv().Scale.ScaleX);
    }
}

TEST_F(EditOperationsTest, XFactorTwoDoublesXAboutTheOriginAndOffsetsMoveDrilledTextUnasked)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddDrilledText(TPt<int>(0, 0), "A", false, 1, 1, 0, 0, 0, false));
    GetDesignEnv().Scale = tagSCALE();
    GetDesignEnv().Scale.ScaleX = 2.0;
    GetDesignEnv().Scale.ScaleY = 1.0;
    HeadlessUiPort().PushAnswer(kBoxSlotIds[1]);  // Skip the drilled text
    std::vector<CDbItem*> first{Item(0)};
    ASSERT_EQ(1, ScaleList(*m_table, first, "Scale Window"));
    EXPECT_EQ(TPt<int>(2 * kInch, kInch), Item(0)->GetLocation());
    // Holds when the D-code is still 10: scaling moves the flash but leaves its aperture alone.
    EXPECT_EQ(11, Item(0)->GetDCodeValue() + 1);

    HeadlessUiPort().Clear();
    GetDesignEnv().Scale = tagSCALE();
    // With an offset alone the text keeps its shape and is simply moved, so there is nothing to
    // ask.
    GetDesignEnv().Scale.OffsetX = 500;
    std::vector<CDbItem*> text{Item(1)};
    ASSERT_EQ(1, ScaleList(*m_table, text, "Scale Window"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(TPt<int>(500, 0), Item(1)->GetLocation());
}

TEST_F(EditOperationsTest, AnItemScaledPastThe32BitRangeIsRefusedAndLogged)
{
    // Doubled, 2000000000 becomes 4000000000, above the int limit of 2147483647. This item must
    // stay where it is while the next one is still scaled.
    ASSERT_TRUE(L0().AddFlash(TPt<int>(2000000000, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(1000, 0), 10, 0, 0, 0, false));
    GetDesignEnv().Scale = tagSCALE();
    GetDesignEnv().Scale.ScaleX = 2.0;
    GetDesignEnv().Scale.ScaleY = 1.0;
    // Only the item that was really scaled is counted.
    EXPECT_EQ(1, ScaleList(*m_table, All(), "Scale Window"));
    EXPECT_EQ(TPt<int>(2000000000, 0), Item(0)->GetLocation());
    EXPECT_EQ(TPt<int>(2000, 0), Item(1)->GetLocation());
    bool logged = false;
    for (const std::string& t : LogTexts())
        logged |= t.find("scaled past the coordinate range") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(EditOperationsTest, ScaleLayersIsOneUndoStep)
{
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(L0().AddFlash(TPt<int>(k * 1000, 0), 10, 0, 0, 0, false));
    L0().Visibility = 1;
    GetDesignEnv().Scale = tagSCALE();
    GetDesignEnv().Scale.ScaleX = 2.0;
    GetDesignEnv().Scale.Layer = 0;
    // Five flashes are scaled but the frame count may grow by one, so a single undo brings the
    // whole layer back: 4000 to 8000 and back to 4000.
    const int frames = GetUndoCount();
    ASSERT_TRUE(ScaleLayers(*m_table));
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ(TPt<int>(8000, 0), Item(4)->GetLocation());
    UndoLast(false);
    EXPECT_EQ(TPt<int>(4000, 0), Item(4)->GetLocation());
}

TEST_F(EditOperationsTest, ASelectGroupOfThreeRotatedScaledAndUndoneStaysThree)
{
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(L0().AddFlash(TPt<int>(k * kInch, 0), 10, 0, 0, 0, false));
        // Selecting goes through SetItemFlag, so the selected count follows the slot flag. The
        // checks below watch that the two stay in step.
        L0().SetItemFlag(Item(k), true, SLOT_SELECTED, false);
    }
    ASSERT_EQ(3, GetSelectedItemCount());
    GetDesignEnv().Rotate.Degrees = 90.0;
    GetDesignEnv().Rotate.Pivot = 1;
    ASSERT_EQ(3, RotateSelectGroup(*m_table, TPt<int>(0, 0)));
    // Turned items must remain selected once: neither lost from the group nor counted twice.
    EXPECT_EQ(3, GetSelectedItemCount());
    GetDesignEnv().Scale = tagSCALE();
    GetDesignEnv().Scale.ScaleX = 2.0;
    // The list is gathered here, after the rotation, and not kept from before it, so its pointers
    // are current.
    ASSERT_EQ(3, ScaleList(*m_table, SelectGroupItemsOf(*m_table), "Scale Window"));
    EXPECT_EQ(3, GetSelectedItemCount());
    // Undo runs in reverse order: the scale first, then the rotation.
    UndoLast(false);
    UndoLast(false);
    EXPECT_EQ(3, GetSelectedItemCount());
    EXPECT_EQ(3u, SelectGroupItemsOf(*m_table).size());
    EXPECT_EQ(TPt<int>(2 * kInch, 0), Item(2)->GetLocation());
}

// ---- segment arcs ----------------------------------------------------------------------------------

TEST_F(EditOperationsTest, ChordTenMakesEighteenDrawsOfAHalfCircleAndThreeOfTwentyFiveDegrees)
{
    GetDesignEnv().SegmentArcs.ChordAngle = 10;
    ASSERT_TRUE(L0().AddArc(TPt<int>(kInch, 0), TPt<int>(0, 0), TPt<int>(-kInch, 0), false, 10, 0, 0, 0, false));
    // The end point is derived by turning the start about the centre, so the arc spans 25 degrees.
    // Angles here are in thousandths of a degree.
    const TPt<int> end25 = RotatePointAbout(TPt<int>(kInch, 0), TPt<int>(0, 0), 25000);
    ASSERT_TRUE(L0().AddArc(TPt<int>(kInch, 0), TPt<int>(0, 0), end25, false, 10, 0, 0, 0, false));
    std::vector<CDbItem*> half{Item(0)}, small{Item(1)};
    ASSERT_EQ(1, SegmentList(*m_table, half, "Segment Arc Window", MillArcs::Marked));
    // 180 / 10 = 18 chords.
    EXPECT_EQ(18, Live(ITEM_DRAW));
    ASSERT_EQ(1, SegmentList(*m_table, small, "Segment Arc Window", MillArcs::Marked));
    // The small arc is cut at 10 and 20 degrees, which leaves a last chord of 5: three draws, and
    // 18 + 3 = 21.
    EXPECT_EQ(21, Live(ITEM_DRAW));
    EXPECT_EQ(0, Live(ITEM_ARC));
    const std::vector<TPt<int>> pts = ArcChordPoints(TPt<int>(kInch, 0), TPt<int>(0, 0), end25, false, 10000);
    // Only the points between the ends are returned, so three chords give two points, the second
    // at 20 degrees.
    ASSERT_EQ(2u, pts.size());
    EXPECT_EQ(RotatePointAbout(TPt<int>(kInch, 0), TPt<int>(0, 0), 20000), pts[1]);
    UndoLast(false);
    // Just the last run is undone: the small arc is back while the half circle stays in 18 draws.
    EXPECT_EQ(1, Live(ITEM_ARC));
}

TEST_F(EditOperationsTest, TheChordDialogTakesZeroAsOneAnd180As90)
{
    struct Case {
        const char* typed;
        double stored;
    };
    // The stored angle is held between 1 and 90. The lower bound matters because a chord angle of
    // zero would never get to the end of an arc.
    for (const Case& c : {Case{"0", 1}, Case{"-5", 1}, Case{"180", 90}, Case{"500", 90}, Case{"25", 25}}) {
        CSegmentArcsDialog dlg;
        dlg.Open();
        dlg.chordText = c.typed;
        dlg.Accept();
        EXPECT_DOUBLE_EQ(c.stored, GetDesignEnv().SegmentArcs.ChordAngle) << c.typed;
    }
}

TEST_F(EditOperationsTest, TheWholePlaneGrownByHalfAToolStillHoldsAMillPathsArcs)
{
    Layer(1)->Type = LT_NC;
    ASSERT_TRUE(Layer(1)->AddMilledCircle(TPt<int>(0, 0), kInch, false, false, 3, 1, 0, 0, 0, false));
    ASSERT_TRUE(Layer(1)->AddItem(
        std::make_unique<CDbMillPath>(TPt<int>(kInch, 0), TPt<int>(0, 0), TPt<int>(-kInch, 0), false, 3).get(),
        SLOT_INDEXED, false, false));
    // The path was added from a temporary that is destroyed at the end of that statement, so the
    // item has to be fetched from the layer.
    CDbItem* path = Layer(1)->GetLastItem();
    // With a size above 2, half the tool is at least 1. Growing a rectangle whose edges are
    // already at INT_MAX by that much does not fit 32 bits, and this is the case being tried.
    ASSERT_GT(Layer(1)->GetNCToolSize(3), 2);
    EXPECT_TRUE(MarkMillPathArcs(*path, TRct<int>(-INT_MAX, -INT_MAX, INT_MAX, INT_MAX)));
    // Group and Layer scope segment every arc, whatever a pick marked.
    GetDesignEnv().SegmentArcs.ChordAngle = 10;
    std::vector<CDbItem*> items = LiveItemsOf(*Layer(1));
    // Both items count: the milled circle and the path with its arc.
    ASSERT_EQ(2, SegmentList(*m_table, items, "Segment Arc Layer", MillArcs::All));
    EXPECT_EQ(0, Layer(1)->CountItems(false, ITEM_MILL_CIRCLE));
    for (CDbItem* item : LiveItemsOf(*Layer(1))) {
        // The circle has no straight form of its own, so it becomes a mill path too. No move of
        // either path may still be an arc.
        ASSERT_EQ(ITEM_MILL_PATH, item->GetType());
        for (const tagMILLMOVE& m : static_cast<CDbMillPath*>(item)->GetPath()->Moves())
            EXPECT_FALSE(m.arc);
    }
}

// ---- shaped-tool drills ------------------------------------------------------------------------------

// A drill tool of layer 1 whose pattern is two hits of tool 3, (0, 0) and (1000, 0).
class ShapedToolTest : public EditOperationsTest {
protected:
    // Builds the pattern tool from the inside out: circles into the graphic, the graphic into the
    // aperture, the aperture into the tool. The drills come last, since they refer to the tool by
    // number.
    void SetUp() override
    {
        EditOperationsTest::SetUp();
        Layer(1)->Type = LT_NC;
        m_tools = Layer(1)->GetNCToolTable();
        ASSERT_NE(nullptr, m_tools);
        // Takes a free number, so the pattern tool cannot replace one already in the layer's
        // table, such as tool 3 used by its hits.
        m_number = m_tools->GetFreeToolNumber(true);
        CNCTool* tool = m_tools->AddSimpleTool(m_number, NC_TOOL_BOTH, 500, NC_USAGE_BOTH, 0);
        ASSERT_NE(nullptr, tool);
        auto* def = new CCustomAp();
        def->name = "Pair";
        auto* g = new CGraphic();
        for (int x : {0, 1000}) {
            auto* c = new tagADCIRCLE();
            c->diameter = 500;
            c->x = x;
            // The code carries the tool of the hit: the base value plus tool number 3.
            c->SetCode(kPatternDrillHit + 3);
            g->Append(c);
        }
        // Called after the last Append, so that the size covers both hits.
        g->UpdateSize();
        def->SetGraphic(g);
        tool->SetPattern(def);
        tool->isPatternTool = true;
        for (int x : {0, kInch})
            ASSERT_TRUE(Layer(1)->AddDrill(TPt<int>(x, 0), m_number, 0, 0, 0, 0, false));
    }
    std::vector<CDbItem*> Drills() { return LiveItemsOf(*Layer(1)); }
    // The pattern's hit centres of the tool.
    std::vector<TPt<int>> Hits(int number)
    {
        std::vector<TPt<int>> out;
        CNCTool* tool = m_tools->FindTool(number);
        EXPECT_TRUE(tool && tool->pattern && tool->pattern->graphic);
        // EXPECT_TRUE records a failure but does not stop, so the pointers are tested again before
        // the list is walked.
        if (!tool || !tool->pattern || !tool->pattern->graphic)
            return out;
        for (const tagADPRIM* p = tool->pattern->graphic->Head(); p; p = p->next)
            if (const auto* c = dynamic_cast<const tagADCIRCLE*>(p))
                out.emplace_back(c->x, c->y);
        return out;
    }
    CNCToolTable* m_tools = nullptr;
    int m_number = 0;
};

TEST_F(ShapedToolTest, ARotatedDrillTakesOneToolOfTheTurnedShape)
{
    GetDesignEnv().Rotate = tagROTATE();
    GetDesignEnv().Rotate.Degrees = 90.0;
    GetDesignEnv().Rotate.Pivot = 1;
    // Both drills are handled in one run, and that is what lets them share the new tool.
    ASSERT_EQ(2, RotateList(*m_table, Drills(), TPt<int>(0, 0), false, false));
    const std::vector<CDbItem*> drills = Drills();
    ASSERT_EQ(2u, drills.size());
    EXPECT_EQ(TPt<int>(0, 0), drills[0]->GetLocation());
    EXPECT_EQ(TPt<int>(0, kInch), drills[1]->GetLocation());
    const int turned = drills[0]->GetTool();
    EXPECT_NE(m_number, turned);
    // The second drill finds the tool the first one made.
    EXPECT_EQ(turned, drills[1]->GetTool());
    // The hit at (1000, 0) goes to (0, 1000) in the new tool. The old tool keeps its pattern, as
    // other drills may still use it.
    EXPECT_EQ((std::vector<TPt<int>>{{0, 0}, {0, 1000}}), Hits(turned));
    EXPECT_EQ((std::vector<TPt<int>>{{0, 0}, {1000, 0}}), Hits(m_number));
    // The name of the turned pattern ends with the angle in thousandths of a degree.
    EXPECT_EQ("Pair_Rot90000", m_tools->FindTool(turned)->GetPatternName());

    // A turn by 360 degrees keeps the tool.
    GetDesignEnv().Rotate.Degrees = 360.0;
    RotateList(*m_table, Drills(), TPt<int>(0, 0), false, false);
    // 360 degrees reduces to 0, so the shape is unchanged and no further tool is made.
    EXPECT_EQ(turned, Drills()[0]->GetTool());
}

TEST_F(ShapedToolTest, AScaledDrillTakesAToolOfTheScaledShapeAndAnOffsetAloneKeepsIt)
{
    GetDesignEnv().Scale = tagSCALE();
    GetDesignEnv().Scale.ScaleX = 2.0;
    ASSERT_EQ(2, ScaleList(*m_table, Drills(), "Scale Layer"));
    std::vector<CDbItem*> drills = Drills();
    ASSERT_EQ(2u, drills.size());
    EXPECT_EQ(TPt<int>(2 * kInch, 0), drills[1]->GetLocation());
    const int scaled = drills[0]->GetTool();
    EXPECT_NE(m_number, scaled);
    EXPECT_EQ(scaled, drills[1]->GetTool());
    // The hit distance in the pattern doubles from 1000 to 2000, as the drill positions do.
    EXPECT_EQ((std::vector<TPt<int>>{{0, 0}, {2000, 0}}), Hits(scaled));
    EXPECT_EQ("Pair_ScaledX", m_tools->FindTool(scaled)->GetPatternName());

    GetDesignEnv().Scale = tagSCALE();
    GetDesignEnv().Scale.OffsetY = 1000;
    ASSERT_EQ(2, ScaleList(*m_table, Drills(), "Scale Layer"));
    // Fetched again after the second run. An offset changes where a drill sits but not its shape,
    // so the tool number stays.
    drills = Drills();
    EXPECT_EQ(TPt<int>(2 * kInch, 1000), drills[1]->GetLocation());
    EXPECT_EQ(scaled, drills[1]->GetTool());
}

// ---- transcode, polarity, front --------------------------------------------------------------------

TEST_F(EditOperationsTest, TranscodePolarityAndFrontEachInOneFrame)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    // The target D-code is taken from the shared transcode state and not from an argument. It must
    // be defined, as 12 is in SetUp.
    TranscodeState().newDcode = 12;
    TRct<int> area;
    // area receives the region touched by the change and must not be empty after two items were
    // changed.
    ASSERT_EQ(2, TranscodeList(*m_table, All(), "Transcode Window", &area));
    EXPECT_EQ(12, Item(0)->GetDCodeValue());
    EXPECT_EQ(12, Item(1)->GetDCodeValue());
    EXPECT_FALSE(area.IsEmpty());
    ASSERT_EQ(2, ApplyPolarity(*m_table, All(), 128, "Polarity Change Window"));
    EXPECT_TRUE(Item(0)->IsClear());
    EXPECT_EQ("Polarity Change Window", GetUndoCaption(GetUndoCount() - 1));
    ASSERT_TRUE(BringItemToFront(L0(), *Item(0)));
    // The front of a layer is the end of its item list, so the flash that was first must now be
    // last.
    EXPECT_EQ(ITEM_FLASH, L0().GetLastItem()->GetType());
    EXPECT_EQ("Bring Item To Front", GetUndoCaption(GetUndoCount() - 1));
    UndoLast(false);
    EXPECT_EQ(ITEM_DRAW, L0().GetLastItem(true)->GetType());
    // Undo puts the flash back at index 0 and not merely back in the layer, which restores the old
    // drawing order.
    EXPECT_EQ(ITEM_FLASH, Item(0)->GetType());
}

TEST_F(EditOperationsTest, TheTranscodeDialogRefusesWhatIsNoDefinedUserDcode)
{
    CTranscodeDialog dlg;
    dlg.Open();
    // 99 is not defined, 5 is not either, and "abc" has no number and is reported as 0.
    for (const char* text : {"99", "5", "abc"}) {
        dlg.dcodeText = text;
        EXPECT_FALSE(dlg.Accept());
    }
    const auto boxes = Boxes();
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(boxes[boxes.size() - 3], "Warning: Invalid D-Code: 99");
    EXPECT_EQ(boxes[boxes.size() - 2], "Warning: Invalid D-Code: 5");
    EXPECT_EQ(boxes.back(), "Warning: Invalid D-Code: 0");
    dlg.dcodeText = "11";
    // Leaving the edit with a defined D-code takes it, and the state changes with Accept. 11 is
    // then the value given back when 5 is refused.
    EXPECT_TRUE(dlg.LeaveEdit());
    EXPECT_TRUE(dlg.Accept());
    EXPECT_EQ(11, TranscodeState().newDcode);
    // A number left in the edit that is refused gives the stored value back.
    dlg.dcodeText = "5";
    EXPECT_FALSE(dlg.LeaveEdit());
    EXPECT_EQ(dlg.dcodeText, "11");
}

// ---- delete vertex and segment ---------------------------------------------------------------------

TEST_F(EditOperationsTest, DeletingTheFirstCornerOfAClosedOutlineKeepsItClosed)
{
    // A square whose first corner is also its closing one. Deleting corner 0 therefore has to move
    // the closing point as well.
    CDbItem* poly = AddOutline({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, true, true);
    const int corner = NearestOutlineCorner(OutlineOf(poly), TPt<int>(10, 10));
    ASSERT_EQ(0, corner);
    ASSERT_TRUE(DeleteOutlineCorner(L0(), *poly, corner));
    const CPolygon& out = OutlineOf(Item(0));
    // The outline starts at the old second corner and repeats it at the end. Otherwise it would
    // still end at the deleted (0, 0).
    EXPECT_EQ((std::vector<TPt<int>>{{1000, 0}, {1000, 1000}, {0, 1000}, {1000, 0}}), Corners(out));
    EXPECT_TRUE(out.IsClosed());
    // The fill flag has to be carried over, or the area would turn into a mere outline.
    EXPECT_TRUE(static_cast<CDbPoly*>(Item(0))->IsRaster());
    EXPECT_EQ("Delete Vertex", GetUndoCaption(GetUndoCount() - 1));
}

TEST_F(EditOperationsTest, DeletingAMiddleCornerOfAPolylineLeavesAPolyline)
{
    CDbItem* poly = AddOutline({{0, 0}, {1000, 0}, {2000, 0}}, false, false);
    // The pick at (1000, 10) is off the line on purpose: the nearest corner is taken, not an exact
    // hit. The ends (0, 0) and (2000, 0) are then joined directly.
    ASSERT_TRUE(DeleteOutlineCorner(L0(), *poly, NearestOutlineCorner(OutlineOf(poly), TPt<int>(1000, 10))));
    EXPECT_EQ((std::vector<TPt<int>>{{0, 0}, {2000, 0}}), Corners(OutlineOf(Item(0))));
    EXPECT_FALSE(static_cast<CDbPoly*>(Item(0))->IsRaster());
}

TEST_F(EditOperationsTest, DeleteSegmentCutsPolylines)
{
    // A closed polyline: one open polyline starting at the end of the deleted edge.
    CDbItem* closed = AddOutline({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, true, false);
    const int edge = NearestOutlineEdge(OutlineOf(closed), TPt<int>(1010, 500));
    // Edge i runs from corner i to corner i + 1, so the right side from (1000, 0) to (1000, 1000)
    // is edge 1.
    ASSERT_EQ(1, edge);
    ASSERT_TRUE(DeleteOutlineEdge(L0(), *closed, edge));
    EXPECT_EQ(1, Live(ITEM_POLY));
    const CPolygon& open = OutlineOf(Item(0));
    // Starts at the end of the deleted edge and runs round to its beginning: four corners and
    // three edges, with no closing point.
    EXPECT_EQ((std::vector<TPt<int>>{{1000, 1000}, {0, 1000}, {0, 0}, {1000, 0}}), Corners(open));
    EXPECT_FALSE(open.IsClosed());
    EXPECT_EQ("Delete Segment", GetUndoCaption(GetUndoCount() - 1));

    // The middle edge of an open polyline: two pieces; the only edge: nothing.
    CDbItem* line = AddOutline({{0, 5000}, {1000, 5000}, {2000, 5000}, {3000, 5000}}, false, false);
    ASSERT_TRUE(DeleteOutlineEdge(L0(), *line, NearestOutlineEdge(OutlineOf(line), TPt<int>(1500, 5010))));
    // Two polylines were live. One is replaced by its two end pieces, which makes three.
    EXPECT_EQ(3, Live(ITEM_POLY));
    CDbItem* two = AddOutline({{0, 9000}, {1000, 9000}}, false, false);
    ASSERT_TRUE(DeleteOutlineEdge(L0(), *two, 0));
    // The only edge goes and the item with it, so the count is back to three after the fourth was
    // added.
    EXPECT_EQ(3, Live(ITEM_POLY));
}

TEST_F(EditOperationsTest, DeleteVertexJoinsADrawWithTheFirstDrawAtThatEnd)
{
    ASSERT_TRUE(L0().AddDraw(TPt<int>(0, 0), TPt<int>(1000, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddDraw(TPt<int>(1000, 0), TPt<int>(1000, 1000), 10, 0, 0, 0, false));
    // A third draw also ends at (1000, 0). It comes later in the layer, so the draw at index 1
    // must win.
    ASSERT_TRUE(L0().AddDraw(TPt<int>(2000, 0), TPt<int>(1000, 0), 10, 0, 0, 0, false));
    TPt<int> vertex;
    CDbItem* other = FindJoiningDraw(L0(), *Item(0), TPt<int>(990, 5), vertex);
    ASSERT_EQ(Item(1), other);
    // The pick was at (990, 5), but the join uses the exact end point shared by the draws.
    EXPECT_EQ(TPt<int>(1000, 0), vertex);
    ASSERT_TRUE(JoinDrawsAtVertex(L0(), *Item(0), *other, vertex));
    // Two draws become one from (0, 0) to (1000, 1000), and the third is untouched: 3 - 2 + 1 = 2.
    EXPECT_EQ(2, Live(ITEM_DRAW));
    EXPECT_EQ(TPt<int>(1000, 1000), Item(0)->GetSegment().p2);
    UndoLast(false);
    EXPECT_EQ(3, Live(ITEM_DRAW));
}

// ---- origin and array ------------------------------------------------------------------------------

TEST_F(EditOperationsTest, TwoOriginChangesMoveByTheSumInTwoFrames)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(5000, 5000), 10, 0, 0, 0, false));
    const int frames = GetUndoCount();
    ASSERT_TRUE(ChangeDesignOrigin(*m_table, TPt<int>(1000, 2000)));
    ASSERT_TRUE(ChangeDesignOrigin(*m_table, TPt<int>(300, 400)));
    // The new origin is subtracted from each location: 5000 - 1000 - 300 = 3700 and 5000 - 2000 -
    // 400 = 2600.
    EXPECT_EQ(TPt<int>(3700, 2600), Item(0)->GetLocation());
    EXPECT_EQ(frames + 2, GetUndoCount());
    EXPECT_EQ("Change Origin", GetUndoCaption(GetUndoCount() - 1));
}

TEST_F(EditOperationsTest, AnArrayIsCountedByDivisionAndLimited)
{
    // Whole steps plus one: 1000 / 500 + 1 = 3. With a spacing of 400 in the next line, 1000 / 400
    // gives 2 whole steps and again 3, whichever corner comes first.
    EXPECT_EQ("3 X 3 (9)", ArrayCountText(CountArray(TPt<int>(0, 0), TPt<int>(1000, 1000), 500, 500)));
    EXPECT_EQ("3 X 3 (9)", ArrayCountText(CountArray(TPt<int>(1000, 1000), TPt<int>(0, 0), 400, 400)));
    // Far corners at a small spacing: counted at once, not position by position.
    const tagARRAYCOUNT big = CountArray(TPt<int>(-INT_MAX, -INT_MAX), TPt<int>(INT_MAX, INT_MAX), 1, 1);
    // 2 * 2147483647 + 1 = 4294967295 columns, more than an int can hold, so the counts have to be
    // 64 bits wide.
    EXPECT_EQ(4294967295LL, big.columns);

    GetDesignEnv().ArraySpacing[0] = GetDesignEnv().ArraySpacing[1] = 500;
    // The array takes its spacing and its aperture from the settings, so both are set before
    // PlaceArray.
    GetDesignEnv().CurrentDcode = 10;
    const int frames = GetUndoCount();
    EXPECT_EQ(9, PlaceArray(L0(), TPt<int>(0, 0), TPt<int>(1000, 1000)));
    EXPECT_EQ(9, Live(ITEM_FLASH));
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Add Array", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ(TPt<int>(0, 0), Item(0)->GetLocation());

    GetDesignEnv().ArraySpacing[0] = GetDesignEnv().ArraySpacing[1] = 1;
    // At a spacing of 1 the array would have 1001 * 1001 = 1002001 positions, above the limit of
    // 1,000,000. It is refused as a whole, before the first flash is placed.
    EXPECT_EQ(0, PlaceArray(L0(), TPt<int>(0, 0), TPt<int>(1000, 1000)));
    EXPECT_EQ(9, Live(ITEM_FLASH));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(std::string::npos, Boxes().back().find("1,000,000"));
}

TEST_F(EditOperationsTest, TheArrayDialogRefusesAZeroSpacing)
{
    CAddArrayDialog dlg;
    dlg.Open();
    dlg.xText = "0";
    // A spacing of zero would leave the count dividing by zero, so the dialog must not store it.
    EXPECT_FALSE(dlg.Accept());
    EXPECT_EQ("Warning: Pattern spacing can't be zero!", Boxes().back());
}

// ---- item editor -----------------------------------------------------------------------------------

TEST_F(EditOperationsTest, TheEditorRefusesLayerZeroAndAShortXyText)
{
    ASSERT_TRUE(L0().AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    CItemEditor& ed = ItemEditor();
    // ItemEditor() hands out one shared object, so Init drops what an earlier test left in it
    // before Fill loads the item.
    ed.Init();
    ed.Fill(L0(), *Item(0));
    const int frames = GetUndoCount();
    // Typed layer numbers start at 1, so "0" names no layer.
    ed.layerText = "0";
    EXPECT_FALSE(ed.Apply());
    EXPECT_EQ("Warning: Layer: 0, doesn't exist...", Boxes().back());
    // Reset loads the fields from the item again, or the refused "0" would still be in the layer
    // field at the next Apply.
    ed.Reset();
    // A draw has two ends, and two numbers give only one of them. The text is refused and the draw
    // is not half changed.
    ed.xyText = "1.0 2.0";
    EXPECT_FALSE(ed.Apply());
    EXPECT_EQ(TPt<int>(kInch, 0), Item(0)->GetSegment().p2);
    // Neither refused Apply may leave an empty undo frame.
    EXPECT_EQ(frames, GetUndoCount());
    // Untouched, a draw keeps both ends.
    ed.Reset();
    ed.numberText = "12";
    EXPECT_TRUE(ed.Apply());
    // Changing the D-code alone must not shift the ends through their rounding to text and back.
    EXPECT_EQ(TPt<int>(kInch, 0), Item(0)->GetSegment().p2);
    EXPECT_EQ(12, Item(0)->GetDCodeValue());
}

TEST_F(EditOperationsTest, AMoveToAnotherLayerIsUndoneInOneStep)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    L0().SetItemFlag(Item(0), true, SLOT_SELECTED, false);
    CItemEditor& ed = ItemEditor();
    ed.Init();
    ed.Fill(L0(), *Item(0));
    // "2" is the typed number of Layer(1).
    ed.layerText = "2";
    ed.selectGroup = true;
    ASSERT_TRUE(ed.Apply());
    EXPECT_EQ(0, Live(ITEM_FLASH));
    EXPECT_EQ(1, Layer(1)->CountItems(false, ITEM_FLASH));
    // The editor follows the item to its new layer, so a further Apply works on the moved item.
    EXPECT_EQ(Layer(1)->GetLastItem(), ed.Current());
    EXPECT_EQ("2", ed.layerText);
    EXPECT_EQ(1, GetSelectedItemCount());
    EXPECT_EQ("Edit Item Update", GetUndoCaption(GetUndoCount() - 1));
    UndoLast(false);
    EXPECT_EQ(1, Live(ITEM_FLASH));
    EXPECT_EQ(0, Layer(1)->CountItems(false, ITEM_FLASH));
    // The slot flag and the selected count are separate, so both are checked: the item is selected
    // again and counted once.
    EXPECT_TRUE(L0().GetSlot(0)->state & SLOT_SELECTED);
    EXPECT_EQ(1, GetSelectedItemCount());
    // The editor held the moved item by its layer and index: undone, it is gone, not dangling.
    EXPECT_EQ(nullptr, ed.Current());
}

// ---- align layer -----------------------------------------------------------------------------------

TEST_F(EditOperationsTest, UndoOfAlignLayerMovesTheExternalNetsBack)
{
    Layer(2)->Type = LT_EXTERNAL_NET;
    ASSERT_TRUE(Layer(2)->AddFlash(TPt<int>(1000, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(5000, 0), 10, 0, 0, 0, false));
    CExternalNets* nets = CreateExternalNets();
    auto pt = std::make_unique<CExternalNetPt>();
    pt->location = TPt<int>(1000, 0);
    nets->AddPt(std::move(pt), StringId("N1"));
    // The layer moves by base point minus its own point: 5000 - 1000 = 4000 in X. The external net
    // point has to move by the same amount.
    ASSERT_EQ(AlignResult::Moved,
              AlignLayerToBase(*Item(0), TPt<int>(5000, 0), *Layer(2), *Layer(2)->GetItem(0), TPt<int>(1000, 0)));
    EXPECT_EQ(TPt<int>(5000, 0), nets->Nets()[0]->points[0]->location);
    UndoLast(false);
    EXPECT_EQ(TPt<int>(1000, 0), Layer(2)->GetItem(0)->GetLocation());
    // The net points are not layer items, so the undo frame must bring them back along with the
    // flash, and redo must move them again.
    EXPECT_EQ(TPt<int>(1000, 0), nets->Nets()[0]->points[0]->location);
    RedoNext(false);
    EXPECT_EQ(TPt<int>(5000, 0), nets->Nets()[0]->points[0]->location);
    DeleteExternalNets();
}

}  // namespace

// ---- unsegment and fillet parameters -------------------------------------------------------------

namespace {

TEST_F(EditOperationsTest, TheUnsegmentDialogsTakeAndRefuseAsTheyShould)
{
    // Units and precision are fixed here, because the length texts expected below, such as
    // "0.0100", depend on them.
    GetDesignEnv().Units = 0;
    GetDesignEnv().ViewMetric = 0;
    GetDesignEnv().Precision = 4;
    tagUNSEGMENT_ARCS record;
    record.MinimumSegments = 9;
    CUnsegmentArcsDialog arcs(record);
    arcs.Open();
    EXPECT_EQ("9", arcs.minSegments);
    // Defaults replaces the 9 read from the record. The record itself changes when Accept
    // succeeds.
    arcs.Defaults();
    EXPECT_EQ("4", arcs.minSegments);
    EXPECT_EQ("15", arcs.angleTolerance);
    EXPECT_EQ("0.0100", arcs.maxLength);
    EXPECT_EQ("0.0006", arcs.shortLength);
    arcs.minSegments = "2";
    arcs.reportFile = m_folder.Path() + "/unseg.rpt";
    // This dialog refuses a minimum of 2 segments, while the polygon dialog further down takes a
    // typed 2 as 3.
    EXPECT_FALSE(arcs.Accept());
    arcs.minSegments = "4";
    arcs.layerText = "3";
    ASSERT_TRUE(arcs.Accept());
    // The typed layer 3 is stored counted from zero.
    EXPECT_EQ(2, record.Layer);
    EXPECT_DOUBLE_EQ(15.0, record.AngleTolerance);
    EXPECT_NEAR(0.0006, record.ShortSegmentLength, 1e-9);

    // A typed 2 is taken and stored as 3; a typed 1 warns and leaves the previous value.
    CUnsegmentDlg poly("Unsegment Polygon");
    poly.Open();
    EXPECT_EQ("4", poly.minSegments);
    poly.minSegments = "2";
    poly.FieldLeft(0);
    EXPECT_EQ(3, poly.Result().minimumCount);
    poly.minSegments = "1";
    poly.FieldLeft(0);
    // Still 3 from the entry before. A refused number must not reach the result even though the
    // text was in the edit.
    EXPECT_EQ(3, poly.Result().minimumCount);
    EXPECT_EQ("Warning: Unsegment minimum number of segments must be at least 2.", Boxes().back());

    // An out-of-range minimum difference leaves the previous value without a message.
    CTangentializeDlg fillet(LoadFilletSettings(), "Smooth Polygon Corners");
    EXPECT_EQ("0.60", fillet.minText);
    EXPECT_EQ("45.00", fillet.maxText);
    // Taken before the bad entry, so an unchanged count shows that no message came up.
    const size_t boxes = Boxes().size();
    fillet.minText = "200";
    fillet.FieldLeft(0);
    EXPECT_EQ(boxes, Boxes().size());
    // Differences are kept in thousandths of a degree: 0.60 is 600.
    EXPECT_EQ(600, fillet.Result().minDiff);
    fillet.minText = "50";
    fillet.FieldLeft(0);
    // 50 is valid as a number and was taken when the field was left. It clashes with the maximum
    // of 45, and the two are compared at Accept.
    EXPECT_FALSE(fillet.Accept());
    EXPECT_EQ("Warning: Invalid transition range, minimum difference must be less than maximum difference.",
              Boxes().back());
    // With 90 the range 50 to 90 is valid, and the settings saved below hold it as 50000 and
    // 90000.
    fillet.maxText = "90";
    fillet.FieldLeft(1);
    ASSERT_TRUE(fillet.Accept());
    SaveFilletSettings(fillet.Result());
    EXPECT_EQ(50000, LoadFilletSettings().minDiff);
    EXPECT_EQ(90000, LoadFilletSettings().maxDiff);
}

}  // namespace

namespace {

TEST_F(EditOperationsTest, MillPathsLoseAVertexOrASegmentAndGoWhenEmpty)
{
    Layer(1)->Type = LT_NC;
    CDbMillPath path(TPt<int>(0, 0), TPt<int>(kInch, 0), 3);
    // The path is an L: along the X axis to (kInch, 0), then up to (kInch, kInch). Each segment
    // can be picked at its middle.
    path.AddLine(TPt<int>(kInch, 0), TPt<int>(kInch, kInch), false);
    ASSERT_TRUE(Layer(1)->AddItem(&path, SLOT_INDEXED, false, false));
    CDbItem* item = Layer(1)->GetLastItem();
    ASSERT_TRUE(DeleteMillPathSegment(*Layer(1), *item, TPt<int>(kInch, kInch / 2)));
    EXPECT_EQ("Delete Segment", GetUndoCaption(GetUndoCount() - 1));
    ASSERT_EQ(1, Layer(1)->CountItems(false, ITEM_MILL_PATH));
    CDbItem* left = Layer(1)->GetLastItem();
    // With the upright segment gone, the path must end at the corner where that segment began.
    EXPECT_EQ(TPt<int>(kInch, 0), static_cast<CDbMillPath*>(left)->GetPath()->RoutEnd());
    // Its last segment goes: the path is empty and the item with it.
    ASSERT_TRUE(DeleteMillPathSegment(*Layer(1), *left, TPt<int>(kInch / 2, 0)));
    EXPECT_EQ(0, Layer(1)->CountItems(false, ITEM_MILL_PATH));
    // Two deletions were made in two frames. The first undo brings the emptied item back, the
    // second its upright segment.
    UndoLast(false);
    UndoLast(false);
    EXPECT_EQ(1, Layer(1)->CountItems(false, ITEM_MILL_PATH));
    ASSERT_TRUE(DeleteMillPathVertex(*Layer(1), *Layer(1)->GetItem(0), TPt<int>(kInch, 0)));
    EXPECT_EQ("Delete Vertex", GetUndoCaption(GetUndoCount() - 1));
}

TEST_F(EditOperationsTest, TheEditorAsksBeforeDeletingOnlyWithUndoOffAndFindsByNet)
{
    // The first and third flash carry the net and the middle one has none, so a search by net has
    // to pass over it.
    const STRID gnd = StringId("GND");
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, gnd, 0, false));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(2 * kInch, 0), 10, 0, gnd, 0, false));
    CItemEditor& ed = ItemEditor();
    ed.Init();
    ed.Fill(L0(), *Item(0));
    EXPECT_EQ("GND", ed.netText);
    EXPECT_EQ(2, ed.FindByNet());
    ed.netText = "none";
    ASSERT_TRUE(ed.Apply());
    // The word "none" clears the net to 0 and does not create a net of that name.
    EXPECT_EQ(0u, Item(0)->GetNet());

    // Without undo a deletion is final, so the editor asks first. No keeps all three flashes.
    GetDesignEnv().Undo = 0;
    ed.deleteItem = true;
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(ed.Apply());
    EXPECT_EQ("Confirm: Erase selected item?", Boxes().back());
    EXPECT_EQ(3, Live(ITEM_FLASH));
    GetDesignEnv().Undo = 1;
    const size_t boxes = Boxes().size();
    // Set again for the second try. With undo on, the box count must not change.
    ed.deleteItem = true;
    ASSERT_TRUE(ed.Apply());
    EXPECT_EQ(boxes, Boxes().size());
    EXPECT_EQ(2, Live(ITEM_FLASH));
    // The deleted item must also leave the editor, or the next Apply would work on an item that is
    // gone.
    EXPECT_FALSE(ed.HasItem());
}

}  // namespace

namespace {

TEST_F(EditOperationsTest, ScalingDrilledTextAsksAndConvertsItToScaledHits)
{
    ASSERT_TRUE(L0().AddDrilledText(TPt<int>(1000, 1000), "AB", false, 1, 1, 0, 0, 0, false));
    // The hits are read before the run as the reference, since the text item is replaced by
    // drills.
    const std::vector<TPt<int>> hits = DrilledTextHits(*Item(0));
    ASSERT_FALSE(hits.empty());
    GetDesignEnv().Scale = tagSCALE();
    GetDesignEnv().Scale.ScaleX = 2.0;
    GetDesignEnv().Scale.ScaleY = 3.0;
    // An offset in X alone shows the order of the steps: scale first, then shift.
    GetDesignEnv().Scale.OffsetX = 7;
    HeadlessUiPort().PushAnswer(kBoxSlotIds[0]);
    // The text counts as one item, however many drills it becomes.
    ASSERT_EQ(1, ScaleList(*m_table, All(), "Scale Window"));
    EXPECT_EQ(std::string("Scale: ") + kScaleDrilledTextQuestion, Boxes().back());
    EXPECT_EQ(0, Live(ITEM_DRILLED_TEXT));
    std::vector<TPt<int>> drills;
    for (CDbItem* item : All())
        drills.push_back(item->GetLocation());
    ASSERT_EQ(hits.size(), drills.size());
    // Each drill lies at the scaled hit plus the offset: x * 2 + 7 and y * 3. Shifting before
    // scaling would add 14 in place of 7.
    EXPECT_EQ(TPt<int>(hits[0].x * 2 + 7, hits[0].y * 3), drills[0]);
    // Ticked, the box asks only while Shift is held; the answer stands.
    ScaleDrilledTextAnswer().onlyWithShift = true;
    // The remembered answer is Skip, so the next run leaves the text alone without opening a box.
    ScaleDrilledTextAnswer().convert = false;
    // Brings the text back from its drills, so the second run has a drilled text to decide about.
    UndoLast(false);
    const size_t boxes = Boxes().size();
    // 0 and not -1: the factors are still 2 and 3, so the run took place and skipped its only
    // item.
    EXPECT_EQ(0, ScaleList(*m_table, All(), "Scale Window"));
    EXPECT_EQ(boxes, Boxes().size());
    EXPECT_EQ(1, Live(ITEM_DRILLED_TEXT));
}

}  // namespace
