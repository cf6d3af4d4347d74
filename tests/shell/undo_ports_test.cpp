// The program's wiring of undo: after InstallProgramPorts the layers' item operations record
// into the main undo stack, and a new design starts with an empty history.
#include <gtest/gtest.h>

#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "shell/Dispatcher.h"
#include "shell/Ports.h"
#include "shell/ShellOperations.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoDialog.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class UndoPortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
    }
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
    }

    pxtest::TempFolder m_folder{"shell-undo"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(UndoPortsTest, ItemOperationsRecordIntoTheMainStack)
{
    // A new design with undo on takes a fresh history.
    GetEnvironment().NewDesign();
    GetDesignEnv().Undo = 1;
    GetDesignEnv().DesignLoaded = 1;
    GetEnvironment().NewDesign();
    EXPECT_EQ(MainUndoStack().GetBlockCount(), 1);

    CLayer* l = m_table->GetLayer(0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, true));
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Add Flash");
    EXPECT_EQ(m_apertures->GetUseCount(10), 1);

    // The Undo dialog: one entry, chosen; the flash goes again.
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    EXPECT_TRUE(RunUndoDialog(false));
    EXPECT_TRUE(l->GetSlot(0)->IsDeleted());
    EXPECT_EQ(m_apertures->GetUseCount(10), 0);
    EXPECT_EQ(GetRedoCount(), 1);

    // A new design drops the history.
    GetEnvironment().NewDesign();
    EXPECT_EQ(GetUndoCount(), 0);
    EXPECT_EQ(GetRedoCount(), 0);
}

TEST_F(UndoPortsTest, MenuCommandsAndHotKeysReachTheStack)
{
    GetEnvironment().NewDesign();
    GetDesignEnv().Undo = 1;
    GetDesignEnv().DesignLoaded = 1;
    ASSERT_TRUE(ResetUndo());
    CLayer* l = m_table->GetLayer(0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, true));
    ASSERT_TRUE(l->AddFlash(TPt<int>(9, 0), 10, 0, 0, 0, true));

    EXPECT_EQ(RunHotKeyOperation(44), 1);  // U
    EXPECT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(RunHotKeyOperation(30), 1);  // Shift+U
    EXPECT_EQ(GetUndoCount(), 2);
    EXPECT_EQ(RunHotKeyOperation(45), 1);  // Ctrl+U, after its question
    EXPECT_EQ(GetUndoCount(), 0);

    HeadlessUiPort().PushListAnswer(std::vector<int>{1});
    EXPECT_TRUE(HasCommandOperation(1565));
    RunCommandOperation(1565, 0);  // Redo...
    EXPECT_EQ(GetUndoCount(), 2);
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    RunCommandOperation(1640, 0);  // Undo...
    EXPECT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(m_apertures->GetUseCount(10), 1);
}

// Purge through the program's wiring: Yes drops the history and is written to the macro being
// recorded as PURGE; No changes nothing and records nothing.
TEST_F(UndoPortsTest, PurgeDropsTheHistoryAndIsRecorded)
{
    MacroRecorderState() = tagMACRORECORDER{};
    SetMacroRecording(true);
    GetEnvironment().NewDesign();
    GetDesignEnv().Undo = 1;
    GetDesignEnv().DesignLoaded = 1;
    ASSERT_TRUE(ResetUndo());
    CLayer* l = m_table->GetLayer(0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, true));
    ASSERT_TRUE(l->AddFlash(TPt<int>(9, 0), 10, 0, 0, 0, true));
    ASSERT_TRUE(l->DeleteItem(l->GetItem(0), true, true, true));
    const int undoCount = GetUndoCount();
    ASSERT_GT(undoCount, 0);

    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(PurgeDeletedItems(m_table.get()));
    EXPECT_EQ("", MacroRecorderState().text);
    EXPECT_EQ(GetUndoCount(), undoCount);
    EXPECT_EQ(l->GetSlotCount(), 2);

    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(PurgeDeletedItems(m_table.get()));
    SetMacroRecording(false);
    EXPECT_EQ("PURGE\n", MacroRecorderState().text);
    EXPECT_EQ(GetUndoCount(), 0);
    EXPECT_EQ(l->GetSlotCount(), 1);
}

}  // namespace

TEST_F(UndoPortsTest, ReadingADesignRecordsNoUndoSteps)
{
    GetEnvironment().NewDesign();
    GetDesignEnv().Undo = 1;
    GetDesignEnv().DesignLoaded = 1;
    CLayer* l = m_table->GetLayer(0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(1000, 2000), 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddDraw(TPt<int>(0, 0), TPt<int>(1000, 1000), 10, 0, 0, 0, false));
    CDesignFileContext source(m_table.get());
    const std::string text = DesignFileText(source);
    ASSERT_EQ(GetUndoCount(), 0);

    // A macro the read runs ("OnOpenFail" of a file without a header) that adds an item as
    // every edit does, in a frame of its own.
    struct Macros final : IMacroLibrary {
        void LoadMacroFile(const std::string&) override {}
        std::vector<std::string> MacroNames(const char*) const override { return {}; }
        bool RunMacro(const std::string&) override
        {
            CUndoFrameScope frame("Add Flash");
            added = table->GetLayer(0)->AddFlash(TPt<int>(5000, 5000), 10, 0, 0, 0, true);
            return false;
        }
        CLayerTable* table = nullptr;
        bool added = false;
    } macros;
    macros.table = m_table.get();
    IMacroLibrary* const program = &MacroLibrary();  // put back for the tests that follow
    SetMacroLibrary(&macros);

    // Read into the open design inside a frame, as a macro's OPEN does: nothing is recorded, and
    // recording is back on afterwards, also after a read that failed.
    for (const std::string& t : {text, std::string("not a design\n")}) {
        BeginUndoFrame();
        CDesignFileContext ctx(m_table.get());
        ReadDesignText(ctx, t);
        EndUndoFrame("read");
        EXPECT_EQ(GetUndoCount(), 0);
        EXPECT_EQ(GetRedoCount(), 0);
        EXPECT_TRUE(SetUndoRecording(true));
    }
    EXPECT_TRUE(macros.added);
    SetMacroLibrary(program);
    l = m_table->GetLayer(0);
    ASSERT_GE(l->GetSlotCount(), 2);

    // The same frame around an item operation does record.
    {
        CUndoFrameScope frame("Add Flash");
        ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, true));
    }
    EXPECT_EQ(GetUndoCount(), 1);
}
