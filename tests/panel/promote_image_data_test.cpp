// Promoting image data: the dialog's row states as images are checked and unchecked, Select All,
// the chosen rows; PROMOTEIMAGELAYERS with and without layers over two blocks of one file; the
// COPYINSTANCELAYER record's checks in their order and its copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "model/PanelFlattenPort.h"
#include "model/UndoRecorder.h"
#include "panel/PanelData.h"
#include "panel/PanelFlatten.h"
#include "panel/PromoteImageData.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/FakeImageDesigns.h"
#include "support/TempFolder.h"

namespace {

// Panel layers: 0 Top, 1 Bottom, 2 Drawing (no image maps it). Image layers: 0 Top, 1 Bottom,
// each with one flash.
constexpr int kPromoteTop = 0, kPromoteBottom = 1, kPromoteDrawing = 2;

class PromoteImageDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetImageDesigns(&m_images);
        SetPanelFlatten(&m_flattener);
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        m_design->GetLayer(kPromoteTop)->Type = LT_TOP;
        m_design->GetLayer(kPromoteBottom)->Type = LT_BOTTOM;
        m_design->GetLayer(kPromoteDrawing)->Type = LT_DRAWING;
        m_image = std::make_unique<CLayerTable>(&m_imageApertures);
        m_image->Reset(0);
        m_image->InitAllLayers(false);
        m_image->GetLayer(0)->Type = LT_TOP;
        m_image->GetLayer(1)->Type = LT_BOTTOM;
        ASSERT_TRUE(m_imageApertures.SetShape(10, ApShapeRound, 10000, 10000, ApTypeThruHole, -1));
        ASSERT_TRUE(m_image->GetLayer(0)->AddFlash(TPt<int>(100, 0), 10, 0, 0, 0, false));
        ASSERT_TRUE(m_image->GetLayer(1)->AddFlash(TPt<int>(0, 100), 10, 0, 0, 0, false));
        SetPanelData(*m_design, std::make_unique<CPanelData>(m_design.get()));
    }
    void TearDown() override
    {
        m_design->DeleteAllBlocks(0);
        m_design.reset();
        m_image.reset();
        ResetSession();
        SetPanelFlatten(nullptr);
        SetImageDesigns(nullptr);
        SetDesignLayers(nullptr);
        HeadlessUiPort().Clear();
    }

    // A block of the file with its image layers on the panel layers given (-1 none), at the points.
    CPanelBlock* AddBlock(const std::string& file, std::vector<int> panelLayers, const std::vector<TPt<int>>& at)
    {
        auto* block = new CPanelBlock(m_design.get());
        block->GetImage().FileName = file;
        m_design->RegisterBlock(block);
        EXPECT_TRUE(m_images.LoadInto(*block, *m_image));
        for (int n = 0; n < 2; ++n) {
            CImageLyr l;
            l.number = n;
            l.type = m_image->GetLayer(n)->Type;
            block->GetImage().LayerMap.Add(l);
            if (panelLayers[static_cast<std::size_t>(n)] >= 0)
                block->SetLayerMapping(panelLayers[static_cast<std::size_t>(n)], n);
        }
        for (const TPt<int>& p : at)
            m_design->AddInstance(block, CTransform(p, 0), p);
        return block;
    }
    int Count(int layer) const { return m_design->GetLayer(layer)->CountItems(true, ITEM_LIST_END); }
    static std::vector<int> States(const std::vector<CPromoteImageDataDlg::LayerRow>& rows)
    {
        std::vector<int> out;
        for (const auto& r : rows)
            out.push_back(r.state);
        return out;
    }

    pxtest::TempFolder m_folder{"promote_image"};
    CApertureList m_apertures{false};
    CApertureList m_imageApertures{false};
    CFakeImageDesigns m_images;
    CPanelFlattener m_flattener;
    std::unique_ptr<CLayerTable> m_design;
    std::unique_ptr<CLayerTable> m_image;
};

TEST_F(PromoteImageDataTest, CheckingAnImageOffersExactlyTheLayersItMaps)
{
    AddBlock("a.pxd", {kPromoteTop, -1}, {{0, 0}});
    AddBlock("b.pxd", {kPromoteTop, kPromoteBottom}, {{5000000, 0}});
    std::unique_ptr<CPanelData> working = MakePanelWorkingCopy(*m_design);
    ASSERT_NE(working, nullptr);
    CPromoteImageDataDlg dialog(*working, *m_design);
    ASSERT_EQ(dialog.ImageRows().size(), 2u);
    EXPECT_EQ(dialog.ImageRows()[0].text, "a.pxd");
    ASSERT_EQ(dialog.LayerRows().size(), 3u) << "the layers in use";
    EXPECT_EQ(dialog.LayerRows()[0].text, "L1:" + std::string(m_design->GetLayer(kPromoteTop)->GetName()));
    EXPECT_EQ(dialog.LayerRows()[2].typeName, LayerTypeName(LT_DRAWING));
    EXPECT_EQ(States(dialog.LayerRows()), (std::vector<int>{kRowUnavailable, kRowUnavailable, kRowUnavailable}));
    EXPECT_STREQ(dialog.SelectAllText(), "Select All");
    dialog.OnOK();
    EXPECT_TRUE(dialog.ChosenImages().empty());
    EXPECT_TRUE(dialog.ChosenLayers().empty()) << "no image checked: nothing to promote";

    struct Step {
        const char* what;
        void (*act)(CPromoteImageDataDlg&);
        std::vector<int> states;
        const char* selectAll;
    };
    // The button offers Select All while fewer images are checked than not.
    const Step steps[] = {
        {"check a",
         [](CPromoteImageDataDlg& d) { d.ClickImage(0); },
         {kRowUnchecked, kRowUnavailable, kRowUnavailable},
         "Unselect All"},
        {"check Top",
         [](CPromoteImageDataDlg& d) { d.ClickLayer(0); },
         {kRowChecked, kRowUnavailable, kRowUnavailable},
         "Unselect All"},
        {"check b",
         [](CPromoteImageDataDlg& d) { d.ClickImage(1); },
         {kRowChecked, kRowUnchecked, kRowUnavailable},
         "Unselect All"},
        {"check Bottom",
         [](CPromoteImageDataDlg& d) { d.ClickLayer(1); },
         {kRowChecked, kRowChecked, kRowUnavailable},
         "Unselect All"},
        {"uncheck b: Bottom goes unavailable though checked",
         [](CPromoteImageDataDlg& d) { d.ClickImage(1); },
         {kRowChecked, kRowUnavailable, kRowUnavailable},
         "Unselect All"},
        {"Unselect All",
         [](CPromoteImageDataDlg& d) { d.ClickSelectAll(); },
         {kRowUnavailable, kRowUnavailable, kRowUnavailable},
         "Select All"},
        {"Select All",
         [](CPromoteImageDataDlg& d) { d.ClickSelectAll(); },
         {kRowUnchecked, kRowUnchecked, kRowUnavailable},
         "Unselect All"},
        {"a click makes even an unmapped layer unchecked",
         [](CPromoteImageDataDlg& d) { d.ClickLayer(2); },
         {kRowUnchecked, kRowUnchecked, kRowUnchecked},
         "Unselect All"},
        {"check Bottom again",
         [](CPromoteImageDataDlg& d) { d.ClickLayer(1); },
         {kRowUnchecked, kRowChecked, kRowUnchecked},
         "Unselect All"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(dialog);
        EXPECT_EQ(States(dialog.LayerRows()), s.states);
        EXPECT_STREQ(dialog.SelectAllText(), s.selectAll);
    }
    dialog.OnOK();
    EXPECT_EQ(dialog.ChosenImages().size(), 2u);
    EXPECT_EQ(dialog.ChosenLayers(), std::vector<int>{kPromoteBottom});
}

TEST_F(PromoteImageDataTest, TheChosenLayerIsPromotedInEveryBlockOfTheFile)
{
    CPanelBlock* first = AddBlock("board.pxd", {kPromoteTop, kPromoteBottom}, {{0, 0}, {2000000, 0}});
    CPanelBlock* second = AddBlock("board.pxd", {kPromoteTop, kPromoteBottom}, {{0, 4000000}});
    std::unique_ptr<CPanelData> working = MakePanelWorkingCopy(*m_design);
    CPromoteImageDataDlg dialog(*working, *m_design);
    dialog.ClickImage(0);
    dialog.ClickLayer(0);
    dialog.OnOK();
    ASSERT_EQ(dialog.ChosenLayers(), std::vector<int>{kPromoteTop});
    PromoteChosenImageData(*m_design, dialog);
    EXPECT_EQ(Count(kPromoteTop), 3) << "one flash per placed copy of both blocks";
    EXPECT_EQ(Count(kPromoteBottom), 0);
    EXPECT_EQ(first->ImageLayerOf(kPromoteTop), -1) << "the image no longer shows the promoted layer";
    EXPECT_EQ(second->ImageLayerOf(kPromoteTop), -1);
    EXPECT_EQ(first->ImageLayerOf(kPromoteBottom), 1);
}

TEST_F(PromoteImageDataTest, PromoteImageLayersTakesTheListedLayersOrEveryMappedOne)
{
    struct Case {
        const char* what;
        std::vector<int> layers;
        bool expected;
        int top, bottom;
    };
    const Case cases[] = {
        {"no layers: every mapped layer", {}, true, 1, 1},
        {"Bottom only", {kPromoteBottom}, true, 0, 1},
        {"only a layer the image does not map", {kPromoteDrawing}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_design->DeleteAllBlocks(0);
        for (int layer : {kPromoteTop, kPromoteBottom})
            m_design->GetLayer(layer)->DeleteGeneratedItems();
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        m_design->GetLayer(kPromoteTop)->Type = LT_TOP;
        m_design->GetLayer(kPromoteBottom)->Type = LT_BOTTOM;
        SetPanelData(*m_design, std::make_unique<CPanelData>(m_design.get()));
        AddBlock("Board.PXD", {kPromoteTop, kPromoteBottom}, {{0, 0}});
        tagPROMOTEIMAGELAYERS record;
        record.imageName = "board.pxd";
        for (int l : c.layers)
            record.AddLayer(l);
        EXPECT_EQ(RunPromoteImageLayers(*m_design, record), c.expected);
        EXPECT_EQ(Count(kPromoteTop), c.top);
        EXPECT_EQ(Count(kPromoteBottom), c.bottom);
    }
    tagPROMOTEIMAGELAYERS record;
    record.imageName = "missing.pxd";
    EXPECT_FALSE(RunPromoteImageLayers(*m_design, record));
    record.AddLayer(3);
    record.AddLayer(-1);
    EXPECT_TRUE(record.layers.empty()) << "-1 empties the list";
    record.AddLayersOfType(*m_design, LT_BOTTOM);
    EXPECT_EQ(record.layers, std::vector<int>{kPromoteBottom});
}

TEST_F(PromoteImageDataTest, ASecondSourceLayerIsRefused)
{
    struct Case {
        bool firstPanel, secondPanel;
        const char* error;
    };
    const Case cases[] = {
        {true, false, "Source layer already set to panel layer 3"},
        {false, true, "Source layer already set to image layer 3"},
    };
    for (const Case& c : cases) {
        tagCOPYINSTANCELAYER record;
        record.Reset();
        EXPECT_TRUE(c.firstPanel ? record.SetPanelLayer(2) : record.SetImageLayer(2));
        EXPECT_FALSE(c.secondPanel ? record.SetPanelLayer(0) : record.SetImageLayer(0));
        EXPECT_EQ(record.error, c.error);
        EXPECT_EQ(record.source, 2) << "the first source stays";
    }
}

TEST_F(PromoteImageDataTest, CopyInstanceLayerChecksInOrder)
{
    AddBlock("board.pxd", {kPromoteTop, -1}, {{0, 0}});
    struct Case {
        const char* error;
        void (*set)(tagCOPYINSTANCELAYER&);
    };
    const Case cases[] = {
        {"destination layer not set", [](tagCOPYINSTANCELAYER&) {}},
        {"destination layer not valid", [](tagCOPYINSTANCELAYER& r) { r.destination = 9999; }},
        {"source layer not set", [](tagCOPYINSTANCELAYER& r) { r.destination = kPromoteDrawing; }},
        {"Image name not set",
         [](tagCOPYINSTANCELAYER& r) {
             r.destination = kPromoteDrawing;
             r.SetPanelLayer(kPromoteTop);
         }},
        {"Image \"other.pxd\" does not exist",
         [](tagCOPYINSTANCELAYER& r) {
             r.destination = kPromoteDrawing;
             r.SetPanelLayer(kPromoteTop);
             r.imageName = "other.pxd";
         }},
        {"Panel layer 2 is not mapped to an image layer",
         [](tagCOPYINSTANCELAYER& r) {
             r.destination = kPromoteDrawing;
             r.SetPanelLayer(kPromoteBottom);
             r.imageName = "BOARD.pxd";
         }},
        {"Image layer 100 is not valid",
         [](tagCOPYINSTANCELAYER& r) {
             r.destination = kPromoteDrawing;
             r.SetImageLayer(99);
             r.imageName = "board.pxd";
         }},
        {"",
         [](tagCOPYINSTANCELAYER& r) {
             r.destination = kPromoteDrawing;
             r.SetImageLayer(1);
             r.imageName = "board.pxd";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        tagCOPYINSTANCELAYER record;
        record.Reset();
        c.set(record);
        EXPECT_EQ(record.Validate(*m_design), *c.error == '\0');
        EXPECT_EQ(record.error, c.error);
    }
    // The image's Bottom layer (unmapped) copied onto Drawing; the mapping is kept.
    tagCOPYINSTANCELAYER record;
    record.Reset();
    record.destination = kPromoteDrawing;
    record.SetImageLayer(1);
    record.imageName = "board.pxd";
    EXPECT_TRUE(RunCopyInstanceLayer(*m_design, record));
    EXPECT_EQ(Count(kPromoteDrawing), 1);
    record.imageName = "gone.pxd";
    EXPECT_FALSE(RunCopyInstanceLayer(*m_design, record));
    EXPECT_EQ(record.error, "image \"gone.pxd\" not found");
}

TEST_F(PromoteImageDataTest, WithoutAPanelTheServicesRefuse)
{
    m_design->panelData.reset();
    EXPECT_EQ(MakePanelWorkingCopy(*m_design), nullptr);
    tagPROMOTEIMAGELAYERS promote;
    promote.imageName = "board.pxd";
    EXPECT_FALSE(RunPromoteImageLayers(*m_design, promote));
    tagCOPYINSTANCELAYER copy;
    copy.Reset();
    EXPECT_FALSE(copy.Validate(*m_design));
    EXPECT_EQ(copy.error, "current design is not a panel");
    EXPECT_FALSE(RunCopyInstanceLayer(*m_design, copy));
    EXPECT_EQ(copy.error, "current design is not a panel");
}

}  // namespace
