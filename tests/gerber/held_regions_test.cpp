// Regions that follow each other are held and stored together, their clean-ups made side by side:
// the layer and the log must be what the same regions give one at a time (each followed by a
// comment, which stores what is held before it).
#include <cstdio>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "appsvc/LogList.h"
#include "fab/PolyItemConvert.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/PolyItem.h"

namespace {

// Regions of several kinds: plain rectangles (most of them, so that a run is long enough to be
// made side by side), a bow tie that comes back as two polygons, a tiny square (the clean-up of
// small shapes goes the enlarged way), one with an arc, one that doubles back on itself, a clear
// one, and a flash between two runs.
std::string Regions(bool oneAtATime)
{
    std::string text = std::string(kInchHeader) + "%ADD11R,0.020X0.010*%";
    const std::string gap = oneAtATime ? "G04 one*" : "";
    auto add = [&](const std::string& region) { text += "G36*" + region + "G37*" + gap; };
    char b[256];
    for (int i = 0; i < 150; ++i) {
        const int x = 1000 * (i % 30), y = 1500 * (i / 30);
        if (i == 40) {
            add("X0Y0D02*X2000Y2000D01*X2000Y0D01*X0Y2000D01*X0Y0D01*");  // bow tie
        } else if (i == 41) {
            add("X5Y5D02*X7Y5D01*X7Y7D01*X5Y7D01*X5Y5D01*");  // tiny
        } else if (i == 42) {
            add("G75*X0Y0D02*X4000Y0D01*G03X0Y0I-2000J0D01*G01*");  // half disc
        } else if (i == 43) {
            add("X0Y0D02*X3000Y0D01*X1500Y0D01*X1500Y2000D01*X0Y0D01*");  // doubles back
        } else if (i == 44) {
            text += "%LPC*%";
            add("X100Y100D02*X900Y100D01*X900Y900D01*X100Y900D01*X100Y100D01*");
            text += "%LPD*%";
        } else if (i == 90) {
            std::snprintf(b, sizeof b, "D11*X%dY%dD03*D10*", x, y);
            text += b;
        } else {
            std::snprintf(b, sizeof b, "X%dY%dD02*X%dY%dD01*X%dY%dD01*X%dY%dD01*X%dY%dD01*", x, y, x + 600, y, x + 600,
                          y + 400 + i, x, y + 400 + i, x, y);
            add(b);
        }
    }
    return text + "M02*";
}

}  // namespace

class HeldRegionsTest : public GerberProgramReaderTest {
protected:
    void SetUp() override
    {
        GerberProgramReaderTest::SetUp();
        format->dialect = kDialectRS274X;
    }

    // The items of every layer, corner by corner, and the log lines of the read.
    std::vector<std::string> ReadAndDescribe(const std::string& text)
    {
        const size_t before = LogEntries().size();
        EXPECT_EQ(Read(text), 1);
        std::vector<std::string> out;
        for (int n = 0; n < Design().GetCount(); ++n) {
            CLayer* layer = Layer(n);
            if (!layer || !layer->HasStorage())
                continue;
            for (int64_t k = 0; k < layer->GetSlotCount(); ++k) {
                const CDbItem* it = layer->GetItem(static_cast<int>(k));
                if (!it)
                    continue;
                const TRct<int> e = it->GetExtents();
                char s[160];
                std::snprintf(s, sizeof s, "%d: type %d d%d flags %x (%d %d %d %d)", n, it->GetType(), it->GetDCodeValue(),
                              static_cast<unsigned>(it->GetFlags()), e.x1, e.y1, e.x2, e.y2);
                std::string line = s;
                if (const auto* poly = dynamic_cast<const CDbPoly*>(it)) {
                    const auto corners = [&line](const CPolygon& p) {
                        for (const CPolyCrn& c : p.GetCrns())
                            line += " " + std::to_string(c.Loc().x) + "," + std::to_string(c.Loc().y) +
                                (c.IsArc() ? (c.IsCW() ? "cw" : "ccw") : "");
                    };
                    if (poly->GetOutline())
                        corners(*poly->GetOutline());
                    if (poly->GetVoids())
                        for (const auto& v : *poly->GetVoids()) {
                            line += " void";
                            corners(*v);
                        }
                }
                out.push_back(line);
            }
        }
        const std::vector<tagBXLOG> log = LogEntries();
        for (size_t i = before; i < log.size(); ++i)
            out.push_back("log " + std::to_string(log[i].type) + " " + log[i].text);
        return out;
    }
};

TEST_F(HeldRegionsTest, RegionsInARowReadAsOneAtATime)
{
    const std::vector<std::string> together = ReadAndDescribe(Regions(false));
    TearDown();
    SetUp();
    const std::vector<std::string> alone = ReadAndDescribe(Regions(true));
    ASSERT_GT(together.size(), 150u);
    ASSERT_EQ(together.size(), alone.size());
    for (size_t i = 0; i < together.size(); ++i)
        EXPECT_EQ(together[i], alone[i]) << i;
}
