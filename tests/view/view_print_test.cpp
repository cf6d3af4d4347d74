// Printing the design: the pages an area takes at the print scale (tiles, batch sets, fitted), the
// page frame and title line, the colours and background for the printer, a page drawn at the
// device's pixels, and the screen's view and the design as they were after the job.
#include <cstdint>
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "appsvc/Messages.h"
#include "appsvc/PrintSettings.h"
#include "io/export/TitleText.h"
#include "platform/UiPort.h"
#include "support/Units.h"
#include "view/LayerDraw.h"
#include "view/ViewPrint.h"

using namespace viewtest;

namespace {

int Shown(const std::string& text)
{
    int n = 0;
    for (const auto& m : HeadlessUiPort().Messages())
        n += m.request.text == text;
    return n;
}

}  // namespace

class ViewPrintTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        HeadlessUiPort().Clear();
        Define(10, ApShapeRound, 8000);
        CLayer* l = Layer(1, kIndexRed);
        ASSERT_TRUE(l->AddFlash(TPt<int>(10000, 10000), 10, 0, 0, 0, false));
        l->GetExtents(true);
        GetDesignEnv().ActiveLayer = 1;
        PrintSettingsInForce().flags = kPrintColor | kPrintBackground;
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        ViewTest::TearDown();
    }
    // A page of w x h inches at the given pixels per inch.
    static tagPRINTDEVICE Device(double w = 10, double h = 5, int ppi = 100)
    {
        tagPRINTDEVICE d;
        d.widthMm = static_cast<int>(std::lround(w * 25.4));
        d.heightMm = static_cast<int>(std::lround(h * 25.4));
        d.ppiX = d.ppiY = ppi;
        d.resX = static_cast<int>(std::lround(w * ppi));
        d.resY = static_cast<int>(std::lround(h * ppi));
        return d;
    }
    // The job's page (in)
    static void Page(double w, double h)
    {
        tagPRINTSTATE& p = PrintState();
        p.pageWidthIn = w;
        p.pageHeightIn = h;
        p.ppiX = p.ppiY = 100;
        p.resX = static_cast<int>(w * 100);
        p.resY = static_cast<int>(h * 100);
    }
};

TEST_F(ViewPrintTest, AnAreaIsTiledAtThePrintScaleWithTheOverlapAndItsOuterEdgesFlagged)
{
    // 10 x 4 inches on pages of 8 x 10 at scale 1 with half an inch of overlap.
    tagPRINTSETTINGS s;
    s.overlap = kInch / 2;
    const TRct<int> area(0, 0, 10 * kInch, 4 * kInch);
    const std::vector<tagPRINTPAGE> pages = LayoutPrintPages(8LL * kInch, 10LL * kInch, s.overlap, area, s);
    ASSERT_EQ(pages.size(), 2u);
    const int m = kInch / 10;
    EXPECT_EQ(pages[0].window, TRct<int>(-m, -m, 8 * kInch + m, 4 * kInch + m));
    EXPECT_EQ(pages[1].window, TRct<int>(7 * kInch + kInch / 2 - m, -m, 10 * kInch + m, 4 * kInch + m));
    EXPECT_EQ(pages[0].edges, kPageEdgeLeft | kPageEdgeTop | kPageEdgeBottom);
    EXPECT_EQ(pages[1].edges, kPageEdgeRight | kPageEdgeTop | kPageEdgeBottom);

    // Window and Center together: no margin.
    s.Set(kPrintWindow | kPrintCenter, true);
    EXPECT_EQ(LayoutPrintPages(8LL * kInch, 10LL * kInch, 0, TRct<int>(0, 0, kInch, kInch), s)[0].window,
              TRct<int>(0, 0, kInch, kInch));
}

// A further page is made only where the pages before it do not reach the area's far edge: an
// area that fits the page takes one page whatever the overlap, one a unit wider two, and the
// last page reaches the edge (8 inch pages stepping by 7.5).
TEST_F(ViewPrintTest, APageIsAddedOnlyWhereThePagesBeforeItDoNotReachTheEdge)
{
    tagPRINTSETTINGS s;
    s.overlap = kInch / 2;
    const int m = kInch / 10;
    struct Case {
        int width, height;
        std::size_t columns, rows;
    } const cases[] = {
        {8 * kInch - 1, kInch, 1, 1},
        {8 * kInch, kInch, 1, 1},
        {8 * kInch + 1, kInch, 2, 1},
        {15 * kInch + kInch / 2, kInch, 2, 1},
        {15 * kInch + kInch / 2 + 1, kInch, 3, 1},
        {kInch, 10 * kInch, 1, 1},
        {kInch, 10 * kInch + 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const TRct<int> area(0, 0, c.width, c.height);
        const std::vector<tagPRINTPAGE> pages = LayoutPrintPages(8LL * kInch, 10LL * kInch, s.overlap, area, s);
        ASSERT_EQ(pages.size(), c.columns * c.rows);
        EXPECT_EQ(pages.back().window.x2, c.width + m);
        EXPECT_EQ(pages.back().window.y2, c.height + m);
        EXPECT_EQ(CountAreaPages(8, 10, area, s), static_cast<long long>(pages.size()));
    }
}

// The page is turned only when the area takes fewer pages so: a wide board on an upright page.
TEST_F(ViewPrintTest, ATurnedPageIsWantedOnlyWhenItTakesFewerPages)
{
    struct Case {
        const char* name;
        double pageWidth, pageHeight;
        int width, height;
        double scale;
        std::uint32_t flags;
        bool turned;
    } const cases[] = {
        {"wide area, upright page", 8, 10, 9 * kInch, 5 * kInch, 1, 0, true},
        {"tall area, upright page", 8, 10, 5 * kInch, 9 * kInch, 1, 0, false},
        {"tall area, wide page", 10, 8, 5 * kInch, 9 * kInch, 1, 0, true},
        {"fits either way", 8, 10, 7 * kInch, 7 * kInch, 1, 0, false},
        {"too large either way", 8, 10, 30 * kInch, 30 * kInch, 1, 0, false},
        {"fits at half scale", 8, 10, 9 * kInch, 5 * kInch, 0.5, 0, false},
        {"fitted to the page", 8, 10, 9 * kInch, 5 * kInch, 1, kPrintFitToPage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagPRINTSETTINGS s;
        s.scale = c.scale;
        s.flags = c.flags;
        EXPECT_EQ(TurnedPageTakesFewer(c.pageWidth, c.pageHeight, TRct<int>(0, 0, c.width, c.height), s), c.turned);
    }
    // The title line of Border takes its height off the page.
    tagPRINTSETTINGS s;
    const TRct<int> tall(0, 0, 5 * kInch, 9 * kInch + 9 * kInch / 10);
    EXPECT_EQ(CountAreaPages(8, 10, tall, s), 1);
    s.addBorder = true;
    EXPECT_EQ(CountAreaPages(8, 10, tall, s), 2);
}

TEST_F(ViewPrintTest, MoreThanSixtyFourPagesAreRefusedWithAWarning)
{
    tagPRINTSETTINGS s;
    // 65 columns of one page each.
    const TRct<int> area(0, 0, 65 * kInch - 1, kInch / 2);
    EXPECT_TRUE(LayoutPrintPages(kInch, kInch, 0, area, s).empty());
    EXPECT_EQ(Shown("Too many pages to continue."), 1);
    EXPECT_EQ(LayoutPrintPages(kInch, kInch, 0, TRct<int>(0, 0, 64 * kInch - 1, kInch / 2), s).size(), 64u);
    // An overlap as large as the page would never end: refused the same way.
    EXPECT_TRUE(LayoutPrintPages(kInch, kInch, kInch, TRct<int>(0, 0, 2 * kInch, kInch), s).empty());
    EXPECT_EQ(Shown("Too many pages to continue."), 2);

    // The job then prints nothing.
    PrintSettingsInForce().scale = 1000;
    const TRct<int> big(0, 0, 20 * kInch, kInch);
    SetPrintRect(&big);
    EXPECT_EQ(BeginViewPrinting(Device(1, 1), false, 1), 0);
    EndViewPrinting();
    SetPrintRect(nullptr);
}

TEST_F(ViewPrintTest, BatchModePrintsEachPrintableLayersSetOfPages)
{
    for (int n : {2, 3}) {
        CLayer* l = Layer(n, kIndexGreen);
        ASSERT_TRUE(l->AddFlash(TPt<int>(10000 * n, 10000), 10, 0, 0, 0, false));
    }
    // An empty visible layer does not print.
    Layer(4, kIndexBlue);
    EXPECT_EQ(CountPrintLayers(), 3);
    EXPECT_EQ(GetPrintLayer(1), 2);
    EXPECT_EQ(GetPrintLayer(3), -1);

    tagPRINTSETTINGS& s = PrintSettingsInForce();
    s.Set(kPrintBatch, true);
    s.scale = 100;  // pages of 25 mm show 25,000 units of design: two columns
    const TRct<int> area(0, 0, 30000, 2540);
    SetPrintRect(&area);
    ASSERT_EQ(BeginViewPrinting(Device(1, 1), false, 1), 6);
    EXPECT_EQ(PagesPerLayer(), 2);
    int index = -1, layer = -1;
    ASSERT_TRUE(MapPrintPage(4, index, layer));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(layer, 2) << "page 4: the second page of the second printable layer";
    EXPECT_FALSE(MapPrintPage(7, index, layer));
    EndViewPrinting();

    // Fitted: one page per printable layer, each at the scale that fits its layer.
    s.Set(kPrintFitToPage, true);
    ASSERT_EQ(BeginViewPrinting(Device(10, 10), false, 1), 3);
    ASSERT_TRUE(MapPrintPage(3, index, layer));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(layer, 3);
    EndViewPrinting();
    SetPrintRect(nullptr);
}

TEST_F(ViewPrintTest, FitToPageScalesTheAreaWithItsMarginAndOverlapAndCentresIt)
{
    tagPRINTSETTINGS& s = PrintSettingsInForce();
    s.Set(kPrintFitToPage, true);
    s.overlap = kInch / 10;
    const TRct<int> area(0, 0, 4 * kInch, 2 * kInch);
    SetPrintRect(&area);
    ASSERT_EQ(BeginViewPrinting(Device(10, 10), false, 1), 1);
    const tagPRINTPAGE page = PrintPages().front();
    // w = 4.2 + 0.1 inches, h = 2.2 + 0.1: the width decides.
    EXPECT_FLOAT_EQ(static_cast<float>(page.scale), static_cast<float>(10.0 / 4.3));
    EXPECT_EQ(page.edges, 15);
    EXPECT_EQ(page.window.x1, -kInch / 10);
    EXPECT_EQ(page.window.x2, 4 * kInch + kInch / 10);
    EndViewPrinting();

    // Centred: the spare height is split above and below.
    s.Set(kPrintCenter, true);
    ASSERT_EQ(BeginViewPrinting(Device(10, 10), false, 1), 1);
    const tagPRINTPAGE centred = PrintPages().front();
    const long long w = 43LL * kInch / 10, h = 23LL * kInch / 10;
    const long long dy = (w - h) / 2;  // a square page
    EXPECT_EQ(centred.window.y1, -kInch / 10 - dy);
    EXPECT_EQ(centred.window.y2, 2 * kInch + kInch / 10 + dy);
    EXPECT_EQ(centred.window.x1, -kInch / 10);
    EndViewPrinting();
    SetPrintRect(nullptr);
}

TEST_F(ViewPrintTest, ASinglePageCentresItsAreaOnThePage)
{
    tagPRINTSETTINGS& s = PrintSettingsInForce();
    s.Set(kPrintCenter, true);
    const TRct<int> area(0, 0, 2 * kInch, kInch);
    SetPrintRect(&area);
    ASSERT_EQ(BeginViewPrinting(Device(10, 5), false, 1), 1);
    const int m = kInch / 10;
    // The page's lower-left moves down by half the page left over: (x1 + 10 in - x2) / 2.
    EXPECT_EQ(PrintPages().front().window.x1, -m - (-m + 10 * kInch - (2 * kInch + m)) / 2);
    EXPECT_EQ(PrintPages().front().window.y1, -m - (-m + 5 * kInch - (kInch + m)) / 2);
    EndViewPrinting();
    SetPrintRect(nullptr);
}

TEST_F(ViewPrintTest, APageIsDrawnAtTheDevicesPixelsAndTheScreenViewIsLeftAlone)
{
    const TRct<int> screen = ViewWindow();
    const double screenScale = ViewScale();
    // A flash 8,000 units wide at (10,000, 10,000), printed at scale 1 on a page of 100 pixels per
    // inch: 2,540,000 / 100 = 25,400 units a pixel.
    const TRct<int> area(0, 0, 20000, 20000);
    SetPrintRect(&area);
    ASSERT_EQ(BeginViewPrinting(Device(2, 1), false, 1), 1);
    EXPECT_TRUE(PrintState().printing);
    CRecordingDrawPort page(200, 100, kWhite);
    ASSERT_TRUE(PrintViewPage(page, 1));
    // The page's lower-left corner is the area's less the tenth of an inch (10 pixels).
    EXPECT_EQ(page.Pixel(10, 99 - 10), kRed) << "the flash a little right of and above the corner";
    EXPECT_EQ(page.Pixel(150, 20), kBlack) << "the design's background with Color and Background";
    EXPECT_FALSE(PrintViewPage(page, 2));
    EndViewPrinting();
    SetPrintRect(nullptr);
    EXPECT_FALSE(PrintState().printing);
    EXPECT_EQ(PrintState().target, nullptr);
    EXPECT_EQ(ViewWindow(), screen);
    EXPECT_DOUBLE_EQ(ViewScale(), screenScale);
    EXPECT_EQ(CurrentViewWindow(), m_window);
    EXPECT_EQ(ViewStateRecord().client, CRect(0, 0, 64, 64));
}

TEST_F(ViewPrintTest, WithoutColorTheLayersPrintBlackOnWhiteAndTheDesignGetsItsColoursBack)
{
    tagPRINTSETTINGS& s = PrintSettingsInForce();
    s.flags = 0;
    GetDesignEnv().Grid.GridVisible = 1;
    const TRct<int> area(0, 0, 20000, 20000);
    SetPrintRect(&area);
    ASSERT_EQ(BeginViewPrinting(Device(2, 1), false, 1), 1);
    EXPECT_EQ(m_table->GetLayer(1)->FlashColor, static_cast<uint32_t>(kIndexBlack));
    EXPECT_EQ(GetDesignEnv().BkColor, kIndexWhite);
    EXPECT_EQ(GetDesignEnv().Grid.GridVisible, 0);
    CRecordingDrawPort page(200, 100, kWhite);
    ASSERT_TRUE(PrintViewPage(page, 1));
    EXPECT_EQ(page.Pixel(10, 89), kBlack);
    EXPECT_EQ(page.Pixel(150, 20), kWhite) << "no background without Color";
    EndViewPrinting();
    SetPrintRect(nullptr);
    EXPECT_EQ(m_table->GetLayer(1)->FlashColor, static_cast<uint32_t>(kIndexRed));
    EXPECT_EQ(GetDesignEnv().BkColor, kIndexBlack);
    EXPECT_EQ(GetDesignEnv().Grid.GridVisible, 1);

    // Sketch and overlay come from the settings for the job only.
    s.Set(kPrintSketch | kPrintOverlay, true);
    SetPrintRect(&area);
    ASSERT_EQ(BeginViewPrinting(Device(2, 1), false, 1), 1);
    EXPECT_EQ(GetDesignEnv().SketchMode, 1);
    EXPECT_EQ(GetDesignEnv().OverlayMode, 1);
    EndViewPrinting();
    SetPrintRect(nullptr);
    EXPECT_EQ(GetDesignEnv().SketchMode, 0);
    EXPECT_EQ(GetDesignEnv().OverlayMode, 0);
}

TEST_F(ViewPrintTest, TheBorderFramesOnlyOuterEdgesAndTheBottomLeftPageCarriesTheTitle)
{
    tagPRINTSETTINGS& s = PrintSettingsInForce();
    s.flags = kPrintColor;  // on white paper
    s.addBorder = true;
    s.borderText = "$PROG $LAYERNAME";
    s.scale = 50;  // two pages across
    const TRct<int> area(0, 0, 60000, 10000);
    SetPrintRect(&area);
    ASSERT_EQ(BeginViewPrinting(Device(1, 1, 144), false, 1), 2);
    // The title takes 10 points (20 pixels at 144 per inch) and a sixteenth of an inch (9) off.
    EXPECT_EQ(PrintTitleHeight(), 20);
    const int bottom = 144 - 29 - 1;
    std::vector<std::string> texts;
    for (int pageNo : {1, 2}) {
        CRecordingDrawPort page(144, 144, kWhite);
        ASSERT_TRUE(PrintViewPage(page, pageNo));
        const bool first = pageNo == 1;
        EXPECT_EQ(page.Pixel(0, 50) == kBlack, first) << pageNo << ": the left edge only on the left page";
        EXPECT_EQ(page.Pixel(143, 50) == kBlack, !first) << pageNo;
        EXPECT_EQ(page.Pixel(70, 0), kBlack) << pageNo << ": the top edge on both";
        EXPECT_EQ(page.Pixel(70, bottom), kBlack) << pageNo;
        for (const DrawCall& c : page.Calls())
            if (c.kind == DrawCallKind::Text)
                texts.push_back(c.text);
    }
    EXPECT_EQ(texts, std::vector<std::string>{"Pradelix L2:" + std::string(m_table->GetLayer(1)->GetName())})
        << "one layer shown: the title names it";
    EndViewPrinting();
    SetPrintRect(nullptr);
}

TEST_F(ViewPrintTest, TheWholeDesignPrintsUnlessWindowOrScreenAndTheViewComesBack)
{
    Show(TRct<int>(0, 0, 1000, 1000));
    const TRct<int> before = ViewWindow();
    const TRct<int> whole = PrintDesignArea();
    EXPECT_TRUE(whole.x1 <= 6000 && whole.x2 >= 14000) << "the design's limits";
    EXPECT_NE(ViewWindow(), before);
    RestoreAfterPrinting();
    EXPECT_EQ(ViewWindow(), before);

    PrintSettingsInForce().Set(kPrintScreen, true);
    EXPECT_EQ(PrintDesignArea(), before) << "what the screen shows";
    RestoreAfterPrinting();
}

TEST_F(ViewPrintTest, NothingToPrintWithoutADesignOrWithAnEmptyRectangle)
{
    const TRct<int> flat(0, 0, 0, 5000);
    SetPrintRect(&flat);
    EXPECT_EQ(BeginViewPrinting(Device(), false, 1), 0);
    EndViewPrinting();
    SetPrintRect(nullptr);
    EXPECT_EQ(BeginViewPrinting(Device(), false, 0), 0) << "no current page: nothing starts";
    GetDesignEnv().DesignLoaded = 0;
    EXPECT_EQ(BeginViewPrinting(Device(), false, 1), 0);
    CRecordingDrawPort page(10, 10, 0);
    EXPECT_FALSE(PrintViewPage(page, 1));
    EndViewPrinting();
}

TEST(TitleTextTest, FieldsExpandInTableOrderAndAStrayDollarIsDropped)
{
    tagTITLECONTEXT c;
    c.designPath = "/boards/alpha.prdx";
    c.version = "16.9.1";
    c.currentFolder = "/work";
    c.now = 0;
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"$DESIGN", "alpha.prdx"},
        {"$DESIGNUPPERCASE", "ALPHA.PRDX"},
        {"$$DESIGN", "alpha.prdx"},
        {"$1x", "1x"},
        {"$PROG $VERSION", "Pradelix 16.9.1"},
        {"$SCALE", "1:1"},
        {"$CURRENTFOLDER/x", "/work/x"},
        {"$LAYERNAME", "Multi-Layer"},
        {"$LAYERNAMENODECORATE", "Multi-Layer"},
        {"end$", "end"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ExpandTitleText(k.text, nullptr, -1, 0, c), k.expected) << k.text;
    EXPECT_EQ(ExpandTitleText("$SCALE", nullptr, -1, 2.5, c), "2.5:1");
    // TIME directly followed by DATE: both.
    const std::string both = ExpandTitleText("$TIMEDATE", nullptr, -1, 1, c);
    EXPECT_EQ(both, ExpandTitleText("$TIME", nullptr, -1, 1, c) + ExpandTitleText("$DATE", nullptr, -1, 1, c));
    EXPECT_EQ(both.find("DATE"), std::string::npos);
}

TEST_F(ViewPrintTest, TheTitleNamesAValidLayerWithAndWithoutItsNumber)
{
    tagTITLECONTEXT c;
    CLayer* l = m_table->GetLayer(2);
    l->LyrName = "TOP";
    EXPECT_EQ(ExpandTitleText("$LAYERNAME", m_table.get(), 2, 1, c), "L3:TOP");
    EXPECT_EQ(ExpandTitleText("$LAYERNAMENODECORATE", m_table.get(), 2, 1, c), "TOP");
    EXPECT_EQ(ExpandTitleText("$LAYERNAME", m_table.get(), 9999, 1, c), "Multi-Layer");
}
