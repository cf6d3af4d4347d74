// Create Border: the dialog's checks and their texts, the outline it proposes (above 60 % of the
// layer's extents), the border built from a chosen outline or from the region the layer's data
// bounds, cut-outs inside it, and an old Border layer retyped in the same undo frame.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "panel/tooling/CreateBorder.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/UndoFrameRecorder.h"

namespace {

constexpr int kBorderMm = 100000;

using BorderUndo = pxtest::CUndoFrameRecorder;

// Layers: 0 Top (the board data), 1 Border (an old one), the others empty Other layers.
// D-codes: 10 round 0.25 mm, 11 oblong, 12 round of no size, 13 rectangle.
class CreateBorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
        ASSERT_EQ(10, m_apertures->DefineGerberAperture("ADD10C,0.25", true, true));
        ASSERT_EQ(11, m_apertures->DefineGerberAperture("ADD11O,0.5X0.3", true, true));
        ASSERT_EQ(12, m_apertures->DefineGerberAperture("ADD12C,0", true, true));
        ASSERT_EQ(13, m_apertures->DefineGerberAperture("ADD13R,0.3X0.2", true, true));
        for (int i = 0; i < m_design->GetCount(); ++i)
            L(i).Type = i == 0 ? LT_TOP : i == 1 ? LT_BORDER : LT_UNDEFINED;
        GetDesignEnv().CurrentDcode = 10;
    }
    void TearDown() override
    {
        SetUndoRecorder(nullptr);
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    CLayer& L(int n) { return *m_design->GetLayer(n); }
    std::vector<CDbItem*> Items(int n)
    {
        std::vector<CDbItem*> out;
        for (int64_t k = 0; L(n).HasStorage() && k < L(n).GetSlotCount(); ++k)
            if (CItemSlot* slot = L(n).GetSlot(k); slot && slot->IsLive())
                out.push_back(slot->item);
        return out;
    }
    // An unfilled closed rectangle polyline of D10 on the layer.
    CDbPoly* Polyline(int layer, int x1, int y1, int x2, int y2)
    {
        CDbPoly poly(x1, y1, x2, y2);
        poly.SetDCode(10);
        poly.SetRaster(false);
        EXPECT_TRUE(L(layer).AddItem(&poly, 0, false, false));
        L(layer).GetExtents(true);
        // The store keeps its own copy (until it grows again).
        return static_cast<CDbPoly*>(L(layer).GetLastItem());
    }
    void Flash(int layer, int x, int y)
    {
        ASSERT_TRUE(L(layer).AddFlash(TPt<int>(x, y), 10, 0, 0, 0, false));
        L(layer).GetExtents(true);
    }
    std::string Shown()
    {
        std::string all;
        for (const auto& m : HeadlessUiPort().Messages())
            all += m.request.text + "|";
        HeadlessUiPort().Clear();
        return all;
    }
    CLayerTable& Design() { return *m_design; }

    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

TEST_F(CreateBorderTest, OKRefusesWhatCannotMakeABorder)
{
    Polyline(0, 0, 0, 100 * kBorderMm, 80 * kBorderMm);
    const struct {
        const char* dcode;
        const char* source;
        const char* warning;
    } cases[] = {
        {"9", "1", "The border DCode (9) is not valid, it must be a defined DCode."},
        {"x", "1", "The border DCode (-1) is not valid, it must be a defined DCode."},
        {"11", "1", "The border DCode (11) is not valid, it must a round, square, or rectangle."},
        {"12", "1", "The border DCode (12) does not have a size."},
        {"10", "3", "The source layer (3) is not valid: it must be an existing layer with data."},
        {"10", "0", "The source layer (0) is not valid: it must be an existing layer with data."},
    };
    for (const auto& c : cases) {
        CCreateBorderDlg dialog(Design());
        dialog.DcodeText = c.dcode;
        dialog.SourceText = c.source;
        EXPECT_FALSE(dialog.OnOK()) << c.dcode << " " << c.source;
        EXPECT_EQ(std::string(c.warning) + "|", Shown());
    }
    // A rectangle D-code on the data layer is taken; the Border layer is the destination.
    CCreateBorderDlg dialog(Design());
    EXPECT_EQ("1", dialog.SourceText);
    EXPECT_EQ("2", dialog.DestinationText);
    dialog.DcodeText = "13";
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ("", Shown());
    EXPECT_EQ(13, dialog.Dcode());
    EXPECT_EQ(1, dialog.Destination());
}

TEST_F(CreateBorderTest, ANewDestinationAsksBeforeTheOldBorderLayerIsRetyped)
{
    Polyline(0, 0, 0, 100 * kBorderMm, 80 * kBorderMm);
    const struct {
        const char* destination;
        int answer;
        bool ok;
        const char* question;
    } cases[] = {
        {"New", IdCancel, false,
         "A new layer has been specified as the destination layer but a border layer already exists, the existing "
         "border layer (2) will be retyped to \"Other\"."},
        {"4", IdOk, true,
         "The destination layer (4) is not the same as the existing border layer (2), the existing border layer "
         "will be retyped to \"Other\"."},
        {"99", IdOk, true,  // no layer: a new one
         "A new layer has been specified as the destination layer but a border layer already exists, the existing "
         "border layer (2) will be retyped to \"Other\"."},
    };
    for (const auto& c : cases) {
        CCreateBorderDlg dialog(Design());
        dialog.DestinationText = c.destination;
        HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(c.ok, dialog.OnOK()) << c.destination;
        EXPECT_EQ(std::string(c.question) + "|", Shown());
    }
}

TEST_F(CreateBorderTest, TheProposedOutlineCoversMoreThanSixtyPercentOfTheLayer)
{
    // Layer extents 100 x 100 mm (with the flash's half size); polylines of 60 and 61 mm by 100.
    Flash(0, 0, 0);
    Flash(0, 100 * kBorderMm, 100 * kBorderMm);
    const struct {
        int width;
        bool proposed;
    } cases[] = {{59 * kBorderMm, false}, {61 * kBorderMm, true}};
    for (const auto& c : cases) {
        for (CDbItem* it : Items(0))
            if (it->GetType() == ITEM_POLY)
                L(0).DeleteItem(it, false, false, true);
        CDbPoly* poly = Polyline(0, 0, 0, c.width, 100 * kBorderMm);
        CCreateBorderDlg dialog(Design());
        EXPECT_EQ(c.proposed, dialog.CanUseSelectedOutline()) << c.width;
        EXPECT_EQ(c.proposed, dialog.UseSelectedOutline);
        EXPECT_EQ(c.proposed ? poly : nullptr, dialog.Outline());
        EXPECT_EQ(c.proposed ? CCreateBorderDlg::Path::SelectedOutline : CCreateBorderDlg::Path::LayerData,
                  dialog.ChosenPath());
        dialog.SetSelectExistingOutline(true);
        EXPECT_FALSE(dialog.UseSelectedOutline);
        EXPECT_EQ(CCreateBorderDlg::Path::PickOutline, dialog.ChosenPath());
    }
}

TEST_F(CreateBorderTest, TheBorderTakesTheCutOutsInsideItAndRetypesTheOldBorderLayer)
{
    Polyline(0, 0, 0, 100 * kBorderMm, 80 * kBorderMm);
    Polyline(0, 40 * kBorderMm, 30 * kBorderMm, 60 * kBorderMm, 50 * kBorderMm);  // inside: a cut-out
    Polyline(0, -5 * kBorderMm, 35 * kBorderMm, 5 * kBorderMm, 45 * kBorderMm);  // across the edge: not one
    Polyline(1, 0, 0, 10, 10);  // the old border's data
    // The store may have moved its items while it grew.
    const CDbPoly* outline = static_cast<CDbPoly*>(Items(0)[0]);
    BorderUndo undo;
    SetUndoRecorder(&undo);
    ASSERT_TRUE(CreateBorderFromOutline(Design(), *outline, 0, -1, 13));
    SetUndoRecorder(nullptr);
    EXPECT_EQ(std::vector<std::string>{"Create Border"}, undo.labels);
    // The first free layer is the new Border layer; the old one is "Other" (19), in the same frame.
    EXPECT_EQ(LT_BORDER, L(2).Type);
    EXPECT_EQ(LT_UNDEFINED, L(1).Type);
    EXPECT_EQ((std::vector<int>{UNDO_ACTION_LAYER_TYPE, UNDO_ACTION_LAYER_TYPE}), undo.kinds);
    undo.actions[0]->Undo();
    EXPECT_EQ(LT_BORDER, L(1).Type);
    undo.actions[0]->Redo();
    const std::vector<CDbItem*> border = Items(2);
    ASSERT_EQ(2u, border.size());
    for (CDbItem* it : border) {
        ASSERT_EQ(ITEM_POLY, it->GetType());
        EXPECT_FALSE(static_cast<CDbPoly*>(it)->IsRaster());
        EXPECT_EQ(13, it->GetDCodeValue());
        EXPECT_EQ(0, static_cast<CDbPoly*>(it)->GetVoidCount());
    }
    // The border: the enclosed area (to the outline's centre line) less the other items.
    const int half = Items(0)[0]->GetWidth() / 2;
    ASSERT_GT(half, 0);
    const TRct<int> b = static_cast<CDbPoly*>(border[0])->GetPolyExtents();
    EXPECT_NEAR(0, b.x1, 10);
    EXPECT_NEAR(100 * kBorderMm, b.x2, 10);
    // The cut-out: the inner polyline's outer edge.
    const TRct<int> cut = static_cast<CDbPoly*>(border[1])->GetPolyExtents();
    EXPECT_NEAR(40 * kBorderMm - half, cut.x1, 10);
    EXPECT_NEAR(60 * kBorderMm + half, cut.x2, 10);
    EXPECT_EQ(3u, Items(0).size());  // the source is left as it was
}

TEST_F(CreateBorderTest, BorderPathsThatGiveNothing)
{
    // A source holding nothing but the chosen outline gives no border and no message.
    CDbPoly* outline = Polyline(0, 0, 0, 100 * kBorderMm, 80 * kBorderMm);
    EXPECT_FALSE(CreateBorderFromOutline(Design(), *outline, 0, -1, 10));
    EXPECT_EQ(LT_BORDER, L(1).Type);
    EXPECT_TRUE(Items(2).empty());
    EXPECT_EQ("", Shown());
    EXPECT_FALSE(CreateBorderFromLayer(Design(), 5, -1, 10));  // an empty layer
    EXPECT_FALSE(CreateBorderFromLayer(Design(), 99, -1, 10));
}

TEST_F(CreateBorderTest, FromTheLayersDataTheLargestRegionItBoundsIsTheBorder)
{
    Polyline(0, 0, 0, 100 * kBorderMm, 80 * kBorderMm);
    Polyline(0, 40 * kBorderMm, 30 * kBorderMm, 60 * kBorderMm, 50 * kBorderMm);
    const int half = Items(0)[0]->GetWidth() / 2;
    ASSERT_GT(half, 0);
    // Into the source layer itself: it ends with the border and the cut-out only.
    ASSERT_TRUE(CreateBorderFromLayer(Design(), 0, 0, 10));
    EXPECT_EQ(LT_BORDER, L(0).Type);
    EXPECT_EQ(LT_UNDEFINED, L(1).Type);
    const std::vector<CDbItem*> items = Items(0);
    ASSERT_EQ(2u, items.size());
    // The inner edge of the outline's stroke.
    const TRct<int> b = static_cast<CDbPoly*>(items[0])->GetPolyExtents();
    EXPECT_NEAR(half, b.x1, 10);
    EXPECT_NEAR(100 * kBorderMm - half, b.x2, 10);
    EXPECT_NEAR(80 * kBorderMm - half, b.y2, 10);
    const TRct<int> cut = static_cast<CDbPoly*>(items[1])->GetPolyExtents();
    EXPECT_NEAR(40 * kBorderMm - half, cut.x1, 10);
}

}  // namespace

namespace {

// A layer number as the settings hold it.
int StoredInt(const char* key) { return ProfileGetInt("Settings", key, -99); }

}  // namespace

TEST_F(CreateBorderTest, OKKeepsTheChoicesForTheNextRun)
{
    Polyline(0, 0, 0, 100 * kBorderMm, 80 * kBorderMm);
    Polyline(3, 0, 0, 50 * kBorderMm, 50 * kBorderMm);
    {
        CCreateBorderDlg dialog(Design());
        EXPECT_FALSE(CCreateBorderDlg::StoredWindowRect());
        dialog.SourceText = "4";
        dialog.DcodeText = "13";
        dialog.WindowRect = std::array<int, 4>{10, 20, 300, 200};
        ASSERT_TRUE(dialog.OnOK());
    }
    EXPECT_EQ(3, StoredInt("CreateBorderSourceLayerNumber"));
    EXPECT_EQ(1, StoredInt("CreateBorderDestinationLayerNumber"));
    EXPECT_EQ(13, StoredInt("CreateBorderDCode"));
    EXPECT_EQ((std::array<int, 4>{10, 20, 300, 200}), CCreateBorderDlg::StoredWindowRect());
    CCreateBorderDlg again(Design());
    EXPECT_EQ("4", again.SourceText);
    EXPECT_EQ("13", again.DcodeText);

    // A stored source that is no longer usable gives way to the first layer with data, an
    // undefined D-code to the current one.
    ProfilePutInt("Settings", "CreateBorderSourceLayerNumber", 6);
    ProfilePutInt("Settings", "CreateBorderDCode", 77);
    CCreateBorderDlg fallback(Design());
    EXPECT_EQ("1", fallback.SourceText);
    EXPECT_EQ("10", fallback.DcodeText);
}
