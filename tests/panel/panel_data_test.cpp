// The advanced panel record: its section lines written and read back, the forms other writers
// leave, malformed and unknown lines, the optimiser block, the panel rectangle by origin, the
// border repair, spacing, utilisation and the working copy from the panel blocks.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "fab/PolyItemConvert.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/PanelBlock.h"
#include "panel/ImageLayerMap.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Coordinates and sizes are whole units of 10 nanometres, 2540000 to the inch. An int holds about
// 845 inches, so lengths fit, but a product of two lengths does not.
constexpr int kInch = 2540000;

// Hands out the lines of a text, one per call.
struct tagLines {
    std::vector<std::string> lines;
    // Counts the lines already handed out. Tests compare it with lines.size() to see whether a
    // read stopped exactly at the end of its section.
    std::size_t next = 0;
    explicit tagLines(const std::string& text)
    {
        std::istringstream in(text);
        // getline drops the newline and gives no extra empty line after a final one, so a text of
        // six terminated lines counts as six.
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
    }
    DesignLineReader Reader()
    {
        // The reader holds a pointer to this object, so the object must outlive it. Readers taken
        // from the same object share the position: a second one goes on where the first stopped.
        // Once the lines are used up, it returns false and leaves the caller's string as it was.
        return [this](std::string& line) {
            if (next >= lines.size())
                return false;
            line = lines[next++];
            return true;
        };
    }
};

// Returns the lines of the section without its closing $End. Callers that read the text back have
// to append "$End\n" themselves, otherwise Read reports the end of the file as a failure.
std::string Body(const CPanelData& record)
{
    std::string out;
    // EXPECT is needed here, because a fatal ASSERT can only be used in a function returning void.
    EXPECT_TRUE(record.Write(out));
    return out;
}

class PanelDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session comes first and the two installed interfaces next, before any design object
        // is built. The layer table is made last because it is given a raw pointer to the aperture
        // list.
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        // The board outline is built by the polygon operations, as the program installs them.
        SetItemPolygons(&ProgramItemPolygons());
        m_apertures = std::make_unique<CApertureList>(true);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // The design is taken down while the polygon and layer interfaces are still installed.
        // Only then are these set back to null, so nothing leaks into the next test.
        m_design.reset();
        SetItemPolygons(nullptr);
        SetDesignLayers(nullptr);
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // A closed rectangle of draws on layer 0, made a Border layer.
    CLayer* Border(const TRct<int>& r)
    {
        // Layer 0 is reused on each call and not emptied first, so a second call would add its
        // draws to those already there.
        CLayer* layer = m_design->GetLayer(0);
        layer->Type = LT_BORDER;
        // The round aperture is 2540 units wide, a thousandth of an inch. The outline built from
        // the draws can therefore differ a little from the rectangle given, which is why the tests
        // compare it with a tolerance.
        const int d = m_apertures->FindOrAddRound(2540, true);
        // The first corner is repeated as the fifth point, so the four draws from c[k] to c[k + 1]
        // end where they began and the outline is closed.
        const TPt<int> c[5] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}, {r.x1, r.y1}};
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(layer->AddDraw(c[k], c[k + 1], d, 0, 0, 0, false));
        return layer;
    }
    CPanelBlock* Block(const char* file, const TRct<int>& extents)
    {
        // The block is handed to the design by RegisterBlock, and the fixture never deletes it.
        // The pointer returned is for use only while m_design lives.
        auto* block = new CPanelBlock(m_design.get());
        block->GetImage().FileName = file;
        block->GetImage().Extents = extents;
        m_design->RegisterBlock(block);
        return block;
    }
    // An image without design data: a w x h box about its origin at the points.
    static std::unique_ptr<CPanelImage> Image(CPanelBlock* block, int w, int h, const std::vector<TPt<int>>& at)
    {
        auto image = std::make_unique<CPanelImage>();
        // Halving is done in whole numbers, so an odd size loses a unit: w = 3 gives -1 to 1. The
        // tests pass even sizes to keep the box exact.
        image->Extents = TRct<int>(-w / 2, -h / 2, w / 2, h / 2);
        image->Block = block;
        // The placements go straight into Locations, the list the spacing and area tests work
        // from. Each starts with angle 0; a test that needs a turned copy changes the entry
        // afterwards.
        image->Layout.Type = LAYOUT_MANUAL;
        for (const TPt<int>& p : at)
            image->Layout.Locations.push_back(tagImageLoc{p.x, p.y, 0, false, false});
        return image;
    }

    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    // Declared after m_apertures, so it is also destroyed before it if TearDown has not already
    // reset it.
    std::unique_ptr<CLayerTable> m_design;
};

}  // namespace

TEST_F(PanelDataTest, ADefaultRecordMovedOneInchLeftWritesItsLinesAndReadsBackEqual)
{
    // The design has no border outline yet, so the record starts with createBorder on and
    // useBorder off. The border test further down shows the opposite start.
    CPanelData record(m_design.get());
    record.borderOffset.x = -kInch;
    const std::string body = Body(record);
    // Lengths are written in hexadecimal: 2b9a1c0 is 45720000, or 18 inches. A negative one
    // appears as its 32-bit two's complement, so -2540000 becomes ffd93e20. There is no optimiser
    // block, since optParms.set is false.
    EXPECT_EQ(body,
              "\tSize\t2b9a1c0, 3a22d00\n"
              "\tToolingOffset\t0, 0\n"
              "\tBorderOffset\tffd93e20, 0\n"
              "\tCreateBorder\tYes\n"
              "\tUseBorder\tNo\n"
              "\tOrigin\tLowerLeft\n"
              "\t$PanelLayerSets\n"
              "\t$End\n");
    tagLines lines(body + "$End\n");
    CPanelData back;
    ASSERT_TRUE(back.Read(lines.Reader()));
    EXPECT_EQ(back.borderOffset, TPt<int>(-kInch, 0));
    EXPECT_EQ(back.sizeX, 18 * kInch);
    EXPECT_EQ(back.sizeY, 24 * kInch);
    EXPECT_TRUE(back.createBorder);
    EXPECT_FALSE(back.useBorder);
    EXPECT_EQ(back.origin, kPanelLowerLeft);
    EXPECT_FALSE(back.optParms.set);
    EXPECT_EQ(Body(back), body);
    // The reader must have taken the closing $End as well, so that whatever follows the section in
    // a file starts at the right line.
    EXPECT_EQ(lines.next, lines.lines.size());
}

TEST_F(PanelDataTest, SectionBodiesReadIntoTheRecord)
{
    // Each row gives a section body and the whole record expected after it. Values a body does not
    // mention keep their defaults. Numbers are hexadecimal, so "10, 20" reads as 16 and 32. For
    // the border flags "No" turns the flag off, while "no" and an empty value leave it on.
    const struct {
        const char* what;
        std::string body;
        // The result of Read. It is false for a pair that does not scan and for a text without its
        // $End. The lines before the failure stay in the record, so such rows still expect the
        // size 16 by 32, while an Origin line after the bad pair has no effect.
        bool ok;
        int origin;
        bool create, use;
        TPt<int> size, tooling, border;
    } cases[] = {
        {"empty section", "$End\n", true, kPanelLowerLeft, true, false, {45720000, 60960000}, {0, 0}, {0, 0}},
        {"lower case origin", "\tOrigin\tcenter\n$End\n", true, kPanelLowerLeft, true, false, {45720000, 60960000}, {0, 0}, {0, 0}},
        {"origin without value", "\tOrigin\n$End\n", true, kPanelLowerLeft, true, false, {45720000, 60960000}, {0, 0}, {0, 0}},
        {"origin by name", "\tOrigin\tUpperRight\n$End\n", true, kPanelUpperRight, true, false, {45720000, 60960000}, {0, 0}, {0, 0}},
        {"create border no in lower case", "\tCreateBorder\tno\n\tUseBorder\t\n$End\n", true, kPanelLowerLeft, true, true,
         {45720000, 60960000}, {0, 0}, {0, 0}},
        {"imported panel form",
         "\tSize\t2b9a1c0, 37b6b20\n\tToolingOffset\t0, 0\n\tOrigin\tLowerLeft\n\t$PanelLayerSets\n\t$End\n"
         "\tCreateBorder\tNo\n\tUseBorder\tYes\n$End\n",
         true, kPanelLowerLeft, false, true, {0x2b9a1c0, 0x37b6b20}, {0, 0}, {0, 0}},
        {"unknown keys and blank lines", "\tColour\tred\n   \n\tSize\t10, 20\n\t$Later\n$End\n", true, kPanelLowerLeft, true,
         false, {16, 32}, {0, 0}, {0, 0}},
        {"negative offsets", "\tToolingOffset\tffffffff, fffffffe\n\tBorderOffset\tffd93e20,0\n$End\n", true, kPanelLowerLeft,
         true, false, {45720000, 60960000}, {-1, -2}, {-kInch, 0}},
        {"pair that does not scan", "\tSize\t10, 20\n\tToolingOffset\t5\n\tOrigin\tCenter\n$End\n", false, kPanelLowerLeft,
         true, false, {16, 32}, {0, 0}, {0, 0}},
        {"pair of words", "\tBorderOffset\tx, y\n$End\n", false, kPanelLowerLeft, true, false, {45720000, 60960000}, {0, 0},
         {0, 0}},
        {"end of file", "\tSize\t10, 20\n", false, kPanelLowerLeft, true, false, {16, 32}, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        tagLines lines(c.body);
        // A fresh record for each row, so values from one body cannot hide a missing default in
        // the next.
        CPanelData record;
        EXPECT_EQ(record.Read(lines.Reader()), c.ok) << c.what;
        EXPECT_EQ(record.origin, c.origin) << c.what;
        EXPECT_EQ(record.createBorder, c.create) << c.what;
        EXPECT_EQ(record.useBorder, c.use) << c.what;
        EXPECT_EQ(TPt<int>(record.sizeX, record.sizeY), c.size) << c.what;
        EXPECT_EQ(record.toolingOffset, c.tooling) << c.what;
        EXPECT_EQ(record.borderOffset, c.border) << c.what;
    }
}

TEST_F(PanelDataTest, TheImportedPanelFormHasAnEmptyLayerSetListAndWritesItBack)
{
    tagLines lines("\tSize\t2b9a1c0, 37b6b20\n\tToolingOffset\t0, 0\n\tOrigin\tLowerLeft\n\t$PanelLayerSets\n\t$End\n"
                   "\tCreateBorder\tNo\n\tUseBorder\tYes\n$End\n");
    CPanelData record;
    // With the list removed beforehand, the read has to create one on meeting the block, even
    // though the block is empty.
    record.layerSets.reset();
    ASSERT_TRUE(record.Read(lines.Reader()));
    ASSERT_TRUE(record.layerSets);
    EXPECT_TRUE(record.layerSets->IsEmpty());
    // The empty block is written back too, directly after the origin, so the order of the lines is
    // part of the format.
    EXPECT_NE(Body(record).find("\tOrigin\tLowerLeft\n\t$PanelLayerSets\n\t$End\n"), std::string::npos);
}

TEST_F(PanelDataTest, LayerSetRecordsReadIntoTheListAndTheSectionReadsOn)
{
    CPanelLyrSet vent("Vent");
    vent.SetPatternType(kPatternDot);
    // The set writes its own text, so this test checks the nesting of the blocks and does not
    // depend on how a set's lines look.
    std::string sets;
    vent.Write(sets, nullptr);
    tagLines lines("\tSize\t10, 20\n\t$PanelLayerSets\n" + sets + "\t$End\n\tOrigin\tCenter\n$End\n");
    CPanelData record;
    ASSERT_TRUE(record.Read(lines.Reader()));
    // Origin stands after the inner $End. Reading it proves that this $End closed only the layer
    // set block and not the section.
    EXPECT_EQ(record.origin, kPanelCenter);
    ASSERT_TRUE(record.layerSets);
    ASSERT_EQ(record.layerSets->GetCount(), 1);
    EXPECT_EQ(record.layerSets->GetAt(0)->GetName(), "Vent");
    EXPECT_NE(Body(record).find("\t$PanelLayerSets\n" + sets + "\t$End\n"), std::string::npos);

    // A record that does not read is left out, the section reads on.
    tagLines broken("\t$PanelLayerSets\n" + sets + "\t\t$PanelLayerSet\n\t\t\tName\t\"\"\n\t\t$End\n\t$End\n"
                    "\tOrigin\tCenter\n$End\n");
    // The second set has an empty name, which makes it unreadable. Unlike a bad Size or offset
    // pair, it does not fail the whole read.
    CPanelData kept;
    ASSERT_TRUE(kept.Read(broken.Reader()));
    EXPECT_EQ(kept.origin, kPanelCenter);
    EXPECT_EQ(kept.layerSets->GetCount(), 1);

    // The file ends inside the block: the read fails, the sets before it stay and read back.
    tagLines cut("\t$PanelLayerSets\n" + sets + "\t\t$PanelLayerSet\n");
    // The text opens a second set and then stops. Only the complete first set may count, and what
    // was kept must still form a valid section when written out.
    CPanelData partial;
    EXPECT_FALSE(partial.Read(cut.Reader()));
    ASSERT_TRUE(partial.layerSets);
    EXPECT_EQ(partial.layerSets->GetCount(), 1);
    tagLines again(Body(partial) + "$End\n");
    CPanelData back;
    ASSERT_TRUE(back.Read(again.Reader()));
    EXPECT_TRUE(back.layerSets->SameAs(*partial.layerSets));
}

TEST_F(PanelDataTest, TheOptimiserBlockIsReadWholeOrNotAtAll)
{
    // Spacings and margins are hexadecimal and may be negative, as ffffffff for -1 shows. The two
    // utilisation figures are decimal: 30 and 80 must come back as 30 and 80, not as 48 and 128.
    const std::string block = "\t$PanelOptParms\n\t\tSymmetric\tNo, 1d1150\n\t\tMargin\t1, 2, 3, ffffffff\n"
                              "\t\tSpacing\t136b00\n\t\tUtilization\t30, 80\n\t$End\n";
    tagLines lines("\tSize\t10, 20\n" + block + "\tOrigin\tUpperLeft\n$End\n");
    CPanelData record;
    ASSERT_TRUE(record.Read(lines.Reader()));
    EXPECT_EQ(record.origin, kPanelUpperLeft);
    const tagPANELOPTPARMS& p = record.optParms;
    EXPECT_TRUE(p.set);
    EXPECT_FALSE(p.symmetric);
    EXPECT_EQ(p.symmetricSpacing, 0x1d1150);
    EXPECT_EQ(p.topMargin, 1);
    EXPECT_EQ(p.bottomMargin, 2);
    EXPECT_EQ(p.leftMargin, 3);
    EXPECT_EQ(p.rightMargin, -1);
    EXPECT_EQ(p.imageSpacing, 0x136b00);
    EXPECT_EQ(p.minUtilization, 30);
    EXPECT_EQ(p.maxUtilization, 80);
    // Written back unchanged, in its place after the origin.
    EXPECT_NE(Body(record).find("\tOrigin\tUpperLeft\n" + block), std::string::npos) << Body(record);

    // A record never set writes no block.
    EXPECT_EQ(Body(CPanelData()).find("$PanelOptParms"), std::string::npos);

    // A line missing or not matching: nothing is set, and the section reads on after the block.
    for (const std::string& broken :
         {std::string("\t$PanelOptParms\n\t\tSymmetric\tYes 1d1150\n\t\tMargin\t1, 2, 3, 4\n\t$End\n"),
          std::string("\t$PanelOptParms\n\t\tSymmetric\tYes, 1d1150\n\t\tMargin\t1, 2, 3\n\t\tSpacing\t5\n\t$End\n"),
          std::string("\t$PanelOptParms\n\t\tSymmetric\tYes, 1d1150\n\t$End\n"),
          std::string("\t$PanelOptParms\n\t\tSymmetric\tYes, 1d1150\n\t\tMargin\t1, 2, 3, 4\n\t\tSpacing\t5\n"
                      "\t\tUtilization\t30\n\t$End\n")}) {
        // The four broken blocks have, in turn, no comma after Yes, a margin line with three
        // numbers, no lines after Symmetric, and a single utilisation figure. Size and Origin
        // around the block show that the section itself is unharmed.
        tagLines l("\tSize\t10, 20\n" + broken + "\tOrigin\tUpperLeft\n$End\n");
        CPanelData r;
        // A bad optimiser block is dropped without failing the read, so the result alone does not
        // tell the caller. The set flag does.
        EXPECT_TRUE(r.Read(l.Reader())) << broken;
        EXPECT_FALSE(r.optParms.set) << broken;
        EXPECT_EQ(r.origin, kPanelUpperLeft) << broken;
        EXPECT_EQ(l.next, l.lines.size()) << broken;
        EXPECT_EQ(Body(r).find("$PanelOptParms"), std::string::npos) << broken;
    }

    // All four lines read but the block's end is missing: set stays, the next line was taken.
    tagLines noEnd("\t$PanelOptParms\n\t\tSymmetric\tYes, 0\n\t\tMargin\t1, 2, 3, 4\n\t\tSpacing\t5\n\t\tUtilization\t1, 2\n"
                   "\tOrigin\tCenter\n$End\n");
    CPanelData r;
    EXPECT_TRUE(r.Read(noEnd.Reader()));
    EXPECT_TRUE(r.optParms.set);
}

TEST_F(PanelDataTest, OptimiserDefaultsAndTheLargestImagesLayout)
{
    // In inches the defaults are 0.75 for the symmetric spacing, 0.6 for the top and bottom
    // margins, 0.4 for left and right, and 0.5 between images.
    const tagPANELOPTPARMS fresh;
    EXPECT_FALSE(fresh.set);
    EXPECT_TRUE(fresh.symmetric);
    EXPECT_EQ(fresh.symmetricSpacing, 1905000);
    EXPECT_EQ(fresh.topMargin, 1524000);
    EXPECT_EQ(fresh.bottomMargin, 1524000);
    EXPECT_EQ(fresh.leftMargin, 1016000);
    EXPECT_EQ(fresh.rightMargin, 1016000);
    EXPECT_EQ(fresh.imageSpacing, 1270000);
    EXPECT_EQ(fresh.minUtilization, 25);
    EXPECT_EQ(fresh.maxUtilization, 90);

    CPanelImageList images;
    images.push_back(Image(nullptr, kInch, kInch, {}));
    images.push_back(Image(nullptr, 3 * kInch, 2 * kInch, {}));
    images.push_back(Image(nullptr, 5 * kInch, 5 * kInch, {}));
    // The 5 by 5 inch image would be the largest, but hidden images are passed over. The 3 by 2
    // inch one is therefore the source of the values checked below.
    images[2]->Hidden = true;
    CImageLayout& l = images[1]->Layout;
    l.Type = LAYOUT_OFFSET;
    l.MarginEdge = true;
    l.OffsetX = 700;
    l.OffsetY = 600;
    l.TopMargin = 11;
    l.BottomMargin = 12;
    l.LeftMargin = 13;
    l.RightMargin = 14;
    l.MarginMinSpace = 15;
    tagPANELOPTPARMS p;
    // A value that no image supplies. InitFromImages must put it back to the default 25 instead of
    // keeping the 3.
    p.minUtilization = 3;
    p.InitFromImages(&images);
    EXPECT_TRUE(p.set);
    // MarginEdge was set on the chosen layout, and the result is a panel that is not symmetric,
    // with MarginMinSpace going into the symmetric spacing.
    EXPECT_FALSE(p.symmetric);
    EXPECT_EQ(p.symmetricSpacing, 15);
    EXPECT_EQ(p.topMargin, 11);
    EXPECT_EQ(p.rightMargin, 14);
    // Of the two offsets, 700 and 600, the smaller is taken. The minimum space layout below does
    // the same with 400 and 500.
    EXPECT_EQ(p.imageSpacing, 600);
    EXPECT_EQ(p.minUtilization, 25);
    l.Type = LAYOUT_MINIMUM_SPACE;
    l.MinSpaceX = 400;
    l.MinSpaceY = 500;
    p.InitFromImages(&images);
    EXPECT_EQ(p.imageSpacing, 400);
    l.Type = LAYOUT_MANUAL;
    p.InitFromImages(&images);
    // A manual layout has no single spacing to offer, so the default half inch is used and not the
    // 400 left from the call before.
    EXPECT_EQ(p.imageSpacing, 1270000);

    // No visible image: the defaults, set.
    for (auto& image : images)
        image->Hidden = true;
    tagPANELOPTPARMS none;
    none.topMargin = 1;
    none.InitFromImages(&images);
    EXPECT_TRUE(none.set);
    EXPECT_EQ(none.topMargin, 1524000);
    // A null list is accepted and treated like a list without visible images.
    none.InitFromImages(nullptr);
    EXPECT_TRUE(none.set);
}

TEST_F(PanelDataTest, PanelRectangleByOriginAndOriginNames)
{
    const struct {
        int origin;
        TRct<int> rect;
        const char* name;
    } cases[] = {
        {kPanelCenter, TRct<int>(99, 195, 101, 205), "Center"},
        {kPanelLowerLeft, TRct<int>(100, 200, 103, 210), "LowerLeft"},
        {kPanelLowerRight, TRct<int>(97, 200, 100, 210), "LowerRight"},
        {kPanelUpperLeft, TRct<int>(100, 190, 103, 200), "UpperLeft"},
        {kPanelUpperRight, TRct<int>(97, 190, 100, 200), "UpperRight"},
        {7, TRct<int>(100, 200, 103, 210), "LowerLeft"},
    };
    for (const auto& c : cases) {
        CPanelData record;
        // The odd width shows the rounding: half of 3 is 1, so around x = 100 the centred panel
        // runs from 99 to 101 and is one unit narrower than its size. With the other origins it
        // keeps the full 3.
        record.sizeX = 3;
        record.sizeY = 10;
        record.borderOffset = TPt<int>(100, 200);
        record.origin = c.origin;
        EXPECT_EQ(record.GetPanelRect(), c.rect) << c.name;
        EXPECT_STREQ(record.GetOriginName(), c.name);
        // The unknown origin 7 behaves as LowerLeft, so its name leads back to kPanelLowerLeft and
        // not to 7. It has to be left out of the round trip.
        if (c.origin <= kPanelUpperRight) {
            EXPECT_EQ(PanelOriginFromName(c.name), c.origin);
        }
    }
    // Names are matched with their exact case, and an empty or unknown name falls back to the
    // lower left corner.
    EXPECT_EQ(PanelOriginFromName(""), kPanelLowerLeft);
    EXPECT_EQ(PanelOriginFromName("upperleft"), kPanelLowerLeft);
}

TEST_F(PanelDataTest, UseBorderOnAnEmptiedBorderLayerRepairsTheRecord)
{
    CLayer* border = Border(TRct<int>(0, 0, 10 * kInch, 8 * kInch));
    ASSERT_TRUE(HasBorderOutline(m_design.get()));
    // The constructor looks at the design: a border outline exists, so the record starts by using
    // it and does not create one.
    CPanelData record(m_design.get());
    EXPECT_TRUE(record.useBorder);
    EXPECT_FALSE(record.createBorder);
    std::unique_ptr<CPolygon> outline = record.GetPanelOutline(m_design.get());
    ASSERT_NE(outline, nullptr);
    // The border's own outline (the draws' width around the rectangle), not the panel's 18 x 24.
    const TRct<int> e = outline->GetExtents();
    // The tolerance of 2540 units is the width of the draws, far less than the eight or sixteen
    // inches that separate this outline from the default panel.
    EXPECT_NEAR(e.x1, 0, 2540);
    EXPECT_NEAR(e.y1, 0, 2540);
    EXPECT_NEAR(e.x2, 10 * kInch, 2540);
    EXPECT_NEAR(e.y2, 8 * kInch, 2540);
    EXPECT_TRUE(record.useBorder);

    border->Clear(true);
    ASSERT_FALSE(HasBorderOutline(m_design.get()));
    // The offset makes the fallback recognisable: an 18 by 24 inch panel from its lower left
    // corner at -1 inch must run from -1 to 17 and from 0 to 24.
    record.borderOffset = TPt<int>(-kInch, 0);
    // GetPanelOutline changes the record as well as returning a shape. Finding no border, it swaps
    // the two flags and gives the panel rectangle.
    outline = record.GetPanelOutline(m_design.get());
    EXPECT_FALSE(record.useBorder);
    EXPECT_TRUE(record.createBorder);
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->IsClosed());
    // A closed polygon repeats its first corner at the end, so a rectangle counts five.
    ASSERT_EQ(outline->GetCount(), 5);
    const TPt<int> corners[5] = {{-kInch, 0}, {17 * kInch, 0}, {17 * kInch, 24 * kInch}, {-kInch, 24 * kInch}, {-kInch, 0}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(outline->GetCrn(i).Loc(), corners[i]) << i;

    // A swapped rectangle is put right; the empty one gives none.
    std::unique_ptr<CPolygon> swapped = RectToPolygon(TRct<int>(10, 20, 0, 0));
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(swapped->GetCrn(0).Loc(), TPt<int>(0, 0));
    EXPECT_EQ(swapped->GetCrn(2).Loc(), TPt<int>(10, 20));
    EXPECT_EQ(RectToPolygon(TRct<int>::Empty()), nullptr);
}

TEST_F(PanelDataTest, SpacingAreaAndUtilization)
{
    CPanelData record;
    record.sizeX = 10 * kInch;
    record.sizeY = 10 * kInch;
    CPanelBlock* a = Block("a.prdx", TRct<int>(-kInch, -kInch, kInch, kInch));
    CPanelBlock* b = Block("b.prdx", TRct<int>(-kInch, -kInch, kInch, kInch));
    record.images->push_back(Image(a, 2 * kInch, 2 * kInch, {{kInch, kInch}}));
    // The only image with one location.
    EXPECT_EQ(record.GetMinImageSpacing(*(*record.images)[0]), 0);
    // A second image 3 inches to the right (a 1-inch gap), one far above, one hidden touching.
    record.images->push_back(Image(b, 2 * kInch, 2 * kInch, {{4 * kInch, kInch}, {kInch, 8 * kInch}}));
    // This box spans 1 to 3 inches in x and the first image 0 to 2, so they overlap. While it is
    // hidden it must not count.
    record.images->push_back(Image(b, 2 * kInch, 2 * kInch, {{2 * kInch, kInch}}));
    (*record.images)[2]->Hidden = true;
    // The first image spans 0 to 2 inches and its neighbour starts at 3, which leaves the 1 inch.
    // The copy above starts at 7 inches and is farther off. Seen from the second image the answer
    // is the same.
    EXPECT_NEAR(record.GetMinImageSpacing(*(*record.images)[0]), kInch, 1);
    EXPECT_NEAR(record.GetMinImageSpacing(*(*record.images)[1]), kInch, 1);
    // Overlapping boxes: the exact distance, 0.
    (*record.images)[2]->Hidden = false;
    EXPECT_EQ(record.GetMinImageSpacing(*(*record.images)[0]), 0);
    (*record.images)[2]->Hidden = true;

    // The leading 4.0 makes the whole product a double. An inch squared is about 6.45e12 units,
    // far beyond an int.
    const double one = 4.0 * kInch * kInch;
    EXPECT_DOUBLE_EQ(record.GetImagesArea(), 3 * one);
    // Three visible copies of 4 square inches on a panel of 100 give 12, so utilisation is a
    // percentage.
    EXPECT_DOUBLE_EQ(record.GetUtilization(record.GetImagesArea()), 12.0);
    record.images.reset();
    EXPECT_EQ(record.GetImagesArea(), 0.0);
    // A missing shape gives the largest int, so it can never win when the smallest distance is
    // sought.
    EXPECT_EQ(PolygonDistance(nullptr, nullptr), INT_MAX);
}

TEST_F(PanelDataTest, AWorkingCopyGathersThePanelBlocksAndCopiesBack)
{
    CPanelBlock* placed = Block("boards/a.prdx", TRct<int>(-kInch, -kInch, kInch, kInch));
    CPanelBlock* unplaced = Block("b.prdx", TRct<int>(-kInch, -kInch, kInch, kInch));
    placed->GetImage().Layout.Type = LAYOUT_MANUAL;
    for (const TPt<int>& p : {TPt<int>(0, 0), TPt<int>(3 * kInch, 0)})
        ASSERT_NE(m_design->AddInstance(placed, CTransform(p, 0, false), p), nullptr);
    // The design takes over the record and SetPanelData returns a reference to the one stored, so
    // later changes through own reach the design.
    CPanelData& own = SetPanelData(*m_design, std::make_unique<CPanelData>(m_design.get()));
    own.sizeX = 7;
    own.origin = kPanelUpperLeft;
    own.toolingOffset = TPt<int>(1, 2);
    own.createBorder = false;  // no border outline: a working copy takes the flag as it is
    own.optParms.set = true;
    own.layerSets->Append(std::make_unique<CPanelLyrSet>("Vent")).robberBar = true;
    ASSERT_EQ(GetPanelData(*m_design), &own);

    CPanelData copy;
    // The images are gathered from the design's blocks and their instances. The panel values come
    // from own, apart from the optimiser settings, which stay unset in the copy.
    copy.LoadFrom(own, *m_design);
    EXPECT_EQ(copy.sizeX, 7);
    EXPECT_EQ(copy.origin, kPanelUpperLeft);
    EXPECT_EQ(copy.toolingOffset, TPt<int>(1, 2));
    EXPECT_FALSE(copy.useBorder);
    EXPECT_FALSE(copy.createBorder);
    EXPECT_FALSE(copy.optParms.set);
    ASSERT_TRUE(copy.layerSets);
    EXPECT_TRUE(copy.layerSets->SameAs(*own.layerSets));
    ASSERT_EQ(copy.images->size(), 2u);
    const CPanelImage& a = *(*copy.images)[0];
    EXPECT_EQ(a.FileName, "boards/a.prdx");
    EXPECT_EQ(a.Block, placed);
    EXPECT_TRUE(a.FromDesign);
    EXPECT_FALSE(a.Hidden);
    EXPECT_EQ(a.Layout.ManualLocations.size(), 2u);
    // A block without instances is still listed, but hidden, so it takes no part in spacing or
    // area and can be placed later.
    EXPECT_TRUE((*copy.images)[1]->Hidden);
    EXPECT_EQ((*copy.images)[1]->Block, unplaced);

    // Back into the design's record: the panel values, not the optimiser's.
    copy.sizeY = 9;
    // The copy's flag is off while the design's is on. If CopyTo carried the optimiser settings
    // along, the check on own below would fail.
    copy.optParms.set = false;
    copy.CopyTo(own);
    EXPECT_EQ(own.sizeY, 9);
    EXPECT_TRUE(own.optParms.set);
    EXPECT_EQ(own.images->size(), 2u);

    // A new record replaces the old.
    SetPanelData(*m_design, std::make_unique<CPanelData>());
    // The record is fetched anew from the design, because own refers to the one just replaced.
    EXPECT_EQ(GetPanelData(*m_design)->sizeY, 24 * kInch);
    m_design->Reset(0);
    EXPECT_EQ(GetPanelData(*m_design), nullptr);
}

TEST_F(PanelDataTest, KeyWordsAndYesNoLines)
{
    const struct {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"\t Size\t1, 2", "Size", "1, 2"}, {"Origin", "Origin", ""}, {"\tUseBorder\t\t Yes", "UseBorder", "Yes"}, {"", "", ""},
    };
    for (const auto& c : cases) {
        std::string line = c.line, key;
        // The string is both input and output: the keyword moves into key and the line keeps only
        // the value. Blanks and tabs before the key and between the two parts are dropped.
        SplitKeyWord(line, key);
        EXPECT_EQ(key, c.key) << c.line;
        EXPECT_EQ(line, c.value) << c.line;
    }
    // Both kinds of slash separate folders, whatever the platform. A path ending in one has an
    // empty file name.
    for (const auto& [path, name] : std::vector<std::pair<std::string, std::string>>{
             {"C:\\boards\\a.prdx", "a.prdx"}, {"/home/u/b.prdx", "b.prdx"}, {"c.prdx", "c.prdx"}, {"dir/", ""}})
        EXPECT_EQ(GetPathFileName(path), name) << path;
    tagLines lines("\t\tFlag\tYes\nFlag\tNo\nFlag\nOther\tYes\n");
    bool flag = false;
    EXPECT_TRUE(ReadYesNo(lines.Reader(), "Flag", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(ReadYesNo(lines.Reader(), "Flag", flag));
    EXPECT_FALSE(flag);
    // The calls share one position and each takes a line, matching or not. This one meets the key
    // without a value, the next a different key, and the last the end of the text. All three fail.
    EXPECT_FALSE(ReadYesNo(lines.Reader(), "Flag", flag));
    EXPECT_FALSE(ReadYesNo(lines.Reader(), "Flag", flag));
    EXPECT_FALSE(ReadYesNo(lines.Reader(), "Flag", flag));
}
// Placed outlines come closed from the images; the distances are those of the shapes.
TEST_F(PanelDataTest, ATurnedImageBesideAGridHasTheCornersGapAsItsSpacing)
{
    const int i = kInch;
    CPanelBlock* a = Block("a", TRct<int>(-2 * i, -3 * i / 2, 2 * i, 3 * i / 2));
    CPanelBlock* b = Block("b", TRct<int>(-i, -i / 2, i, i / 2));
    CPanelData record;
    record.images->push_back(Image(a, 4 * i, 3 * i, {{3 * i, 5 * i / 2}, {9 * i, 5 * i / 2}, {3 * i, 13 * i / 2}, {9 * i, 13 * i / 2}}));
    record.images->push_back(Image(b, 2 * i, i, {{6 * i, 9 * i}}));
    (*record.images)[1]->Layout.Locations[0].angle = 90000;
    // The turned 1 x 2 inch copy stands half an inch beside the upper copies' corners.
    EXPECT_NEAR(record.GetMinImageSpacing(*(*record.images)[0]), i / 2, 1);
    EXPECT_NEAR(record.GetMinImageSpacing(*(*record.images)[1]), i / 2, 1);
    // Location 2 is the copy centred at 3 by 6.5 inches. Its upper right corner is at 5 by 8, and
    // the turned copy begins at 5.5 by 8, which gives the half inch.
    const std::unique_ptr<CPolygon> upper = (*record.images)[0]->GetLocationOutline(2);
    const std::unique_ptr<CPolygon> turned = (*record.images)[1]->GetLocationOutline(0);
    ASSERT_TRUE(upper->IsClosed());
    ASSERT_TRUE(turned->IsClosed());
    EXPECT_NEAR(PolygonDistance(upper.get(), turned.get()), i / 2, 1);
    // Within the grid the lower copy ends at y = 4 inches and the upper one starts at 5. The
    // outline made inside the call lives until the statement ends, so passing its raw pointer is
    // enough.
    EXPECT_NEAR(PolygonDistance(upper.get(), (*record.images)[0]->GetLocationOutline(0).get()), i, 1);
}

// A manual image whose instances moved since its layout was stored is rebuilt from them with its
// placements: counted in the area and placed again as they stand when the copy is applied.
TEST_F(PanelDataTest, AManualImageRebuiltFromItsInstancesKeepsItsPlacements)
{
    CPanelBlock* block = Block("a.prdx", TRct<int>(-kInch, -kInch, kInch, kInch));
    CImageLayout& stored = block->GetImage().Layout;
    stored.Type = LAYOUT_MANUAL;
    // The stored layout knows one placement at 9 inches, where no instance will stand. It has to
    // lose against the three instances added below.
    stored.ManualLocations = {{9 * kInch, 0, 0, false, false}};
    stored.ManualCount = stored.ManualCopies = 1;
    const std::vector<tagImageLoc> at = {
        {0, 0, 0, false, false}, {3 * kInch, 0, 90000, false, false}, {0, 3 * kInch, 0, false, false}};
    for (const tagImageLoc& l : at)
        ASSERT_NE(m_design->AddInstance(block, CTransform(TPt<int>(l.x, l.y), l.angle, false), TPt<int>(l.x, l.y)), nullptr);
    CPanelData& own = SetPanelData(*m_design, std::make_unique<CPanelData>(m_design.get()));
    own.sizeX = own.sizeY = 10 * kInch;

    CPanelData copy;
    copy.LoadFrom(own, *m_design);
    ASSERT_EQ(copy.images->size(), 1u);
    const CImageLayout& layout = (*copy.images)[0]->Layout;
    EXPECT_EQ(layout.Type, LAYOUT_MANUAL);
    // The comparison covers positions, angles and order. Both lists have to match, as the area is
    // counted and the placements are made from the layout.
    EXPECT_EQ(layout.ManualLocations, at);
    EXPECT_EQ(layout.Locations, at);
    EXPECT_DOUBLE_EQ(copy.GetImagesArea(), 3 * 4.0 * kInch * kInch);

    ApplyPanelImages(*copy.images, m_design.get());
    // Still three instances: applying replaces those present and does not add a second set on top
    // of them.
    ASSERT_EQ(block->GetInstances().size(), at.size());
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_EQ(block->GetInstances()[i]->GetLocation(), TPt<int>(at[i].x, at[i].y)) << i;
        EXPECT_EQ(block->GetInstances()[i]->GetTransform().GetAngle(), at[i].angle) << i;
    }
}

TEST_F(PanelDataTest, ALayerMappingIsCopiedIntoEveryBlockOfTheImage)
{
    CPanelBlock* a = Block("a.prdx", TRct<int>(-kInch, -kInch, kInch, kInch));
    CPanelBlock* other = Block("b.prdx", TRct<int>(-kInch, -kInch, kInch, kInch));
    // Both images have a layer with number 2, so the different results below come from the mapping
    // alone.
    for (CPanelBlock* block : {a, other}) {
        CImageLyr layer;
        layer.number = 2;
        layer.name = "Top";
        block->GetImage().LayerMap.Add(layer);
    }
    // Maps panel layer 1 onto image layer 2. The copy then gives panel layer 5 the same image
    // layer, and -1 stands for a layer without a mapping.
    a->SetLayerMapping(1, 2);
    // Without a record nothing changes.
    CopyPanelLayerMapping(*m_design, 1, 5);
    EXPECT_EQ(a->ImageLayerOf(5), -1);
    SetPanelData(*m_design, std::make_unique<CPanelData>());
    CopyPanelLayerMapping(*m_design, 1, 5);
    EXPECT_EQ(a->ImageLayerOf(5), 2);
    // The other image maps nothing onto panel layer 1: it gets nothing.
    EXPECT_EQ(other->ImageLayerOf(5), -1);
}

TEST_F(PanelDataTest, AnOptimiserBlockWithoutItsEndLeavesTheSectionsEnd)
{
    // The margin line has too few numbers, so the rest of the block is skipped up to the next
    // $End. Here that is the section's own, and the Origin line before it is swallowed. Reading
    // must stop there, or it would run into the section that follows.
    tagLines lines("\tSize\t10, 20\n\t$PanelOptParms\n\t\tSymmetric\tYes, 0\n\t\tMargin\t1, 2\n\tOrigin\tCenter\n$End\n"
                   "$FootPrintLibrary\n");
    CPanelData record;
    EXPECT_TRUE(record.Read(lines.Reader()));
    EXPECT_FALSE(record.optParms.set);
    EXPECT_EQ(record.sizeX, 16);
    // The section's end was taken and nothing after it.
    EXPECT_EQ(lines.next, lines.lines.size() - 1);
}

// The distance is the shapes' own at every size, also below the polygon engine's sliver width.
TEST_F(PanelDataTest, PolygonDistanceHoldsForTinyAndLargeShapes)
{
    // The sizes run from a few units up to an inch and include the odd 15, so rounding in the
    // calculation shows up as well.
    for (const int s : {4, 10, 15, 20, 50, 1000, kInch}) {
        struct Case {
            TRct<int> other;
            double distance;
        } cases[] = {
            {TRct<int>(2 * s, 0, 3 * s, s), 1.0 * s},              // beside, one side apart
            {TRct<int>(0, 3 * s, s, 4 * s), 2.0 * s},              // above
            {TRct<int>(2 * s, 2 * s, 3 * s, 3 * s), s * std::sqrt(2.0)},  // corner to corner
            {TRct<int>(s, 0, 2 * s, s), 0.0},                      // touching
            {TRct<int>(s / 2, s / 2, 2 * s, 2 * s), 0.0},          // overlapping
            {TRct<int>(-s, -s, 2 * s, 2 * s), 0.0},                // holding it
        };
        // The shapes count as filled. In the last case the sides lie s apart, yet the distance is
        // 0 because one shape holds the other.
        const std::unique_ptr<CPolygon> a = RectToPolygon(TRct<int>(0, 0, s, s));
        for (const Case& c : cases) {
            const std::unique_ptr<CPolygon> b = RectToPolygon(c.other);
            // Corner distances are seldom whole: for s = 4 it is 5.66. One unit of tolerance
            // allows for the rounding. Each pair is measured in both directions, as the order of
            // the arguments must not matter.
            EXPECT_NEAR(PolygonDistance(a.get(), b.get()), c.distance, 1.0) << s << " to " << c.other.x1 << "," << c.other.y1;
            EXPECT_NEAR(PolygonDistance(b.get(), a.get()), c.distance, 1.0) << s << " from " << c.other.x1 << "," << c.other.y1;
        }
    }
    // A tiny shape beside a large one.
    const std::unique_ptr<CPolygon> dot = RectToPolygon(TRct<int>(0, 0, 8, 8));
    // The dot ends at x = 8 and the board starts at 40, so the gap is 32. The board reaches far
    // above and below the dot, so the nearest point lies on its side and not at a corner.
    const std::unique_ptr<CPolygon> board = RectToPolygon(TRct<int>(40, -kInch, kInch, kInch));
    EXPECT_NEAR(PolygonDistance(dot.get(), board.get()), 32, 1);
    EXPECT_EQ(PolygonDistance(dot.get(), nullptr), INT_MAX);
}
