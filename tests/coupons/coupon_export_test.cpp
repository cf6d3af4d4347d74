// Drawing into the coupon design, the message of an invalid coupon, the move to the origin, and
// the Gerber and NC files of a coupon read back by our own readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CouponFixture.h"
#include "appsvc/DefaultRecords.h"
#include "core/Exceptions.h"
#include "geom/Polygon.h"
#include "io/ipc2581/write/Ipc2581Options.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "panel/coupons/CouponDraw.h"

namespace fs = std::filesystem;

namespace {

using namespace coupontest;

// A coupon with a little of everything: its outline on the border layer at (1 in, 2 in), pads
// and draws on the outer layers, a mask opening and drills of two sizes.
class CBoxCoupon final : public CCoupon {
public:
    // Type kCouponD with id 1 yields the name "D Coupon 1", which the tests below expect as the
    // default export folder and in the log messages.
    CBoxCoupon(int id, CCouponDesign* d) : CCoupon(id, d, kCouponD) {}
    int GetType() const override { return kCouponD; }
    // The coupon is valid as long as problem is empty, so a test makes it invalid just by setting
    // that field before Generate or an export.
    bool Check(std::string& message) override
    {
        message = problem;
        return problem.empty();
    }
    bool Generate() override
    {
        // Clearing comes first so that a second run replaces the earlier items.
        // ErrorTextFitsTheOutline generates twice into the same design and still expects a single
        // text on layer 0.
        ClearLayers();
        std::string message;
        CLayerTable& t = Layers();
        if (!Check(message)) {
            // An invalid coupon leaves nothing but its message and the outline on layer 0, and the
            // false result tells the caller that no real geometry was made.
            DrawErrorText(t.GetLayer(0), message, outline);
            return false;
        }
        // The border is a polygon drawn with a 1 mm round pen (100000 units). MoveToOrigin is
        // expected to go by the polygon's corners, not by the outer edge of the pen.
        AddRectOutline(t.GetLayer(design->borderLayer), outline, DefineRoundAperture(*design, 100000));
        const int pad = DefineRoundAperture(*design, Mil(40));
        // The first flash sits exactly on the outline's centre and the others follow at 100 mil
        // steps. The origin test takes the front item of layer 0 and relies on it being this one.
        for (int i = 0; i < 3; ++i)
            AddFlash(t.GetLayer(0), outline.GetCenter() + TPt<int>(i * Mil(100), 0), pad);
        // The number passed with the points decides how much of the array is drawn: all three
        // points with the round pen, then the first two with the rectangular one, so the layer
        // carries draws of two aperture shapes.
        const TPt<int> line[] = {outline.GetCorner(0), outline.GetCenter(), outline.GetCorner(2)};
        AddPolyline(t.GetLayer(3), line, 3, DefineRoundAperture(*design, Mil(8)));
        AddPolyline(t.GetLayer(3), line, 2, DefineRectAperture(*design, Mil(8), Mil(4)));
        // The mask opening covers 200 by 100 mil from the corner (x1, y1) and passes -1 where the
        // border outline passes an aperture number.
        AddRectOutline(t.FindLayerByType(LT_MASK_TOP), TRct<int>(outline.x1, outline.y1, outline.x1 + Mil(200),
                                                                  outline.y1 + Mil(100)), -1);
        CLayer* drill = t.GetLayer(design->thruDrillLayer);
        // Hits 0 and 1 get 20 mil, hits 2 and 3 get 30 mil, so the NC file needs two tool sizes.
        // The export test counts these four hits after reading the file back.
        for (int i = 0; i < 4; ++i)
            AddDrillHit(drill, outline.GetCenter() + TPt<int>(i * Mil(100), 0), i < 2 ? Mil(20) : Mil(30));
        return true;
    }
    pxdb::CReqSet* WriteSpec(TList<pxdb::CReqSet*>& reqSets) override { return BeginStoredSet(reqSets, nullptr); }
    bool UsesLayer(int) override { return false; }
    std::string problem;
    // One inch square and deliberately away from zero, so that MoveToOrigin has a real offset of
    // (1 in, 2 in) to remove. It is public because one test shrinks it.
    TRct<int> outline{kInch, 2 * kInch, 2 * kInch, 3 * kInch};
};

class CouponExportTest : public CouponTest {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture is set up first, then the four-layer board is made,
        // and Prepare comes last because the tests use the coupon design's layers straight away.
        CouponTest::SetUp();
        MakeBoard(4);
        Prepare();
    }
    std::map<int, int> TypeCounts(const CLayer& layer)
    {
        std::map<int, int> out;
        for (CDbItem* it : LiveItems(layer))
            ++out[it->GetType()];
        return out;
    }
    // Lists the direct entries of a folder, subfolders included but not entered. The names are
    // sorted because directory_iterator gives no particular order and the results are compared as
    // whole vectors.
    std::vector<std::string> Files(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(CouponText, SplitIntoLinesAtBlanks)
{
    // The line count is a wish, not a promise. "one two three four" has 18 characters, so two
    // lines would ideally part at 9; the break goes to the blank at 7 rather than the one at 13.
    // Without a blank the text stays in one piece.
    struct Case {
        const char* text;
        int n;
        std::vector<std::string> lines;
    } const cases[] = {
        {"one two three four", 1, {"one two three four"}},
        {"one two three four", 2, {"one two", "three four"}},
        {"aaaa bbbb cccc", 3, {"aaaa", "bbbb", "cccc"}},
        {"nospaceshere", 3, {"nospaceshere"}},
        {"a b", 5, {"a b"}},  // steps shorter than a character: nothing to break at
        {"", 2, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, SplitTextLines(c.text, c.n)) << c.text << " / " << c.n;
}

TEST_F(CouponExportTest, ErrorTextFitsTheOutline)
{
    CBoxCoupon c(1, coupon.get());
    c.problem = "Short.";
    EXPECT_FALSE(c.Generate());
    CLayer& l0 = CouponLayer(0);
    ASSERT_EQ(1, CountOfType(l0, ITEM_TEXT));
    EXPECT_EQ(1, CountOfType(l0, ITEM_POLY));  // the outline
    const CDbText* text = nullptr;
    for (CDbItem* it : LiveItems(l0))
        if (it->GetType() == ITEM_TEXT)
            text = static_cast<const CDbText*>(it);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::vector<std::string>{"Short."}, text->GetLines());
    // The middle of the drawn text is compared, not its insertion point. The tolerance of 2 units
    // is 20 nm and absorbs the rounding of halved sizes.
    const TPt<int> centre = text->GetExtents().GetCenter(), want = c.outline.GetCenter();
    EXPECT_NEAR(want.x, centre.x, 2);
    EXPECT_NEAR(want.y, centre.y, 2);

    // A long message takes more lines, each within the outline less 2 mm.
    c.problem = "Insufficient number of signal layers, there must be at least 4 signal layers to construct a "
                "CITC coupon.";
    // Generating again on the same layer also shows that the first message is gone, since the last
    // check of this test still finds one text.
    c.Generate();
    for (CDbItem* it : LiveItems(l0))
        if (it->GetType() == ITEM_TEXT) {
            EXPECT_GT(static_cast<const CDbText*>(it)->GetLineCount(), 1);
            // The outline is 2540000 wide, so the text may be at most 2340000 wide.
            EXPECT_LE(it->GetExtents().Width(), c.outline.Width() - 200000);
        }
    EXPECT_EQ(1, CountOfType(l0, ITEM_TEXT));
}

TEST_F(CouponExportTest, ErrorTextThatNeverFitsStopsAtTheWordCount)
{
    CBoxCoupon c(1, coupon.get());
    c.outline = TRct<int>(0, 0, 250000, 250000);  // 0.5 mm of room
    c.problem = "Much too wide";
    EXPECT_FALSE(c.Generate());
    for (CDbItem* it : LiveItems(CouponLayer(0))) {
        if (it->GetType() == ITEM_TEXT) {
            // The message has three words, so three lines are the most that blanks allow. Adding
            // lines must end there even though the text is still too wide, and it is drawn all the
            // same.
            EXPECT_EQ(3, static_cast<const CDbText*>(it)->GetLineCount());
        }
    }
    EXPECT_EQ(1, CountOfType(CouponLayer(0), ITEM_TEXT));
}

// Without a stroke font the text has no extents: it is placed at the outline's centre, once.
class CouponWithoutFontsTest : public CouponExportTest {
protected:
    bool LoadsFonts() const override { return false; }
};

TEST_F(CouponWithoutFontsTest, ErrorTextWithoutExtents)
{
    CBoxCoupon c(1, coupon.get());
    c.problem = "No font to measure this with.";
    EXPECT_FALSE(c.Generate());
    ASSERT_EQ(1, CountOfType(CouponLayer(0), ITEM_TEXT));
    for (CDbItem* it : LiveItems(CouponLayer(0)))
        if (it->GetType() == ITEM_TEXT) {
            // With no measurable width there is no reason to break the message, so it stays on one
            // line, and its location itself is the outline's centre instead of being shifted by
            // half of its size.
            EXPECT_EQ(1, static_cast<const CDbText*>(it)->GetLineCount());
            EXPECT_EQ(c.outline.GetCenter(), it->GetLocation());
        }
}

TEST_F(CouponExportTest, MoveToOriginTakesTheBorderLowerLeft)
{
    CBoxCoupon c(1, coupon.get());
    ASSERT_TRUE(c.Generate());
    c.MoveToOrigin();
    // Generate puts a single item on the border layer, so the front item is the outline polygon.
    const CDbItem* outline = LiveItems(CouponLayer(coupon->borderLayer)).front();
    EXPECT_EQ(TPt<int>(0, 0), GetBasePoly(outline)->GetOutline()->GetCrns()[0].Loc());
    const CDbItem* flash = LiveItems(CouponLayer(0)).front();
    // The flash was at (1.5 in, 2.5 in). Less the border's lower left corner (1 in, 2 in), that
    // leaves half an inch both ways, which shows that other layers move along with the border.
    EXPECT_EQ(TPt<int>(kInch / 2, kInch / 2), flash->GetLocation());
    // Already there: nothing moves.
    c.MoveToOrigin();
    EXPECT_EQ(TPt<int>(kInch / 2, kInch / 2), LiveItems(CouponLayer(0)).front()->GetLocation());
}

TEST_F(CouponExportTest, MoveToOriginByDrawsAndWithoutBorder)
{
    CLayer& border = CouponLayer(coupon->borderLayer);
    const int d = DefineRoundAperture(*coupon, Mil(10));
    // The lower left is gathered over the ends of both draws: the smallest x is 4 in and the
    // smallest y is 3 in. The first draw starts at x = 5 in, so taking just its first point would
    // give a wrong origin.
    AddDraw(&border, {5 * kInch, 3 * kInch}, {4 * kInch, 3 * kInch}, d);
    AddDraw(&border, {4 * kInch, 6 * kInch}, {4 * kInch, 3 * kInch}, d);
    AddFlash(&CouponLayer(0), {4 * kInch, 4 * kInch}, d);
    // Generate is not called here, because its ClearLayers would remove the items drawn by hand.
    // The flash at (4 in, 4 in) has to end up at (0, 1 in).
    CBoxCoupon c(1, coupon.get());
    c.MoveToOrigin();
    EXPECT_EQ(TPt<int>(0, kInch), LiveItems(CouponLayer(0)).front()->GetLocation());
    // With no border layer there is nothing to take an origin from, so the call must leave the
    // items where they are.
    coupon->borderLayer = -1;
    c.MoveToOrigin();
    EXPECT_EQ(TPt<int>(0, kInch), LiveItems(CouponLayer(0)).front()->GetLocation());
}

TEST_F(CouponExportTest, ShapesAndApertures)
{
    // The size is a diameter: 40 around x = 100 gives the points 80 and 120. Corner 1 is an arc
    // entry between two points on the circle, and the last corner repeats the first to close the
    // shape.
    std::unique_ptr<CPolygon> circle(MakeCirclePolygon({100, 200}, 40));
    ASSERT_EQ(5, circle->GetCount());
    EXPECT_EQ(TPt<int>(80, 200), circle->GetCrns()[0].Loc());
    EXPECT_TRUE(circle->GetCrns()[1].IsArc());
    EXPECT_EQ(TPt<int>(120, 200), circle->GetCrns()[2].Loc());
    EXPECT_EQ(TPt<int>(80, 200), circle->GetCrns()[4].Loc());
    std::unique_ptr<CPolygon> square(MakeSquarePolygon({0, 0}, 10));
    // The square starts at its lower left, runs clockwise and is closed by a fifth corner equal to
    // the first. A side of 10 puts the corners 5 from the centre.
    const std::vector<TPt<int>> corners = {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}, {-5, -5}};
    ASSERT_EQ(5, square->GetCount());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(corners[static_cast<size_t>(i)], square->GetCrns()[static_cast<size_t>(i)].Loc());

    const int round = DefineRoundAperture(*coupon, Mil(10));
    // Defining the same shape and size again must return the existing aperture number, while a
    // square of the same size needs a number of its own.
    EXPECT_EQ(round, DefineRoundAperture(*coupon, Mil(10)));
    EXPECT_NE(round, DefineSquareAperture(*coupon, Mil(10)));
    EXPECT_EQ(DefineRectAperture(*coupon, Mil(10), Mil(5)), DefineRectAperture(*coupon, TRct<int>(0, 0, Mil(10), Mil(5))));
    EXPECT_NE(DefineSquareAperture(*coupon, Mil(10)), DefineRoundedSquareAperture(*coupon, Mil(10)));
}

TEST_F(CouponExportTest, FilletOfACorner)
{
    TPt<int> s, e, c;
    bool cw = false;
    // At a right angle the arc begins and ends one radius from the corner: 100 back from (1000, 0)
    // is (900, 0), 100 onwards is (1000, 100), and the centre lies inside the bend at (900, 100).
    ASSERT_TRUE(FilletCorner({0, 0}, {1000, 0}, {1000, 1000}, 100, s, e, c, cw));
    EXPECT_EQ(TPt<int>(900, 0), s);
    EXPECT_EQ(TPt<int>(1000, 100), e);
    EXPECT_EQ(TPt<int>(900, 100), c);
    EXPECT_FALSE(cw);  // a left turn
    ASSERT_TRUE(FilletCorner({0, 0}, {1000, 0}, {1000, -1000}, 100, s, e, c, cw));
    EXPECT_TRUE(cw);
    // The radius is limited to the shorter segment; straight on there is none.
    ASSERT_TRUE(FilletCorner({0, 0}, {1000, 0}, {1000, 50}, 100, s, e, c, cw));
    // The second segment is just 50 long, so the requested 100 is cut down and the arc ends
    // exactly on the last point.
    EXPECT_EQ(TPt<int>(1000, 50), e);
    EXPECT_FALSE(FilletCorner({0, 0}, {1000, 0}, {2000, 0}, 100, s, e, c, cw));
    // A first segment of length zero has no direction, so it is refused like the straight line
    // before it.
    EXPECT_FALSE(FilletCorner({0, 0}, {0, 0}, {2000, 0}, 100, s, e, c, cw));
}

TEST_F(CouponExportTest, ExportedLayersReadBackWithTheirItems)
{
    CBoxCoupon c(1, coupon.get());
    std::string error;
    // Generate is not called beforehand: the export draws the coupon itself. The items stay on the
    // design's layers afterwards, where the loop below compares them with what the files contain.
    ASSERT_TRUE(c.ExportGerberNC(out.Path(), EnvFormats().Output(kFormatKindGerber),
                                 EnvFormats().Output(kFormatKindDrill), &error))
        << error;
    const fs::path folder = fs::path(out.Path()) / "D Coupon 1";
    ASSERT_TRUE(fs::is_directory(folder));
    int files = 0;
    for (int n = 0; n < Layers().GetCount(); ++n) {
        CLayer& layer = CouponLayer(n);
        // Empty layers get no file. They are skipped here, and the final count of the folder's
        // entries confirms that none was written for them.
        if (layer.IsEmpty(true))
            continue;
        ++files;
        SCOPED_TRACE(layer.LyrName);
        const fs::path file = folder / layer.File;
        ASSERT_TRUE(fs::exists(file)) << file;
        CLayer* back = ReadBack(file, layer.IsNCLayer());
        const SElements written = Elements(layer), read = Elements(*back);
        EXPECT_EQ(written.flashes, read.flashes);
        EXPECT_EQ(written.segments, read.segments);
        EXPECT_EQ(written.regions, read.regions);
        EXPECT_EQ(written.drills, read.drills);
        // Without this check, a layer read as nothing would pass if the elements of the written
        // layer were counted as nothing too.
        EXPECT_FALSE(read == SElements());
        if (layer.IsNCLayer()) {
            EXPECT_EQ(4, CountOfType(*back, ITEM_DRILL));
        }
    }
    EXPECT_EQ(5, files);  // L1, L4, TopMask, the drills and the border
    EXPECT_EQ(static_cast<size_t>(files), Files(folder).size());
}

TEST_F(CouponExportTest, FolderNamesFromTheDesignStayInsideTheChosenFolder)
{
    CBoxCoupon c(1, coupon.get());
    // The chosen folder lies one level below the temporary one, so that a name such as "../x" that
    // did escape would show up in the last listing of this test.
    const fs::path parent = fs::path(out.Path()) / "chosen";
    fs::create_directories(parent);
    // Just the last part of the stored name is used, with the backslash counted as a separator
    // too. A name whose last part is ".." has nothing usable left and fails the export.
    struct Case {
        const char* stored;
        const char* made;  // null: refused
    } const cases[] = {{"../x", "x"}, {"a/../../y", "y"}, {"C:\\temp\\z", "z"}, {"/etc", "etc"}, {"..", nullptr},
                       {"", nullptr}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        c.exportFolder = k.stored;
        std::string error;
        const bool ok = c.ExportGerberNC(parent.string(), EnvFormats().Output(kFormatKindGerber),
                                         EnvFormats().Output(kFormatKindDrill), &error);
        EXPECT_EQ(k.made != nullptr, ok) << error;
        if (k.made) {
            EXPECT_TRUE(fs::is_directory(parent / k.made));
        } else {
            EXPECT_TRUE(Logged("Unable to export coupon: D Coupon 1"));
        }
    }
    // Nothing outside the chosen folder.
    EXPECT_EQ(std::vector<std::string>{"chosen"}, Files(out.Path()));
}

TEST_F(CouponExportTest, AFailedWriteIsReported)
{
    CBoxCoupon c(1, coupon.get());
    // The target folder's name is taken by a file.
    const fs::path blocker = fs::path(out.Path()) / "D Coupon 1";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the export tries to make a folder of the same name.
    std::ofstream(blocker) << "x";
    std::string error;
    EXPECT_FALSE(c.ExportGerberNC(out.Path(), EnvFormats().Output(kFormatKindGerber),
                                  EnvFormats().Output(kFormatKindDrill), &error));
    EXPECT_NE(std::string::npos, error.find("cannot be made")) << error;
    EXPECT_TRUE(Logged("Unable to export coupon: D Coupon 1"));
    // The file in the way must survive: the export may neither delete nor replace it.
    EXPECT_TRUE(fs::is_regular_file(blocker));
}

TEST_F(CouponExportTest, AnExceptionOfTheGenerationEndsTheExport)
{
    // Check passes, so the export gets as far as Generate, which throws. ExportGerberNC has to
    // catch that and turn it into a false result with the exception's text in the error.
    class CThrowing final : public CCoupon {
    public:
        explicit CThrowing(CCouponDesign* d) : CCoupon(1, d, kCouponZ) {}
        int GetType() const override { return kCouponZ; }
        bool Check(std::string&) override { return true; }
        bool Generate() override { throw CCommandAbortException("Unable to define aperture", "Warning"); }
        pxdb::CReqSet* WriteSpec(TList<pxdb::CReqSet*>& s) override { return BeginStoredSet(s, nullptr); }
        bool UsesLayer(int) override { return false; }
    } c(coupon.get());
    std::string error;
    EXPECT_FALSE(c.ExportGerberNC(out.Path(), EnvFormats().Output(kFormatKindGerber),
                                  EnvFormats().Output(kFormatKindDrill), &error));
    EXPECT_NE(std::string::npos, error.find("Unable to define aperture")) << error;
}

}  // namespace

TEST_F(CouponExportTest, TheIpc2581FileHoldsTheCouponsLayers)
{
    CBoxCoupon c(1, coupon.get());
    c.exportFileName = "../box.xml";  // only the bare name is used
    const CIpc2581Options options = CIpc2581Options::Make(true, "Revision B", "USERDEF", 1, nullptr, "");
    std::string error;
    // Unlike the Gerber export, this one writes straight into the given folder without a subfolder
    // named after the coupon.
    ASSERT_TRUE(c.ExportIpc2581(out.Path(), options, &error)) << error;
    const fs::path file = fs::path(out.Path()) / "box.xml";
    ASSERT_TRUE(fs::is_regular_file(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<IPC-2581 revision=\"B\""), std::string::npos);
    // The step takes its name from the file name without the extension: "box.xml" gives "box".
    EXPECT_NE(text.str().find("<Step name=\"box\">"), std::string::npos) << text.str().substr(0, 2000);
    EXPECT_NE(text.str().find("<EntryStandard id=\"Round_"), std::string::npos);
    EXPECT_EQ(std::vector<std::string>{"box.xml"}, Files(out.Path()));

    // No file name remains of "..", so the export fails and logs the coupon by its own name.
    c.exportFileName = "..";
    EXPECT_FALSE(c.ExportIpc2581(out.Path(), options, &error));
    EXPECT_TRUE(Logged("Unable to export coupon: D Coupon 1"));
}
