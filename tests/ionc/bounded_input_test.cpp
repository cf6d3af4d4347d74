// NC programs whose numbers run past what the reader keeps: repeat counts and pin counts capped
// with a log line, numbers too long and coordinates beyond the database range refused with one,
// digit counts clamped; and a link chain that loops ends with the warning.
#include <gtest/gtest.h>

#include <sstream>

#include "NcReaderFixture.h"
#include "io/nc/NcExport.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

class NcBoundedInputTest : public NcReaderTest {};

TEST_F(NcBoundedInputTest, RepeatCountsAreCappedWithALogLine)
{
    EXPECT_EQ("", Read("T1C0.01\nX0Y0\nR20000X0.0001\n"));
    EXPECT_EQ(1, LogCount("Repeat count 20000 limited to 10000."));
    EXPECT_EQ(1u + kNcMaxRepeat, ItemsOfType(ITEM_DRILL).size());
}

TEST_F(NcBoundedInputTest, OverlongNumbersAndFarCoordinatesAreRefused)
{
    struct Case {
        const char* name;
        const char* line;
        const char* logged;
    } const cases[] = {
        {"19 digits", "X1234567890123456789Y0", "Number too long: 1234567890123456789"},
        {"beyond the database range", "X9999.0Y0", "Coordinate out of range: 9999.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLogList();
        m_layer->Clear(false);
        m_layer->Init(false);
        Read(std::string("T1C0.01\n") + c.line + "\n");
        EXPECT_EQ(1, LogCount(c.logged));
        // The refused coordinate places nothing of its own: the hit stays at the origin.
        for (CDbItem* hit : ItemsOfType(ITEM_DRILL))
            EXPECT_EQ(0, hit->GetLocation().x);
    }
}

TEST_F(NcBoundedInputTest, DecimalDigitsOutsideTheRangeAreClamped)
{
    format.decimalDigits = 9;
    format.zeroSuppression = kZeroTrailing;
    Read("T1C0.01\nX1Y0\n");
    EXPECT_EQ(1, LogCount("NC import: 9 decimal digits taken as 7."));
}

TEST_F(NcBoundedInputTest, ALinkChainThatLoopsEndsWithTheWarning)
{
    Read("T1C0.01\nX0Y0\nT2C0.02\nX1Y0\n");
    Tools()->FindTool(1)->linkTool = 2;
    Tools()->FindTool(2)->linkTool = 1;
    std::string text;
    ASSERT_TRUE(ExportNCLayerText(format, *m_layer, {}, text));
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "1/2"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "2/1"));
    int warnings = 0;
    for (const auto& m : HeadlessUiPort().Messages())
        warnings += m.request.text.find("invalid link tool") != std::string::npos ? 1 : 0;
    EXPECT_EQ(2, warnings);
}

}  // namespace
