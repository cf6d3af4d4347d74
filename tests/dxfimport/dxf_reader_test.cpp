// The DXF reader: tokeniser, sections, tables, blocks and the entity model; the real files of
// ../shared/testdata/dxf with the counts of a plain reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "io/dxf/read/DxfReader.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Pairs joined with the line ending given.
std::string Dxf(std::initializer_list<const char*> lines, const char* eol = "\n")
{
    // A DXF pair takes two list entries, the group code and then its value. Each entry gets the
    // line ending, the last one too, so Dxf({"0", "EOF"}) gives "0\nEOF\n".
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + eol;
    return s;
}

// Each test gets its own folder, session and reader. A test that reads twice uses the same reader
// again, so its checks also rely on a new read replacing the model of the one before.
class DxfReaderTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_dir); }
    void TearDown() override { ResetSession(); }

    bool ReadText(const std::string& text)
    {
        const std::string path = m_dir / "in.dxf";
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before Read opens the file. Binary mode keeps the line endings exactly as the test
        // built them.
        std::ofstream(path, std::ios::binary) << text;
        return m_reader.Read(path, "t", std::nullopt);
    }
    template <class T>
    const T& Entity(std::size_t i) const
    {
        // at() throws on an index past the end, and the cast checks that the stored object really
        // is a T, so a call also asserts the entity's class at that position.
        const auto* e = dynamic_cast<const T*>(m_reader.ModelSpace().m_entities.at(i).get());
        EXPECT_NE(e, nullptr);
        return *e;
    }

    pxtest::TempFolder m_dir{"dxfread"};
    CDXFReader m_reader;
};

TEST_F(DxfReaderTest, OnlyEofGivesAnEmptyModel)
{
    // A file without any section is valid and reads as an empty model, while a file that does not
    // exist makes Read return false.
    EXPECT_TRUE(ReadText(Dxf({"0", "EOF"})));
    EXPECT_TRUE(m_reader.ModelSpace().m_entities.empty());
    EXPECT_TRUE(m_reader.Layers().empty());
    EXPECT_FALSE(m_reader.Read((m_dir / "missing.dxf"), "t", std::nullopt));
}

TEST_F(DxfReaderTest, LineEndingsAndBlanks)
{
    // CR LF files keep no CR in their values; a last line without a line feed loses nothing;
    // codes with leading blanks read as their number; a long value is read whole.
    const std::string longText(1500, 'x');
    for (const char* eol : {"\n", "\r\n"}) {
        // EOF is added after the joined lines and so has no line ending of its own. The 1,500
        // character value is there to catch a line buffer of fixed size.
        std::string text = Dxf({"  0", "SECTION", "  2", "ENTITIES", "  0", "TEXT", "  1", longText.c_str(), "  8",
                                "L1", "  0", "ENDSEC", "  0"},
                               eol) +
                           "EOF";
        ASSERT_TRUE(ReadText(text)) << eol;
        // The count is 1 in the second round as well, although the same reader already holds the
        // text entity of the first round.
        ASSERT_EQ(m_reader.ModelSpace().m_entities.size(), 1u);
        EXPECT_EQ(Entity<CDXFText>(0).m_text, longText);
        EXPECT_EQ(Entity<CDXFText>(0).m_layer, "L1");
    }
    // A trailing blank is no section name.
    ASSERT_TRUE(ReadText(Dxf({"0", "SECTION", "2", "ENTITIES ", "0", "LINE", "0", "ENDSEC", "0", "EOF"})));
    // Read still succeeds: the section with the unknown name is passed over together with its
    // LINE, and the text entity of the loop is gone from the model.
    EXPECT_TRUE(m_reader.ModelSpace().m_entities.empty());
}

TEST_F(DxfReaderTest, EntityMembersAndDefaults)
{
    // Six entities go in and five are stored. The first TEXT has 38 in group 73, which drops that
    // entity alone; the one after it is kept at index 3.
    ASSERT_TRUE(ReadText(Dxf({"0",  "SECTION", "2",  "ENTITIES", "0",  "LINE",   "10", "1",  "11", "2",   "0",
                              "CIRCLE",  "62", "-5",  "40", "3",        "0",  "MTEXT", "3",  "abc", "1",  "def",
                              "11", "1e-13", "0",  "TEXT",  "73", "38", "0",  "TEXT", "73", "2",   "0",  "INSERT",
                              "2",  "B",       "0",  "ENDSEC", "0",  "EOF"})));
    const auto& es = m_reader.ModelSpace().m_entities;
    ASSERT_EQ(es.size(), 5u);
    const auto& line = Entity<CDXFLine>(0);
    // The LINE gives no extrusion, so z comes from the default of 1.
    EXPECT_EQ(line.m_extrusion.z, 1);
    EXPECT_EQ(line.m_end.x, 2);
    // Group 62 holds -5; the sign is dropped and the colour is kept as 5.
    EXPECT_EQ(Entity<CDXFCircle>(1).m_colour, 5);
    // Group 3 carries a leading piece of a long MTEXT and group 1 the last piece; they are joined
    // in file order, "abc" + "def".
    EXPECT_EQ(Entity<CDXFMText>(2).m_text, "abcdef");
    // The file gives 1e-13 here, and the exact comparison with 0 shows that so small a value is
    // stored as zero.
    EXPECT_EQ(Entity<CDXFMText>(2).m_direction.x, 0);
    EXPECT_EQ(Entity<CDXFText>(3).m_vJustify, 2);  // the one with 38 is not stored
    // The INSERT gives only its block name, so scales, columns and rows show their defaults of 1.
    // No block B is defined in this text, and reading stores the INSERT all the same.
    const auto& ins = Entity<CDXFInsert>(4);
    EXPECT_EQ(ins.m_scaleX, 1);
    EXPECT_EQ(ins.m_scaleZ, 1);
    EXPECT_EQ(ins.m_columns, 1);
    EXPECT_EQ(ins.m_rows, 1);
}

TEST_F(DxfReaderTest, PolylinesAndTheirClosingVertex)
{
    // The first polyline is closed with four different corners, the second is closed but already
    // ends on its first point, and the third is an open POLYLINE with an ATTRIB between its two
    // VERTEX records.
    ASSERT_TRUE(ReadText(Dxf({"0",  "SECTION", "2",  "ENTITIES", "0", "LWPOLYLINE", "70", "1", "10", "0", "20", "0",
                              "10", "1",       "20", "0",        "10", "1",         "20", "1", "10", "0", "20", "1",
                              "0",  "LWPOLYLINE", "70", "1",     "10", "0",         "20", "0", "10", "1", "20", "0",
                              "10", "0",       "20", "0",        "0",  "POLYLINE",  "70", "0", "0",  "VERTEX", "10",
                              "1",  "0",       "ATTRIB",         "0",  "VERTEX",    "10", "2", "0",  "SEQEND", "0",
                              "ENDSEC",        "0",  "EOF"})));
    ASSERT_EQ(m_reader.ModelSpace().m_entities.size(), 3u);
    const auto& closed = Entity<CDXFPolyline>(0);
    // An LWPOLYLINE is stored with the type of a POLYLINE, so code that switches on m_type sees
    // one kind only.
    EXPECT_EQ(closed.m_type, DXF_T_POLYLINE);
    // Four vertices are in the file; the closed flag adds a copy of the first, which makes five,
    // the last at (0,0) again.
    ASSERT_EQ(closed.m_vertices.size(), 5u);
    EXPECT_EQ(closed.m_vertices[4].m_location.x, 0);
    EXPECT_EQ(closed.m_vertices[4].m_location.y, 0);
    // No width group was given: -1 stands for that, distinct from a width of 0, and HasNoWidth
    // agrees.
    EXPECT_EQ(closed.m_startWidth, -1);
    EXPECT_TRUE(closed.HasNoWidth());
    // The last vertex (0,0) equals the first, so no closing copy is added and the three from the
    // file stay three.
    EXPECT_EQ(Entity<CDXFPolyline>(1).m_vertices.size(), 3u);
    const auto& heavy = Entity<CDXFPolyline>(2);
    // The ATTRIB does not end the vertex sequence: the VERTEX after it still joins the polyline,
    // and SEQEND closes it.
    ASSERT_EQ(heavy.m_vertices.size(), 2u);
    EXPECT_EQ(heavy.m_vertices[1].m_location.x, 2);
}

TEST_F(DxfReaderTest, VertexValueBeforeTheFirstVertexDropsOnlyThatPolyline)
{
    // Group 10 starts a new vertex, so the leading group 20 has no vertex to belong to. That
    // polyline is given up, yet the read returns true and goes on with the LINE.
    ASSERT_TRUE(ReadText(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "20", "5", "10", "1", "20", "2", "0",
                              "LINE", "10", "7", "0", "ENDSEC", "0", "EOF"})));
    ASSERT_EQ(m_reader.ModelSpace().m_entities.size(), 1u);
    EXPECT_EQ(Entity<CDXFLine>(0).m_start.x, 7);
}

TEST_F(DxfReaderTest, SplineCountsAreWhatWasRead)
{
    // The text declares 99 knots but lists 8, with 4 control points. For degree 3 that fits
    // exactly: 4 + 3 + 1 = 8.
    ASSERT_TRUE(ReadText(Dxf({"0",  "SECTION", "2",  "ENTITIES", "0",  "SPLINE", "71", "3",  "72", "99", "73", "1",
                              "40", "0",       "40", "0",        "40", "0",      "40", "0",  "40", "1",  "40", "1",
                              "40", "1",       "40", "1",        "10", "0",      "20", "0",  "10", "1",  "20", "1",
                              "10", "2",       "20", "1",        "10", "3",      "20", "0",  "0",  "ENDSEC", "0",
                              "EOF"})));
    const auto& s = Entity<CDXFSpline>(0);
    EXPECT_EQ(s.m_knots.size(), 8u);
    EXPECT_EQ(s.m_controls.size(), 4u);
    // The declared number is kept as read, but the check below works from the lists; an empty
    // result means the spline can be evaluated.
    EXPECT_EQ(s.m_knotCount, 99);
    EXPECT_TRUE(s.CheckEvaluable().empty());
}

TEST_F(DxfReaderTest, TablesBlocksAndLookups)
{
    ASSERT_TRUE(ReadText(Dxf({"0",     "SECTION", "2",     "HEADER",  "9",      "$EXTMIN", "10",     "-1.5",
                              "20",    "2",       "9",     "$HANDSEED", "5",    "1F",      "0",      "ENDSEC",
                              "0",     "SECTION", "2",     "TABLES",  "0",      "TABLE",   "2",      "LAYER",
                              "70",    "2",       "0",     "LAYER",   "2",      "COPPER",  "62",     "-3",
                              "0",     "ENDTAB",  "0",     "TABLE",   "2",      "STYLE",   "0",      "STYLE",
                              "2",     "STANDARD", "3",    "a.shx",   "0",      "ENDTAB",  "0",      "ENDSEC",
                              "0",     "SECTION", "2",     "BLOCKS",  "0",      "BLOCK",   "2",      "Pad",
                              "10",    "1",       "0",     "CIRCLE",  "40",     "1",       "0",      "ENDBLK",
                              "0",     "ENDSEC",  "0",     "EOF"})));
    ASSERT_EQ(m_reader.HeaderVariables().size(), 2u);
    EXPECT_EQ(m_reader.HeaderVariables()[0]->m_name, "$EXTMIN");
    EXPECT_EQ(m_reader.HeaderVariables()[0]->m_x, -1.5);
    // The value of group 5 is read as hexadecimal, so "1F" becomes 31.
    EXPECT_EQ(m_reader.HeaderVariables()[1]->m_int, 0x1F);
    ASSERT_NE(m_reader.FindLayer("COPPER"), nullptr);
    // A negative layer colour loses its sign as an entity colour does: -3 is stored as 3.
    EXPECT_EQ(m_reader.FindLayer("COPPER")->m_colour, 3);
    // Layer and block names must match in case, while the style lookup finds STANDARD by
    // "standard". Callers cannot swap one rule for the other.
    EXPECT_EQ(m_reader.FindLayer("copper"), nullptr);
    EXPECT_NE(m_reader.FindStyle("standard"), nullptr);
    ASSERT_NE(m_reader.FindBlock("Pad"), nullptr);
    EXPECT_EQ(m_reader.FindBlock("pad"), nullptr);
    // The circle between BLOCK and ENDBLK belongs to the block, and group 10 of the BLOCK record
    // itself is its base point.
    EXPECT_EQ(m_reader.FindBlock("Pad")->m_entities.size(), 1u);
    EXPECT_EQ(m_reader.FindBlock("Pad")->m_base.x, 1);
}

TEST_F(DxfReaderTest, BlockCutByTheEndOfFileKeepsItsEntities)
{
    // The text stops after the circle's radius, without ENDBLK, ENDSEC or EOF. The block and both
    // entities, the unfinished last one included, must still be stored.
    ASSERT_TRUE(ReadText(Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "0", "LINE", "10", "1", "0",
                              "CIRCLE", "40", "2"})));
    ASSERT_EQ(m_reader.Blocks().size(), 1u);
    EXPECT_EQ(m_reader.Blocks()[0]->m_entities.size(), 2u);
}

TEST_F(DxfReaderTest, StyleReport)
{
    ASSERT_TRUE(ReadText(Dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "STYLE", "0", "STYLE", "2", "SHP",
                              "70", "1", "41", "1", "3", "a.shx", "0", "STYLE", "2", "B", "4", "big.shx", "0",
                              "ENDTAB", "0", "ENDSEC", "0", "EOF"})));
    const std::string path = m_dir / "report.txt";
    // The report goes to a C stream; it has to be closed before the file is read back, or the
    // lines may still sit in its buffer.
    std::FILE* f = std::fopen(path.c_str(), "w");
    m_reader.WriteStyleReport(f);
    std::fclose(f);
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "(Shape file)SHP, height 0, width factor 1, obliquing angle 0 degrees, font filename a.shx");
    // Style B gives no group 41 and reports a width factor of 0, unlike the scales of an INSERT,
    // which default to 1. With only group 4 given, the line names the big font.
    EXPECT_EQ(second, "B, height 0, width factor 0, obliquing angle 0 degrees, big font filename big.shx");
}

TEST_F(DxfReaderTest, ProgressEveryHundredEntities)
{
    std::string text = Dxf({"0", "SECTION", "2", "ENTITIES"});
    for (int i = 0; i < 250; ++i)
        text += Dxf({"0", "POINT", "10", "1"});
    text += Dxf({"0", "ENDSEC", "0", "EOF"});
    const std::string path = m_dir / "many.dxf";
    std::ofstream(path, std::ios::binary) << text;
    // This read passes kNoProgressBar where the others pass std::nullopt, which is why it does not
    // go through ReadText.
    ASSERT_TRUE(m_reader.Read(path, "t", kNoProgressBar));
    EXPECT_EQ(m_reader.ModelSpace().m_entities.size(), 250u);
    // 250 entities hold two full hundreds, and the expected number of updates is one more than
    // that.
    EXPECT_EQ(m_reader.ProgressUpdates(), 3);
}

TEST_F(DxfReaderTest, FileEndingInsideAnEntityKeepsWhatWasRead)
{
    // The last line is the code 40 with no value after it. The circle it belongs to is dropped,
    // the LINE before it is kept and the read still succeeds.
    ASSERT_TRUE(ReadText(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1", "0", "CIRCLE", "40"})));
    EXPECT_EQ(m_reader.ModelSpace().m_entities.size(), 1u);
}

TEST(DxfScanFile, EmptyRangesTakeTheFirstCoordinate)
{
    CDXFScanFile scan;
    EXPECT_EQ(scan.m_layerCount, 0);
    EXPECT_EQ(scan.m_firstLayer, nullptr);
    // The first coordinate sets both ends of a range. Had the range begun at 0, adding -5 would
    // leave maxX at 0 instead of -5.
    scan.m_drawing.AddX(-5);
    scan.m_drawing.AddY(-7);
    scan.m_block.AddX(3);
    EXPECT_EQ(scan.m_drawing.minX, -5);
    EXPECT_EQ(scan.m_drawing.maxX, -5);
    EXPECT_EQ(scan.m_drawing.minY, -7);
    EXPECT_EQ(scan.m_drawing.maxY, -7);
    // The block's range is separate from the drawing's, so the values added above do not reach it.
    EXPECT_EQ(scan.m_block.minX, 3);
    EXPECT_EQ(scan.m_block.maxX, 3);
    scan.AddLayer("A", -4);
    EXPECT_EQ(scan.m_layerCount, 1);
    // Layers added to the scan lose the sign of their colour too: -4 becomes 4.
    EXPECT_EQ(scan.m_lastLayer->colour, 4);
}

// ---- the real files

struct Counts {
    std::map<int, int> byType;
    int vertices = 0;
    int closed = 0;
};

// Tallies one model: entities by type, and for polylines also the stored vertices, closing copies
// included, and how many are closed.
Counts CountModel(const CDXFReader& r)
{
    Counts c;
    for (const auto& e : r.ModelSpace().m_entities) {
        ++c.byType[e->m_type];
        if (const auto* p = dynamic_cast<const CDXFPolyline*>(e.get())) {
            c.vertices += static_cast<int>(p->m_vertices.size());
            // Bit 1 of the flags marks a closed polyline, so the masked value adds 1 or 0.
            c.closed += p->m_flags & 1;
        }
    }
    return c;
}

TEST_F(DxfReaderTest, EveryRealFileReads)
{
    // The environment variable takes precedence over the folder compiled in; set but empty, it
    // counts as not set.
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root = fs::path(other && *other ? other : PRADELIX_SHARED_TESTDATA) / "dxf";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared testdata";
    int files = 0;
    for (const auto& f : fs::recursive_directory_iterator(root)) {
        if (!f.is_regular_file() || f.path().extension() != ".dxf")
            continue;
        ++files;
        CDXFReader r;
        ASSERT_TRUE(r.Read(f.path().string(), "t", std::nullopt)) << f.path();
        const Counts c = CountModel(r);
        const std::string name = f.path().filename().string();
        if (name == "MinnowMax_RevA1_FAB.dxf") {
            // at() throws when the file gave no entity of that type, so a missing type fails the
            // test instead of counting as 0.
            EXPECT_EQ(c.byType.at(DXF_T_POLYLINE), 1331);
            // 5,475 vertices in the file; each closed polyline (none repeats its first vertex at
            // its end) gains the closing copy.
            EXPECT_EQ(c.closed, 891);
            EXPECT_EQ(c.vertices, 5475 + 891);
            EXPECT_EQ(c.byType.at(DXF_T_CIRCLE), 1561);
            EXPECT_EQ(c.byType.at(DXF_T_TEXT), 14);
            EXPECT_EQ(c.byType.at(DXF_T_INSERT), 1);
            EXPECT_NE(r.FindLayer("PIN_TOP"), nullptr);
        } else if (name == "TurbotB_F400.dxf") {
            EXPECT_EQ(c.byType.at(DXF_T_POLYLINE), 10);  // the LWPOLYLINEs, stored as polylines
            EXPECT_EQ(c.byType.at(DXF_T_CIRCLE), 144);
            EXPECT_EQ(c.byType.at(DXF_T_HATCH), 153);
        } else if (name == "light_control-Edge_Cuts.dxf") {
            EXPECT_EQ(c.byType.at(DXF_T_LINE), 175);
        } else {
            // Files without counts of their own must at least yield one entity.
            EXPECT_FALSE(r.ModelSpace().m_entities.empty()) << name;
        }
    }
    // The loop would pass on an empty folder, so the number of files is pinned too. Adding or
    // removing a .dxf file under the root means changing it.
    EXPECT_EQ(files, 4);
}

}  // namespace
