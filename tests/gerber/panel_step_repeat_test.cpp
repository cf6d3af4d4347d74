// Panel images in the Gerber writer: every step-and-repeat pattern of the panel's instances gives
// one SR statement and the image's layer once, placed by the pattern's first instance and moved by
// the image's anchor offset; read back flattened, every flash stands at every instance.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "ReaderFixture.h"
#include "apertures/Aperture.h"
#include "geom/Polygon.h"
#include "io/gerber/GerberWriter.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "support/FakeImageDesigns.h"
#include "support/GerberDefinitions.h"
#include "support/Units.h"

namespace {

std::string SlurpFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int Occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

struct tagSTEPFLASH {
    TPt<int> at;
    int width;
    bool operator==(const tagSTEPFLASH&) const = default;
    bool operator<(const tagSTEPFLASH& o) const
    {
        return std::tie(at.x, at.y, width) < std::tie(o.at.x, o.at.y, o.width);
    }
};

std::ostream& operator<<(std::ostream& os, const tagSTEPFLASH& f)
{
    return os << "{" << f.at.x << "," << f.at.y << " w" << f.width << "}";
}

}  // namespace

class PanelStepRepeatTest : public GerberReaderTest {
protected:
    void SetUp() override
    {
        GerberReaderTest::SetUp();
        SetDesignLayers(&LayerTableDesignLayers());
        SetImageDesigns(&m_images);
        // The image: D10, a 0.010-inch circle of its own list, flashed at (0, 0) and (0.2, 0.1) on
        // its layer 0, which spans (-0.1, -0.1)-(0.3, 0.2): LowerLeft moves it by (0.1, 0.1).
        m_imageApertures = std::make_unique<CApertureList>(true);
        ASSERT_TRUE(m_imageApertures->SetShape(10, ApShapeRound, kInch / 100, kInch / 100, 0, 0));
        m_image = std::make_unique<CLayerTable>(m_imageApertures.get());
        m_image->Reset(0);
        m_image->InitAllLayers(false);
        ASSERT_TRUE(m_image->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        ASSERT_TRUE(m_image->GetLayer(0)->AddFlash(TPt<int>(kInch / 5, kInch / 10), 10, 0, 0, 0, false));
        m_block = new CPanelBlock(&Design());
        CImageLyr top;
        top.number = 0;
        top.extents = TRct<int>(-kInch / 10, -kInch / 10, 3 * kInch / 10, kInch / 5);
        m_block->GetImage().FileName = "board.prdx";
        m_block->GetImage().LayerMap.Add(top);
        m_block->SetLayerMapping(0, 0);
        ASSERT_TRUE(m_images.LoadInto(*m_block, *m_image));
        m_block->SetAnchorOffset(ANCHOR_LOWER_LEFT);
        ASSERT_EQ(m_block->GetOutlineOffset(), TPt<int>(kInch / 10, kInch / 10));
        Design().RegisterBlock(m_block);
        out = PlainOutputFormat();
        Layer(0)->LyrName.clear();
    }
    void TearDown() override
    {
        // The block goes before its design, the image's table before its aperture list.
        Design().RemoveBlock(m_block);
        m_image.reset();
        m_imageApertures.reset();
        SetImageDesigns(nullptr);
        SetDesignLayers(nullptr);
        GerberReaderTest::TearDown();
    }
    void Place(double x, double y)
    {
        const TPt<int> p(static_cast<int>(x * kInch), static_cast<int>(y * kInch));
        ASSERT_TRUE(Design().AddInstance(m_block, CTransform(p.x, p.y), p));
        m_places.push_back(p);
    }
    std::string Write()
    {
        const std::string path = Folder() + "/panel.gbr";
        CGerberWriter writer(out);
        EXPECT_TRUE(writer.WriteGerberLayer(Design(), 0, path));
        return SlurpFile(path);
    }
    // The text read onto layer 1 with step and repeat flattened into items: its flashes.
    std::vector<tagSTEPFLASH> ReadFlattened(const std::string& text)
    {
        format->formatFlags = (format->formatFlags | kFmtFlattenSR) & ~kFmtSRToCustoms;
        // Millimetres until the file says otherwise: the steps must not be read before the units.
        format->metric = 1;
        EXPECT_GT(Read(text, 1), 0);
        std::vector<tagSTEPFLASH> got;
        for (CDbItem* item : Items(1)) {
            if (item->GetType() != ITEM_FLASH)
                continue;
            const CAperture* ap = item->GetAperture(item->GetDCodeValue());
            got.push_back({item->GetLocation(), ap ? ap->GetWidth() : -1});
        }
        std::sort(got.begin(), got.end());
        return got;
    }
    // Both image flashes at every place, moved by the anchor offset.
    std::vector<tagSTEPFLASH> Expected(std::vector<tagSTEPFLASH> extra = {}) const
    {
        for (const TPt<int>& p : m_places)
            for (const TPt<int>& f : {TPt<int>(0, 0), TPt<int>(kInch / 5, kInch / 10)})
                extra.push_back({TPt<int>(p.x + f.x + kInch / 10, p.y + f.y + kInch / 10), kInch / 100});
        std::sort(extra.begin(), extra.end());
        return extra;
    }

    tagFILEFORMAT out;
    CFakeImageDesigns m_images;
    std::unique_ptr<CApertureList> m_imageApertures;
    std::unique_ptr<CLayerTable> m_image;
    CPanelBlock* m_block = nullptr;
    std::vector<TPt<int>> m_places;
};

TEST_F(PanelStepRepeatTest, AGridOfInstancesIsOneStepAndRepeat)
{
    for (double x : {1.0, 2.5})
        for (double y : {1.0, 3.0, 5.0})
            Place(x, y);
    const std::string text = Write();
    EXPECT_EQ(Occurrences(text, "%SRX2Y3I1.50000J2.00000*%"), 1) << text;
    // The image's flashes once; the layer's own part resets the step and repeat.
    EXPECT_EQ(Occurrences(text, "D3*"), 2) << text;
    EXPECT_NE(text.find("%SRX1Y1I0.0J0.0*%"), std::string::npos) << text;
    EXPECT_EQ(ReadFlattened(text), Expected()) << text;
}

TEST_F(PanelStepRepeatTest, ASingleCopyAfterAGridIsNotSteppedWithIt)
{
    // Two patterns of one image: a column of two and an instance of its own further right.
    Place(1, 1);
    Place(1, 2);
    Place(4, 1.5);
    const std::string text = Write();
    const size_t stepped = text.find("%SRX1Y2I0.00000J1.00000*%");
    ASSERT_NE(stepped, std::string::npos) << text;
    EXPECT_NE(text.find("%SRX1Y1I0.0J0.0*%", stepped), std::string::npos) << text;
    EXPECT_EQ(ReadFlattened(text), Expected()) << text;
}

TEST_F(PanelStepRepeatTest, ThePanelsOwnItemsFollowTheImagesUnstepped)
{
    // The panel's own D10 is a 0.050-inch square, the image's a 0.010-inch circle.
    ASSERT_TRUE(Apertures().SetShape(10, ApShapeSquare, kInch / 20, kInch / 20, 0, 0));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(8 * kInch, 8 * kInch), 10, 0, 0, 0, false));
    Place(1, 1);
    Place(2, 1);
    const std::string text = Write();
    EXPECT_EQ(ReadFlattened(text), Expected({{TPt<int>(8 * kInch, 8 * kInch), kInch / 20}})) << text;
}

TEST_F(PanelStepRepeatTest, ALayerTheImageDoesNotFeedHoldsNoImage)
{
    Place(1, 1);
    Place(2, 1);
    m_block->SetLayerMapping(-1, 0);
    const std::string text = Write();
    EXPECT_EQ(text.find("%SRX2"), std::string::npos) << text;
    EXPECT_EQ(Occurrences(text, "D3*"), 0) << text;
}

TEST_F(PanelStepRepeatTest, AnImageThatIsAPanelWritesItsOwnImagesAtEveryPlacement)
{
    // A middle design whose layer 0 holds nothing of its own but the image at two placements, at
    // (0, 0) and turned by 90 degrees at (1, 0); the panel places the middle design twice (and
    // the fixture's block nowhere).
    CApertureList middleApertures(true);
    CLayerTable middle(&middleApertures);
    middle.Reset(0);
    middle.InitAllLayers(false);
    auto* inner = new CPanelBlock(&middle);
    CImageLyr top;
    top.number = 0;
    top.extents = TRct<int>(-kInch / 10, -kInch / 10, 3 * kInch / 10, kInch / 5);
    inner->GetImage().FileName = "board.prdx";
    inner->GetImage().LayerMap.Add(top);
    inner->SetLayerMapping(0, 0);
    ASSERT_TRUE(m_images.LoadInto(*inner, *m_image));
    inner->SetAnchorOffset(ANCHOR_LOWER_LEFT);
    middle.RegisterBlock(inner);
    ASSERT_TRUE(middle.AddInstance(inner, CTransform(0, 0), TPt<int>(0, 0)));
    ASSERT_TRUE(middle.AddInstance(inner, CTransform(kInch, 0, 90000), TPt<int>(kInch, 0)));

    auto* outer = new CPanelBlock(&Design());
    CImageLyr whole;
    whole.number = 0;
    whole.extents = TRct<int>(0, 0, 2 * kInch, kInch);
    outer->GetImage().FileName = "middle.prdx";
    outer->GetImage().LayerMap.Add(whole);
    outer->SetLayerMapping(0, 0);
    ASSERT_TRUE(m_images.LoadInto(*outer, middle));
    Design().RegisterBlock(outer);
    for (int x : {2, 5})
        ASSERT_TRUE(Design().AddInstance(outer, CTransform(x * kInch, kInch), TPt<int>(x * kInch, kInch)));

    const std::string text = Write();
    EXPECT_EQ(Occurrences(text, "%SRX2Y1I3.00000J0.00000*%"), 1) << text;
    // Each image flash at (0.1, 0.1) + its place: turned, (0.2, 0.1) becomes (-0.1, 0.2).
    std::vector<tagSTEPFLASH> expected;
    for (int x : {2, 5})
        for (const TPt<int>& f : {TPt<int>(kInch / 10, kInch / 10), TPt<int>(3 * kInch / 10, kInch / 5),
                                  TPt<int>(kInch - kInch / 10, kInch / 10), TPt<int>(kInch - kInch / 5, 3 * kInch / 10)})
            expected.push_back({TPt<int>(x * kInch + f.x, kInch + f.y), kInch / 100});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ReadFlattened(text), expected) << text;
    // The outer block goes before the middle design; the inner one goes with it.
    Design().RemoveBlock(outer);
}

// The panel's apertures and each image's share the file's D-codes: every D-code is defined once,
// before its first use, an image's D-code that the panel (or another image) defines otherwise
// takes a free one, equal definitions share one; read back, every flash stands where it did.
TEST_F(PanelStepRepeatTest, EveryDCodeIsDefinedOnceBeforeItsFirstUse)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<tagSTEPFLASH>&)> setUp;
        int definitions;  // %ADD statements in the file
    };
    const TPt<int> own(8 * kInch, 8 * kInch);
    std::vector<std::unique_ptr<CApertureList>> lists;
    std::vector<std::unique_ptr<CLayerTable>> designs;
    std::vector<CPanelBlock*> blocks;
    const std::vector<Case> cases = {
        {"the panel's D10 unlike the image's",
         [&](std::vector<tagSTEPFLASH>& extra) {
             ASSERT_TRUE(Apertures().SetShape(10, ApShapeSquare, kInch / 20, kInch / 20, 0, 0));
             ASSERT_TRUE(Layer(0)->AddFlash(own, 10, 0, 0, 0, false));
             extra.push_back({own, kInch / 20});
         },
         2},
        {"the panel's D10 like the image's",
         [&](std::vector<tagSTEPFLASH>& extra) {
             ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, 0, 0));
             ASSERT_TRUE(Layer(0)->AddFlash(own, 10, 0, 0, 0, false));
             extra.push_back({own, kInch / 100});
         },
         1},
        {"a second image with a D10 of its own and the panel's D11",
         [&](std::vector<tagSTEPFLASH>& extra) {
             ASSERT_TRUE(Apertures().SetShape(11, ApShapeSquare, kInch / 20, kInch / 20, 0, 0));
             ASSERT_TRUE(Layer(0)->AddFlash(own, 11, 0, 0, 0, false));
             extra.push_back({own, kInch / 20});
             lists.push_back(std::make_unique<CApertureList>(true));
             ASSERT_TRUE(lists.back()->SetShape(10, ApShapeRound, kInch / 50, kInch / 50, 0, 0));
             ASSERT_TRUE(lists.back()->SetShape(11, ApShapeRound, kInch / 40, kInch / 40, 0, 0));
             designs.push_back(std::make_unique<CLayerTable>(lists.back().get()));
             CLayerTable& second = *designs.back();
             second.Reset(0);
             second.InitAllLayers(false);
             ASSERT_TRUE(second.GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
             ASSERT_TRUE(second.GetLayer(0)->AddFlash(TPt<int>(kInch / 10, 0), 11, 0, 0, 0, false));
             auto* block = new CPanelBlock(&Design());
             CImageLyr top;
             top.number = 0;
             top.extents = TRct<int>(0, 0, kInch / 10, kInch / 10);
             block->GetImage().FileName = "second.prdx";
             block->GetImage().LayerMap.Add(top);
             block->SetLayerMapping(0, 0);
             ASSERT_TRUE(m_images.LoadInto(*block, second));
             Design().RegisterBlock(block);
             blocks.push_back(block);
             for (int y : {4, 6}) {
                 const TPt<int> at(6 * kInch, y * kInch);
                 ASSERT_TRUE(Design().AddInstance(block, CTransform(at.x, at.y), at));
                 extra.push_back({at, kInch / 50});
                 extra.push_back({TPt<int>(at.x + kInch / 10, at.y), kInch / 40});
             }
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        designs.clear();  // each design before the aperture list it uses
        lists.clear();
        blocks.clear();
        m_places.clear();
        SetUp();
        std::vector<tagSTEPFLASH> extra;
        c.setUp(extra);
        Place(1, 1);
        Place(2, 1);
        Place(4, 1.5);
        const std::string text = Write();
        EXPECT_EQ(GerberDefinitionFaults(text), std::vector<std::string>()) << text;
        EXPECT_EQ(Occurrences(text, "%ADD"), c.definitions) << text;
        EXPECT_EQ(ReadFlattened(text), Expected(extra)) << text;
        for (CPanelBlock* b : blocks)
            Design().RemoveBlock(b);
        blocks.clear();
    }
}

TEST_F(PanelStepRepeatTest, AnImageTurnedDefinesItsTurnedApertureUnderAnotherDCode)
{
    // A rectangle of the image is defined as a turned macro for the turned copies: the two
    // definitions of the image's D11 take two D-codes.
    ASSERT_TRUE(m_imageApertures->SetShape(11, ApShapeRectangle, kInch / 50, kInch / 25, 0, 0));
    ASSERT_TRUE(m_image->GetLayer(0)->AddFlash(TPt<int>(kInch / 10, 0), 11, 0, 0, 0, false));
    for (int x : {1, 2})
        ASSERT_TRUE(Design().AddInstance(m_block, CTransform(x * kInch, kInch), TPt<int>(x * kInch, kInch)));
    for (int x : {1, 2})
        ASSERT_TRUE(Design().AddInstance(m_block, CTransform(x * kInch, 3 * kInch, 90000), TPt<int>(x * kInch, 3 * kInch)));
    const std::string text = Write();
    EXPECT_EQ(GerberDefinitionFaults(text), std::vector<std::string>()) << text;
    EXPECT_EQ(Occurrences(text, "%SRX2Y1I1.00000J0.00000*%"), 2) << text;
    std::vector<TPt<int>> got, expected;
    for (const tagSTEPFLASH& f : ReadFlattened(text))
        got.push_back(f.at);
    for (int x : {1, 2})
        for (const TPt<int>& f : {TPt<int>(0, 0), TPt<int>(kInch / 5, kInch / 10), TPt<int>(kInch / 10, 0)}) {
            const TPt<int> moved(f.x + kInch / 10, f.y + kInch / 10);
            expected.push_back(TPt<int>(x * kInch + moved.x, kInch + moved.y));
            expected.push_back(TPt<int>(x * kInch - moved.y, 3 * kInch + moved.x));
        }
    const auto byPlace = [](const TPt<int>& a, const TPt<int>& b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); };
    std::sort(got.begin(), got.end(), byPlace);
    std::sort(expected.begin(), expected.end(), byPlace);
    EXPECT_EQ(got, expected) << text;
}
