// The Data tree's Assembly item and Fiducials branch: the assembly menu's entries enabled only for
// the commands the program has, the fiducials by kind and side in natural order, and renaming one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/UserProp.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "navigator/NavItemTree.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

struct Host final : IAnalysisTreeHost {
    void RunCommand(int command) override { ran.push_back(command); }
    bool IsDesignOpen() override { return true; }
    bool HasCommand(int command) override { return command == 3190; }
    std::vector<int> ran;
};

class DataTreeFiducialsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        SetCurrentLayerTable(m_table.get());
    }
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    void Fiducial(int layer, int x, int mark, const char* name)
    {
        CDbFlash flash(TPt<int>(x, 0), 10);
        flash.SetPartId(mark);
        flash.EnsurePropertyList()->SetString(StringId("Fiducial"), StringId(name));
        ASSERT_TRUE(m_table->GetLayer(layer)->AddItem(&flash, 0, false, false));
    }
    std::vector<std::string> Texts(TreeItem parent)
    {
        std::vector<std::string> out;
        for (TreeItem c : m_items.ChildrenOf(parent))
            out.push_back(m_items.TextOf(c));
        return out;
    }
    TreeItem Child(TreeItem parent, size_t i) { return m_items.ChildrenOf(parent).at(i); }

    pxtest::TempFolder m_folder{"datatree-fiducials"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CNavItemTree m_items;
};

TEST_F(DataTreeFiducialsTest, BoardAndPartBySideInNaturalOrder)
{
    Fiducial(0, 0, kBoardFiducialMark, "FID10");
    Fiducial(0, 1000, kBoardFiducialMark, "FID9");
    Fiducial(1, 0, kPartFiducialMark, "U1-F1");
    Fiducial(0, 3000, -1, "not one");
    CNavDataTree t(m_items);
    TreeItem root = t.LoadFiducials(false);
    EXPECT_EQ(m_items.TextOf(root), "Fiducials (3)");
    root = t.LoadFiducials(true);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"Board", "Part"}));
    EXPECT_EQ(Texts(Child(Child(root, 0), 0)), (std::vector<std::string>{"FID9", "FID10"}));
    EXPECT_TRUE(Texts(Child(Child(root, 0), 1)).empty());
    EXPECT_EQ(Texts(Child(Child(root, 1), 1)), (std::vector<std::string>{"U1-F1"}));
    // Renaming a fiducial.
    TreeItem fid = Child(Child(Child(root, 0), 0), 0);
    CTreeItemEventHandler* h = m_items.HandlerOf(fid);
    TreeLabelRecord record{fid, std::string("BOARD-A")};
    EXPECT_EQ(h->OnBeginLabelEdit(record, m_items), 0);
    EXPECT_EQ(h->OnEndLabelEdit(record, m_items), 1);
    t.LoadFiducials(true);
    EXPECT_EQ(Texts(Child(Child(t.RootItem(CNavDataTree::kRootFiducials), 0), 0)),
              (std::vector<std::string>{"BOARD-A", "FID10"}));
}

TEST_F(DataTreeFiducialsTest, AssemblyMenuOffersOnlyBuiltCommands)
{
    Host host;
    CNavDataTree t(m_items);
    t.SetHost(&host);
    TreeItem assembly = t.LoadAssembly(false);
    TreeHit hit;
    hit.item = assembly;
    HeadlessUiPort().PushMenuAnswer(33246);
    ASSERT_EQ(m_items.HandlerOf(assembly)->OnContextMenu(hit, m_items), 1);
    EXPECT_EQ(host.ran, (std::vector<int>{3190}));
    const auto menus = HeadlessUiPort().PopupMenus();
    ASSERT_FALSE(menus.empty());
    for (const PopupMenuEntry& e : menus.back().entries) {
        if (e.id == 33258 || e.id == 33247) {
            EXPECT_FALSE(e.enabled) << e.text;
        }
    }
    t.SetHost(nullptr);
}

}  // namespace
