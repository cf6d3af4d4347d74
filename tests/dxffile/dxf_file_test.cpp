// The DXF file module: sections, groups and entities as written, and the read side's seeks,
// block headers and records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "libs/dxf/DxfFile.h"
#include "support/TempFolder.h"

namespace {

// Binary mode hands back the bytes as they lie on disk, so the expected texts can rely on bare
// "\n" line ends.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const std::string& path, const std::string& text)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test opens it for reading.
    std::ofstream(path, std::ios::binary) << text;
}

// Each list entry becomes one line, so entries alternate between a group code, padded to three
// characters, and its value.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + "\n";
    return s;
}

class DxfFileTest : public ::testing::Test {
protected:
    pxtest::TempFolder m_dir{"dxffile"};
    std::string Path() const { return m_dir / "a.dxf"; }
};

// Nothing is written between open and close, so the close itself has to supply every section in
// its fixed order, and then EOF.
TEST_F(DxfFileTest, ClosedAfterOpeningHoldsFourEmptySections)
{
    tagDXFFILE* f = DxfOpen(Path().c_str(), DXF_WRITE | DXF_ASCII);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(DxfClose(f));
    EXPECT_EQ(Slurp(Path()), Lines({"  0", "SECTION", "  2", "HEADER", "  0", "ENDSEC", "  0", "SECTION", "  2",
                                    "TABLES", "  0", "ENDSEC", "  0", "SECTION", "  2", "BLOCKS", "  0", "ENDSEC",
                                    "  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"}));
}

TEST(DxfFileStream, MemoryStreamTakenForWriting)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    ASSERT_NE(stream, nullptr);
    // The three refused opens must leave the stream open and unwritten: a read mode, a mode
    // without ASCII, and a null stream. The fourth call takes the same stream, and its text must
    // start with the first section.
    EXPECT_EQ(DxfOpenStream(stream, DXF_READ | DXF_ASCII), nullptr);
    EXPECT_EQ(DxfOpenStream(stream, DXF_WRITE), nullptr);
    EXPECT_EQ(DxfOpenStream(nullptr, DXF_WRITE | DXF_ASCII), nullptr);
    tagDXFFILE* f = DxfOpenStream(stream, DXF_WRITE | DXF_ASCII);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(DxfClose(f));  // closes the stream too
    // open_memstream brings buffer and size up to date on a flush or close, so they are read after
    // DxfClose. The buffer then belongs to the test and is released with free.
    const std::string text(buffer, size);
    std::free(buffer);
    EXPECT_EQ(text.substr(0, 18), "  0\nSECTION\n  2\nHE");
    EXPECT_EQ(text.substr(text.size() - 8), "  0\nEOF\n");
}

// Two files are open at once, each with its own hook context. A hook kept in shared state would
// send the counts of both files to the same Seen.
TEST_F(DxfFileTest, GroupHookBelongsToItsFile)
{
    struct Seen {
        int calls = 0;
    } first, second;
    auto hook = [](tagDXFFILE*, int before, int, const char*, void* context) {
        // Counting just the calls with before equal to 0 gives one count per group written: one
        // for a, two for b.
        if (before == 0)
            ++static_cast<Seen*>(context)->calls;
    };
    tagDXFFILE* a = DxfOpen(Path().c_str(), DXF_WRITE | DXF_ASCII);
    tagDXFFILE* b = DxfOpen((m_dir / "b.dxf").c_str(), DXF_WRITE | DXF_ASCII);
    ASSERT_TRUE(a && b);
    DxfSetGroupHook(a, hook, &first);
    DxfSetGroupHook(b, hook, &second);
    EXPECT_TRUE(DxfWriteGroupString(a, 999, "one"));
    EXPECT_TRUE(DxfWriteGroupString(b, 999, "two"));
    EXPECT_TRUE(DxfWriteGroupString(b, 999, "three"));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 2);
    // A null function takes the hook off a. The context is a bare pointer, so the counters have to
    // live as long as a hook that refers to them is set.
    DxfSetGroupHook(a, nullptr, nullptr);
    EXPECT_TRUE(DxfClose(a));
    EXPECT_TRUE(DxfClose(b));
}

TEST_F(DxfFileTest, PolylineWithTwoVerticesEndsWithSeqend)
{
    tagDXFFILE* f = DxfOpen(Path().c_str(), DXF_WRITE | DXF_ASCII);
    ASSERT_NE(f, nullptr);
    tagDXFENTITY* pl = DxfNewPolyline(f, 0, 0);
    const double a[3] = {1, 2, 0}, b[3] = {3.5, 4, 0};
    ASSERT_NE(DxfAddVertex(f, pl, a, 0, 0), nullptr);
    ASSERT_NE(DxfAddVertex(f, pl, b, 0.25, 0), nullptr);
    // The first entity opens and closes HEADER, TABLES and BLOCKS, then opens ENTITIES.
    EXPECT_TRUE(DxfWriteEntity(f, pl));
    EXPECT_EQ(f->state & 0xFF, DXF_HEADER_OPEN | DXF_HEADER_CLOSED | DXF_TABLES_OPEN | DXF_TABLES_CLOSED |
                                   DXF_BLOCKS_OPEN | DXF_BLOCKS_CLOSED | DXF_ENTITIES_OPEN);
    // Writing does not take the entity over: the caller still frees it, and can do so before the
    // file is closed.
    DxfFreeEntity(pl);
    EXPECT_TRUE(DxfClose(f));
    const std::string text = Slurp(Path());
    // The 66 group with value 1 announces the vertices that follow. The first vertex has bulge 0
    // and gets no 42 group, the second writes 0.25. The last ENDSEC comes from DxfClose, since
    // ENTITIES was still open after the write.
    const std::string body = Lines({"  0", "POLYLINE", "  8", "0", " 66", "     1", " 10", "0.0", " 20", "0.0",
                                    " 30", "0.0", " 70", "     0", "  0", "VERTEX", "  8", "0", " 10", "1.0", " 20",
                                    "2.0", " 30", "0.0", "  0", "VERTEX", "  8", "0", " 10", "3.5", " 20", "4.0",
                                    " 30", "0.0", " 42", "0.25", "  0", "SEQEND", "  8", "0", "  0", "ENDSEC"});
    EXPECT_NE(text.find(Lines({"  2", "ENTITIES"}) + body), std::string::npos) << text;
}

TEST_F(DxfFileTest, DefaultsProduceNoGroups)
{
    tagDXFFILE* f = DxfOpen(Path().c_str(), DXF_WRITE | DXF_ASCII);
    tagDXFENTITY* c = DxfNewCircle(f, nullptr, 2);
    // Clearing the two by-layer flags is not enough to produce groups 6 and 62. While their fields
    // hold the defaults, the first circle goes out without them.
    c->colourByLayer = false;
    c->lineTypeByLayer = false;
    EXPECT_TRUE(DxfWriteEntity(f, c));
    DxfSetInt(c->fields, 62, 3);
    DxfSetString(c->fields, 6, "DASHED");
    // Setting 230 alone brings 210 and 220 out as well, both as 0.0, so the direction is written
    // as a complete triple. The null centre likewise appears as 0.0 in groups 10, 20 and 30.
    DxfSetReal(c->fields, 230, 1);
    EXPECT_TRUE(DxfWriteEntity(f, c));
    DxfFreeEntity(c);
    DxfClose(f);
    const std::string text = Slurp(Path());
    EXPECT_NE(text.find(Lines({"  0", "CIRCLE", "  8", "0", " 10", "0.0", " 20", "0.0", " 30", "0.0", " 40", "2.0",
                               "  0", "CIRCLE", "  8", "0", "  6", "DASHED", " 62", "     3", "210", "0.0", "220",
                               "0.0", "230", "1.0", " 10"})),
              std::string::npos)
        << text;
}

// The same insert is written three times. Inside BLOCKS the name PAD passes. In ENTITIES it is
// refused, because this file never began a PAD block. Renamed to OTHER, which was begun, it passes
// again.
TEST_F(DxfFileTest, InsertNeedsABlockBegunInTheFile)
{
    tagDXFFILE* f = DxfOpen(Path().c_str(), DXF_WRITE | DXF_ASCII);
    tagDXFENTITY* ins = DxfNewInsert(f, "PAD", nullptr, 2, 0, 1, 1, 0, 0);
    EXPECT_TRUE(DxfBeginBlock(f, "OTHER", nullptr, 0, nullptr));
    EXPECT_TRUE(DxfWriteEntity(f, ins));  // inside BLOCKS any name goes
    EXPECT_TRUE(DxfEndBlock(f));
    EXPECT_TRUE(DxfOpenEntities(f));
    EXPECT_FALSE(DxfWriteEntity(f, ins));
    DxfSetString(ins->fields, 2, "OTHER");
    EXPECT_TRUE(DxfWriteEntity(f, ins));
    // Out of order: no block after ENTITIES.
    EXPECT_FALSE(DxfBeginBlock(f, "LATE", nullptr, 0, nullptr));
    DxfFreeEntity(ins);
    EXPECT_TRUE(DxfClose(f));
}

TEST(DxfRealText, DecimalsAsFewAsExact)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0.0"},          {2.5, "2.5"},      {0.125, "0.125"},       {1.0 / 3, "0.333333"},
                 {12.5, "12.5"},      {0.1 + 0.2, "0.3"}, {1e19, "1.000000E+20"}, {-1e18, "-1.000000E+20"},
                 {-7.25, "-7.25"}};
    for (const auto& c : cases)
        EXPECT_EQ(DxfRealText(c.value, 6), c.text) << c.value;
}

// Writes one entity of each listed kind with made-up field values, then reads the file back with
// the same templates and compares field by field, once as ASCII and once as binary.
TEST_F(DxfFileTest, EveryWrittenRecordReadsBackEqual)
{
    for (const int mode : {DXF_ASCII, DXF_BINARY}) {
        tagDXFFILE* f = DxfOpen(Path().c_str(), DXF_WRITE | mode);
        ASSERT_NE(f, nullptr);
        std::vector<tagDXFENTITY*> written;
        for (const int kind : {DXF_POINT, DXF_LINE, DXF_CIRCLE, DXF_ARC, DXF_SOLID, DXF_3DFACE, DXF_TEXT, DXF_SHAPE,
                               DXF_ATTDEF, DXF_POLYLINE, DXF_DIMENSION, DXF_TRACE}) {
            tagDXFENTITY* e = DxfNewEntity(kind, f);
            ASSERT_NE(e, nullptr) << kind;
            // With the flags cleared, the colour and line type set below are written as ordinary
            // fields and can be compared after reading.
            e->colourByLayer = false;
            e->lineTypeByLayer = false;
            int n = 0;
            for (tagDXFFIELD& fld : e->fields.fields) {
                // The count goes up before the skip, so each value follows from the field's
                // position and two swapped fields show up as a difference. Steps of 0.5 are exact
                // in binary and in short decimal text, which lets the reals be compared with
                // EXPECT_EQ.
                ++n;
                // Reserved fields and codes 5 and 66 keep what DxfNewEntity gave them. Of these,
                // 66 is still compared after reading.
                if (fld.mode == DXF_M_RESERVED || fld.code == 5 || fld.code == 66)
                    continue;
                if (fld.type == DxfType::Real)
                    fld.real = n * 0.5;
                else if (fld.type == DxfType::Integer)
                    fld.integer = n;
                else
                    fld.text = "T" + std::to_string(n);
            }
            ASSERT_TRUE(DxfWriteEntity(f, e)) << kind;
            // The entities stay alive past the close because the read loop needs their templates
            // and values; it frees each one after comparing it.
            written.push_back(e);
        }
        ASSERT_TRUE(DxfClose(f));
        // Opened without a format flag: the reader has to find out from the file whether it is
        // ASCII or binary, and the next check compares that with the mode written.
        tagDXFFILE* r = DxfOpen(Path().c_str(), DXF_READ);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->mode & (DXF_ASCII | DXF_BINARY), mode);
        ASSERT_TRUE(DxfSeek(r, nullptr, 0));
        for (tagDXFENTITY* e : written) {
            tagDXFGROUP g;
            // The 0 group with the kind name is read here, so the record starts at the first
            // field. DxfReadRecord must in turn leave the next 0 group for the following pass. The
            // polyline has no vertices, so the next entity has to follow it directly, without a
            // SEQEND.
            ASSERT_TRUE(DxfReadGroup(r, g));
            EXPECT_EQ(g.text, DxfKindName(e->kind));
            tagDXFRECORD back;
            EXPECT_EQ(DxfReadRecord(r, back, e->fields.tmpl), 0);
            ASSERT_EQ(back.fields.size(), e->fields.fields.size());
            for (std::size_t i = 0; i < back.fields.size(); ++i) {
                const tagDXFFIELD& a = e->fields.fields[i];
                const tagDXFFIELD& b = back.fields[i];
                if (a.code == 5 || a.mode == DXF_M_RESERVED)
                    continue;
                EXPECT_EQ(a.text, b.text) << DxfKindName(e->kind) << " " << a.code;
                EXPECT_EQ(a.real, b.real) << DxfKindName(e->kind) << " " << a.code;
                EXPECT_EQ(a.integer, b.integer) << DxfKindName(e->kind) << " " << a.code;
            }
            DxfFreeEntity(e);
        }
        DxfClose(r);
    }
}

// The first block has a 40-character name, extended data (1001, 1000) behind its fields and a LINE
// inside it. The second has neither layer nor base point. Together they make the header reader cut
// a name, pass over foreign groups and skip block contents.
const std::string kBlocks = Lines({"  0", "SECTION", "  2", "BLOCKS", "  0", "BLOCK", "  8", "0", "  2",
                                   "0123456789012345678901234567890123456789", " 70", "     0", " 10", "1.5", " 20",
                                   "2.5", "1001", "APP", "1000", "x", "  0", "LINE", "  8", "0", "  0", "ENDBLK",
                                   "  0", "BLOCK", "  2", "SECOND", " 70", "     2", "  0", "ENDBLK", "  0", "ENDSEC",
                                   "  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"});

TEST_F(DxfFileTest, BlockHeadersOneAfterTheOther)
{
    Spit(Path(), kBlocks);
    tagDXFFILE* r = DxfOpen(Path().c_str(), DXF_READ);
    ASSERT_NE(r, nullptr);
    // The last argument picks the section: 1 is BLOCKS, 0 is ENTITIES and 2 is TABLES, as the
    // other tests here use them.
    ASSERT_TRUE(DxfSeek(r, nullptr, 1));
    tagDXFBLOCKHEADER* h = DxfReadBlockHeader(r, nullptr);
    ASSERT_NE(h, nullptr);
    // Of the 40 characters, 31 are kept.
    EXPECT_EQ(DxfField(h->fields, 2)->text, "0123456789012345678901234567890");
    EXPECT_EQ(DxfField(h->fields, 10)->real, 1.5);
    EXPECT_EQ(DxfField(h->fields, 20)->real, 2.5);
    DxfFreeBlockHeader(h);
    // A null name means the next header from the current position. The call has to pass the first
    // block's extended data, its LINE and its ENDBLK to reach SECOND; the one after meets ENDSEC
    // and returns null.
    h = DxfReadBlockHeader(r, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DxfField(h->fields, 2)->text, "SECOND");
    EXPECT_EQ(DxfField(h->fields, 70)->integer, 2);
    DxfFreeBlockHeader(h);
    EXPECT_EQ(DxfReadBlockHeader(r, nullptr), nullptr);
    // Named: the index holds the first 31 characters.
    h = DxfReadBlockHeader(r, "0123456789012345678901234567890");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DxfField(h->fields, 10)->real, 1.5);
    DxfFreeBlockHeader(h);
    EXPECT_EQ(DxfListCount(r->blocks), 2);
    // The name asked for is not shortened, so the full 40 characters match nothing. Callers must
    // pass the 31-character form.
    EXPECT_EQ(DxfReadBlockHeader(r, "0123456789012345678901234567890123456789"), nullptr);
    DxfClose(r);
}

TEST_F(DxfFileTest, SeekWithoutTheSectionLeavesTheStream)
{
    Spit(Path(), Lines({"  0", "SECTION", "  2", "ENTITIES", "  0", "LINE", "  0", "ENDSEC", "  0", "EOF"}));
    tagDXFFILE* r = DxfOpen(Path().c_str(), DXF_READ);
    ASSERT_NE(r, nullptr);
    tagDXFGROUP g;
    ASSERT_TRUE(DxfReadGroup(r, g));
    // One group has been read, so the position is not the start of the file. A failed seek that
    // left the stream rewound or at its end would show.
    const long at = std::ftell(r->stream);
    EXPECT_FALSE(DxfSeek(r, nullptr, 1));
    EXPECT_FALSE(DxfSeek(r, "ANY", 0));
    EXPECT_EQ(std::ftell(r->stream), at);
    // The entities are found after a rewind.
    EXPECT_TRUE(DxfSeek(r, nullptr, 0));
    // A seek stops behind the section's name, so the next group is the first entity's kind.
    ASSERT_TRUE(DxfReadGroup(r, g));
    EXPECT_EQ(g.text, "LINE");
    DxfClose(r);
}

// A binary DXF file begins with a sentinel that is not a group. Opening reads past it, but going
// back to the start puts it in front of the reader again; taken as a group, it would throw off
// everything after it.
TEST_F(DxfFileTest, BinarySentinelIsSkippedAfterARewind)
{
    tagDXFFILE* f = DxfOpen(Path().c_str(), DXF_WRITE | DXF_BINARY);
    ASSERT_TRUE(DxfBeginBlock(f, "B1", "L", 0, nullptr));
    ASSERT_TRUE(DxfEndBlock(f));
    ASSERT_TRUE(DxfClose(f));
    tagDXFFILE* r = DxfOpen(Path().c_str(), DXF_READ);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->mode & DXF_BINARY);
    ASSERT_TRUE(DxfSeek(r, nullptr, 0));  // ENTITIES, after BLOCKS
    tagDXFBLOCKHEADER* h = DxfReadBlockHeader(r, "B1");  // a rewind
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DxfField(h->fields, 8)->text, "L");
    DxfFreeBlockHeader(h);
    DxfClose(r);
}

// LTYPE comes first and must be passed over by its name. The seek then consumes the LAYER table's
// 2 and 70 groups, so the next group is the 0 that starts the first record. The count of 7 does
// not match the single record, and the seek still succeeds.
TEST_F(DxfFileTest, TableSeekStopsBehindItsCount)
{
    Spit(Path(), Lines({"  0", "SECTION", "  2", "TABLES", "  0", "TABLE", "  2", "LTYPE", " 70", "     1", "  0",
                        "TABLE", "  2", "LAYER", " 70", "     7", "  0", "LAYER", "  0", "ENDTAB", "  0", "ENDSEC",
                        "  0", "EOF"}));
    tagDXFFILE* r = DxfOpen(Path().c_str(), DXF_READ);
    ASSERT_TRUE(DxfSeek(r, "LAYER", 2));
    tagDXFGROUP g;
    ASSERT_TRUE(DxfReadGroup(r, g));
    EXPECT_EQ(g.code, 0);
    EXPECT_EQ(g.text, "LAYER");
    DxfClose(r);
}

}  // namespace
