// The Unsegment Arcs starter: the preview's count and question, the conversion on Yes, nothing on
// No, and a macro converting at once without boxes.
#include "ShellFixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "commands/edit/Undo.h"
#include "fab/PolyOverUnder.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "shell/PolygonCommands.h"
#include "shell/WindowDialogs.h"

namespace {

using shelltest::ShellTest;

// Plays the user at the over/undersize dialog. It fills in the fields even when it is about to
// return false, so a cancelled call also shows that the entered values are not applied.
struct OverUnderDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowPolyOverUnder(CPolyOverUnderDlg& d) override
    {
        ++shown;
        // Zero selects undersize: the test below expects the square to shrink and the stored
        // Oversize value to be 0.
        d.outerOversize = 0;
        d.amountText = amount;
        return ok;
    }
    // Counts cancelled calls as well as accepted ones.
    int shown = 0;
    bool ok = true;
    std::string amount;
};

class PolygonCommandsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_table->GetLayer(0)->Visibility = 1;
        GetDesignEnv().UnsegmentArcs.Layer = 0;
        GetDesignEnv().UnsegmentArcs.AttachShortSegments = 0;
        HeadlessUiPort().Clear();
    }
    // Draws ten chords of 9 degrees each around the origin, from (127000, 0) to (0, 127000). A
    // failed ASSERT in here returns from this helper only, and the calling test goes on.
    void QuarterCircle()
    {
        const double r = 127000, pi = 3.14159265358979323846;
        for (int i = 0; i < 10; ++i) {
            const double a = i * pi / 20, b = (i + 1) * pi / 20;
            // The end of one chord and the start of the next come from the same angle and the same
            // rounding, so they meet exactly: chord 0 ends at (125436, 19867), where chord 1
            // begins.
            ASSERT_TRUE(m_table->GetLayer(0)->AddDraw(
                TPt<int>(int(std::lround(r * std::cos(a))), int(std::lround(r * std::sin(a)))),
                TPt<int>(int(std::lround(r * std::cos(b))), int(std::lround(r * std::sin(b)))), 10, 0, 0, 0, false));
        }
    }
    int Count(int type) { return m_table->GetLayer(0)->CountItems(false, type); }
};

}  // namespace

TEST_F(PolygonCommandsTest, PreviewAsksAndYesConverts)
{
    QuarterCircle();
    HeadlessUiPort().PushAnswer(IdNo);
    // The call returns true after No, after Yes and when nothing is found, so the result has to be
    // read from the item counts and the messages.
    EXPECT_TRUE(ExecuteUnsegmentArcs(*m_table));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
              "Found 1 segmented arcs.  Continue and convert these to true arcs?");
    EXPECT_EQ(Count(ITEM_ARC), 0);
    EXPECT_EQ(Count(ITEM_DRAW), 10);

    // Without this, Messages()[0] would still be the box of the run before.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(ExecuteUnsegmentArcs(*m_table));
    EXPECT_EQ(Count(ITEM_ARC), 1);
    EXPECT_EQ(Count(ITEM_DRAW), 0);

    HeadlessUiPort().Clear();
    // The layer now holds one true arc and no draws, so this run has nothing to ask and needs no
    // queued answer.
    EXPECT_TRUE(ExecuteUnsegmentArcs(*m_table));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "No segmented arcs found.");
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Unsegment Arcs");
}

TEST_F(PolygonCommandsTest, MacroConvertsWithoutBoxes)
{
    QuarterCircle();
    // The environment is shared by the whole process; the flag is put back right after the call so
    // that later tests get their boxes again.
    GetDesignEnv().MacroRunning = 1;
    EXPECT_TRUE(ExecuteUnsegmentArcs(*m_table));
    GetDesignEnv().MacroRunning = 0;
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(Count(ITEM_ARC), 1);
}

TEST_F(PolygonCommandsTest, OverUndersizeOfOneItemSavesTheSettingsAndSizesIt)
{
    OverUnderDialogs dialogs;
    SetWindowDialogs(&dialogs);
    ASSERT_TRUE(SetUndoEnabled(true));
    CDbPoly square(0, 0, 100000, 100000);
    square.SetRaster(true);
    ASSERT_TRUE(m_table->GetLayer(0)->AddItem(&square, 0, false, false));
    CDbItem* item = m_table->GetLayer(0)->GetLastItem();

    // Cancel comes first: the call returns false and the square keeps its size.
    dialogs.ok = false;
    EXPECT_FALSE(PolyOverUnderItem(*item));
    EXPECT_EQ(Count(ITEM_POLY), 1);
    EXPECT_EQ(item->GetExtents(), TRct<int>(0, 0, 100000, 100000));

    dialogs.ok = true;
    // The amount goes in as text, formatted by the program's own FormatCoord, so that it reads
    // back as 20000.
    dialogs.amount = FormatCoord(20000);
    EXPECT_TRUE(PolyOverUnderItem(*item));
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_EQ(PolyOverUnderSettings().amount, 20000);
    // The default passed is 1, so a 0 can only come from a stored setting.
    EXPECT_EQ(ProfileGetInt("Polygon Oversize/Undersize Parameters", "Oversize", 1), 0);
    // Exactly one polygon must remain, which also keeps the loop below from passing without
    // checking anything.
    ASSERT_EQ(Count(ITEM_POLY), 1);
    for (int64_t i = 0; i < m_table->GetLayer(0)->GetSlotCount(); ++i) {
        if (m_table->GetLayer(0)->GetSlot(i)->HasLiveItem()) {
            // 20000 off the whole width is 10000 off each edge, so 0 to 100000 becomes 10000 to
            // 90000.
            EXPECT_EQ(m_table->GetLayer(0)->GetSlot(i)->item->GetExtents(), TRct<int>(10000, 10000, 90000, 90000));
        }
    }
    ASSERT_GT(GetUndoCount(), 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Poly Over/Undersize Item");
    SetWindowDialogs(nullptr);
}

TEST_F(PolygonCommandsTest, WrittenReportIsOfferedForViewing)
{
    QuarterCircle();
    // mkdtemp writes the real name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/px-unseg-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/report.txt";
    GetDesignEnv().UnsegmentArcs.ReportFile = path;
    std::vector<std::string> started;
    // Stands in for starting a real viewer. The lambda holds a reference to the local vector, so
    // it is taken out again before the test ends.
    SetViewerStarter([&](const std::vector<std::string>& argv) {
        started = argv;
        return 0;
    });
    // Answers are used up in the order they are queued: first the conversion, then the viewing.
    HeadlessUiPort().PushAnswer(IdYes);  // convert
    HeadlessUiPort().PushAnswer(IdYes);  // view
    EXPECT_TRUE(ExecuteUnsegmentArcs(*m_table));
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].request.text, "View Report?");
    // The command line is the viewer followed by the report's path.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], path);

    // A macro run writes the report but asks nothing.
    HeadlessUiPort().Clear();
    started.clear();
    // The first run turned the segments into an arc, so the macro run needs a fresh set to
    // convert.
    QuarterCircle();
    GetDesignEnv().MacroRunning = 1;
    EXPECT_TRUE(ExecuteUnsegmentArcs(*m_table));
    GetDesignEnv().MacroRunning = 0;
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_TRUE(started.empty());
    SetViewerStarter(nullptr);
    GetDesignEnv().UnsegmentArcs.ReportFile.clear();
    // rmdir removes only an empty folder, so the report has to go first.
    std::remove(path.c_str());
    rmdir(folder);
}
