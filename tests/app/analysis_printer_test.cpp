// The analysis report printer on the offscreen platform: one page per error into the PDF file of a
// run without a display, the prompt line counting the pages, a text-only page for an error
// without a layer, the error's highlight alone on its picture, the print colours (asked for with
// Shift held), and the layers' colours and shown flags put back afterwards.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "QtWidgetsApp.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisPrintPage.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/AnalysisReportPrinter.h"
#include "app/ViewPrint.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/PdfPages.h"
#include "support/KeptPorts.h"
#include "support/TempFolder.h"
#include "view/Highlights.h"

namespace {

namespace fs = std::filesystem;

// The headless answers, keeping every prompt text shown.
class CPromptRecorder : public CHeadlessUiPort {
public:
    // Passes the text on first, so the headless port still behaves as usual, then keeps the job's
    // texts with their leading blanks cut. The substr position is valid because a text containing
    // "errors" has a character that is not a blank.
    void SetPromptText(std::string_view text) override
    {
        CHeadlessUiPort::SetPromptText(text);
        // The prompt line's own texts (the idle help) are not the job's.
        if (text.find("errors") != std::string_view::npos)
            prompts.emplace_back(text.substr(text.find_first_not_of(' ')));
    }
    std::vector<std::string> prompts;
};

// An error on a layer, or on none.
class CReportTestError final : public CAnalysisError {
public:
    // A layer of -1 makes an error without a layer: it reports no items, and -1 for position and
    // layer index.
    CReportTestError(int type, int layer) : CAnalysisError(type), m_layer(layer) {}
    // The caller owns the new object. It gets the type and the layer, not the extents set on this
    // one.
    CAnalysisError* Clone() const override { return new CReportTestError(m_type, m_layer); }
    int GetItemCount() const override { return m_layer >= 0 ? 1 : 0; }
    int GetItemPosition(int i) override { return i == 0 && m_layer >= 0 ? 0 : -1; }
    int GetLayerIndex(int i) override { return i == 0 ? m_layer : -1; }

private:
    int m_layer;
};

// The tests print from a layer table of the fixture's own, installed as the current one: layer 1
// is shown in colour 5 and holds one flash. Ports and the working folder are process-wide, so they
// are noted before they are changed and put back in TearDown.
class AnalysisPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_oldCwd = fs::current_path();
        // Files written under a relative name land in the temporary folder.
        fs::current_path(m_folder.Path());
        // Keep notes the present value through the getter, so it has to run before the setters are
        // used. The colour table is kept here on behalf of DefinePrintColours, which replaces it
        // in some tests.
        m_ports.Keep(DesignLayers, SetDesignLayers);
        m_ports.Keep(ColorTable, SetColorTable);
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        // Defines aperture 10, the one the flash below is drawn with.
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRound, 254000, 254000, 0, 0));
        CLayer* l = m_table->GetLayer(1);
        l->Visibility = 1;
        l->FlashColor = l->DrawColor = 5;
        ASSERT_TRUE(l->AddFlash(TPt<int>(1000000, 1000000), 10, 0, 0, 0, false));
        // The result is dropped; the call is there so that the layer's extents take in the flash
        // just added.
        l->GetExtents(true);
        GetDesignEnv().DesignLoaded = 1;
    }
    void TearDown() override
    {
        // First, because a test may have installed a port that lived on its own stack and is
        // already gone.
        SetUiPort(nullptr);
        // The session lets go of the table before the table is destroyed.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
        m_ports.Restore();
        // Left before m_folder is destroyed, as a folder that is some process's current one cannot
        // be removed on every platform.
        fs::current_path(m_oldCwd);
    }

    pxtest::TempFolder m_folder{"analysis-print"};
    pxtest::CKeptPorts m_ports;
    fs::path m_oldCwd;
    // Declared ahead of m_table, which is built on its address.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

}  // namespace

TEST_F(AnalysisPrinterTest, OnePagePerErrorIntoThePdfFile)
{
    // Two errors give two pages: the second has no layer to draw and still counts as a page and in
    // the prompt.
    CReportTestError onLayer(33, 1), withoutLayer(31, -1);
    onLayer.SetExtents(TRct<int>(900000, 900000, 1100000, 1100000));
    withoutLayer.SetExtents(TRct<int>(0, 0, 100, 100));
    CPromptRecorder port;
    SetUiPort(&port);
    CAnalysisReportPrinter printer;
    ASSERT_TRUE(printer.PrintErrors({&onLayer, &withoutLayer}));
    const fs::path pdf = HeadlessPrintPath();
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(PdfPageCount(pdf), 2);
    EXPECT_EQ(port.prompts, (std::vector<std::string>{"Printing 1 of 2 errors...", "Printing 2 of 2 errors..."}));
    // The layers are as they were.
    EXPECT_EQ(m_table->GetLayer(1)->Visibility, 1);
    EXPECT_EQ(m_table->GetLayer(1)->FlashColor, 5u);
    // Layer 0 was hidden before the job, so a page that showed layers for its picture must have
    // hidden it again.
    EXPECT_EQ(m_table->GetLayer(0)->Visibility, 0);
}

TEST_F(AnalysisPrinterTest, TheAnalysisPrintPortReachesThePrinter)
{
    CReportTestError error(46, 1);
    error.SetExtents(TRct<int>(900000, 900000, 1100000, 1100000));
    SetAnalysisPrinter(&ProgramAnalysisPrinter());
    EXPECT_TRUE(PrintAnalysisErrors({&error}));
    // Taking the printer away sets up the last check; the page count belongs to the first call.
    SetAnalysisPrinter(nullptr);
    EXPECT_EQ(PdfPageCount(HeadlessPrintPath()), 1);
    // Without the printer the port says so and prints nothing.
    EXPECT_FALSE(PrintAnalysisErrors({&error}));
}

namespace {

// An error of one or two layers whose highlight is its first layer's flash.
class CHighlightTestError final : public CAnalysisError {
public:
    // A second layer of -1 makes this a one-layer error, and a null item one that yields no
    // highlight. The item stays the layer's and is not deleted here.
    CHighlightTestError(int layer1, int layer2, CDbItem* item)
        : CAnalysisError(33), m_l1(layer1), m_l2(layer2), m_item(item)
    {}
    // The highlight table holds the address of m_list, so the entry must go before the list does.
    // The slot number alone is not enough, because the slot may have been given to another
    // highlight; the data pointer proves it is still this error's.
    ~CHighlightTestError() override
    {
        if (GetHighlightSlot() >= 0 && ViewHighlights().IsHighlightProcData(GetHighlightSlot(), &m_list))
            ViewHighlights().RemoveHighlightProc(GetHighlightSlot());
    }
    // The copy starts with an empty list of its own, so a highlight made for it is registered
    // under a different address.
    CAnalysisError* Clone() const override { return new CHighlightTestError(m_l1, m_l2, m_item); }
    int GetItemCount() const override { return m_l2 >= 0 ? 2 : 1; }
    int GetItemPosition(int) override { return 0; }
    int GetLayerIndex(int i) override { return i == 0 ? m_l1 : i == 1 ? m_l2 : -1; }
    // Can be called repeatedly: a slot that still carries this error's list is returned as it is,
    // and a second entry is not added. Without an item the answer is -1.
    int CreateHighlight() override
    {
        if (GetHighlightSlot() >= 0 && ViewHighlights().IsHighlightProcData(GetHighlightSlot(), &m_list))
            return GetHighlightSlot();
        if (!m_item)
            return -1;
        // Filled before its address is registered. It is a member and not a local because the
        // table goes on using the pointer after this method returns.
        m_list = {CDbSelectedItem{0, m_item->GetStoreSlot()}};
        SetHighlightSlot(ViewHighlights().AddHighlightProc(ViewHighlights().StandardProc(HighlightKind::ItemList),
                                                           &m_list, &DrcHighlightColor()));
        return GetHighlightSlot();
    }

private:
    int m_l1, m_l2;
    CDbItem* m_item;
    CDbSelectedList m_list;
};

// A global, because the highlight procedure is a plain function and is registered with null data;
// the test sets it to 0 before drawing.
int g_otherHighlightCalls = 0;
void CountOtherHighlight(void*, int, int, int) { ++g_otherHighlightCalls; }

// The colour has red in its lowest byte, so 0x0000FF is looked for as qRgb(255, 0, 0). Alpha is
// masked off and the match is exact, so blended edge pixels are not counted.
int CountPrintedPixels(const QImage& image, uint32_t bgr)
{
    const QRgb want =
        qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return n;
}

// The colours the pages use, in the session's table (empty in a test) and reached by name; palette
// colour 8 blue.
void DefinePrintColours()
{
    CColorTable& t = ProgramColors();
    const std::pair<const char*, uint32_t> colours[] = {
        {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0x0000FF}, {"green", 0x00FF00}, {"blue", 0xFF0000}};
    // The entries go to indexes 10 to 14 in the order listed: black 10, white 11, red 12, green
    // 13, blue 14. That is why palette colour 8, set to 14 below, is blue.
    int at = 10;
    for (const auto& [name, bgr] : colours)
        t.entries[static_cast<size_t>(at++)] = {std::string(name), true, bgr};
    t.palette[8] = 14;
    // Makes names and indexes resolve through this table; the fixture's kept ports undo it.
    SetColorTable(&ProgramColorTablePort());
}

// Shift held down.
class CShiftHeld final : public IUserInput {
public:
    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override {}
    bool PeekNext(tagINPUTMSG&) override { return false; }
    bool PeekDrawingWindowKey(tagINPUTMSG&) override { return false; }
    void RemoveDrawingWindowKey() override {}
    // The one answer that differs from an idle keyboard.
    unsigned ModifierKeys() override { return 1; }
};

}  // namespace

TEST_F(AnalysisPrinterTest, TheErrorIsTheOnlyHighlightOnItsPicture)
{
    CLayer* l = m_table->GetLayer(1);
    // The last slot is the flash that SetUp added.
    CDbItem* flash = l->GetSlot(l->GetSlotCount() - 1)->item;
    DefinePrintColours();
    const uint32_t highlight = ColorFromIndex(GetPaletteColor(8, true));
    // Its address is registered on the next line, so the entry has to be removed before this
    // variable goes out of scope, which the end of the test does.
    int otherColour = ColorIndexFromName("black");
    const int other = ViewHighlights().AddHighlightProc(CountOtherHighlight, nullptr, &otherColour);
    // Counted with the other highlight in and the error's own not yet made, so an equal count
    // afterwards means the page removed what it added.
    const int entries = CountHighlightProcs();
    CHighlightTestError error(1, -1, flash);
    error.SetExtents(TRct<int>(900000, 900000, 1100000, 1100000));
    const tagANALYSISPRINTPAGE page = BuildAnalysisPrintPage(error, *m_table, 0, "board.pxd");
    g_otherHighlightCalls = 0;
    const QImage picture = AnalysisErrorPicture(*m_table, error, page, 200, 120);
    ASSERT_FALSE(picture.isNull());
    // The picture has 200 by 120 pixels, 24000 in all; 100 is a low floor that shows a drawn area
    // and leaves the exact size open.
    EXPECT_GT(CountPrintedPixels(picture, highlight), 100) << "the error's flash in palette colour 8";
    EXPECT_EQ(g_otherHighlightCalls, 0) << "no other highlight on the printout";
    // The highlight made for the page is gone again; the other one is as it was.
    EXPECT_EQ(error.GetHighlightSlot(), -1);
    EXPECT_EQ(HighlightTable()[static_cast<size_t>(other)].enabled, 1);
    EXPECT_EQ(CountHighlightProcs(), entries);
    ViewHighlights().RemoveHighlightProc(other);
    EXPECT_EQ(l->Visibility, 1);
    EXPECT_EQ(l->FlashColor, 5u);
}

TEST_F(AnalysisPrinterTest, OneLayerPrintsBlackTwoLayersInTheirPrintColours)
{
    // Only 50000 to the right of layer 1's flash and of the same 254000 shape, so the two overlap
    // and yet each has a part of its own to show.
    ASSERT_TRUE(m_table->GetLayer(2)->AddFlash(TPt<int>(1050000, 1000000), 10, 0, 0, 0, false));
    m_table->GetLayer(2)->GetExtents(true);
    DefinePrintColours();
    const uint32_t black = ColorFromIndex(ColorIndexFromName("black"));
    const uint32_t red = ColorFromIndex(ColorIndexFromName("red"));
    const uint32_t green = ColorFromIndex(ColorIndexFromName("green"));
    // Without a highlight, to see the layers alone.
    CHighlightTestError one(1, -1, nullptr);
    // 600000 wide around flashes of 254000, so their outlines fall inside the picture.
    one.SetExtents(TRct<int>(700000, 700000, 1300000, 1300000));
    QImage picture = AnalysisErrorPicture(*m_table, one, BuildAnalysisPrintPage(one, *m_table, 0, "b.pxd"), 200, 200);
    EXPECT_GT(CountPrintedPixels(picture, black), 100);
    EXPECT_EQ(CountPrintedPixels(picture, red), 0);
    EXPECT_EQ(CountPrintedPixels(picture, green), 0);
    CHighlightTestError two(1, 2, nullptr);
    two.SetExtents(TRct<int>(700000, 700000, 1300000, 1300000));
    picture = AnalysisErrorPicture(*m_table, two, BuildAnalysisPrintPage(two, *m_table, 0, "b.pxd"), 200, 200);
    EXPECT_GT(CountPrintedPixels(picture, red), 100);
    EXPECT_GT(CountPrintedPixels(picture, green), 100);
    EXPECT_EQ(CountPrintedPixels(picture, black), 0) << "black under both, coloured over it";
}

TEST_F(AnalysisPrinterTest, ShiftAsksForThePrintColoursOfATwoLayerError)
{
    CLayer* l = m_table->GetLayer(1);
    CDbItem* flash = l->GetSlot(l->GetSlotCount() - 1)->item;
    CHighlightTestError two(1, 2, flash), one(1, -1, flash);
    two.SetExtents(TRct<int>(900000, 900000, 1100000, 1100000));
    one.SetExtents(TRct<int>(900000, 900000, 1100000, 1100000));
    DefinePrintColours();
    const int blue = ColorIndexFromName("blue");
    // Answers are handed out in the order pushed: blue for the first layer's question, a cancel
    // for the second's. They are queued before printing because the questions come up during the
    // job.
    HeadlessUiPort().PushColorAnswer(blue);
    HeadlessUiPort().PushColorAnswer(std::nullopt);  // the second one cancelled
    CShiftHeld shift;
    SetUserInput(&shift);
    CAnalysisReportPrinter printer;
    // One layer: nothing asked.
    EXPECT_TRUE(printer.PrintErrors({&one}));
    EXPECT_TRUE(HeadlessUiPort().ColorPicks().empty());
    EXPECT_TRUE(printer.PrintErrors({&two}));
    // Taken out before the local object it points to goes away.
    SetUserInput(nullptr);
    const std::vector<ColorPickRequest> picks = HeadlessUiPort().ColorPicks();
    ASSERT_EQ(picks.size(), 2u);
    // The picker opens on the colour in force, red for the first layer and green for the second,
    // as nothing has been stored yet.
    EXPECT_EQ(picks[0].current, ColorIndexFromName("red"));
    EXPECT_EQ(picks[1].current, ColorIndexFromName("green"));
    EXPECT_EQ(picks[0].anchor.Width(), 10);
    EXPECT_EQ(ProfileGetString("Analysis", "Print Layer 1 Color", ""), ColorName(blue));
    // "unset" is the fallback for an absent key, so getting it back shows that the cancelled
    // choice wrote nothing.
    EXPECT_EQ(ProfileGetString("Analysis", "Print Layer 2 Color", "unset"), "unset");
}
