// The cross-probe link against a fake CAD side: what a probe from there asks for, the layer and
// film replies, the records written, and the queries' wait on a fixed clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "assembly/parts/CrossProbe.h"
#include "core/Session.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Installs a fixed clock, so the waits and poll intervals pass without real time and end at exact
// milliseconds.
class CrossProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetClock(&m_clock);
    }
    void TearDown() override
    {
        // The global clock points at a member, so it is cleared before the fixture is destroyed.
        SetClock(nullptr);
        ResetSession();
    }
    // Compares whole entries, not parts of them, so "Allegro system not responding." is not found
    // in the longer message that ends in "correctly.".
    bool LogHas(const std::string& text) const
    {
        for (const auto& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }
    // Binary mode keeps line ends exactly as given. The temporary stream closes at the end of the
    // statement, so the file is complete before the next step reads it.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    pxtest::TempFolder m_folder{"cross-probe"};
    CFixedClock m_clock{CFixedClock::MakeTime(2027, 1, 1), 1000};
};

TEST_F(CrossProbeTest, WindowLines)
{
    // Coordinates are cut toward zero, not rounded down: 1000.9 gives 1000 and -5.9 gives -5, not
    // -6. The test for an all-zero window comes after that, so 0.4 and -0.9 count as zero.
    const struct {
        const char* line;
        std::optional<TRct<int>> window;
    } cases[] = {
        {"(1000.9 -5.9) (20 30)", TRct<int>(1000, -5, 20, 30)},
        {"(0 0) (0 0)", std::nullopt},  // all zero: no window
        {"(0.4 0) (0 -0.9)", std::nullopt},  // truncated to zero
        {"(1 2) (3)", std::nullopt},
        {"(1e300 0) (1 1)", std::nullopt},  // beyond the int range
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCrossProbeWindowLine(c.line), c.window) << c.line;
}

TEST_F(CrossProbeTest, ItemLines)
{
    // A pin probe is turned into one for its part: PIN with U7:12 loses the pin number after the
    // colon and yields COMPONENT U7. Quotes may be double, single or left out.
    const struct {
        const char* line;
        const char* kind;
        const char* name;
    } cases[] = {
        {"PIN U7:12", "COMPONENT", "U7"},
        {"\"PIN\" 'U7:12'", "COMPONENT", "U7"},
        {"COMPONENT \"R1\"", "COMPONENT", "R1"},
        {"\"NET\" \"GND\"", "NET", "GND"},
        {"net GND", "", ""},  // kinds with case
        {"GRAPHIC <NONE>", "", ""},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a name found in one case cannot pass for the result of
        // the next.
        std::string kind, name;
        ParseCrossProbeItemLine(c.line, kind, name);
        EXPECT_EQ(kind, c.kind) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
}

TEST_F(CrossProbeTest, AProbeWithOnlyLayers)
{
    // Only "Yes" in exactly this case switches a layer on; "yes" reads as off.
    const tagCROSSPROBEREPLY r = ParseCrossProbeReply("(\"ETCH/TOP\" \"Yes\") (\"ETCH/BOTTOM\" \"yes\")\r\n");
    ASSERT_TRUE(r.layers);
    EXPECT_EQ(*r.layers, (std::vector<tagCROSSPROBELAYERSTATE>{{"ETCH/TOP", true}, {"ETCH/BOTTOM", false}}));
    EXPECT_FALSE(r.window);
    EXPECT_TRUE(r.kind.empty());
    // The lines count by position: layers, then window, then item. An empty first line therefore
    // still means an empty layer list, which differs from no list.
    const tagCROSSPROBEREPLY none = ParseCrossProbeReply("\n(1 1) (2 2)\nPIN U7:12\n");
    ASSERT_TRUE(none.layers);
    EXPECT_TRUE(none.layers->empty());  // a line without groups: every mapped layer hidden
    EXPECT_EQ(none.window, TRct<int>(1, 1, 2, 2));
    EXPECT_EQ(none.name, "U7");
}

TEST_F(CrossProbeTest, LayerAndFilmReplies)
{
    // Each group gives the subclass before the class, and the result joins them the other way
    // round: "TOP" "ETCH" becomes ETCH/TOP. Only the first line is read.
    EXPECT_EQ(ParseCrossProbeLayers("(\"TOP\" \"ETCH\") (\"GND\" \"ETCH\")\nignored\n"),
              (std::vector<std::string>{"ETCH/TOP", "ETCH/GND"}));
    // The predicate says which names are known. With TOP known, the film takes that name from its
    // ETCH/TOP layer; with none known, it stays TOP_FILM. A quoted film without layers is kept,
    // while a line without quotes gives no record.
    const auto hasTop = [](const std::string& n) { return n == "TOP"; };
    const auto none = [](const std::string&) { return false; };
    const char* reply = "\"TOP_FILM\" \"ETCH/TOP\" \"PIN/TOP\"\nno film here\n\"SILK\"\n";
    EXPECT_EQ(ParseCrossProbeFilms(reply, hasTop),
              (std::vector<tagCROSSPROBEFILM>{{"TOP", {"ETCH/TOP", "PIN/TOP"}}, {"SILK", {}}}));
    EXPECT_EQ(ParseCrossProbeFilms(reply, none)[0].name, "TOP_FILM");
}

TEST_F(CrossProbeTest, RecordsWritten)
{
    EXPECT_EQ(CrossProbeOptionsText(true, false), "\"!\" \"SendOnZoom\" \"Yes\"\n\"!\" \"StrictLayerControl\" \"No\"\n");
    // A pin is written with a dot, U7.12, although the probes read above use a colon. Each layer
    // group is followed by a space, even the last.
    EXPECT_EQ(CrossProbeProbeText({{"ETCH/TOP", true}}, TRct<int>(-1, 2, 3, 4), "PIN", "U7.12"),
              "(\"ETCH/TOP\" \"Yes\") \n(-1 2) (3 4)\n\"PIN\" \"U7.12\"\n");
    // What is written reads back.
    const tagCROSSPROBEREPLY back =
        ParseCrossProbeReply(CrossProbeProbeText({{"ETCH/TOP", false}}, TRct<int>(5, 6, 7, 8), "NET", "GND"));
    EXPECT_EQ(*back.layers, (std::vector<tagCROSSPROBELAYERSTATE>{{"ETCH/TOP", false}}));
    EXPECT_EQ(back.window, TRct<int>(5, 6, 7, 8));
    EXPECT_EQ(back.kind, "NET");
}

TEST_F(CrossProbeTest, TheExchangeFolderIsOursAlone)
{
    const std::string folder = CrossProbeFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: full access for the owner and
    // none for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(CrossProbeTest, QueriesWaitTwoAndAHalfSecondsOnTheClock)
{
    CCrossProbeExchange link(CrossProbeFolder());
    // Nobody takes the request: five waits of 500 ms, then the request goes.
    int waits = 0;
    // Query() does its waiting through this callback, which moves the fixed clock on: 5 x 500 ms =
    // 2500 ms.
    EXPECT_FALSE(link.Query("GetLayers", true, [&](int ms) {
        ++waits;
        m_clock.AdvanceMs(static_cast<uint64_t>(ms));
    }));
    EXPECT_EQ(waits, 5);
    EXPECT_TRUE(LogHas("Allegro system not responding."));
    EXPECT_FALSE(link.RequestPending());
    // Taken without a reply: said at once, without waiting for one.
    ResetLogList();
    waits = 0;
    EXPECT_FALSE(link.Query("GetLayers", true, [&](int) {
        ++waits;
        std::remove(link.RequestPath().c_str());
    }));
    // Once the request file has gone, the reply must already be there, so a single wait settles
    // it.
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(LogHas("Allegro system not responding correctly."));
    // Taken and answered.
    EXPECT_EQ(link.Query("GetFilmRecords", true,
                         [&](int) {
                             // The reply is written before the request is removed. In the reverse
                             // order, the query could see the request taken with no reply and
                             // report a failure.
                             Write(link.ReplyPath(), "\"F\" \"ETCH/TOP\"\n");
                             std::remove(link.RequestPath().c_str());
                         }),
              std::optional<std::string>("\"F\" \"ETCH/TOP\"\n"));
    std::ifstream gone(link.ReplyPath());
    EXPECT_FALSE(gone.good());  // the reply is deleted once read
}

}  // namespace

namespace {

// Records what the poll asks for and returns a different slot for part U7 (7) and for a net (9),
// so the release order can be checked. Other parts return -1.
struct FakeView final : ICrossProbeTarget {
    void SetViewWindow(const TRct<int>& w) override { window = w; }
    int HighlightPart(const std::string& refDes) override
    {
        parts.push_back(refDes);
        return refDes == "U7" ? 7 : -1;
    }
    int HighlightNet(const std::string& net) override
    {
        nets.push_back(net);
        return 9;
    }
    void ReleaseHighlight(int slot) override { released.push_back(slot); }
    std::optional<TRct<int>> window;
    std::vector<std::string> parts, nets;
    std::vector<int> released;
};

TEST_F(CrossProbeTest, ThePollActsEveryHalfSecondAndStopsReleasingItsHighlights)
{
    CCrossProbeExchange link(CrossProbeFolder());
    FakeView view;
    CCrossProbePoll poll(link, view);
    Write(link.ReplyPath(), "\n(1000.9 -5.9) (20 30)\nPIN U7:12\n");
    // The idle tick leaves the reply file alone, since the same probe is still there to be acted
    // on after Start().
    EXPECT_FALSE(poll.Tick());  // not running
    poll.Start();
    m_clock.AdvanceMs(499);
    EXPECT_FALSE(poll.Tick());
    m_clock.AdvanceMs(1);
    ASSERT_TRUE(poll.Tick());
    EXPECT_EQ(view.window, TRct<int>(1000, -5, 20, 30));
    EXPECT_EQ(view.parts, (std::vector<std::string>{"U7"}));
    EXPECT_EQ(poll.HighlightSlots(), (std::vector<int>{7}));
    EXPECT_FALSE(link.ReadReply());  // deleted once read
    // Empty layer and window lines leave just the net to highlight.
    Write(link.ReplyPath(), "\n\n\"NET\" \"GND\"\n");
    m_clock.AdvanceMs(500);
    ASSERT_TRUE(poll.Tick());
    EXPECT_EQ(view.nets, (std::vector<std::string>{"GND"}));
    poll.Stop();
    // The slot of the first probe was kept when the second arrived, and Stop() releases both in
    // the order they were made.
    EXPECT_EQ(view.released, (std::vector<int>{7, 9}));
    EXPECT_FALSE(poll.Running());
}

}  // namespace
