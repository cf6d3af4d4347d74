// The bitmap export's plan: image width and bands at a resolution, the band memory budget, batch
// file names by format, and the dialog model's format, file and OK checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/export/image/BitmapLayout.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/Heap.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace {

class BitmapLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        m_apertures->SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // The design was built on a pointer to the apertures. Members are destroyed in reverse
        // order, which would take the apertures first, so the design is released here, before them
        // and before the session is reset.
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    CLayer* Layer(int n) { return m_design->GetLayer(n); }
    // Gives a layer content and makes it visible. A failed ASSERT in here returns from this helper
    // only, so the calling test goes on.
    void Show(int n)
    {
        ASSERT_TRUE(Layer(n)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        Layer(n)->Visibility = 1;
    }
    std::string Folder() const { return m_folder.Path(); }

    std::unique_ptr<CLayerTable> m_design;

private:
    pxtest::TempFolder m_folder{"bitmap"};
    std::unique_ptr<CApertureList> m_apertures;
};

}  // namespace

TEST_F(BitmapLayoutTest, WindowWidthAndBands)
{
    Show(0);
    tagBITMAPLAYOUT layout;
    ASSERT_TRUE(
        ComputeBitmapLayout(*m_design, true, TRct<int>(0, 0, 2 * kInch, kInch), 100, int64_t(256) << 20, 0, layout));
    // Two inches at 100 DPI are 200 pixels, and the layout adds one.
    EXPECT_EQ(layout.width, 201);
    // 300 DPI, 1,000 pixels high (3.33 inches less half a pixel): 7 bands of 143.
    const int high = static_cast<int>((1000 - 0.5) / 300.0 * kInch);
    ASSERT_TRUE(ComputeBitmapLayout(*m_design, true, TRct<int>(0, 0, kInch, high), 300, int64_t(256) << 20, 0, layout));
    EXPECT_EQ(layout.bandCount, 7);
    EXPECT_EQ(layout.bandHeight, 143);
    // Bands are of equal height, so 1,000 rows in 7 bands round up to 143 each, and 7 x 143 =
    // 1,001.
    EXPECT_EQ(layout.Height(), 1001);
    ASSERT_EQ(layout.bands.size(), 7u);
    EXPECT_EQ(layout.bands[0].y1, 0);
    // A band starts where the one before it ends, which leaves no gap and no overlap between them.
    EXPECT_EQ(layout.bands[1].y1, layout.bands[0].y2);
    // One inch at 300 DPI is 301 pixels wide. At three bytes a pixel the estimate is 301 x 1,001 x
    // 3 = 903,903 bytes.
    EXPECT_EQ(layout.EstimatedBytes(), int64_t(301) * 1001 * 3);
}

TEST_F(BitmapLayoutTest, BandBudgetIsTheSmallerOfSettingAndMemory)
{
    Show(0);
    // The last two amounts passed are the available memory and the budget setting. A setting of 0
    // leaves memory as the only limit, so the final call has just 100 bytes for a row of 1,001
    // pixels.
    tagBITMAPLAYOUT layout;
    // 1,001 x 1,001 pixels at 1000 DPI need about 4 MB; a 1 MB budget gives at least 4 bands.
    ASSERT_TRUE(ComputeBitmapLayout(*m_design, true, TRct<int>(0, 0, kInch, kInch), 1000, int64_t(256) << 20,
                                    int64_t(1) << 20, layout));
    EXPECT_GE(layout.bandCount, 4);
    // The budget reckons with four bytes a pixel. A row takes 1,001 x 4 = 4,004 bytes, so at most
    // 261 rows fit into 1,048,576 bytes, and 1,001 rows need at least 4 bands.
    EXPECT_LE(int64_t(layout.bandHeight) * layout.width * 4, int64_t(1) << 20);
    // No memory for one row refuses.
    EXPECT_FALSE(ComputeBitmapLayout(*m_design, true, TRct<int>(0, 0, kInch, kInch), 1000, 100, 0, layout));
}

TEST_F(BitmapLayoutTest, NothingVisibleHasNoLayout)
{
    tagBITMAPLAYOUT layout;
    EXPECT_FALSE(
        ComputeBitmapLayout(*m_design, false, TRct<int>(0, 0, kInch, kInch), 100, int64_t(256) << 20, 0, layout));
    // No layer was shown in this test, so there is nothing to measure. The estimate reports this
    // as 0.
    EXPECT_EQ(EstimateBitmapSize(*m_design, false, TRct<int>(), 100), 0);
}

TEST_F(BitmapLayoutTest, BatchFileNames)
{
    Show(0);
    Show(2);
    tagBITMAPSETTINGS s;
    s.fileName = "/out/board.bmp";
    s.format = "BMP:Windows Bitmap";
    auto files = MakeBatchFileList(*m_design, s);
    ASSERT_EQ(files.size(), 2u);
    // The number in the name is the layer index plus one, so index 2 becomes L3, and layers that
    // are not visible get no file. The extension follows the format and replaces the one given.
    EXPECT_EQ(files[0].file, "/out/board_L1.BMP");
    EXPECT_EQ(files[1].file, "/out/board_L3.BMP");
    EXPECT_EQ(files[1].layer, 2);
    s.format = "JPEG:Joint Photographic Experts Group";
    EXPECT_EQ(MakeBatchFileList(*m_design, s)[0].file, "/out/board_L1.jpg");
    s.format = "PNG:Portable Network Graphic";
    EXPECT_EQ(MakeBatchFileList(*m_design, s)[0].file, "/out/board_L1.PNG");
}

TEST_F(BitmapLayoutTest, DialogFormatAndFile)
{
    tagBITMAPSETTINGS s;
    s.fileName = "/img/board.bmp";
    CExportBitmapModel model(s);
    EXPECT_TRUE(model.EstimateEnabled());
    model.ShowEstimate(12345 * 1024);
    EXPECT_EQ(model.sizeText, "12,345 KB");
    // Choosing a format rewrites the extension of the file name. Format 3 has no estimate, so the
    // size text shown before is cleared as well.
    model.ChooseFormat(3);
    EXPECT_EQ(model.values.fileName, "/img/board.tiff");
    EXPECT_FALSE(model.EstimateEnabled());
    EXPECT_TRUE(model.sizeText.empty());
    model.ChooseFormat(2);
    EXPECT_EQ(model.values.fileName, "/img/board.jpg");
    // This is the opposite direction: the extension of the chosen file selects the format, in
    // capitals too.
    model.ChooseFile("/x/photo.PNG");
    EXPECT_EQ(model.FormatIndex(), 1);
    model.ChooseFile("/x/photo.JPG");
    EXPECT_EQ(model.values.format, "JPEG:Joint Photographic Experts Group");
    // A file set through ChooseFile needs no question about replacing it. A name typed through
    // EditFile does, as the last part of the next test shows.
    EXPECT_FALSE(model.askBeforeReplacing);
}

TEST_F(BitmapLayoutTest, DialogOkChecks)
{
    tagBITMAPSETTINGS s;
    s.fileName = (std::filesystem::path(Folder()) / "board.bmp").string();
    s.batch = false;
    CExportBitmapModel model(s);
    // An estimate equal to the free space is refused; one byte less passes.
    EXPECT_FALSE(model.OnOK(1000, 1000, false));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
              "Bitmap file is to large for drive specified.\nIncrease available space or reduce DPI.");
    EXPECT_TRUE(model.OnOK(999, 1000, false));
    // An OnOK that passes also writes the file name to the settings.
    EXPECT_EQ(AppSettings().GetString(kExportBitmapSection, "Filename"), s.fileName);

    model.values.fileName.clear();
    // The free space is unknown here, which does not refuse by itself. The missing name does so
    // for a single file, while batch mode accepts it below.
    EXPECT_FALSE(model.OnOK(0, std::nullopt, false));
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "No output filename specified.");
    model.values.batch = true;
    EXPECT_TRUE(model.OnOK(0, std::nullopt, false));

    model.values.fileName = "x.bmp";
    model.EditFile("x.bmp");
    // The answer must be queued before OnOK asks its question. No keeps the existing file and
    // refuses the OK.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(model.OnOK(0, std::nullopt, true));
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "File already exists.\nDo you want to replace it?");
}

TEST(BitmapDisk, FreeSpaceOfAFolder)
{
    EXPECT_TRUE(FreeDiskSpace("/tmp").has_value());
    // A folder that does not exist gives an empty optional, the same value that OnOK takes for
    // unknown free space.
    EXPECT_FALSE(FreeDiskSpace("/no/such/folder/here").has_value());
    EXPECT_GT(AvailableMemoryBytes(), 0);
}
