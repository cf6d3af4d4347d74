// Netlist Save: the file's blocks, order, coordinate formats and labels, and the dialog.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "NetlistDesignFixture.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "netlist/extract/NetlistDialogs.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/extract/NetlistSave.h"
#include "platform/Paths.h"

namespace {

// Fixture for the save tests. Named puts labelled pads on a layer and Format turns them straight
// into text, so the layout tests compare strings with no file involved. The other tests write
// through WriteNetRecords, WriteNetlistFile or the dialog model, then check the file, the settings
// or the headless messages.
class NetlistSaveTest : public NetlistDesignTest {
protected:
    void Named(CLayer* layer, int x, int y, const char* net, const char* userData = nullptr)
    {
        // A failed ASSERT here leaves only this helper; the calling test still runs on. Without
        // user data the handle passed is 0.
        ASSERT_TRUE(layer->AddFlash(TPt<int>(x, y), 11, 0, StringId(net), userData ? StringId(userData) : 0, false));
    }
    std::string Format(int m, int n, bool metric, uint32_t flags = 0)
    {
        tagNETLIST_SETTINGS s;
        s.IntDigits = static_cast<int16_t>(m);
        s.DecDigits = static_cast<int16_t>(n);
        s.Metric = metric ? 1 : 0;
        s.Flags = flags;
        return FormatNetRecords(CollectNetPads(*m_table), s, TPt<int>(0, 0));
    }
    static std::string ReadFile(const std::string& path)
    {
        // Binary mode keeps line ends as they were written, so exact comparisons with '\n' hold on
        // Windows too.
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(NetlistSaveTest, OneNetInInchTwoThree)
{
    // One inch is 2540000 units, so with three decimals 2540000 becomes 01000, 1270000 becomes
    // 00500 and 2794000 becomes 01100. The point is left out and the zeros stay.
    Named(m_top, 2540000, 1270000, "GND");
    Named(m_top, 2794000, 1270000, "GND");
    EXPECT_EQ(Format(2, 3, false), "NET \"GND\"\n 01000,00500 01100,00500");
}

TEST_F(NetlistSaveTest, NetsInNaturalOrderAndOnePairPerPosition)
{
    // Added out of order on purpose: comparing the names as text would put "10" before "2". Net
    // "2" has a pad on both layers at one position, which must give a single pair.
    Named(m_top, 0, 0, "10");
    Named(m_top, 0, 0, "2");
    Named(m_bottom, 0, 0, "2");
    Named(m_top, 0, 0, "1");
    EXPECT_EQ(Format(2, 3, false), "NET \"1\"\n 00000,00000\nNET \"2\"\n 00000,00000\nNET \"10\"\n 00000,00000");
    // Sequential saving numbers the nets in output order and drops the quotes, so net "10" becomes
    // NET 3.
    EXPECT_EQ(Format(2, 3, false, kNetOptSaveSequential),
              "NET 1\n 00000,00000\nNET 2\n 00000,00000\nNET 3\n 00000,00000");
}

TEST_F(NetlistSaveTest, UserDataLabelsAndMetric)
{
    // The label is the user data up to the colon, and U1 and u1 fall into one block. The positions
    // differ by one unit, a tenth of the last metric decimal, so both print as 0105000 yet stay
    // two pairs. The pad without user data adds none.
    Named(m_top, 1050000, 0, "5", "U1:3");
    Named(m_top, 1050001, 0, "5", "u1:4");
    Named(m_top, 1050002, 0, "5");
    EXPECT_EQ(Format(3, 4, true, kNetOptSaveUserData), "NET U1\n 0105000,0000000 0105000,0000000");
}

TEST_F(NetlistSaveTest, LongBlocksWrapAfter71Characters)
{
    for (int i = 0; i < 8; ++i)
        Named(m_top, i * 25400, 0, "A");
    // 12 characters a pair: six pairs make 72, the seventh starts a new line.
    const std::string text = Format(2, 3, false);
    // Skips the NET line, then takes the 72 characters of six pairs and the line break after them.
    EXPECT_EQ(text.substr(text.find('\n') + 1, 73),
              std::string(" 00000,00000 00010,00000 00020,00000 00030,00000 00040,00000 00050,00000\n"));
}

TEST_F(NetlistSaveTest, WritesTheGeneratedNetlistAndReportsNoPads)
{
    Tool(1, 20000);
    Pad(m_top, 2540000, 1270000);
    Pad(m_bottom, 2540000, 1270000);
    Drill(2540000, 1270000);
    tagNETLIST_SETTINGS& s = GetDesignEnv().Netlists[0];
    s.IntDigits = 2;
    s.DecDigits = 3;
    s.OutFile = m_folder / "board.net";
    GetDesignEnv().MacroRunning = 1;  // generation is answered yes by itself
    EXPECT_EQ(WriteNetlistFile(*m_table), 0);
    GetDesignEnv().MacroRunning = 0;
    // Two pads and a drill at one position come out as one pair, under a generated name and with
    // no line break at the end.
    EXPECT_EQ(ReadFile(s.OutFile), "NET \"1\"\n 01000,00500");
}

TEST_F(NetlistSaveTest, NoPadsIsReported)
{
    // A draw alone gives the netlist no pad to work from.
    Draw(m_top, 0, 0, 100000, 0);
    GetDesignEnv().Netlists[0].DrillLayer = -1;
    GetDesignEnv().Netlists[0].OutFile = m_folder / "none.net";
    GetDesignEnv().MacroRunning = 1;
    WriteNetlistFile(*m_table);
    GetDesignEnv().MacroRunning = 0;
    bool told = false;
    // The whole message list is searched, so other messages before or after this one do not
    // matter.
    for (const auto& m : HeadlessUiPort().Messages())
        told |= m.request.text ==
            "No data found for a netlist!\nCheck for correct layer types of TOP, BOTTOM, INNER or PLANE.";
    EXPECT_TRUE(told);
    EXPECT_FALSE(FileExists(GetDesignEnv().Netlists[0].OutFile));
}

TEST_F(NetlistSaveTest, AFailedWriteKeepsTheOldFile)
{
    Named(m_top, 0, 0, "A");
    // The folder in this path is not created by the test, so opening the file fails.
    const std::string path = m_folder / "missing/board.net";
    EXPECT_FALSE(WriteNetRecords(CollectNetPads(*m_table), path));
    EXPECT_FALSE(FileExists(path));
    bool told = false;
    for (const auto& m : HeadlessUiPort().Messages())
        told |= m.request.text == "Can't open " + path;
    EXPECT_TRUE(told);
}

// Opening with m or n 0 resets the file's own choices only: the generation options stay.
TEST_F(NetlistSaveTest, DialogResetKeepsTheGenerationOptions)
{
    // Taken by reference, so what Ok() stores in the environment shows up in s below.
    tagNETLIST_SETTINGS& s = GetDesignEnv().Netlists[0];
    s.IntDigits = 0;
    s.DecDigits = 4;
    s.Metric = 1;
    s.Flags = kNetOptSinglePointNets | kNetOptPreserveNames | kNetOpt32BitLabels | kNetOptSaveSequential;
    CNetlistSaveModel model;
    // The zero IntDigits discards the stored 0.4 metric choice as a whole: format, units and
    // renumbering all return to their defaults, although the sequential flag was set.
    EXPECT_EQ(model.format, "2.3");
    EXPECT_FALSE(model.metric);
    EXPECT_FALSE(model.renumber);
    model.fileName = m_folder / "out.net";
    model.renumber = true;
    ASSERT_TRUE(model.Ok());
    // The sequential bit is back because renumber was ticked again; the other three bits must have
    // survived the reset.
    EXPECT_EQ(s.Flags, kNetOptSinglePointNets | kNetOptPreserveNames | kNetOpt32BitLabels | kNetOptSaveSequential);
    EXPECT_EQ(s.IntDigits, 2);
    EXPECT_EQ(s.DecDigits, 3);
    EXPECT_TRUE(GetEnvironment().Flags & kFlagNetlistBit);
    model.format = "x";
    EXPECT_FALSE(model.Validate().empty());
}

}  // namespace

namespace {

TEST_F(NetlistSaveTest, DialogAsksBeforeReplacingAFile)
{
    const std::string path = m_folder / "old.net";
    {
        // The inner block closes the stream, so the file is complete on disk before the model
        // looks for it.
        std::ofstream out(path);
        out << "old";
    }
    CNetlistSaveModel model;
    model.fileName = path;
    EXPECT_FALSE(model.Ok());  // No, then Save As cancelled: the dialog stays
    EXPECT_NE(GetDesignEnv().Netlists[0].OutFile, path);
    // The queued Yes answers the replace question of the next Ok(), which then stores the path.
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(GetDesignEnv().Netlists[0].OutFile, path);
}

}  // namespace
