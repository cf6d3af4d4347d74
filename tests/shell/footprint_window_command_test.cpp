// Assembly > Setup Footprint Library... (3100) and the part pop-up's pages: the window opens on the
// design's library at the page, on the part's footprint and device; OK's port rebuilds the
// navigator's Parts and Nets branches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "shell/Dispatcher.h"
#include "shell/FootPrintWindowCommand.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"

namespace {

struct FootPrintWindowFakeView final : IFootPrintLibraryWindowView {
    bool Run(CFootPrintLibraryWindow& window) override
    {
        ++runs;
        page = window.CurrentPage();
        stencil = window.IsStencilMode();
        CFootPrint* fp = window.GetCurrentFootPrint(0);
        footprint = fp ? fp->name : "";
        CDevice* dev = window.GetCurrentDevice(0);
        device = dev ? dev->name : "";
        return ok && window.Ok();
    }
    int runs = 0, page = -1;
    bool ok = true;
    bool stencil = false;
    std::string footprint, device;
};

struct FootPrintWindowNavigator final : INavigatorUpdates {
    void UpdateParts() override { ++parts; }
    void UpdateNets() override { ++nets; }
    int parts = 0, nets = 0;
};

class FootPrintWindowCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFootPrintLibraryWindowView(&m_view);
        SetNavigatorUpdates(&m_navigator);
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        for (const char* name : {"A", "B"}) {
            CFootPrint* fp = library.NewFootPrint();
            fp->Rename(name);
            library.Resort(fp);
            fp->NewDevice(std::string(name) + "-1");
            fp->NewDevice(std::string(name) + "-2");
        }
    }
    void TearDown() override
    {
        SetNavigatorUpdates(nullptr);
        SetFootPrintLibraryWindowView(nullptr);
        ShellTest::TearDown();
    }
    FootPrintWindowFakeView m_view;
    FootPrintWindowNavigator m_navigator;
};

TEST_F(FootPrintWindowCommandTest, CommandOpensTheFootprintPageAndOkRebuildsTheNavigator)
{
    DispatchCommand(3100);
    ASSERT_EQ(m_view.runs, 1);
    EXPECT_EQ(m_view.page, kFootPrintPage);
    EXPECT_EQ(m_view.footprint, "A") << "the library's first footprint";
    EXPECT_EQ(m_navigator.parts, 1);
    EXPECT_EQ(m_navigator.nets, 1);
}

TEST_F(FootPrintWindowCommandTest, SetupAndAssignShapesOpensTheStencilModeOnThePastePage)
{
    DispatchCommand(3105);
    ASSERT_EQ(m_view.runs, 1);
    EXPECT_EQ(m_view.page, kPastePage);
    EXPECT_TRUE(m_view.stencil);
    EXPECT_EQ(m_view.footprint, "A");
}

TEST_F(FootPrintWindowCommandTest, APartOpensItsPageOnItsFootprintAndDevice)
{
    CFootPrint* b = GetFootPrintLibrary(*m_table).FindFootPrintByName("B");
    auto part = std::make_unique<CPartBlock>(m_table.get());
    part->Id = TakeNextPartId();
    part->RefDes = "U1";
    part->FootPrintId = static_cast<uint32_t>(b->number);
    part->DeviceId = static_cast<uint32_t>(b->FindDeviceByName("B-2")->number);
    CPartBlock* kept = part.release();
    m_table->RegisterBlock(kept);
    CDbInstance instance(kept);
    m_view.ok = false;
    // The Set Pins page, and the pop-up's "Open Footprint/Shape Library..." on the Paste page.
    for (int page : {kSetPinsPage, kPastePage}) {
        EXPECT_FALSE(OpenFootPrintWindow(page, &instance));
        EXPECT_EQ(m_view.page, page);
        EXPECT_EQ(m_view.stencil, page == kPastePage);
        EXPECT_EQ(m_view.footprint, "B");
        EXPECT_EQ(m_view.device, "B-2");
        EXPECT_EQ(m_navigator.parts, 0) << "Cancel rebuilds nothing";
    }
}

}  // namespace
