// Assembly > Export FATF through the dispatcher: the checks before the dialog, the dialog's
// fields parsed bounded, and every Cancel writing nothing.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "io/fatf/FatfExportDialog.h"
#include "io/fatf/FatfSettings.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "shell/Dispatcher.h"
#include "shell/FatfExportCommand.h"
#include "shell/WindowDialogs.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the export dialog's window: it counts the showing, fills in the output path and
// answers as the test has set.
struct ScriptedFatfDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowExportFatf(CExportFatfDialog& dialog) override
    {
        ++shown;
        dialog.fileName = output;
        // With answer false the dialog's OnOK is not called at all, just as when a user presses
        // Cancel.
        return answer && dialog.OnOK();
    }
    // Tells a command that stopped before the dialog (0) from one cancelled in it (1).
    int shown = 0;
    bool answer = true;
    std::string output;
};

class FatfExportCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterFatfExportCommand();
        SetWindowDialogs(&dialogs);
        // The path lies in the test's own folder, so the file can exist only if this test's export
        // wrote it.
        dialogs.output = (fs::path(m_folder.Path()) / "board.fatf").string();
    }
    void TearDown() override
    {
        // The dialogs object is a member of the fixture, so its pointer is withdrawn before the
        // fixture goes.
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    // Builds the part by feeding its text form to the part's own reader; id 2 gives the part Id 2
    // and RefDes R2.
    void UnassociatedPart(int id)
    {
        auto* part = new CPartBlock(m_table.get());
        std::vector<std::string> lines = {"Id " + std::to_string(id), "FootPrintId 1", "RefDes R" + std::to_string(id),
                                          "Unassociated Y", "$End"};
        size_t next = 0;
        // The reader asks for one line at a time, and false tells it that the text has run out.
        ASSERT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        m_table->RegisterBlock(part);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : Boxes())
            texts.push_back(box.request.text);
        return texts;
    }
    ScriptedFatfDialogs dialogs;
};

}  // namespace

TEST_F(FatfExportCommandTest, ADesignWithoutPartsOpensNoDialog)
{
    ASSERT_TRUE(RunCommandOperation(3180, 0));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Parts must be defined before exporting FATF."});
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_FALSE(fs::exists(dialogs.output));
}

// Three parts bring one message with their count, not one each. The scripted dialog would answer
// OK, so a shown count of 0 proves that Cancel on the message ended the command.
TEST_F(FatfExportCommandTest, UnassociatedPartsAreCountedAndCancelEndsTheCommand)
{
    for (int id = 1; id <= 3; ++id)
        UnassociatedPart(id);
    HeadlessUiPort().PushAnswer(IdCancel);
    ASSERT_TRUE(RunCommandOperation(3180, 0));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Part information for 3 unassociated parts will not be exported."});
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_FALSE(fs::exists(dialogs.output));
}

TEST_F(FatfExportCommandTest, CancelInTheDialogWritesNothing)
{
    UnassociatedPart(1);
    CLayer* top = m_table->GetLayer(0);
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(top->AddDraw(TPt<int>(0, 0), TPt<int>(100000, 0), 11, 0, 0, 0, false));
    m_table->GetLayer(1)->Type = LT_UNDEFINED;
    GetDesignEnv().Netlists[0].DrillLayer = -1;
    DispatchCommand(2540);
    // Drops the boxes of the command just run, so the texts printed on a failure are the export's
    // own.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdOk);  // the unassociated part
    dialogs.answer = false;
    // Called directly because the result matters here: a cancelled dialog gives false, while
    // RunCommandOperation above gives true even for a cancelled export.
    EXPECT_FALSE(AssemblyExportFatf());
    EXPECT_EQ(dialogs.shown, 1) << ::testing::PrintToString(Texts());
    EXPECT_FALSE(fs::exists(dialogs.output));
}

TEST_F(FatfExportCommandTest, TheDialogParsesItsFieldsBounded)
{
    // Only the top mask layer is given, so the solder mask choice stays disabled and a stored test
    // point choice that relies on it has to change.
    m_table->GetLayer(2)->Type = LT_MASK_TOP;
    tagFATFOPTIONS stored;
    stored.testPoints = 1;
    CExportFatfDialog dialog(*m_table, stored);
    EXPECT_EQ(dialog.thickness, "125");
    EXPECT_EQ(dialog.drillLayer, "2") << "the first NC layer, numbered from 1";
    EXPECT_FALSE(dialog.solderMaskEnabled()) << "no Mask Bot layer";
    EXPECT_EQ(dialog.testPoints, 2) << "Use Solder Mask becomes All";
    // One unit typed is stored as 2540, so 62.5 gives 158750. The largest whole number that fits
    // an int is 845466, giving 2147483640; 845467 would give 2147486180, past 2147483647, and is
    // refused. The stored value of a refused row is not compared.
    struct Case {
        const char* thickness;
        bool ok;
        int stored;
    } cases[] = {{"62.5", true, 158750}, {"845466", true, 2147483640}, {"845467", false, 0}, {"x", false, 0}};
    for (const Case& c : cases) {
        dialog.thickness = c.thickness;
        EXPECT_EQ(dialog.OnOK(), c.ok) << c.thickness;
        if (c.ok) {
            EXPECT_EQ(dialog.Options().thickness, c.stored) << c.thickness;
            // OnOK also saves the options, so a fresh load must give the same thickness as the
            // dialog.
            EXPECT_EQ(LoadFatfOptions().thickness, c.stored) << c.thickness;
        } else {
            EXPECT_FALSE(dialog.Error().empty()) << c.thickness;
        }
    }
    // The last row left "x" in the field, which would make OnOK fail before the drill layer could
    // be checked.
    dialog.thickness = "125";
    dialog.drillLayer = "None";
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.Options().drillLayer, -1);
}

// With the flag set, only the file name of the last export is kept and the current folder takes
// the place of its own. With no last export, the design's name is used in the current folder with
// its extension replaced, or with one added if it has none.
TEST(FatfProposedName, TrackingAndEmptyNames)
{
    EXPECT_EQ(ProposedFatfFileName("/other/old.fatf", true, "/cur", "/d/board.prdx"), "/cur/old.fatf");
    EXPECT_EQ(ProposedFatfFileName("/other/old.fatf", false, "/cur", "/d/board.prdx"), "/other/old.fatf");
    EXPECT_EQ(ProposedFatfFileName("", false, "/cur", "/d/board.prdx"), "/cur/board.fatf");
    EXPECT_EQ(ProposedFatfFileName("", true, "/cur", "/d/board"), "/cur/board.fatf");
}
