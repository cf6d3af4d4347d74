// Printing the view: the job's pages, a page drawn into its own target with the print rectangle
// fitted to it, and the screen's view left as it was.
#include "ViewFixture.h"
#include "view/LayerDraw.h"
#include "view/ViewPrint.h"

using namespace viewtest;

class ViewPrintTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Define(10, ApShapeRound, 8000);
        CLayer* l = Layer(1, kIndexRed);
        ASSERT_TRUE(l->AddFlash(TPt<int>(10000, 10000), 10, 0, 0, 0, false));
        l->GetExtents(true);
        GetDesignEnv().ActiveLayer = 1;
    }
    static tagPRINTDEVICE Device()
    {
        tagPRINTDEVICE d;
        d.widthMm = 254;
        d.heightMm = 127;
        d.ppiX = d.ppiY = 100;
        d.resX = 1000;
        d.resY = 500;
        return d;
    }
};

TEST_F(ViewPrintTest, AJobPrintsTheViewAsOnePageAndEndsAsItBegan)
{
    EXPECT_EQ(BeginViewPrinting(Device(), false, 0), 0) << "no current page: nothing starts";
    EXPECT_FALSE(PrintState().printing);

    EXPECT_EQ(BeginViewPrinting(Device(), false, 1), 1);
    const tagPRINTSTATE& p = PrintState();
    EXPECT_TRUE(p.printing);
    EXPECT_FALSE(p.preview);
    EXPECT_DOUBLE_EQ(p.pageWidthIn, 10.0);
    EXPECT_DOUBLE_EQ(p.pageHeightIn, 5.0);
    EXPECT_EQ(p.resX, 1000);
    EXPECT_EQ(p.rect, TRct<int>(0, 0, 64000, 64000)) << "the view window prints";
    int column = -1, row = -1;
    EXPECT_TRUE(GetPageTile(1, column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    EXPECT_FALSE(GetPageTile(2, column, row));
    EXPECT_FALSE(GetPageTile(0, column, row));
    EndViewPrinting();
    EXPECT_FALSE(PrintState().printing);
    EXPECT_EQ(PrintState().target, nullptr);
}

TEST_F(ViewPrintTest, APageFitsThePrintRectangleAndLeavesTheScreenViewAlone)
{
    // What the screen shows of (0, 0)-(32,000, 32,000) in 64 x 64 pixels.
    Show(TRct<int>(0, 0, 32000, 32000));
    Port().Fill(0);
    PaintView(m_table.get(), Port(), nullptr);
    ASSERT_EQ(Port().Pixel(20, 43), kRed);
    const TRct<int> window = ViewWindow();
    const double scale = ViewScale();
    Show(TRct<int>(0, 0, 64000, 64000));

    // The same rectangle printed on a page of the same size gives the same picture.
    const TRct<int> rect(0, 0, 32000, 32000);
    SetPrintRect(&rect);
    ASSERT_EQ(BeginViewPrinting(Device(), true, 1), 1);
    EXPECT_TRUE(PrintState().preview);
    CRecordingDrawPort page(64, 64, kWhite);
    ASSERT_TRUE(PrintViewPage(page, CRect(0, 0, 64, 64), 1));
    int differ = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            differ += page.Pixel(x, y) != Port().Pixel(x, y);
    EXPECT_EQ(differ, 0);
    // A page of half the size: the rectangle fitted at half the scale.
    CRecordingDrawPort half(32, 32, kWhite);
    ASSERT_TRUE(PrintViewPage(half, CRect(0, 0, 32, 32), 1));
    EXPECT_EQ(half.Pixel(10, 21), kRed);
    EXPECT_EQ(half.Pixel(30, 2), kBlack) << "the view's background";
    EXPECT_FALSE(PrintViewPage(page, CRect(0, 0, 64, 64), 2));
    EndViewPrinting();
    SetPrintRect(nullptr);

    EXPECT_EQ(ViewWindow(), TRct<int>(0, 0, 64000, 64000)) << "the screen's view is as it was";
    EXPECT_NE(ViewWindow(), window);
    EXPECT_DOUBLE_EQ(ViewScale(), 0.001);
    EXPECT_NE(ViewScale(), scale);
    EXPECT_EQ(CurrentViewWindow(), m_window);
    EXPECT_EQ(ViewStateRecord().client, CRect(0, 0, 64, 64));
}

TEST_F(ViewPrintTest, NothingToPrintWithoutADesignOrWithAnEmptyRectangle)
{
    const TRct<int> flat(0, 0, 0, 5000);
    SetPrintRect(&flat);
    EXPECT_EQ(BeginViewPrinting(Device(), false, 1), 0);
    EndViewPrinting();
    SetPrintRect(nullptr);
    GetDesignEnv().DesignLoaded = 0;
    EXPECT_EQ(BeginViewPrinting(Device(), false, 1), 0);
    CRecordingDrawPort page(10, 10, 0);
    EXPECT_FALSE(PrintPage(page, CRect(0, 0, 10, 10), 0, 0, 1));
    EndViewPrinting();
}
