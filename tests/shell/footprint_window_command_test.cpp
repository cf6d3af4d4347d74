// Assembly > Setup Footprint Library... (3100) and the part pop-up's pages: the window opens on the
// design's library at the page, on the part's footprint and device; OK's port rebuilds the
// navigator's Parts and Nets branches.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "layers/LayerTable.h"
#include "appsvc/LogList.h"
#include "layers/NavigatorUpdates.h"
#include "appsvc/Env.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "shell/Dispatcher.h"
#include "shell/FootPrintWindowCommand.h"
#include "platform/UiPort.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/PasteShapePanel.h"
#include "stencil/dialogs/PastePage.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"

namespace {

struct FootPrintWindowFakeView final : IFootPrintLibraryWindowView {
    bool Run(CFootPrintLibraryWindow& window) override
    {
        ++runs;
        if (act)
            act(window);
        page = window.CurrentPage();
        stencil = window.IsStencilMode();
        CFootPrint* fp = window.GetCurrentFootPrint(0);
        footprint = fp ? fp->name : "";
        CDevice* dev = window.GetCurrentDevice(0);
        device = dev ? dev->name : "";
        return ok && window.Ok();
    }
    // What the user does in the window before OK or Cancel.
    std::function<void(CFootPrintLibraryWindow&)> act;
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

// A shape-set file loaded on the Paste page is recorded when OK keeps it: as the file alone for a
// set that is new or replaced, with the merge switch and the rule for a merge; a set that came in
// under a new name, and a Cancel, record nothing.
TEST_F(FootPrintWindowCommandTest, AShapeSetLoadedOnThePastePageIsRecordedWhenOkKeepsIt)
{
    // A quote in the name is written escaped, as the macro reads it back.
    const std::string path = m_folder / "set \"one\".shp";
    std::ofstream(path) << "$StencilShapeSet \"Loaded\"\n\t$Shape2 \"Round 90\"\n\t\t8 0 0 ffffec78 ffffec78 0 0 0 "
                           "-10.000 -10.000 0.000 0.000 0.000 0 0.000 1 1 0.000000 0.000000 40 100 75 4 4 0 0 "
                           "ffffffff ffffffff ff 0.000 Aperture: <None>\n$End\n";
    std::string quoted = "\"";
    for (const char c : path)
        quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    quoted += '"';
    struct Case {
        const char* what;
        bool existing;  // a set of the file's name is there first
        int action;
        int mergeMode;
        bool ok;
        std::string recorded;
    };
    const Case cases[] = {
        {"new set", false, tagSHAPESETCONFLICT::Replace, 0, true, "LOADSHAPESET\t" + quoted + "\n"},
        {"cancelled", false, tagSHAPESETCONFLICT::Replace, 0, false, ""},
        {"replaced", true, tagSHAPESETCONFLICT::Replace, 0, true, "LOADSHAPESET\t" + quoted + "\n"},
        {"merged", true, tagSHAPESETCONFLICT::Merge, 2, true, "LOADSHAPESET\t" + quoted + ", 1, 2\n"},
        {"renamed", true, tagSHAPESETCONFLICT::Rename, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        library.shapeSets.clear();
        if (c.existing)
            library.shapeSets.push_back(std::make_unique<CStencilShapeSet>(std::string("Loaded")));
        RememberedShapeSetConflict().action = c.action;
        RememberedShapeSetConflict().mergeMode = c.mergeMode;
        bool loaded = false;
        m_view.ok = c.ok;
        m_view.act = [&](CFootPrintLibraryWindow& window) {
            ASSERT_NE(window.PastePage(), nullptr);
            HeadlessUiPort().PushFileAnswer(path);
            loaded = window.PastePage()->Panel().LoadShapeSet();
        };
        const size_t logStart = LogEntryCount();
        MacroRecorderState().text.clear();
        SetMacroRecording(true);
        DispatchCommand(3105);
        SetMacroRecording(false);
        m_view.act = nullptr;
        EXPECT_TRUE(loaded);
        EXPECT_EQ(MacroRecorderState().text, c.recorded);
        EXPECT_EQ(library.shapeSets.size(), c.ok ? (c.action == tagSHAPESETCONFLICT::Rename ? 2u : 1u)
                                                 : (c.existing ? 1u : 0u));
        // The line read back into the library as it was before loads the same set.
        if (!c.recorded.empty()) {
            const size_t kept = library.shapeSets.size();
            library.shapeSets.clear();
            if (c.existing)
                library.shapeSets.push_back(std::make_unique<CStencilShapeSet>(std::string("Loaded")));
            LoadMacroText("MACRO Replay\n" + c.recorded + "ENDMACRO\n", m_folder / "replay.mac");
            EXPECT_EQ(RunMacroByName("Replay"), 1);
            GetDesignEnv().MacroRunning = 0;
            EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
            EXPECT_EQ(library.shapeSets.size(), kept);
            const CStencilShapeSet* set = FindShapeSet(library.shapeSets, StringId("Loaded"));
            ASSERT_NE(set, nullptr);
            EXPECT_EQ(set->shapes.size(), 1u);
        }
        bool warned = false;
        const std::vector<tagBXLOG> entries = LogEntries();
        for (size_t i = logStart; i < entries.size(); ++i)
            warned = warned || entries[i].text.find("LOADSHAPESET cannot replay") != std::string::npos;
        EXPECT_EQ(warned, c.ok && c.action == tagSHAPESETCONFLICT::Rename);
    }
}

}  // namespace
