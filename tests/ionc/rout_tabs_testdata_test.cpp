// Real routs of the shared drill test data (skipped when it is absent), read with the NC reader:
// a break tab at the middle of every stroke is cut into the path. The cut stays on the rout, ends
// no longer than it was, and every stroke that took its tab is shorter by at most one gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "NcReaderFixture.h"
#include "io/gerber/Sniffer.h"
#include "nc/tools/MillTab.h"

namespace fs = std::filesystem;

namespace {

fs::path Root()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "drill";
}

// The rout programs of these sets: every program of the first three, the contour files of the
// other two.
std::vector<fs::path> RoutFiles()
{
    std::vector<fs::path> out;
    const struct {
        const char* folder;
        const char* mustContain;
    } sets[] = {{"tracespace-drill-fixtures", ""},
                {"allegro-minnowboard-max", ""},
                {"allegro172-adi-08_057494d", ""},
                {"xpedition-lasmo", "ContourPlated"},
                {"xpedition-minnowboard-turbot", "ContourPlated"}};
    for (const auto& s : sets) {
        const fs::path dir = Root() / s.folder;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".drl" || ext == ".rou" || ext == ".ncd") &&
                name.find(s.mustContain) != std::string::npos)
                out.push_back(e.path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Contents(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr double kUnitsPerInch = 2540000.0;

// The point half-way along the stroke beginning at vertex `first`; false for a stroke without
// length.
bool StrokeMiddle(const CMillPath& p, int first, TPt<int>& middle, double& length)
{
    length = 0;
    std::vector<std::pair<int, int>> segs;  // start index, length
    int i = first;
    for (; i + 1 < p.GetVertexCount(); ++i) {
        const CMPVtx* v = p.GetVertex(i);
        if (v->IsEnd())
            break;
        const CMPVtx* to = p.GetNextSegmentEnd(v);
        if (!to)
            break;
        const int len = v->GetSegmentLength(to->pt);
        segs.push_back({i, len});
        length += len;
        if (to->IsEnd())
            break;
        i = p.IndexOf(to) - 1;
    }
    if (length <= 0)
        return false;
    double left = length / 2;
    for (const auto& [at, len] : segs) {
        if (left <= len || at == segs.back().first) {
            const CMPVtx* v = p.GetVertex(at);
            middle = p.PointAlongSegment(static_cast<int>(std::min<double>(left, len)), v, p.GetNextSegmentEnd(v));
            return true;
        }
        left -= len;
    }
    return false;
}

class RoutTabsTest : public NcReaderTest {};

}  // namespace

TEST_F(RoutTabsTest, ABreakTabAtTheMiddleOfEveryRealStrokeIsCutSoundly)
{
    const std::vector<fs::path> files = RoutFiles();
    if (files.empty())
        GTEST_SKIP() << "no shared rout test data at " << Root();
    int strokes = 0, cut = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        TearDown();
        SetUp();
        m_design->AddMillTab(NamedTab("Break", TAB_BREAK));
        std::unique_ptr<tagFILEFORMAT> sniffed = SniffFileFormat(file.string(), kFormatKindDrill, false, nullptr);
        if (sniffed && sniffed->kind == kFormatKindDrill)
            format = *sniffed;
        Read(Contents(file), true);
        for (CDbItem* item : ItemsOfType(ITEM_MILL_PATH)) {
            const CMillPath* drawn = MillPathOf(item);
            ASSERT_NE(drawn, nullptr);
            const int tool = std::max(1, m_layer->GetNCToolSize(item->GetTool()));
            std::unique_ptr<CMillPath> tabbed(drawn->Clone());
            tabbed->SetDesign(m_design);
            // One tab marker per stroke, placed from the last stroke back so indexes hold.
            int tabs = 0;
            std::vector<int> starts;
            for (int i = 0; i < tabbed->GetVertexCount(); ++i)
                if (tabbed->GetVertex(i)->IsPlunge())
                    starts.push_back(i);
            for (auto s = starts.rbegin(); s != starts.rend(); ++s) {
                TPt<int> middle;
                double length = 0;
                ++strokes;
                if (!StrokeMiddle(*tabbed, *s, middle, length))
                    continue;
                // Placed as the tab command places it: checked, snapped to a corner it covers.
                if (tabbed->AddTab(middle, StringId("Break"), tool))
                    ++tabs;
            }
            const double before = drawn->GetLength() * kUnitsPerInch;
            std::unique_ptr<CMillPath> expanded(tabbed->Clone());
            const bool allCut = expanded->ExpandTabs(tool, 0);
            cut += allCut ? tabs : 0;
            // No tab marker is left; every cut vertex lies on the rout as drawn.
            for (int i = 0; i < expanded->GetVertexCount(); ++i) {
                const CMPVtx* v = expanded->GetVertex(i);
                EXPECT_FALSE(v->IsTab()) << i;
                TPt<int> near;
                EXPECT_LE(drawn->DistanceToPath(v->pt, near), 10) << "vertex " << i;
            }
            // The cut path is no longer than the drawn one, and shorter by no more than one gap
            // per tab: the tab's size plus the tool as a chord, whose arc is at most pi/2 longer.
            const CMillTab* def = m_design->FindMillTab(StringId("Break"));
            ASSERT_NE(def, nullptr);
            const double gap = static_cast<double>(def->EffectiveSize(tool)) + tool;
            const double after = expanded->GetLength() * kUnitsPerInch;
            EXPECT_LE(after, before + 10.0 * expanded->GetSegmentCount());
            EXPECT_GE(after, before - tabs * (gap * 1.5708 + 10.0));
            if (allCut && tabs > 0) {
                EXPECT_LT(after, before);
            }
        }
    }
    EXPECT_GT(strokes, 0);
    EXPECT_GT(cut, 0);
}
