// File > Open of a design over another: whatever the kind of either file and whatever the answer to
// "Save changes", the design saved afterwards is the one the file gives when opened alone. A
// Gerber file joins an open design as a layer, so it is only ever the design opened over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../odbimport/OdbSteps.h"
#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "layers/LayerTable.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Document.h"
#include "view/ItemQuery.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Design, Gerber, Odb, Ipc2581, GenCad };

const char* KindName(Kind k)
{
    switch (k) {
    case Kind::Design:
        return "design";
    case Kind::Gerber:
        return "Gerber";
    case Kind::Odb:
        return "ODB++";
    case Kind::Ipc2581:
        return "IPC-2581";
    case Kind::GenCad:
        return "GenCAD";
    }
    return "?";
}

struct OverCase {
    Kind first;  // the design open before
    Kind second;  // the file opened over it
    int answer;  // to "Save changes ...?"
};

std::vector<OverCase> Cases()
{
    std::vector<OverCase> cases;
    for (Kind first : {Kind::Design, Kind::Gerber, Kind::Odb, Kind::Ipc2581, Kind::GenCad})
        for (Kind second : {Kind::Design, Kind::Odb, Kind::Ipc2581, Kind::GenCad})
            if (first != second)
                cases.push_back({first, second, IdNo});
    // Yes saves the old design first; the new one still starts empty.
    cases.push_back({Kind::Odb, Kind::Ipc2581, IdYes});
    cases.push_back({Kind::Ipc2581, Kind::Design, IdYes});
    return cases;
}

class OpenOverDesignTest : public shelltest::ProgramTest {
protected:
    OpenOverDesignTest() : shelltest::ProgramTest("openover") {}

    void SetUp() override
    {
        ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        // Item ids count from the design id, which a new design takes from the clock's ticks: a
        // clock that stands still gives every open the same ids.
        SetClock(&m_clock);
        m_files[Kind::Gerber] = std::string(PRADELIX_RESOURCE_DIR) + "/demo/arena_top_12-12-F_Mask.gts";
        m_files[Kind::Odb] = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/cam-export-jaseg-fab3000/2340080a_p2.tgz";
        m_files[Kind::Ipc2581] = std::string(PRADELIX_TEST_DATA) + "/ipc2581/kicad8_qfn.xml";
        m_files[Kind::GenCad] = std::string(PRADELIX_TEST_DATA) + "/gencad/kicad6-ecc83-pp.cad";
        // The program's own design: a Gerber layer and a drill program, so it has a tool table.
        const std::string drill = File("holes.drl",
                                       "M48\nINCH,TZ\nT1C0.0320\nT2C0.0400\n%\nT1\nX010000Y010000\nX020000Y010000\nT2\n"
                                       "X030000Y020000\nM30\n");
        ASSERT_EQ(OpenDocumentFile(m_files[Kind::Gerber], *GetLayerTable()), DocumentOpen::Opened);
        ASSERT_EQ(OpenDocumentFile(drill, *GetLayerTable()), DocumentOpen::AddedLayer);
        ASSERT_FALSE(GetLayerTable()->ToolTables().empty());
        m_files[Kind::Design] = Path("own.prdx");
        ASSERT_EQ(SaveDesignAs(*GetLayerTable(), m_files[Kind::Design]), DocumentSave::Saved);
        ASSERT_TRUE(CloseDocument(*GetLayerTable()));
        for (const auto& [kind, path] : m_files)
            if (!fs::exists(path))
                GTEST_SKIP() << path << " is missing";
        // The job has several steps: the chooser takes its board.
        m_odbStep = OdbStepEntry(m_files[Kind::Odb], "EDIT");
        ASSERT_GE(m_odbStep, 0);
    }

    // Opens the file of the kind as the design, marked changed so that the next open asks.
    void Open(Kind kind)
    {
        if (kind == Kind::Odb)
            HeadlessUiPort().PushListAnswer(std::vector<int>{m_odbStep});
        ASSERT_EQ(OpenDocumentFile(m_files[kind], *GetLayerTable()), DocumentOpen::Opened) << KindName(kind);
        GetDesignEnv().Modified = 1;
    }

    // The design as saved, without the lines that change from save to save.
    std::string Saved(const std::string& name)
    {
        const std::string path = Path(name);
        EXPECT_EQ(SaveDesignAs(*GetLayerTable(), path), DocumentSave::Saved) << name;
        std::istringstream in(Read(path));
        std::string text, line;
        // The date and the identifiers (taken from the clock) differ from run to run; the previous
        // view is the window the view showed before, kept by the view.
        while (std::getline(in, line))
            if (!line.starts_with("\tCreated\t") && !line.starts_with("\tPreviousView\t") &&
                !line.starts_with("\tDesignID\t") && !line.starts_with("\tUniqID\t") &&
                !line.starts_with("\tNetID\t") && !line.starts_with("\tID\t") && !IsItemIdLine(line))
                text += line + "\n";
        return text;
    }

    std::string Alone(Kind kind)
    {
        ClearDesignChanged();
        EXPECT_TRUE(CloseDocument(*GetLayerTable()));
        Open(kind);
        return Saved(std::string("alone-") + std::to_string(static_cast<int>(kind)) + ".prdx");
    }

    // "I<number>" in the layer data: an item's identifier.
    static bool IsItemIdLine(const std::string& line)
    {
        return line.size() > 1 && line[0] == 'I' &&
            std::all_of(line.begin() + 1, line.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    // The lines of the first text that the second lacks, and the other way round (at most a few).
    static std::string Difference(const std::string& a, const std::string& b)
    {
        auto lines = [](const std::string& text) {
            std::vector<std::string> out;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                out.push_back(line);
            return out;
        };
        const std::vector<std::string> la = lines(a), lb = lines(b);
        std::string out;
        int shown = 0;
        for (size_t i = 0; i < std::max(la.size(), lb.size()) && shown < 8; ++i) {
            const std::string x = i < la.size() ? la[i] : "<end>", y = i < lb.size() ? lb[i] : "<end>";
            if (x != y) {
                out += "line " + std::to_string(i + 1) + ": " + x + " | alone: " + y + "\n";
                ++shown;
            }
        }
        return out;
    }

    std::map<Kind, std::string> m_files;
    int m_odbStep = -1;
    CFixedClock m_clock{CFixedClock::MakeTime(2026, 6, 1, 12), 1000};
};

}  // namespace

TEST_F(OpenOverDesignTest, EveryOpenThatReplacesTheDesignStartsFromAnEmptyOne)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    std::map<Kind, std::string> alone;
    for (Kind kind : {Kind::Design, Kind::Odb, Kind::Ipc2581, Kind::GenCad})
        alone[kind] = Alone(kind);
    int n = 0;
    for (const OverCase& c : Cases()) {
        SCOPED_TRACE(std::string(KindName(c.second)) + " over " + KindName(c.first) +
                     (c.answer == IdYes ? ", saved" : ", not saved"));
        ASSERT_TRUE(CloseDocument(*GetLayerTable()));
        Open(c.first);
        HeadlessUiPort().PushAnswer(c.answer);
        if (c.answer == IdYes)
            HeadlessUiPort().PushFileAnswer(Path("kept" + std::to_string(n) + ".prdx"));
        Open(c.second);
        EXPECT_EQ(HeadlessUiPort().PendingAnswers(), 0u) << "the save question was not asked";
        HeadlessUiPort().Clear();
        const std::string over = Saved("over" + std::to_string(n++) + ".prdx");
        EXPECT_TRUE(over == alone[c.second]) << Difference(over, alone[c.second]);
    }
}

TEST_F(OpenOverDesignTest, ThreeOpensInARowLeaveTheLastDesignAlone)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string alone = Alone(Kind::Ipc2581);
    const int layersAlone = GetLayerTable()->GetCount();
    const size_t toolTablesAlone = GetLayerTable()->ToolTables().size();
    ASSERT_TRUE(CloseDocument(*GetLayerTable()));
    for (Kind kind : {Kind::GenCad, Kind::Odb, Kind::Ipc2581}) {
        HeadlessUiPort().PushAnswer(IdNo);
        Open(kind);
    }
    EXPECT_EQ(GetLayerTable()->GetCount(), layersAlone);
    EXPECT_EQ(GetLayerTable()->ToolTables().size(), toolTablesAlone);
    const std::string third = Saved("third.prdx");
    EXPECT_TRUE(third == alone) << Difference(third, alone);
}

// Close is the same reset: a file opened again after it gives the design it gave the first time
// (the once-per-design conversion of standard customs runs again).
TEST_F(OpenOverDesignTest, AFileOpenedAgainAfterCloseGivesTheSameDesign)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The IPC-2581 file first: its standard customs are converted only by a design's first read.
    for (Kind kind : {Kind::Ipc2581, Kind::Odb, Kind::GenCad, Kind::Design}) {
        SCOPED_TRACE(KindName(kind));
        const std::string first = Alone(kind);
        const std::string again = Alone(kind);
        EXPECT_TRUE(again == first) << Difference(again, first);
    }
}

// The Properties pane listed an item of the design before: it names none of the next one.
TEST_F(OpenOverDesignTest, TheQueriedItemGoesWithItsDesign)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    Open(Kind::Design);
    ShowItemInfo(0, 0, std::nullopt, false);
    ASSERT_EQ(QueryTargetLayer(), 0);
    ASSERT_NE(PropertiesBar().Value("Type"), std::optional<std::string>("No item selected."));
    HeadlessUiPort().PushAnswer(IdNo);
    Open(Kind::GenCad);
    EXPECT_EQ(QueryTargetLayer(), -1);
    EXPECT_EQ(PropertiesBar().Rows(), (std::vector<tagPROPERTYROW>{{"Type", "No item selected."}}));
}

// A job that cannot be read takes nothing away: the design open before stays, as it was.
TEST_F(OpenOverDesignTest, AJobThatCannotBeReadLeavesTheDesign)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string alone = Alone(Kind::Design);
    // An IPC-2581 file cut off in its middle: sure of its kind, not readable.
    const std::string whole = Read(m_files[Kind::Ipc2581]);
    const std::string cut = File("cut.xml", whole.substr(0, whole.size() / 2));
    const std::string name = GetDesignEnv().DesignName;
    GetDesignEnv().Modified = 1;
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_EQ(OpenDocumentFile(cut, *GetLayerTable()), DocumentOpen::Failed);
    EXPECT_EQ(HeadlessUiPort().PendingAnswers(), 0u) << "the save question was not asked";
    HeadlessUiPort().Clear();
    EXPECT_EQ(GetDesignEnv().DesignName, name);
    EXPECT_TRUE(IsDesignOpen());
    const std::string after = Saved("after.prdx");
    EXPECT_TRUE(after == alone) << Difference(after, alone);
}
