// Every file of the shared drill test data (skipped when it is absent) reads with both readers to
// its end without a crash or hang; most programs that start with an Excellon header give items;
// what is read writes as Excellon 2 and Sieb & Meyer 3000 and reads back to the same items, and
// every rout builds its cut path on either side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "NcReaderFixture.h"
#include "io/gerber/Sniffer.h"
#include "io/nc/NcExport.h"
#include "nc/tools/NCToolTable.h"

namespace fs = std::filesystem;

namespace {

fs::path WalkRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "drill";
}

std::vector<fs::path> AllFiles()
{
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(WalkRoot()))
        if (e.is_regular_file())
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string WalkContents(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ItemKey {
    int type;
    int toolSize;
    TPt<int> at;
};

// The items as the output grid (quantum in database units) sees them, in grid order; a slot whose
// ends meet on the grid is written as a drill hit.
std::vector<ItemKey> Keys(CLayer& layer, double quantum)
{
    auto q = [quantum](int v) { return static_cast<int>(std::llround(v / quantum)); };
    std::vector<ItemKey> out;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        CDbItem* it = layer.GetItem(static_cast<int>(k));
        if (!it)
            continue;
        int type = it->GetType();
        if (type == ITEM_SLOT) {
            const TLine<int> seg = static_cast<CDbSlot*>(it)->GetSegment();
            if (q(seg.p1.x) == q(seg.p2.x) && q(seg.p1.y) == q(seg.p2.y))
                type = ITEM_DRILL;
        }
        out.push_back(
            {type, layer.GetNCToolSize(it->GetTool()), TPt<int>(q(it->GetLocation().x), q(it->GetLocation().y))});
    }
    std::sort(out.begin(), out.end(), [](const ItemKey& a, const ItemKey& b) {
        return std::tie(a.type, a.at.x, a.at.y, a.toolSize) < std::tie(b.type, b.at.x, b.at.y, b.toolSize);
    });
    return out;
}

class NcWalkTest : public NcReaderTest {
protected:
    // Writes the fixture's layer in the dialect and reads it back onto layer 1: the same items
    // of each kind and tool size, each within the output unit.
    void RoundTrip(int dialect, const std::string& name)
    {
        SCOPED_TRACE(name);
        tagFILEFORMAT out = format;
        out.dialect = dialect;
        const bool siebMeyer = dialect == kNcSiebMeyer1000 || dialect == kNcSiebMeyer3000;
        out.metric = siebMeyer ? 1 : format.metric;
        out.zeroSuppression = kZeroNone;
        out.mode = kModeAbsolute;
        out.integerDigits = 3;
        out.decimalDigits = siebMeyer ? 3 : out.metric ? 4 : 5;
        out.characterSet = kCharsetAscii;
        std::string text;
        ASSERT_TRUE(ExportNCLayerText(out, *m_layer, tagNCEXPORTOPTIONS{}, text));
        CLayer* again = m_design->GetLayer(1);
        again->Clear(false);
        again->Init(false);
        tagFILEFORMAT in = out;
        ImportNCData(text, "again.drl", *again, in, true, nullptr, true, false, options);
        // One unit of the last output digit, in database units.
        const double quantum = (siebMeyer || out.metric ? 100000.0 : 2540000.0) / std::pow(10.0, out.decimalDigits);
        const std::vector<ItemKey> a = Keys(*m_layer, quantum), b = Keys(*again, quantum);
        ASSERT_EQ(a.size(), b.size()) << text.substr(0, 2000);
        const int unit = 1;
        const int toolUnit = siebMeyer ? 500 : 26;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].type, b[i].type) << i;
            EXPECT_LE(std::abs(a[i].toolSize - b[i].toolSize), toolUnit) << i;
            EXPECT_LE(std::abs(a[i].at.x - b[i].at.x), unit) << i;
            EXPECT_LE(std::abs(a[i].at.y - b[i].at.y), unit) << i;
        }
        again->Clear(false);
        again->Init(false);
    }
};

TEST_F(NcWalkTest, EveryFileReadsWithBothReaders)
{
    if (!fs::is_directory(WalkRoot()))
        GTEST_SKIP() << "no shared drill test data at " << WalkRoot();
    int files = 0, excellon = 0, withItems = 0;
    for (const fs::path& p : AllFiles()) {
        SCOPED_TRACE(p.string());
        const std::string text = WalkContents(p);
        for (int dialect : {kNcExcellon2, kNcSiebMeyer3000}) {
            TearDown();
            SetUp();
            std::unique_ptr<tagFILEFORMAT> sniffed = SniffFileFormat(p.string(), kFormatKindDrill, false, nullptr);
            if (sniffed && sniffed->kind == kFormatKindDrill)
                format = *sniffed;
            format.dialect = dialect;
            Read(text);
            ASSERT_NE(Tools(), nullptr);
            for (CDbItem* item : Items())
                EXPECT_TRUE(item->IsNC());
            if (dialect == kNcExcellon2 && text.rfind("M48", 0) == 0 && text.find("\nX") != std::string::npos) {
                ++excellon;
                withItems += Items().empty() ? 0 : 1;
            }
            if (dialect == kNcExcellon2 && !Items().empty()) {
                RoundTrip(kNcExcellon2, "Excellon 2");
                if (Tools()->GetMaxToolNumber() <= 30)
                    RoundTrip(kNcSiebMeyer3000, "Sieb & Meyer 3000");
                // Every rout builds its cut path on either side.
                for (CDbItem* item : ItemsOfType(ITEM_MILL_PATH))
                    for (int side : {1, 2}) {
                        CDbMillPath path(*static_cast<CDbMillPath*>(item));
                        path.SetCompensation(side);
                        EXPECT_NE(path.GetOffsetPath(), nullptr) << side;
                    }
            }
        }
        ++files;
    }
    EXPECT_GT(files, 0);
    // Most Excellon programs give items; a few write blanks inside coordinate lines, which the
    // reader refuses line by line.
    EXPECT_GT(excellon, 0);
    EXPECT_GE(withItems * 10, excellon * 8);
}

}  // namespace
