// The working state of one read: its starting values, and that it is the only thing a read keeps
// between files, so a caller that builds a new one per file hears every file's warnings.
#include <algorithm>
#include <limits>
#include <string>

#include "ReaderFixture.h"
#include "appsvc/Env.h"
#include "io/gerber/GerberReaderState.h"

namespace {

int StateLogLines(const std::string& text)
{
    int n = 0;
    for (const auto& e : LogEntries())
        n += e.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

TEST_F(GerberReaderTest, StateStartsEmptyWithTheEnvironmentsPanels)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.PanelCount = 2;
    env.Panels[2].Rows = 3;
    env.Panels[2].Columns = 4;
    env.Panels[2].Text = "panel.txt";

    GerberReaderState state;
    state.srSeen = 7;
    state.customPrefix = "old";
    BuildGerberReaderState(state);
    EXPECT_EQ(state.dcodeWarned.size(), 30000u);
    EXPECT_EQ(std::count(state.dcodeWarned.begin(), state.dcodeWarned.end(), 1), 0);
    EXPECT_FALSE(state.layerNameSeen || state.itemsAdded || state.clearSeen || state.negativeImageSeen);
    EXPECT_EQ(state.negativePolygon, nullptr);
    EXPECT_EQ(state.srBlockStart, 0);
    EXPECT_EQ(state.srBlockEnd, -1);
    EXPECT_EQ(state.offset[0], 0);
    EXPECT_EQ(state.offset[1], 0);
    EXPECT_EQ(state.rangeMin[0], std::numeric_limits<double>::max());
    EXPECT_EQ(state.rangeMax[1], -std::numeric_limits<double>::max());
    EXPECT_EQ(state.srSeen, 0);
    EXPECT_TRUE(state.customPrefix.empty());
    EXPECT_EQ(state.currentPanel, 0);
    EXPECT_EQ(state.panelCount, 2);
    EXPECT_EQ(state.panels[2].Rows, 3);
    EXPECT_EQ(state.panels[2].Columns, 4);
    EXPECT_EQ(state.panels[2].Text, "panel.txt");
    // The copies are the state's own: the environment may change under a read.
    env.Panels[2].Text = "other.txt";
    EXPECT_EQ(state.panels[2].Text, "panel.txt");

    DestroyGerberReaderState(state);
    EXPECT_TRUE(state.dcodeWarned.empty());
    EXPECT_TRUE(state.panels[2].Text.empty());
}

TEST_F(GerberReaderTest, DrawWarningsStartOverWithEachBuiltState)
{
    // An oblong is not valid for draws.
    const std::string file = std::string(kInchHeader) +
        "%ADD12O,0.080X0.040*%D12*X100Y100D02*X200Y200D01*X300Y300D01*M02*";
    const char* kWarning = "D12 not valid for draws";
    struct Case {
        const char* what;
        bool rebuild;  // a new state for the second file
        int warnings;  // after both files
    } cases[] = {
        {"a state built per file", true, 2},
        {"one state over both files", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetLogList();
        GerberReaderState state;
        for (int n = 0; n < 2; ++n) {
            if (n == 0 || c.rebuild) {
                DestroyGerberReaderState(state);
                BuildGerberReaderState(state);
            }
            CLayer* l = Layer(n);
            l->importFormat = format;
            l->SetFile((Folder() + "/f" + std::to_string(n) + ".gbr").c_str());
            CMemoryByteSource source(file);
            CGerberReader r;
            ASSERT_EQ(1, r.Read(source, l, nullptr, false, 0, l->File, &state));
            EXPECT_EQ(state.input, nullptr) << "the source is not kept past the read";
        }
        EXPECT_EQ(StateLogLines(kWarning), c.warnings);
        DestroyGerberReaderState(state);
    }
    // A reader without a state given builds one for each read.
    ResetLogList();
    for (int n = 0; n < 2; ++n) {
        CMemoryByteSource source(file);
        Layer(2)->importFormat = format;
        ASSERT_EQ(1, reader.Read(source, Layer(2), nullptr, false, 0, "again.gbr"));
    }
    EXPECT_EQ(StateLogLines(kWarning), 2);
}

TEST_F(GerberReaderTest, PreviewMatchesStepAndRepeatAgainstTheStatesPanels)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.PanelCount = 1;
    env.Panels[1].Rows = 2;
    env.Panels[1].Columns = 2;
    env.Panels[1].ImageOffsetX = 254000;
    env.Panels[1].ImageOffsetY = 254000;
    GerberReaderState state;
    BuildGerberReaderState(state);
    const std::string file = std::string(kInchHeader) +
        "%SRX2Y2I0.1J0.1*%D10*X100Y100D03*%SRX3Y1I0.2J0*%X200Y100D03*%SR*%M02*";
    CLayer* l = Layer();
    format->formatFlags &= ~kFmtFlattenSR;  // statements as virtual panels
    l->importFormat = format;
    CMemoryByteSource source(file);
    CGerberReader r;
    ASSERT_EQ(1, r.Read(source, l, nullptr, true, 0, "sr.gbr", &state));
    // The first statement is the environment's panel 1; the second is new, added to the copies.
    EXPECT_EQ(state.srSeen, 2);
    EXPECT_EQ(state.panelCount, 2);
    EXPECT_EQ(state.panels[2].Columns, 3);
    EXPECT_EQ(env.PanelCount, 1) << "a preview changes no design panels";
    DestroyGerberReaderState(state);
}

}  // namespace
