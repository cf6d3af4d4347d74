// "Image Layer Map" headless: the type rule of a drop with its two warnings and its question, an
// occupied panel layer giving its image layer back to the list in order, the tree's hidden unused
// layers, the automatic mapping's messages, "Copy Mapped Layer Names" as one undo step, and OK as
// the only way the caller's map changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "model/UndoRecorder.h"
#include "panel/ImageLayerMap.h"
#include "panel/PanelBlockLoad.h"
#include "panel/PanelLyrMapDlg.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"
#include "support/UndoFrameRecorder.h"

namespace {

// Panel layers: 0 Top (holds data), 1 Bottom, 2 NC, the rest empty unnamed Other.
constexpr int kMapPanelTop = 0, kMapPanelNC = 2, kMapPanelFree = 3;
// Image layers by number.
constexpr int kMapImgTop = 0, kMapImgSilk = 1, kMapImgNC = 2, kMapImgBottom = 3;

// Each test starts with a panel of typed layers and an image map of four layers, none of them
// mapped. The working types, the shown texts, the registered window and the undo recorder are
// global, so SetUp and TearDown put them back between tests.
class PanelLyrMapDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_panel = std::make_unique<CLayerTable>(&m_apertures);
        m_panel->Reset(0);
        m_panel->InitAllLayers(false);
        m_panel->GetLayer(0)->Type = LT_TOP;
        m_panel->GetLayer(1)->Type = LT_BOTTOM;
        m_panel->GetLayer(2)->Type = LT_NC;
        m_apertures.SetShape(10, ApShapeRound, 10000, 10000, ApTypeThruHole, -1);
        m_panel->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
        const std::pair<int, const char*> layers[] = {
            {LT_TOP, "TopCopper"}, {LT_SILK_TOP, "TopSilk"}, {LT_NC, "Drill"}, {LT_BOTTOM, "BotCopper"}};
        // The number given is the index, so the order of the table above must agree with the
        // kMapImg constants: index 2 is the drill layer of type NC, and kMapImgNC is 2.
        for (int i = 0; i < 4; ++i) {
            CImageLyr l;
            l.number = i;
            l.type = layers[i].first;
            l.name = layers[i].second;
            m_map.Add(l);
        }
        m_map.CollectUnmapped();
        PanelLyrTypeTable().Init(m_panel.get(), true);
    }
    void TearDown() override
    {
        // A test may have registered a window or an undo recorder that lives on its own stack and
        // is gone by now. Both pointers are cleared first, so nothing that follows can call
        // through them.
        SetImageLayerMapWindow(nullptr);
        SetUndoRecorder(nullptr);
        m_panel.reset();
        ResetSession();
        SetDesignLayers(nullptr);
        HeadlessUiPort().Clear();
    }
    std::vector<std::string> Shown() { return pxtest::TakeShownTexts(); }
    // Looks a panel layer up by number, since the row index stops matching the layer number once
    // unused layers are hidden. Null means that the layer has no row. The result points into the
    // dialog's rows, so the tests ask again after each action.
    static const tagMapTreeRow* TreeRow(const CPanelLyrMapDlg& d, int panelLayer)
    {
        for (const tagMapTreeRow& r : d.Tree())
            if (r.panelLayer == panelLayer)
                return &r;
        return nullptr;
    }
    static std::vector<int> ListNumbers(const CPanelLyrMapDlg& d)
    {
        std::vector<int> out;
        for (const tagMapListRow& r : d.List())
            out.push_back(r.imageLayer);
        return out;
    }

    pxtest::TempFolder m_folder{"panel_lyr_map_dlg"};
    // Declared before m_panel, which is built on its address: members are destroyed in reverse
    // order, so the aperture list outlives the layer table.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_panel;
    CImageLyrMap m_map;
};

// Plays the user of the window: it performs the steps, then presses OK or not, and reports the
// same choice to the caller. The count of openings tells a cancelled dialog from one that never
// came up.
class FakeMapWindow final : public IImageLayerMapWindow {
public:
    bool ShowImageLayerMap(CPanelLyrMapDlg& dialog) override
    {
        ++shown;
        if (steps)
            steps(dialog);
        // OnOK is what writes the mapping back. With ok false the steps have changed only the
        // dialog's state and the caller's map stays as it was.
        if (ok)
            dialog.OnOK();
        return ok;
    }
    int shown = 0;
    bool ok = true;
    std::function<void(CPanelLyrMapDlg&)> steps;
};

}  // namespace

TEST_F(PanelLyrMapDlgTest, OpeningShowsEveryPanelLayerAndTheUnmappedList)
{
    CPanelLyrMapDlg dialog(m_map, m_panel.get());
    dialog.OnInitDialog();
    ASSERT_EQ(dialog.Tree().size(), static_cast<std::size_t>(m_panel->GetCount()));
    // With start position 0 rfind can match only at the beginning, so this is a starts-with test.
    // Panel layer 0 is shown as 1 and image layer 1 as "2 TopSilk": numbers count from zero in
    // code and from one on screen.
    EXPECT_EQ(dialog.Tree()[0].text.rfind("1 ", 0), 0u);
    EXPECT_NE(dialog.Tree()[0].text.find("[Top]"), std::string::npos) << dialog.Tree()[0].text;
    EXPECT_EQ(ListNumbers(dialog), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(dialog.List()[1].name, "2 TopSilk");
    EXPECT_EQ(dialog.List()[1].typeName, "Silk Top");
}

TEST_F(PanelLyrMapDlgTest, TheTypeRuleOfADrop)
{
    struct Case {
        const char* what;
        int image, panel;
        int answer;  // scripted answer of the question, 0 none
        bool mapped;
        int panelType;  // working type afterwards
        std::string message;
    };
    // NC is refused in both directions by a warning alone, while other unequal types bring a
    // question. No maps the layer and keeps the panel layer's type, Yes maps and retypes, Cancel
    // leaves the image layer on the list. A free Other layer takes the image layer's type without
    // asking.
    const Case cases[] = {
        {"same type", kMapImgTop, kMapPanelTop, 0, true, LT_TOP, ""},
        {"a free Other layer", kMapImgTop, kMapPanelFree, 0, true, LT_TOP, ""},
        {"NC onto Top", kMapImgNC, kMapPanelTop, 0, false, LT_TOP,
         "A layer of type \"NC\" can only be mapped to another layer of the same type.\n\n"
         "The layer has been put on the unmapped layer list."},
        {"Top onto NC", kMapImgTop, kMapPanelNC, 0, false, LT_NC,
         "A layer of type \"NC\" can only have layers of the same type mapped to it.\n\n"
         "The layer has been put on the unmapped layer list."},
        {"Silk Top onto Top, Cancel", kMapImgSilk, kMapPanelTop, IdCancel, false, LT_TOP,
         "Mapping layers of different types.\n\nDo you want to change the layer type to \"Silk Top\"?"},
        {"Silk Top onto Top, No", kMapImgSilk, kMapPanelTop, IdNo, true, LT_TOP,
         "Mapping layers of different types.\n\nDo you want to change the layer type to \"Silk Top\"?"},
        {"Silk Top onto Top, Yes", kMapImgSilk, kMapPanelTop, IdYes, true, LT_SILK_TOP,
         "Mapping layers of different types.\n\nDo you want to change the layer type to \"Silk Top\"?"},
    };
    std::vector<int> designTypes;
    for (int n = 0; n < m_panel->GetCount(); ++n)
        designTypes.push_back(m_panel->GetLayer(n)->Type);
    for (const Case& c : cases) {
        // A Yes or a drop on a free layer changes working types, so the table is filled anew for
        // each case. The map needs no such reset: no dialog here gets an OK, so all four image
        // layers are unmapped again each time.
        PanelLyrTypeTable().Init(m_panel.get(), true);
        CPanelLyrMapDlg dialog(m_map, m_panel.get());
        dialog.OnInitDialog();
        HeadlessUiPort().Clear();
        if (c.answer)
            HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(dialog.DropFromList(c.image, c.panel), c.mapped) << c.what;
        const tagMapTreeRow* row = TreeRow(dialog, c.panel);
        ASSERT_NE(row, nullptr) << c.what;
        EXPECT_EQ(row->imageLayer, c.mapped ? c.image : -1) << c.what;
        EXPECT_EQ(dialog.WorkingType(c.panel), c.panelType) << c.what;
        EXPECT_NE(row->text.find(std::string("[") + LayerTypeName(c.panelType) + "]"), std::string::npos) << row->text;
        const std::vector<int> list = ListNumbers(dialog);
        // An image layer is either on a panel layer or on the list, so it has to be found here
        // exactly when the drop did not map it.
        EXPECT_EQ(std::find(list.begin(), list.end(), c.image) != list.end(), !c.mapped) << c.what;
        const std::vector<std::string> shown = Shown();
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty()) << c.what;
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.what;
            EXPECT_EQ(shown[0], c.message) << c.what;
        }
        for (int n = 0; n < m_panel->GetCount(); ++n)
            EXPECT_EQ(m_panel->GetLayer(n)->Type, designTypes[static_cast<std::size_t>(n)])
                << c.what << ": the design's types wait for the set-up's OK";
    }
    EXPECT_EQ(m_panel->GetLayer(kMapPanelFree)->Type, LT_UNDEFINED);
}

TEST_F(PanelLyrMapDlgTest, AnOccupiedLayerGivesItsImageLayerBackInOrder)
{
    CPanelLyrMapDlg dialog(m_map, m_panel.get());
    dialog.OnInitDialog();
    ASSERT_TRUE(dialog.DropFromList(kMapImgBottom, 1));
    ASSERT_TRUE(dialog.DropFromList(kMapImgTop, kMapPanelTop));
    EXPECT_EQ(ListNumbers(dialog), (std::vector<int>{kMapImgSilk, kMapImgNC}));
    // Bottom dragged from panel layer 2 onto Top: Top's image layer goes back before the NC one.
    HeadlessUiPort().PushAnswer(IdNo);
    // Bottom and Top differ, so the type question comes up, and No maps the layer all the same.
    // Image layer 0 then returns to a list holding 1 and 2 and has to stand in front of them, not
    // at the end.
    ASSERT_TRUE(dialog.DropInTree(kMapImgBottom, kMapPanelTop));
    EXPECT_EQ(ListNumbers(dialog), (std::vector<int>{kMapImgTop, kMapImgSilk, kMapImgNC}));
    EXPECT_EQ(TreeRow(dialog, 1)->imageLayer, -1);
    EXPECT_EQ(TreeRow(dialog, kMapPanelTop)->imageLayer, kMapImgBottom);
    // Dragged onto its own panel layer nothing changes; onto the list it is unmapped.
    EXPECT_TRUE(dialog.DropInTree(kMapImgBottom, kMapPanelTop));
    dialog.DropOnList(kMapImgBottom);
    EXPECT_EQ(ListNumbers(dialog), (std::vector<int>{kMapImgTop, kMapImgSilk, kMapImgNC, kMapImgBottom}));
    // A refused drag in the tree sends the layer to the list.
    ASSERT_TRUE(dialog.DropFromList(kMapImgNC, kMapPanelNC));
    // NC onto Top is refused with a warning, not a question. The layer does not fall back to its
    // former place: panel layer 2 is empty afterwards and image layer 2 stands between 1 and 3.
    EXPECT_FALSE(dialog.DropInTree(kMapImgNC, kMapPanelTop));
    EXPECT_EQ(TreeRow(dialog, kMapPanelNC)->imageLayer, -1);
    EXPECT_EQ(ListNumbers(dialog), (std::vector<int>{kMapImgTop, kMapImgSilk, kMapImgNC, kMapImgBottom}));
}

TEST_F(PanelLyrMapDlgTest, MapByTypeTellsWhenItHasNothingToDo)
{
    CPanelLyrMapDlg dialog(m_map, m_panel.get());
    dialog.OnInitDialog();
    // Maps Top, NC and Bottom by their types without a word. Silk Top is left over; the second
    // click has a layer to place but no type to match, and that is the case that brings the
    // message.
    dialog.ClickMapByType();
    EXPECT_TRUE(Shown().empty());
    const std::vector<int> left = ListNumbers(dialog);
    EXPECT_EQ(left, (std::vector<int>{kMapImgSilk})) << "the panel has no Silk Top layer to take it";
    dialog.ClickMapByType();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"None of the unmapped layers match panel layer types."}));
    // A layer dragged back is considered again.
    const int top = TreeRow(dialog, kMapPanelTop)->imageLayer;
    ASSERT_EQ(top, kMapImgTop);
    dialog.DropOnList(kMapImgTop);
    dialog.ClickMapByType();
    EXPECT_EQ(TreeRow(dialog, kMapPanelTop)->imageLayer, kMapImgTop);
}

TEST_F(PanelLyrMapDlgTest, AllMappedLeavesNothingForTheAutomaticMapping)
{
    CPanelLyrMapDlg dialog(m_map, m_panel.get());
    dialog.OnInitDialog();
    ASSERT_TRUE(dialog.DropFromList(kMapImgTop, kMapPanelTop));
    ASSERT_TRUE(dialog.DropFromList(kMapImgSilk, kMapPanelFree));
    ASSERT_TRUE(dialog.DropFromList(kMapImgNC, kMapPanelNC));
    ASSERT_TRUE(dialog.DropFromList(kMapImgBottom, 1));
    HeadlessUiPort().Clear();
    dialog.ClickMapByType();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"There are no unmapped layers."}));
}

TEST_F(PanelLyrMapDlgTest, UnusedPanelLayersHideUnlessAnImageLayerIsOnThem)
{
    CPanelLyrMapDlg dialog(m_map, m_panel.get());
    dialog.OnInitDialog();
    ASSERT_TRUE(dialog.DropFromList(kMapImgSilk, 5));
    dialog.ClickShowUnused(false);
    EXPECT_NE(TreeRow(dialog, kMapPanelTop), nullptr) << "holds data";
    EXPECT_NE(TreeRow(dialog, 5), nullptr) << "empty, with a mapped layer";
    EXPECT_EQ(TreeRow(dialog, 4), nullptr);
    // Layer 1 has the type Bottom but neither data nor an image layer: a type alone does not make
    // a layer used.
    EXPECT_EQ(TreeRow(dialog, 1), nullptr);
    dialog.ClickShowUnused(true);
    EXPECT_NE(TreeRow(dialog, 4), nullptr);
}

TEST_F(PanelLyrMapDlgTest, OnlyOkChangesTheCallersMap)
{
    {
        // This dialog is left by the end of its scope, with a mapping made and the check box
        // changed but OnOK never called.
        CPanelLyrMapDlg dialog(m_map, m_panel.get());
        dialog.OnInitDialog();
        ASSERT_TRUE(dialog.DropFromList(kMapImgTop, kMapPanelTop));
        dialog.ClickShowUnused(false);
    }
    EXPECT_TRUE(m_map.Mapped().empty()) << "the dialog went without OK";
    // The default of 7 stands apart from 0 and 1, so getting it back means that nothing was
    // stored. After OK the same call returns 0 for the unticked box.
    EXPECT_EQ(ProfileGetInt("Settings", "PanelLayerMappingShowUnusedLyrs", 7), 7);
    CPanelLyrMapDlg dialog(m_map, m_panel.get());
    dialog.OnInitDialog();
    ASSERT_TRUE(dialog.DropFromList(kMapImgTop, kMapPanelTop));
    dialog.ClickShowUnused(false);
    dialog.OnOK(std::array<int, 4>{10, 20, 800, 600});
    ASSERT_EQ(m_map.Mapped().size(), 1u);
    EXPECT_EQ(GetPanelLayerNumber(m_map, m_panel.get(), kMapImgTop), kMapPanelTop);
    EXPECT_EQ(ProfileGetInt("Settings", "PanelLayerMappingShowUnusedLyrs", 7), 0);
    EXPECT_EQ(CPanelLyrMapDlg::StoredRect(), (std::array<int, 4>{10, 20, 800, 600}));
    // The new dialog has not been through OnInitDialog: the stored choice is already there once it
    // is constructed.
    CPanelLyrMapDlg again(m_map, m_panel.get());
    EXPECT_FALSE(again.ShowUnused());
}

TEST_F(PanelLyrMapDlgTest, CopyMappedNamesIsOneUndoStepAndMarksTheDesign)
{
    pxtest::CUndoFrameRecorder undo;
    SetUndoRecorder(&undo);
    CPanelLyrMapDlg dialog(m_map, m_panel.get());
    dialog.OnInitDialog();
    ASSERT_TRUE(dialog.DropFromList(kMapImgTop, kMapPanelTop));
    ASSERT_TRUE(dialog.DropFromList(kMapImgBottom, 1));
    const std::string before = m_panel->GetLayer(kMapPanelTop)->GetName();
    m_panel->GetLayer(kMapPanelTop)->modified = 0;
    // The warning's Cancel renames nothing.
    HeadlessUiPort().PushAnswer(IdNo);
    dialog.ClickCopyNames();
    EXPECT_EQ(m_panel->GetLayer(kMapPanelTop)->GetName(), before);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Copying mapped layer names can NOT be un-done!");
    HeadlessUiPort().Clear();
    // OK with the check box ticked: renamed, and not asked again this run.
    HeadlessUiPort().PushAnswer(IdYes, true);
    dialog.ClickCopyNames();
    EXPECT_STREQ(m_panel->GetLayer(kMapPanelTop)->GetName(), "TopCopper");
    EXPECT_STREQ(m_panel->GetLayer(1)->GetName(), "BotCopper");
    EXPECT_NE(m_panel->GetLayer(kMapPanelTop)->modified, 0);
    EXPECT_EQ(undo.labels, (std::vector<std::string>{"Copy Mapped Layer Names"}));
    // Two kinds under one label: both renamed layers are recorded inside a single undo step.
    EXPECT_EQ(undo.kinds, (std::vector<int>{UNDO_ACTION_LAYER_MAPPING, UNDO_ACTION_LAYER_MAPPING}));
    EXPECT_NE(TreeRow(dialog, kMapPanelTop)->text.find("TopCopper"), std::string::npos);
    HeadlessUiPort().Clear();
    // The ticked box lasts beyond one click, so no answer is queued and no message appears.
    // Passing true stands for the shift key and brings the warning back.
    dialog.ClickCopyNames();
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    dialog.ClickCopyNames(true);
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u) << "shift asks again";
}

TEST_F(PanelLyrMapDlgTest, AskingForAMappingOpensTheWindow)
{
    // A copy is handed to the runs below, so m_map is still unmapped when the last part gives it
    // to an image.
    CImageLyrMap map = m_map;
    EXPECT_FALSE(RunImageLayerMapDialog(map, m_panel.get())) << "no window: Cancel";
    FakeMapWindow window;
    SetImageLayerMapWindow(&window);
    window.steps = [](CPanelLyrMapDlg& d) { d.DropFromList(kMapImgTop, kMapPanelTop); };
    window.ok = false;
    EXPECT_FALSE(RunImageLayerMapDialog(map, m_panel.get()));
    EXPECT_TRUE(map.Mapped().empty());
    window.ok = true;
    EXPECT_TRUE(RunImageLayerMapDialog(map, m_panel.get()));
    EXPECT_EQ(GetPanelLayerNumber(map, m_panel.get(), kMapImgTop), kMapPanelTop);
    CPanelImage image;
    image.LayerMap = m_map;
    EXPECT_TRUE(AskImageLayerMapping(image)) << "without a block the window still opens";
    EXPECT_EQ(window.shown, 3);
}

namespace {

struct BarsAndLayers final : IColorBarListener, INavigatorUpdates {
    void UpdateColorBar(bool) override { ++colorBar; }
    void UpdateLayers() override { ++layers; }
    int colorBar = 0;
    int layers = 0;
};

}  // namespace

TEST_F(PanelLyrMapDlgTest, AppliedTypesShowInTheBarsAndTheLayersBranch)
{
    BarsAndLayers seen;
    AddColorBarListener(&seen);
    SetNavigatorUpdates(&seen);
    // Silk Top goes on a layer of another type, so ApplyImageLayerTypes has one type to write into
    // the design and returns true. The second call finds the types equal and returns false.
    m_map.MapLayer(m_panel.get(), kMapPanelFree, kMapImgSilk);
    EXPECT_TRUE(ApplyImageLayerTypes(m_map, PanelLyrTypeTable()));
    EXPECT_EQ(m_panel->GetLayer(kMapPanelFree)->Type, LT_SILK_TOP);
    EXPECT_EQ(seen.colorBar, 1);
    EXPECT_EQ(seen.layers, 1);
    // Nothing left to retype: nobody is told.
    EXPECT_FALSE(ApplyImageLayerTypes(m_map, PanelLyrTypeTable()));
    EXPECT_EQ(seen.colorBar, 1);
    EXPECT_EQ(seen.layers, 1);
    // The counter is a local of this test and TearDown does not clear these two registrations, so
    // both have to be withdrawn before it goes out of scope.
    SetNavigatorUpdates(nullptr);
    RemoveColorBarListener(&seen);
}
