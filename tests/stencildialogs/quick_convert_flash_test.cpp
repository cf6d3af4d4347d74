// Quick conversion of a flash without the program's window: the apertures it refuses, the paste
// report's entry, and the item conversion's single undo step that keeps the flash in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "layers/LayerFixture.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"
#include "stencil/StencilConvert.h"
#include "stencil/dialogs/QuickConvert.h"
#include "stencil/dialogs/QuickConvertDlg.h"
#include "support/UndoFrameRecorder.h"

namespace {

// Runs the quick conversion of flashed pads with a counting window in place of the dialog. The
// fixture installs an undo recorder, an aperture list and that window through global setters; the
// tests then put flashes on layer 1 and call the conversion functions directly. The window notes
// the caption it is opened with and answers OK or Cancel from its ok flag. Captions, undo labels,
// headless message boxes and the D-codes left on the flashes together show whether a call refused,
// converted or was cancelled.
constexpr int kFlashMil = 2540;

struct CountingWindow final : IQuickConvertWindow {
    bool ShowQuickConvert(CQuickConvertDlg& dialog) override
    {
        captions.push_back(dialog.Caption());
        return ok;
    }
    bool ok = true;
    std::vector<std::string> captions;
};

class QuickConvertFlashTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        SetDesignApertureList(&Apertures());
        m_table = NewTable();
        rect = Apertures().FindOrAddShape(ApShapeRectangle, 40 * kFlashMil, 20 * kFlashMil, 0, 0, true);
        SetQuickConvertWindow(&window);
    }
    // The window and the drawing pattern are dropped before the base fixture tears down, because
    // the global pointers would otherwise outlive the members and layers they refer to.
    void TearDown() override
    {
        SetQuickConvertWindow(nullptr);
        SetDrawToFlashPattern(GetDesignEnv().DrawToFlash, nullptr);
        SetDesignApertureList(nullptr);
        LayerTest::TearDown();
    }
    // The flash just added is the layer's last item, so the pointer must be fetched before
    // anything else is added.
    CDbItem* FlashAt(int x, int dcode)
    {
        CLayer& layer = *m_table->GetLayer(1);
        EXPECT_TRUE(layer.AddFlash(TPt<int>(x, 0), dcode, 0, 0, 0, false));
        return layer.GetLastItem();
    }
    pxtest::CUndoFrameRecorder undo;
    CountingWindow window;
    CLayerTable* m_table = nullptr;
    int rect = -1;
};

TEST_F(QuickConvertFlashTest, RefusedAperturesWarnAndOpenNoWindow)
{
    const int thermal = Apertures().FindOrAddShape(ApShapeThermal, 60000, 40000, 0, 0, true);
    const int donut = Apertures().FindOrAddShape(ApShapeDonut, 60000, 40000, 0, 0, true);
    const struct {
        int dcode;
        const char* text;
    } cases[] = {
        {thermal, "The aperture of the selected flash can not be converted,\nonly Round, Square, Rectangle, Oblong, "
                  "Bullet, Ellipse and Custom apertures can be converted."},
        {donut, "The aperture of the selected flash can not be converted,\nonly Round, Square, Rectangle, Oblong, "
                "Bullet, Ellipse and Custom apertures can be converted."},
        {987, "Selected flash does not have a valid aperture."},
    };
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        // The product is taken before the remainder, which keeps x below 900000: D-code 987 gives
        // 98700000 % 900000 = 600000.
        CDbItem* flash = FlashAt(100000 * c.dcode % 900000, c.dcode);
        int destination = 5;
        bool deleteOriginal = true;
        EXPECT_FALSE(QuickConvertFlash(*m_table, *flash, destination, deleteOriginal)) << c.dcode;
        EXPECT_FALSE(QuickConvertItem(*m_table, flash)) << c.dcode;
        const auto boxes = HeadlessUiPort().Messages();
        // One box comes from QuickConvertFlash and one from QuickConvertItem; the assertion also
        // guards the index below.
        ASSERT_EQ(boxes.size(), 2u) << c.dcode;
        EXPECT_EQ(boxes[0].request.caption, "Warning");
        EXPECT_EQ(boxes[0].request.text, c.text);
        EXPECT_EQ(flash->GetDCodeValue(), c.dcode);
    }
    EXPECT_TRUE(window.captions.empty());
    EXPECT_TRUE(undo.labels.empty());
}

TEST_F(QuickConvertFlashTest, ReportFlashConvertsItsMatchesOnTheGivenLayer)
{
    CDbItem* first = FlashAt(0, rect);
    FlashAt(200000, rect);
    int destination = 5;
    bool deleteOriginal = false;
    // A null flash is refused before the answer is queued, so the IdYes is there for the real
    // call.
    EXPECT_FALSE(QuickConvertReportFlash(*m_table, 1, nullptr, destination, deleteOriginal));
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(QuickConvertReportFlash(*m_table, 1, first, destination, deleteOriginal));
    EXPECT_EQ(window.captions, std::vector<std::string>{"Stencil Quick Convert"});
    // Both flashes use rect, so giving only the first one converts two. The incoming destination 5
    // and deleteOriginal false are both overwritten.
    EXPECT_EQ(QuickConvertTotal(), 2);
    EXPECT_EQ(destination, 1);  // the flash's own layer by default
    EXPECT_TRUE(deleteOriginal);
    EXPECT_EQ(undo.labels, std::vector<std::string>{"Stencil Conversion"});
    EXPECT_EQ(LastQuickConvertShape().name, StringId("QuickConvert"));
    EXPECT_EQ(DrawToFlashPatternLayer(GetDesignEnv().DrawToFlash), nullptr) << "the template goes afterwards";
}

TEST_F(QuickConvertFlashTest, ItemConversionTurnsTheOpeningUprightInOneStep)
{
    CDbItem* flash = FlashAt(300000, rect);
    FlashAt(0, rect);  // a twin: not touched
    EXPECT_TRUE(QuickConvertItem(*m_table, flash));
    EXPECT_EQ(window.captions, std::vector<std::string>{"Item Quick Convert"});
    EXPECT_EQ(undo.labels, std::vector<std::string>{"Quick Convert Flash"});
    EXPECT_EQ(flash->GetLocation(), TPt<int>(300000, 0));
    const CAperture* ap = Apertures().GetAperture(flash->GetDCodeValue());
    ASSERT_NE(ap, nullptr);
    // The 40 by 20 mil pad (101600 by 50800) ends up 20 by 40 mil, so width and height have
    // changed places while the location stays the same.
    EXPECT_EQ(std::make_pair(ap->GetWidth(), ap->GetHeight()), std::make_pair(20 * kFlashMil, 40 * kFlashMil));
    EXPECT_EQ(ap->GetRotation(), 90000);
    // Item 1 is the twin, added second; it keeps rect although its aperture matched.
    EXPECT_EQ(m_table->GetLayer(1)->GetItem(1)->GetDCodeValue(), rect);

    // Cancel: nothing, and no step
    window.ok = false;
    // The twin is still unconverted, which makes it a fresh subject for the cancelled run.
    CDbItem* other = m_table->GetLayer(1)->GetItem(1);
    EXPECT_FALSE(QuickConvertItem(*m_table, other));
    EXPECT_EQ(other->GetDCodeValue(), rect);
    EXPECT_EQ(undo.labels.size(), 1u);
}

}  // namespace
