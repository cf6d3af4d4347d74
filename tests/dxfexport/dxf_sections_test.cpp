// The fixed sections of a DXF export file: the 199 header variables and the extents, the CLASSES
// and OBJECTS sections, the nine tables and the handles they take.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/dxf/write/DxfExport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/dxf/DxfColour.h"
#include "libs/dxf/DxfFile.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

using Groups = std::vector<std::pair<std::string, std::string>>;

// The file's lines in pairs: the group code line (blanks kept) and the value line.
Groups SplitGroups(const std::string& text)
{
    Groups out;
    size_t at = 0;
    // Each call moves the shared position past one line: for "  0\nSECTION\n" it goes from 0 to 4
    // to 12 and yields one pair. Text after the last line break is not taken as a line, and a code
    // without a value makes no pair.
    auto line = [&](std::string& into) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false;
        into = text.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string code, value;
    while (line(code) && line(value))
        out.emplace_back(code, value);
    return out;
}

// atoi skips leading blanks, so "  0" and "0" are the same code; a line without a number also
// counts as 0.
int CodeOf(const std::string& line) { return std::atoi(line.c_str()); }

// The groups from the SECTION whose name is given to its ENDSEC, both included.
Groups Section(const Groups& all, const char* name)
{
    // The loop stops one short of the end because the name is looked up in the group after
    // SECTION.
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        if (CodeOf(all[i].first) != 0 || all[i].second != "SECTION" || all[i + 1].second != name)
            continue;
        Groups out;
        // The copy stops at the first ENDSEC; if there is none it runs to the end of the file.
        for (size_t j = i; j < all.size(); ++j) {
            out.push_back(all[j]);
            if (CodeOf(all[j].first) == 0 && all[j].second == "ENDSEC")
                break;
        }
        return out;
    }
    return {};
}

// The value of the first group with the code after the group 9 naming the variable.
std::string HeaderValue(const Groups& header, const std::string& variable, int code)
{
    for (size_t i = 0; i < header.size(); ++i) {
        if (CodeOf(header[i].first) != 9 || header[i].second != variable)
            continue;
        // The search ends at the next group 9, so a variable that lacks the code cannot borrow the
        // value of the one after it. Points such as $EXTMIN hold several codes: 10, 20 and 30.
        for (size_t j = i + 1; j < header.size() && CodeOf(header[j].first) != 9; ++j)
            if (CodeOf(header[j].first) == code)
                return header[j].second;
    }
    return "<none>";
}

// The value of the group with the code after the n-th group 0 with that text.
std::string ValueAfter(const Groups& groups, const std::string& entity, int code, int occurrence = 0)
{
    for (size_t i = 0; i < groups.size(); ++i) {
        // The countdown runs only for a group 0 with the right text, since the earlier conditions
        // cut the test short. With occurrence 2 the first two matches lower it to 0 and the third
        // is taken, so "TABLE", 2 means the LAYER table.
        if (CodeOf(groups[i].first) != 0 || groups[i].second != entity || occurrence-- > 0)
            continue;
        // The next group 0 starts another entity, so the search stays within the one that was
        // found.
        for (size_t j = i + 1; j < groups.size() && CodeOf(groups[j].first) != 0; ++j)
            if (CodeOf(groups[j].first) == code)
                return groups[j].second;
        return "<none>";
    }
    return "<none>";
}

class DxfSectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_design.reset();  // a second set-up: the old design goes before the list it uses
        m_apertures = std::make_unique<CApertureList>(true);
        m_apertures->SetShape(10, ApShapeRound, 25400, 25400, ApTypeThruHole, -1);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // Tests that call TearDown themselves get it a second time from the framework; resetting
        // an empty pointer does nothing.
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    CLayer* Layer(int n) { return m_design->GetLayer(n); }
    // A flash on the layer, and the layer's stored extents as given.
    void Fill(int n, const TRct<int>& extents)
    {
        ASSERT_TRUE(Layer(n)->AddFlash(TPt<int>(extents.x1, extents.y1), 10, 0, 0, 0, false));
        // Set after the flash, so that these values stand whatever AddFlash stored.
        Layer(n)->extents = extents;
    }
    // The layers first ... last written into a memory stream by the writers the work calls.
    std::string Write(int first, int last, const std::function<void(CDXFExport&)>& work,
                      const std::function<void(CDXFExport&)>& before = nullptr)
    {
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* stream = open_memstream(&buffer, &size);
        tagDXFFILE* file = DxfOpenStream(stream, DXF_WRITE | DXF_ASCII);
        // EXPECT, because ASSERT can stand only in a function that returns void.
        EXPECT_NE(file, nullptr);
        CDXFExport dxf(*m_design, settings);
        dxf.oneFilePerLayer = settings.OneFilePerLayer != 0;
        dxf.BeginFile(file, first, last);
        // This runs after the file has begun but before the sections, so handles assigned here
        // come ahead of those the section writers take.
        if (before)
            before(dxf);
        work(dxf);
        EXPECT_TRUE(dxf.EndFile());
        // open_memstream brings buffer and size up to date only when the stream is flushed or
        // closed, so they are read after EndFile. The buffer belongs to the caller and is freed
        // once the text is copied.
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    }
    std::string WriteFixed(int first, int last)
    {
        // The order of the calls matters, as the writers draw on one run of handles. BLOCKS and
        // ENTITIES are left out, so nothing here depends on the geometry except the extents.
        return Write(first, last, [](CDXFExport& dxf) {
            dxf.WriteHeaderSection();
            dxf.WriteClassesSection();
            dxf.WriteTablesSection();
            dxf.WriteObjectsSection();
        });
    }

    // SetUp does not reset the settings: a test that starts a second design keeps the earlier
    // values unless it sets them anew.
    tagDXF_EXPORT settings;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;

private:
    pxtest::TempFolder m_folder{"dxfsections"};
};

}  // namespace

TEST_F(DxfSectionsTest, HeaderHoldsTheVariablesInOrder)
{
    Fill(0, TRct<int>(0, 0, 2540000, 2540000));
    const Groups header = Section(SplitGroups(WriteFixed(0, 0)), "HEADER");
    std::vector<std::string> names;
    for (const auto& [code, value] : header)
        if (CodeOf(code) == 9)
            names.push_back(value);
    // ASSERT, since the indexes below would go past the end of a shorter list.
    ASSERT_EQ(names.size(), 199u);
    EXPECT_EQ(names.front(), "$ACADVER");
    EXPECT_EQ(names[4], "$EXTMIN");
    EXPECT_EQ(names[5], "$EXTMAX");
    EXPECT_EQ(names.back(), "$OLESTARTUP");
    EXPECT_EQ(HeaderValue(header, "$ACADVER", 1), "AC1015");
    // Values are compared as text, so their layout counts too: these integers are right-aligned in
    // six columns.
    EXPECT_EQ(HeaderValue(header, "$ACADMAINTVER", 70), "    10");
    EXPECT_EQ(HeaderValue(header, "$DIMLWD", 70), "    -2");
    EXPECT_EQ(HeaderValue(header, "$TREEDEPTH", 70), "  3020");
    EXPECT_EQ(HeaderValue(header, "$LTSCALE", 40), "1.0");
    EXPECT_EQ(HeaderValue(header, "$HANDSEED", 5), "FFFFFFFF");
    EXPECT_EQ(HeaderValue(header, "$DIMBLK", 1), "");
    EXPECT_EQ(HeaderValue(header, "$PEXTMAX", 30), "-1.000000000000000E+20");
    EXPECT_EQ(HeaderValue(header, "$CELWEIGHT", 370), "    -1");
    // The section is framed by the file module: its group codes stand right-aligned.
    EXPECT_EQ(header.front().first, "  0");
    EXPECT_EQ(header.back().second, "ENDSEC");
}

TEST_F(DxfSectionsTest, ExtentsOfTheExportedLayers)
{
    struct Case {
        TRct<int> extents;
        bool metric;
        const char *minX, *maxX, *maxY, *z;
    };
    // Inch cases divide by 2540000 and metric ones multiply that by 25.4. 123456789 units are
    // 1234.56789 mm, written with six significant digits as 1234.57. The z value is a thousandth
    // of an inch in the unit of the file.
    const Case cases[] = {
        {TRct<int>(0, 0, 2540000, 2540000), false, "0", "1", "1", "0.001"},
        {TRct<int>(0, 0, 2540000, 2540000), true, "0", "25.4", "25.4", "0.0254"},
        {TRct<int>(0, 0, 123456789, 2540000), true, "0", "1234.57", "25.4", "0.0254"},
        // Far from the origin: the origin is not taken in.
        {TRct<int>(2540000, 2540000, 5080000, 7620000), false, "1", "2", "3", "0.001"},
    };
    for (const Case& c : cases) {
        // Each case needs a new design, or layer 1 would still hold the flash of the case before.
        SetUp();
        settings.Metric = c.metric ? 1 : 0;
        Fill(1, c.extents);
        // The whole table is exported, yet only layer 1 holds data. The empty layers must add
        // nothing; in the last case a (0, 0) taken from one of them would turn the minimum of 1
        // into 0.
        const Groups header = Section(SplitGroups(WriteFixed(0, m_design->GetCount() - 1)), "HEADER");
        EXPECT_EQ(HeaderValue(header, "$EXTMIN", 10), c.minX) << c.maxX;
        EXPECT_EQ(HeaderValue(header, "$EXTMAX", 10), c.maxX);
        EXPECT_EQ(HeaderValue(header, "$EXTMAX", 20), c.maxY);
        EXPECT_EQ(HeaderValue(header, "$EXTMIN", 30), std::string("-") + c.z);
        EXPECT_EQ(HeaderValue(header, "$EXTMAX", 30), c.z);
        TearDown();
    }
}

TEST_F(DxfSectionsTest, ExtentsMoveWithTheOriginOffsetAsTheEntitiesDo)
{
    // The offset is in design units: one inch to the right and one down. The box from 0 to 1
    // therefore becomes 1 to 2 in x and -1 to 0 in y, while z stays as it was.
    GetDesignEnv().DesignOffset[0] = 2540000;
    GetDesignEnv().DesignOffset[1] = -2540000;
    Fill(0, TRct<int>(0, 0, 2540000, 2540000));
    const Groups header = Section(SplitGroups(WriteFixed(0, 0)), "HEADER");
    EXPECT_EQ(HeaderValue(header, "$EXTMIN", 10), "1");
    EXPECT_EQ(HeaderValue(header, "$EXTMIN", 20), "-1");
    EXPECT_EQ(HeaderValue(header, "$EXTMAX", 10), "2");
    EXPECT_EQ(HeaderValue(header, "$EXTMAX", 20), "0");
    EXPECT_EQ(HeaderValue(header, "$EXTMAX", 30), "0.001");
}

TEST_F(DxfSectionsTest, ExtentsOfNoLayerAreZero)
{
    // Layer 1 holds data but is not in the file; layer 0 is empty. No origin offset either.
    GetDesignEnv().DesignOffset[0] = 2540000;
    Fill(1, TRct<int>(2540000, 2540000, 5080000, 5080000));
    // Only layer 0 is in the range. An offset applied to the empty result would show as 1 in x,
    // and the data of layer 1 as 2 and 3.
    const Groups header = Section(SplitGroups(WriteFixed(0, 0)), "HEADER");
    for (const char* name : {"$EXTMIN", "$EXTMAX"}) {
        EXPECT_EQ(HeaderValue(header, name, 10), "0");
        EXPECT_EQ(HeaderValue(header, name, 20), "0");
    }
}

TEST_F(DxfSectionsTest, ClassesAndObjectsAreTheSameForEveryDesign)
{
    Fill(0, TRct<int>(0, 0, 2540000, 2540000));
    const Groups all = SplitGroups(WriteFixed(0, m_design->GetCount() - 1));
    const Groups classes = Section(all, "CLASSES");
    const Groups objects = Section(all, "OBJECTS");
    // SECTION and its name, three classes of seven groups each, then ENDSEC.
    ASSERT_EQ(classes.size(), 2u + 3u * 7u + 1u);
    EXPECT_EQ(ValueAfter(classes, "CLASS", 1, 1), "ACDBPLACEHOLDER");
    // The column width depends on the group code: nine for 90, six for 281 below.
    EXPECT_EQ(ValueAfter(classes, "CLASS", 90), "        0");
    EXPECT_EQ(ValueAfter(classes, "CLASS", 281, 2), "     0");
    EXPECT_EQ(ValueAfter(objects, "ACDBPLACEHOLDER", 5), "F");
    EXPECT_EQ(ValueAfter(objects, "LAYOUT", 70, 2), "  1712");
    EXPECT_EQ(ValueAfter(objects, "LAYOUT", 14), "1.000000000000000E+20");
    EXPECT_EQ(ValueAfter(objects, "MLINESTYLE", 62), "   256");
    // Another design, inch or millimetre, one file per layer: the same bytes.
    SetUp();
    settings.Metric = 1;
    Fill(2, TRct<int>(-2540000, 0, 0, 99));
    Fill(3, TRct<int>(0, 0, 1, 1));
    const Groups other = SplitGroups(WriteFixed(2, 2));
    // Whole groups are compared, code lines included, so a change in blanks alone would fail as
    // well.
    EXPECT_EQ(Section(other, "CLASSES"), classes);
    EXPECT_EQ(Section(other, "OBJECTS"), objects);
}

TEST_F(DxfSectionsTest, LayerTableHandlesWithoutBlocks)
{
    Layer(0)->LyrName = "Top Copper";
    Layer(5)->LyrName = "Drill (1)";
    Fill(0, TRct<int>(0, 0, 10, 10));
    Fill(5, TRct<int>(0, 0, 10, 10));
    const Groups tables = Section(SplitGroups(WriteFixed(0, m_design->GetCount() - 1)), "TABLES");
    // VPORT and LTYPE come first, so the LAYER table is number 2 counted from 0. It takes the
    // first free handle, 8A, and its records follow in order: 8B, 8C, 8D.
    EXPECT_EQ(ValueAfter(tables, "TABLE", 5, 2), "8A") << "the LAYER table";
    EXPECT_EQ(ValueAfter(tables, "TABLE", 2, 2), "LAYER");
    // The layer "0" plus the two layers that hold items; the empty ones between them get no
    // record, so layer 5 is the third. This count is written without padding, unlike the fixed
    // counts of the other tables.
    EXPECT_EQ(ValueAfter(tables, "TABLE", 70, 2), "3");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 5, 0), "8B");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 2, 0), "0");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 5, 1), "8C");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 2, 1), "1_TOP_COPPER");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 2, 2), "6_DRILL_");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 5, 2), "8D");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 370, 2), "-3");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 390, 2), "F");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 6, 2), "Continuous");
    // The fixed counts and six-column integers of the other tables.
    EXPECT_EQ(ValueAfter(tables, "TABLE", 70, 0), "     3") << "VPORT";
    EXPECT_EQ(ValueAfter(tables, "VPORT", 72), "   100");
    EXPECT_EQ(ValueAfter(tables, "TABLE", 70, 8), "     1") << "BLOCK_RECORD";
    EXPECT_EQ(ValueAfter(tables, "DIMSTYLE", 105), "27");
    int records = 0;
    for (const auto& [code, value] : tables)
        records += CodeOf(code) == 0 && value == "BLOCK_RECORD";
    EXPECT_EQ(records, 3) << "the three space records only";
    std::vector<std::string> order;
    // The name of a table is the group straight after TABLE, so i + 1 has to exist.
    for (size_t i = 0; i + 1 < tables.size(); ++i)
        if (CodeOf(tables[i].first) == 0 && tables[i].second == "TABLE")
            order.push_back(tables[i + 1].second);
    EXPECT_EQ(order, (std::vector<std::string>{"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE",
                                               "BLOCK_RECORD"}));
}

TEST_F(DxfSectionsTest, BlocksTakeTheFirstHandles)
{
    Fill(0, TRct<int>(0, 0, 10, 10));
    const std::string text = Write(
        0, m_design->GetCount() - 1,
        [](CDXFExport& dxf) {
            dxf.WriteHeaderSection();
            dxf.WriteClassesSection();
            dxf.WriteTablesSection();
        },
        [](CDXFExport& dxf) {
            // The names go in first, since one handle is assigned for each name.
            dxf.blockNames = {"A", "B", "C"};
            dxf.AssignBlockHandles();
        });
    const Groups tables = Section(SplitGroups(text), "TABLES");
    // The three blocks hold 8A to 8C, which moves the LAYER table from 8A to 8D and its records up
    // by three as well.
    EXPECT_EQ(ValueAfter(tables, "TABLE", 5, 2), "8D");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 5, 0), "8E");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 5, 1), "8F");
    const char* names[] = {"A", "B", "C"};
    const char* handles[] = {"8A", "8B", "8C"};
    for (int i = 0; i < 3; ++i) {
        // Occurrences 0 to 2 are the space records that stand in every file, so the blocks begin
        // at 3.
        EXPECT_EQ(ValueAfter(tables, "BLOCK_RECORD", 5, 3 + i), handles[i]);
        EXPECT_EQ(ValueAfter(tables, "BLOCK_RECORD", 2, 3 + i), names[i]);
        EXPECT_EQ(ValueAfter(tables, "BLOCK_RECORD", 340, 3 + i), "0");
    }
    EXPECT_EQ(ValueAfter(tables, "TABLE", 70, 8), "     1") << "whatever the number of records";
}

TEST_F(DxfSectionsTest, OneLayerFileHoldsLayerZeroAndItsLayer)
{
    settings.OneFilePerLayer = 1;
    for (int n = 0; n < 3; ++n) {
        Fill(n, TRct<int>(0, 0, 10, 10));
        Layer(n)->Visibility = 1;
    }
    Layer(1)->LyrName = "Inner";
    const Groups tables = Section(SplitGroups(WriteFixed(1, 1)), "TABLES");
    // Three layers are visible and hold items, but the range 1 to 1 lets in just one, next to
    // layer "0". Its name keeps its number in the design, 2, and does not start again at 1.
    EXPECT_EQ(ValueAfter(tables, "TABLE", 70, 2), "2");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 2, 1), "2_INNER");
    EXPECT_EQ(ValueAfter(tables, "LAYER", 2, 2), "<none>") << "no third record";
}

TEST_F(DxfSectionsTest, LayerColourIsTheNearestPaletteIndex)
{
    const std::pair<DxfColour, const char*> cases[] = {
        {DxfRgb(255, 0, 0), "1"}, {DxfRgb(0, 0, 255), "5"}, {DxfRgb(255, 255, 255), "7"}};
    for (const auto& [rgb, aci] : cases) {
        SetUp();
        Fill(0, TRct<int>(0, 0, 10, 10));
        // The layer stores a colour index, not the RGB value, so the colour is converted on the
        // way in and the export has to find its way back to a palette number.
        Layer(0)->FlashColor = static_cast<uint32_t>(ColorIndexFromRgb(rgb));
        const Groups tables = Section(SplitGroups(WriteFixed(0, 0)), "TABLES");
        // Record 0 is the fixed layer "0", whose colour stays 1, and record 1 is the exported
        // layer. Red gives 1 for both, so it takes blue and white to show that the colour really
        // comes from the layer.
        EXPECT_EQ(ValueAfter(tables, "LAYER", 62, 1), aci) << rgb;
        EXPECT_EQ(ValueAfter(tables, "LAYER", 62, 0), "1") << "layer 0";
        TearDown();
    }
}
