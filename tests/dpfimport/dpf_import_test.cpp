// BARCO DPF files onto a layer: the record reader's splitting, units, aperture definitions with
// their variants, boxes, contours, blocks, and the bounds of bad files.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/LogList.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "io/FormatReader.h"
#include "io/import/batch/BatchImport.h"
#include "io/import/batch/ImportSniffing.h"
#include "io/dpf/read/DpfImport.h"
#include "layers/Layer.h"
#include "layers/LayerFixture.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

struct Rec {
    int kind;
    std::string text;
    int number;
};

std::vector<Rec> Records(const std::string& bytes)
{
    CDpfRecordReader reader(bytes);
    std::vector<Rec> out;
    std::string text;
    int number = 0;
    bool def = false;
    for (int kind; (kind = reader.Next(text, number, def)) > 0 && out.size() < 100;)
        out.push_back({kind, text, number});
    return out;
}

class DpfImportTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        HeadlessUiPort().Clear();
    }
    bool Import(const std::string& text, DpfSettings settings = {})
    {
        m_layer->Clear(false);
        CDpfImport run(*m_table, *m_layer, settings);
        return run.Read(text);
    }
    std::vector<CDbItem*> Items() const
    {
        std::vector<CDbItem*> out;
        if (m_layer->HasStorage())
            for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
                if (CItemSlot* s = m_layer->GetSlot(i); s && s->HasLiveItem())
                    out.push_back(s->item);
        return out;
    }
    static int Logged(const std::string& text)
    {
        int n = 0;
        for (const tagBXLOG& e : LogEntries())
            n += e.text == text;
        return n;
    }
    static bool Boxed(const std::string& text)
    {
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            if (m.request.text == text)
                return true;
        return false;
    }
    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

}  // namespace

TEST(DpfRecordReader, SplitsRecords)
{
    const struct {
        const char* file;
        std::vector<Rec> records;
    } cases[] = {
        {"F1.5,2D3,4", {{8, "1.5,2", 0}, {10, "3,4", 0}}},
        {"D1 ,2", {{10, "1,2", 0}}},
        {"D1 2", {{10, "1", 0}}},
        {"D1,\n2\nD3,4\n 5", {{10, "1,2", 0}, {10, "3,4", 0}}},
        {"; a comment F1,1\nF2,2;rest F9,9\nF3,3", {{8, "2,2", 0}, {8, "3,3", 0}}},
        {"C1,2,3,4,CW\nC1,2,3,4", {{11, "1,2,3,4,CW", 0}, {11, "1,2,3,4", 0}}},
        {"U=MM\nA10=c,1\nA10", {{3, "MM", 0}, {14, "c,1", 10}, {14, "10", 10}}},
        {"A11=T,(\"a(b)\"),0.1\n", {{14, "T,(\"a(b)\"),0.1", 11}}},
        {"(\nF1,1\n),R=90", {{1, "", 0}, {8, "1,1", 0}, {2, ",R=90", 0}}},
        // A vector group's record ends at its second parenthesis (number 1: it opened); its
        // contents follow, then its two closing parentheses with the options after them.
        {"V1,2((\nD3,4\n)),R=90", {{23, "1,2((", 1}, {10, "3,4", 0}, {2, "", 0}, {2, ",R=90", 0}}},
        {"V1,2\nF3,4", {{23, "1,2", 0}, {8, "3,4", 0}}},
        {"\x01\x85\x1b", {}},
    };
    for (const auto& c : cases) {
        const std::vector<Rec> got = Records(c.file);
        ASSERT_EQ(got.size(), c.records.size()) << c.file;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.records[i].kind) << c.file << " #" << i;
            EXPECT_EQ(got[i].text, c.records[i].text) << c.file << " #" << i;
            EXPECT_EQ(got[i].number, c.records[i].number) << c.file << " #" << i;
        }
    }
}

TEST_F(DpfImportTest, UnitsOfTheFlash)
{
    const struct {
        const char* units;
        TPt<int> at;
    } cases[] = {{"U=MM\n", {150000, 200000}}, {"U=IN\n", {3810000, 5080000}}, {"", {3810, 5080}}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Import(std::string(c.units) + "A10=C,0.01\nF1.5,2\n")) << c.units;
        const auto items = Items();
        ASSERT_EQ(items.size(), 1u) << c.units;
        auto* flash = dynamic_cast<CDbFlash*>(items[0]);
        ASSERT_TRUE(flash) << c.units;
        EXPECT_EQ(flash->GetLocation(), c.at) << c.units;
    }
}

TEST_F(DpfImportTest, UndefinedApertureAndVariants)
{
    ASSERT_TRUE(Import("A7\nF0,0\nA7\nF1,1\n"));
    EXPECT_EQ(Logged("Aperture 7 not defined, defaulting to round, zero size."), 1);
    const auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    const int d = dynamic_cast<CDbGerber*>(items[0])->GetDCode();
    EXPECT_EQ(Apertures().GetShape(d), ApShapeRound);
    EXPECT_EQ(Apertures().GetWidth(d), 0);

    CDpfImport run(*m_table, *m_layer, {});
    ASSERT_TRUE(run.Scan("U=IN\nA10=C,0.01\nF0,0\nA10=C,0.02\nF1,0\nA10=C,0.01\nF2,0\nA10\nF3,0\n"));
    const DpfLevelData& top = run.Top();
    ASSERT_EQ(top.definitions.size(), 2u);
    EXPECT_EQ(top.definitions[1].number, 65535);
    std::vector<int> numbers;
    for (const DpfItem& item : top.items)
        numbers.push_back(item.aperture);
    // The first definition found again keeps its number; A10 alone selects the last variant.
    EXPECT_EQ(numbers, (std::vector<int>{10, 65535, 10, 65535}));
}

TEST_F(DpfImportTest, BoxCorners)
{
    ASSERT_TRUE(Import("U=IN\nA10=BOX,0.1,0.05,R=0.025\nF0,0\n"));
    auto items = Items();
    ASSERT_EQ(items.size(), 1u);
    const int d = dynamic_cast<CDbGerber*>(items[0])->GetDCode();
    EXPECT_EQ(Apertures().GetShape(d), ApShapeOblong);
    EXPECT_EQ(Apertures().GetWidth(d), 254000);
    EXPECT_EQ(Apertures().GetHeight(d), 127000);

    ASSERT_TRUE(Import("U=IN\nA10=BOX,0.1,0.05,R=0.01\nF1,1\n"));
    items = Items();
    ASSERT_EQ(items.size(), 1u);
    auto* poly = dynamic_cast<CDbPoly*>(items[0]);
    ASSERT_TRUE(poly);
    // Nine outline points and seventeen arc points at each of four corners.
    EXPECT_GE(poly->GetOutline()->GetCount(), 9 + 4 * 17);
    const TRct<int> e = poly->GetOutline()->GetExtents();
    EXPECT_EQ(e.x1, 2540000 - 127000);
    EXPECT_EQ(e.x2, 2540000 + 127000);
    EXPECT_EQ(e.y1, 2540000 - 63500);
    EXPECT_EQ(e.y2, 2540000 + 63500);

    // A radius given to fewer digits than the sides (within a database unit of half the smaller
    // side) still makes an oblong.
    ASSERT_TRUE(Import("U=MM\nA10=BO,1.00001,0.50001,R=0.250004\nF0,0\n"));
    items = Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Apertures().GetShape(dynamic_cast<CDbGerber*>(items[0])->GetDCode()), ApShapeOblong);

    // Chamfered: a nine-point outline; no corners: nothing.
    ASSERT_TRUE(Import("U=IN\nA10=BOX,0.1,0.05,S=0.01\nF0,0\nA11=BOX,0.1,0.05\nF0,0\n"));
    items = Items();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(dynamic_cast<CDbPoly*>(items[0]));
    EXPECT_EQ(dynamic_cast<CDbPoly*>(items[0])->GetOutline()->GetCount(), 9);
}

TEST_F(DpfImportTest, ContoursBecomeFilledPolygons)
{
    // Draws before any aperture build contours too.
    for (const char* file : {"U=IN\nA10=CONTOUR\nM0,0\nD1,0\nD1,1\nD0,1\nD0,0\n", "U=IN\nM0,0\nD1,0\nD1,1\nD0,1\nD0,0\n"}) {
        ASSERT_TRUE(Import(file)) << file;
        const auto items = Items();
        ASSERT_EQ(items.size(), 1u) << file;
        auto* poly = dynamic_cast<CDbPoly*>(items[0]);
        ASSERT_TRUE(poly) << file;
        EXPECT_TRUE(poly->IsRaster()) << file;
        EXPECT_EQ(poly->GetOutline()->GetExtents(), TRct<int>(0, 0, 2540000, 2540000)) << file;
    }
}

TEST_F(DpfImportTest, BlocksArePlacedWhereTheyAreFlashed)
{
    DpfSettings expand;
    expand.createCustoms = false;
    ASSERT_TRUE(Import("U=IN\nA20=BLOCK\n(\nA11=C,0.01\nF0.5,0\nF0,0.5\n)\nA20\nF1,1\nF2,1\n", expand));
    std::vector<TPt<int>> at;
    for (CDbItem* item : Items())
        if (auto* f = dynamic_cast<CDbFlash*>(item))
            at.push_back(f->GetLocation());
    EXPECT_EQ(at, (std::vector<TPt<int>>{{3810000, 2540000}, {2540000, 3810000}, {6350000, 2540000},
                                          {5080000, 3810000}}));
    // Rotated by the block's option: a square at 45 degrees is a polygon, a rectangle at 90 its
    // turned aperture.
    ASSERT_TRUE(Import("U=IN\nA20=BLOCK\n(\nA11=S,0.1\nF0,0\n),R=45\nA21=BLOCK\n(\nA12=R,0.1,0.2\nF0,0\n),R=90\n"
                       "A20\nF1,1\nA21\nF2,2\n",
                       expand));
    const auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    auto* poly = dynamic_cast<CDbPoly*>(items[0]);
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->GetOutline()->GetCount(), 5);
    auto* flash = dynamic_cast<CDbFlash*>(items[1]);
    ASSERT_TRUE(flash);
    EXPECT_EQ(Apertures().GetShape(flash->GetDCode()), ApShapeRectangle);
    EXPECT_EQ(Apertures().GetWidth(flash->GetDCode()), 508000);
    EXPECT_EQ(Apertures().GetHeight(flash->GetDCode()), 254000);
}

TEST_F(DpfImportTest, FlatBlocksBecomeCustomApertures)
{
    // Flashed twice at the same placement: one custom aperture, flashed at both points.
    ASSERT_TRUE(Import("U=IN\nA20=BLOCK\n(\nA11=C,0.01\nF0.5,0\nF0,0.5\n)\nA20\nF1,1\nF2,1\n"));
    std::vector<CDbFlash*> flashes;
    for (CDbItem* item : Items())
        if (auto* f = dynamic_cast<CDbFlash*>(item))
            flashes.push_back(f);
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_EQ(Items().size(), 2u);
    EXPECT_EQ(flashes[0]->GetLocation(), TPt<int>(2540000, 2540000));
    EXPECT_EQ(flashes[1]->GetLocation(), TPt<int>(5080000, 2540000));
    EXPECT_EQ(flashes[0]->GetDCode(), flashes[1]->GetDCode());
    auto* custom = dynamic_cast<CApCustom*>(Apertures().GetAperture(flashes[0]->GetDCode()));
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->GetNegDrawMode(), AP_DRAW_SCRATCH);
    ASSERT_TRUE(custom->GetCustomAp());
    EXPECT_EQ(custom->GetCustomAp()->drawMode, AP_DRAW_SCRATCH);
    // The two round flashes 0.5 inch from the block's origin, each 0.01 inch wide: the custom's
    // size spans them on both sides of its origin.
    EXPECT_EQ(custom->GetWidth(), 2 * (1270000 + 12700));
    EXPECT_EQ(custom->GetHeight(), 2 * (1270000 + 12700));

    // The same block contents (A20 inside A30) placed at 0 and at 90 degrees: the second flash
    // is the first custom definition turned by 90000; A30 itself holds a block, so it is expanded.
    ASSERT_TRUE(Import("U=IN\nA20=BLOCK\n(\nA11=C,0.01\nF0.5,0\n)\nA30=BLOCK\n(\nA20\nF0,0\n)\n"
                       "A31=COMPLEX,A30,R=90\nA30\nF1,1\nA31\nF2,2\n"));
    const auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    auto* first = dynamic_cast<CDbFlash*>(items[0]);
    auto* second = dynamic_cast<CDbFlash*>(items[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetLocation(), TPt<int>(2540000, 2540000));
    EXPECT_EQ(second->GetLocation(), TPt<int>(5080000, 5080000));
    auto* made = dynamic_cast<CApCustom*>(Apertures().GetAperture(first->GetDCode()));
    auto* turned = dynamic_cast<CApCustom*>(Apertures().GetAperture(second->GetDCode()));
    ASSERT_TRUE(made && turned);
    EXPECT_NE(first->GetDCode(), second->GetDCode());
    EXPECT_EQ(made->GetDefinitionIndex(), turned->GetDefinitionIndex());
    EXPECT_EQ(made->GetRotation(), 0);
    EXPECT_EQ(turned->GetRotation(), 90000);
    EXPECT_FALSE(turned->IsMirrored());
    EXPECT_EQ(turned->GetNegDrawMode(), AP_DRAW_SCRATCH);

    // Without "Create Customs" the same file is placed item by item.
    DpfSettings expand;
    expand.createCustoms = false;
    ASSERT_TRUE(Import("U=IN\nA20=BLOCK\n(\nA11=C,0.01\nF0.5,0\n)\nA30=BLOCK\n(\nA20\nF0,0\n)\n"
                       "A31=COMPLEX,A30,R=90\nA30\nF1,1\nA31\nF2,2\n",
                       expand));
    std::vector<TPt<int>> at;
    for (CDbItem* item : Items())
        if (auto* f = dynamic_cast<CDbFlash*>(item)) {
            at.push_back(f->GetLocation());
            EXPECT_EQ(Apertures().GetShape(f->GetDCode()), ApShapeRound);
        }
    EXPECT_EQ(at, (std::vector<TPt<int>>{{3810000, 2540000}, {5080000, 6350000}}));
}

TEST_F(DpfImportTest, ABlockDrawnWithIsMeasuredApart)
{
    // The block's own round never reaches the design: the draw takes a rectangle of its size.
    ASSERT_TRUE(Import("U=IN\nA20=BLOCK\n(\nA11=C,0.05\nF0,0\nF0.5,0.25\n)\nA20\nM0,0\nD1,0\nD2,0\n"));
    std::vector<CDbDraw*> draws;
    for (CDbItem* item : Items())
        if (auto* d = dynamic_cast<CDbDraw*>(item))
            draws.push_back(d);
    ASSERT_EQ(draws.size(), 2u);
    const int d = draws[0]->GetDCode();
    EXPECT_EQ(draws[1]->GetDCode(), d);
    EXPECT_EQ(Apertures().GetShape(d), ApShapeRectangle);
    // The extents of the block's flash points.
    EXPECT_EQ(Apertures().GetWidth(d), 1270000);
    EXPECT_EQ(Apertures().GetHeight(d), 635000);
    EXPECT_EQ(Logged("Block aperture converted to simple rectangle D" + std::to_string(d) + " for draws."), 1);
    for (int code = kFirstUserDCode; code <= Apertures().GetLastDCode(); ++code) {
        if (Apertures().IsDefined(code)) {
            EXPECT_FALSE(Apertures().GetShape(code) == ApShapeRound && Apertures().GetWidth(code) == 127000) << code;
        }
    }
}

TEST_F(DpfImportTest, BadFilesEndWithAMessage)
{
    const auto nested = [](int groups) {
        std::string file = "A10=C,1\nM0,0\n";
        for (int i = 0; i < groups; ++i)
            file += "V0,0((\n";
        file += "D1,0\n";
        for (int i = 0; i < groups; ++i)
            file += ")),S=1\n";
        return file;
    };
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"A10=C,1\nF0,0\n)\n", "Closing parenthesis without an open DPF block."},
        {std::string(300, '('), "DPF blocks nested deeper than 256 levels."},
        {"N\"" + std::string(3000, 'x') + "\"", "DPF record longer than 2047 characters near byte 2048."},
        // Vector groups have the blocks' bound; far past it the read still ends there.
        {nested(257), "DPF vector groups nested deeper than 256 levels."},
        {nested(100000), "DPF vector groups nested deeper than 256 levels."},
        // A block whose contents cannot be had says which definition and which flash.
        {"A20=BLOCK\n(\nA20\nF0,0\n)\nA20\nF1,1\n",
         "DPF block A20 (line 1) is used inside its own contents, flashed at line 4."},
        {"A20=BLOCK\n(\nA21=COMPLEX,A20\nF0,0\n)\nA20\nF1,1\n",
         "DPF COMPLEX A21 (line 3) refers to block A20 (line 1) inside that block's own contents, flashed at line 4."},
        {"A20=BLOCK\nA20\nF1,1\n", "DPF block A20 (line 1) has no contents, flashed at line 3."},
        {"A20=C,1\nA21=COMPLEX,A20\nA21\nF1,1\n",
         "DPF COMPLEX A21 (line 2) refers to aperture A20 (line 1), which has no contents, flashed at line 4."},
    };
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        EXPECT_FALSE(Import(c.file)) << c.message;
        EXPECT_TRUE(Items().empty()) << c.message;
        EXPECT_TRUE(Boxed(c.message)) << c.message;
    }
    // A file without items is read and changes nothing.
    EXPECT_TRUE(Import("U=MM\nA10=C,1\n; nothing drawn\n"));
    EXPECT_TRUE(Items().empty());
    // As deep as the bound the groups are read.
    EXPECT_TRUE(Import(nested(256)));
    EXPECT_EQ(Items().size(), 1u);
}

// A vector group scales, mirrors and turns the draws and arcs between its opening and its closing
// by the options after its closing parentheses, then moves them to its point; a group inside
// another is placed by both. Flashes stay; the last point becomes the group's point.
TEST_F(DpfImportTest, VectorGroupsMoveTheirDrawsAndArcs)
{
    const TPt<int> o(0, 0), x1(2540000, 0), y1(0, 2540000), xy1(2540000, 2540000);
    const struct {
        const char* name;
        std::string file;
        std::vector<TLine<int>> segments;  // draws and arcs, start to end
        std::vector<TPt<int>> flashes;
    } cases[] = {
        {"scaled, turned and moved, then drawn on from its point",
         "M0,0\nV1,1((\nD1,0\n)),R=90,S=2\nD2,2\n",
         {{xy1, TPt<int>(2540000, 3 * 2540000)}, {xy1, TPt<int>(5080000, 5080000)}},
         {}},
        {"mirrored", "M0,0\nV0,0((\nD1,2\n)),M=X\n", {{o, TPt<int>(-2540000, 5080000)}}, {}},
        {"nested: the inner group first, then the outer",
         "M0,0\nV1,0((\nV0,1((\nD1,0\n)),S=2\n)),R=90\n",
         {{o, TPt<int>(0, 5080000)}},
         {}},
        {"an arc", "M1,0\nV0,0((\nC0,1,0,0\n)),R=90\n", {{y1, TPt<int>(-2540000, 0)}}, {}},
        {"flashes stay", "V1,1((\nF1,0\n)),S=2\n", {}, {x1}},
        {"a group the file leaves open moves nothing", "M0,0\nV1,1((\nD1,0\n", {{o, x1}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Import("U=IN\nA10=C,0.01\n" + c.file));
        std::vector<TLine<int>> segments;
        std::vector<TPt<int>> flashes;
        for (CDbItem* item : Items()) {
            if (auto* f = dynamic_cast<CDbFlash*>(item))
                flashes.push_back(f->GetLocation());
            else
                segments.push_back(item->GetSegment());
        }
        ASSERT_EQ(segments.size(), c.segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].p1, c.segments[i].p1) << i;
            EXPECT_EQ(segments[i].p2, c.segments[i].p2) << i;
        }
        EXPECT_EQ(flashes, c.flashes);
    }
    EXPECT_EQ(Logged("DPF: 1 vector group(s) not closed at the end of the file; their draws and arcs are not moved."),
              1);
}

// Extents from one end of the coordinate range to the other: the block's size for its draws is
// clamped to the range as coordinates are.
TEST_F(DpfImportTest, ABlockSpanningTheWholeRangeIsMeasuredWithinIt)
{
    ASSERT_TRUE(Import("A20=BLOCK\n(\nA11=C,1\nF-99999999999,-99999999999\nF99999999999,99999999999\n)\nA20\nM0,0\nD1,0\n"));
    CDbDraw* draw = nullptr;
    for (CDbItem* item : Items())
        if (auto* d = dynamic_cast<CDbDraw*>(item))
            draw = d;
    ASSERT_TRUE(draw);
    EXPECT_EQ(Apertures().GetWidth(draw->GetDCode()), 2000000000);
    EXPECT_EQ(Apertures().GetHeight(draw->GetDCode()), 2000000000);
}

TEST_F(DpfImportTest, TheFileIsReadFromItsPath)
{
    const std::string path = m_folder.Path() + "/in.dpf";
    std::ofstream(path, std::ios::binary) << "U=IN\nA10=C,0.01\nF1,1\n";
    EXPECT_EQ(ImportDpfFile(*m_table, *m_layer, path, true), 1);
    EXPECT_EQ(Items().size(), 1u);
    EXPECT_EQ(ImportDpfFile(*m_table, *m_layer, m_folder.Path() + "/missing.dpf", true), 0);
    EXPECT_TRUE(Boxed("Can't open " + m_folder.Path() + "/missing.dpf"));
}

namespace {

// The batch import reads DPF files with the program's reader of that name.
void RegisterDpfReader() { FileFormats().AddReader(MakeDpfFormatReader()); }

}  // namespace

// The batch import reads DPF files through the program's reader; a file that stops is logged as failed and
// leaves the session's mark for the batch run's exit code.
TEST_F(DpfImportTest, TheBatchImportReadsDpfFiles)
{
    RegisterDpfReader();
    std::ofstream(m_folder.Path() + "/a.dpf", std::ios::binary) << "U=IN\nA10=C,0.01\nF1,1\nF2,2\n";
    std::ofstream(m_folder.Path() + "/bad.dpf", std::ios::binary) << "A10=C,1\nF0,0\n)\n";
    const struct {
        const char* name;
        std::size_t items;
        bool failed;
    } cases[] = {{"a.dpf", 2, false}, {"bad.dpf", 0, true}};
    for (const auto& c : cases) {
        CLayerTable* table = NewTable();
        ImportFileMap map;
        map.folder = m_folder.Path();
        ImportFileRecord r;
        r.name = c.name;
        r.format.kind = kImportDpf;
        r.selected = true;
        r.loadOrder = 0;
        map.Add(r);
        ASSERT_TRUE(RunBatchImport(*table, map)) << c.name;
        int layer = -1;
        for (int n = 0; n < table->GetCount(); ++n)
            if (table->GetLayer(n)->File == c.name)
                layer = n;
        ASSERT_GE(layer, 0) << c.name;
        m_layer = table->GetLayer(layer);
        EXPECT_EQ(Items().size(), c.items) << c.name;
        bool failedLine = false;
        for (const tagBXLOG& e : LogEntries())
            failedLine = failedLine || e.text.find("Import Failed.") != std::string::npos;
        EXPECT_EQ(failedLine, c.failed) << c.name;
        EXPECT_EQ(AnyImportFailed(), c.failed) << c.name;
    }
}


// A file the open chain hands on is taken by the DPF reader only when its import file type is
// BARCO DPF, and read through the batch import onto a free layer.
TEST_F(DpfImportTest, TheOpenChainTakesFilesOfTypeDpf)
{
    RegisterDpfReader();
    const std::unique_ptr<IFormatReader> reader = MakeDpfFormatReader();
    const struct {
        const char* name;
        const char* text;
        bool taken;
    } cases[] = {
        {"job.dpf", "U=IN\nA10=C,0.01\nF1,1\nF2,2\n", true},
        // Units and ten assignments make a DPF file whatever its name.
        {"job.txt", "U=MM\nA10=C,0.01\nF1,1\nF2,2\nQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ\n", true},
        {"top.gbr", "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX0Y0D02*\nM02*\n", false},
    };
    for (const auto& c : cases) {
        const std::string path = m_folder.Path() + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.text;
        FileProbe probe;
        probe.path = path;
        probe.head = c.text;
        EXPECT_EQ(reader->Sniff(probe) == SniffResult::Sure, c.taken) << c.name;
        EXPECT_EQ(GetImportFileType(path) == kImportDpf, c.taken) << c.name;
        if (!c.taken)
            continue;
        CLayerTable* table = NewTable();
        ASSERT_TRUE(reader->Read(probe, *table)) << c.name;
        int layer = -1;
        // The opened file's layer keeps its whole path.
        for (int n = 0; n < table->GetCount(); ++n)
            if (table->GetLayer(n)->File == path)
                layer = n;
        ASSERT_GE(layer, 0) << c.name;
        m_layer = table->GetLayer(layer);
        EXPECT_EQ(Items().size(), 2u) << c.name;
    }
}
