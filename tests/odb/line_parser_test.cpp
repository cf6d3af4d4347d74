// The line parser: line ends, tokens, conversions and their messages.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include "OdbTestSupport.h"
#include "libs/odb/OdbFileParser.h"

using namespace odbtest;
using quenby::COdbFileParser;
using quenby::COdbManager;

namespace {

// Exercises COdbFileParser from raw bytes up to typed values: splitting lines, classing tokens,
// scaling numbers and finding files. The fixture joins a manager, a domain and a parser; Load
// attaches the domain and hands over a text, ReadLine moves to the next line with content, and the
// Get calls consume its tokens from left to right. Failed conversions return false, leave a
// message in the domain and raise the manager's errorCount. Tests about files on disk use a Job
// folder and a manager of their own instead.
class LineParserTest : public OdbTest {
protected:
    COdbManager manager{"/job", true, true};
    pxdb::CPcbDomain domain{StringId("pcb")};
    COdbFileParser parser{&manager};
    void Load(const std::string& text, const char* name = "/job/steps/pcb/layers/top/features")
    {
        manager.SetDomain(&domain);
        parser.LoadBuffer(name, text);
    }
    std::string Word()
    {
        STRID w = 0;
        return parser.GetWord(w) ? StringPtr(w) : "<none>";
    }
};

// Line numbers count line ends, while ReadLine skips empty lines. In "a\n\rb\n" the LF and the CR
// each end a line, so b is the second line returned but has number 3.
TEST_F(LineParserTest, LineEndsAndLineNumbers)
{
    struct Case {
        const char* text;
        int lines;  // lines with content
        int lastLine;  // line number of the last one
    } cases[] = {
        {"a\nb\n", 2, 2},
        {"a\r\nb\r\n", 2, 2},
        {"a\rb\r", 2, 2},
        // Two line feeds are one line end; LF CR are two.
        {"a\n\nb\n", 2, 2},
        {"a\n\rb\n", 2, 3},
        // A last line without its end is a line all the same.
        {"a\nb", 2, 2},
    };
    for (const Case& c : cases) {
        Load(c.text);
        int n = 0, last = 0;
        while (parser.ReadLine() != quenby::LS_EOF) {
            ++n;
            // Taken inside the loop, so it is the number of the last line with content and not
            // whatever holds at the end of the file.
            last = parser.GetLineNumber();
        }
        EXPECT_EQ(n, c.lines) << c.text;
        EXPECT_EQ(last, c.lastLine) << c.text;
    }
}

TEST_F(LineParserTest, CommentsBlankLinesAndClosingLines)
{
    Load("   # a note\n\t\nA # B\n  }\n");
    ASSERT_EQ(parser.ReadLine(), quenby::LS_LINE);
    EXPECT_EQ(Word(), "A");
    // '#' opens a comment just as the first non-blank character of a line; further on it is an
    // ordinary word.
    EXPECT_EQ(Word(), "#");
    EXPECT_EQ(Word(), "B");
    // Leading blanks do not hide the closing brace, which has a status of its own so that block
    // readers can tell it from data.
    EXPECT_EQ(parser.ReadLine(), quenby::LS_CLOSE);
    EXPECT_EQ(parser.ReadLine(), quenby::LS_EOF);
}

// Digits with an optional leading minus are Int, and one dot makes a Double. A second dot, an
// inner minus, a plus sign or a letter turns the token into Str, so 1e5 is no number here. A lone
// "-" or "." counts as zero. Quotes are removed and may start in mid-word: ab"c d" is the one
// token abc d.
TEST_F(LineParserTest, TokenTypes)
{
    struct Case {
        const char* text;
        pxdb::VarType type;
        const char* word;
    } cases[] = {
        {"12", pxdb::VarType::Int, "12"},           {"-12", pxdb::VarType::Int, "-12"},
        {"1.5", pxdb::VarType::Double, "1.500000"}, {"-.5", pxdb::VarType::Double, "-0.500000"},
        {"1.2.3", pxdb::VarType::Str, "1.2.3"},     {"1-2", pxdb::VarType::Str, "1-2"},
        {"+5", pxdb::VarType::Str, "+5"},           {"1e5", pxdb::VarType::Str, "1e5"},
        {"TOP", pxdb::VarType::Str, "TOP"},         {"-", pxdb::VarType::Int, "0"},
        {".", pxdb::VarType::Double, "0.000000"},   {"'a b'", pxdb::VarType::Str, "a b"},
        {"\"a b\"", pxdb::VarType::Str, "a b"},     {"ab\"c d\"", pxdb::VarType::Str, "abc d"},
        {"007", pxdb::VarType::Int, "7"},
    };
    for (const Case& c : cases) {
        Load(std::string(c.text) + "\n");
        ASSERT_EQ(parser.ReadLine(), quenby::LS_LINE);
        EXPECT_EQ(Word(), c.word) << c.text;
        EXPECT_EQ(parser.GetToken().type, c.type) << c.text;
    }
    Load("007\n");
    parser.ReadLine();
    STRID w = 0;
    // Asking for Str keeps the characters as written; without it 007 is an Int and loses its
    // zeros. Names made of digits depend on this.
    ASSERT_TRUE(parser.GetWord(w, false, pxdb::VarType::Str));
    EXPECT_STREQ(StringPtr(w), "007");
}

TEST_F(LineParserTest, FieldNamesAndCommaMode)
{
    Load("X=1.5\n=5\n1,2;x\n");
    parser.ReadLine();
    STRID f = 0;
    ASSERT_TRUE(parser.GetFieldName(f));
    EXPECT_STREQ(StringPtr(f), "X");
    double v = 0;
    ASSERT_TRUE(parser.GetFloat(v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    parser.ReadLine();
    // An empty name before '=' is an error, reported with the number of the current line.
    EXPECT_FALSE(parser.GetFieldName(f));
    EXPECT_TRUE(Contains(LogOf(&domain), "Error on line 2: Fatal parse error. Failed to consume input."));
    parser.ReadLine();
    // Commas now separate tokens, so 1,2 reads as two integers.
    parser.SetCommaMode(true);
    int i = 0;
    ASSERT_TRUE(parser.GetInteger(i));
    EXPECT_EQ(i, 1);
    ASSERT_TRUE(parser.GetInteger(i));
    EXPECT_EQ(i, 2);
    // The semicolon ends the plain values; reading goes on behind it with the attribute part.
    EXPECT_TRUE(parser.IsAttributeData());
    EXPECT_EQ(Word(), "x");
}

// An inch is 2540000 units and a millimetre 100000. Results are rounded to the nearest unit on
// both sides of zero: 0.0000125 inch is 31.75 units and gives 32, its negative -32. 845 inches is
// the largest whole number that fits in 32 bits.
TEST_F(LineParserTest, SizesAndAngles)
{
    struct Size {
        const char* text;
        bool mm;
        int value;
    } sizes[] = {{"1", false, 2540000},      {"0.0005", false, 1270}, {"0.0000125", false, 32},
                 {"-0.0000125", false, -32}, {"1.5", true, 150000},   {"845", false, 2146300000}};
    for (const Size& s : sizes) {
        Load(std::string(s.text) + "\n");
        parser.SetUnits(s.mm ? quenby::FU_MM : quenby::FU_INCH);
        parser.ReadLine();
        int v = 0;
        ASSERT_TRUE(parser.GetSize(v)) << s.text;
        EXPECT_EQ(v, s.value) << s.text;
    }
    // Angles come out in thousandths of a degree with whole turns removed and the sign kept: 370
    // becomes 10000, but -90 stays -90000 and is not turned into 270000.
    struct Angle {
        const char* text;
        int value;
    } angles[] = {{"45.5", 45500}, {"370", 10000}, {"-90", -90000}, {"360", 0}, {"-45", -45000}, {"720", 0}};
    for (const Angle& a : angles) {
        Load(std::string(a.text) + "\n");
        parser.ReadLine();
        int v = 0;
        ASSERT_TRUE(parser.GetAngle(v)) << a.text;
        EXPECT_EQ(v, a.value) << a.text;
    }
}

TEST_F(LineParserTest, ParseMessageNamesFileLineAndToken)
{
    std::string text;
    for (int i = 1; i < 12; ++i)
        text += "# line\n";
    text += "x\n";
    Load(text);
    parser.ReadLine();
    int v = 0;
    EXPECT_FALSE(parser.GetSize(v));
    EXPECT_EQ(LogOf(&domain).back(),
              "/job/steps/pcb/layers/top/features: Error on line 12: Unable to scale. Not a number. (near 'x')");
    EXPECT_EQ(manager.errorCount, 1);
}

// Values past 32 bits, long digit runs and over-long tokens are bounded errors, never a wrap.
TEST_F(LineParserTest, OverflowsAreErrors)
{
    // A failed read still consumes its token, which is why four calls in a row meet four different
    // values. 846 inches would be 2148840000 units, just above the limit of 2147483647.
    Load("846 1e300 99999999999 99999999999\n");
    parser.ReadLine();
    int v = 0;
    EXPECT_FALSE(parser.GetSize(v));
    EXPECT_FALSE(parser.GetSize(v));
    EXPECT_FALSE(parser.GetInteger(v));
    EXPECT_FALSE(parser.GetAngle(v));
    EXPECT_EQ(manager.errorCount, 4);
    EXPECT_TRUE(Contains(LogOf(&domain), "Unable to scale. Value out of range."));
    EXPECT_TRUE(Contains(LogOf(&domain), "Number out of range."));
    // A long run of digits is still a word.
    Load("99999999999\n");
    parser.ReadLine();
    EXPECT_EQ(Word(), "99999999999");

    Load(std::string(2000, 'a') + " b\n");
    parser.ReadLine();
    STRID w = 0;
    ASSERT_TRUE(parser.GetWord(w));
    // An over-long token is cut to 783 characters and reported, yet GetWord succeeds, so callers
    // get a shortened word and not a failure.
    EXPECT_EQ(std::string(StringPtr(w)), std::string(783, 'a'));
    EXPECT_TRUE(Contains(LogOf(&domain), "Token longer than 783 characters"));
}

// The flag decides whether a missing file is reported; the return value is false either way. This
// lets a caller probe for optional files quietly.
TEST_F(LineParserTest, MissingFileIsReportedOnlyWhenAsked)
{
    Job job;
    COdbManager m(job.Path(), true, true);
    COdbFileParser p(&m);
    EXPECT_FALSE(p.OpenFile((job / "nothing").c_str(), false));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(p.OpenFile((job / "nothing").c_str(), true));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "'" + (job / "nothing") + "'. File not found.");
}

TEST_F(LineParserTest, FindsFilesWithoutRegardToCase)
{
    Job job;
    job.Write("steps/pcb/StepHdr", "X_DATUM=1\n");
    COdbManager m(job.Path(), true, true);
    COdbFileParser p(&m);
    ASSERT_TRUE(p.OpenFile((job / "steps/pcb/stephdr").c_str(), true));
    EXPECT_EQ(p.ReadLine(), quenby::LS_LINE);
}

// The .z companion is read in memory: nothing is written beside the job, and a link planted at
// the plain file's name is never followed.
TEST_F(LineParserTest, CompressedCompanionIsReadInMemory)
{
    Job job;
    job.Write("layers/top/.keep", "");
    // Writing and removing .keep leaves an empty directory, so the listing further down shows
    // exactly what the test and the parser put there.
    std::filesystem::remove(job / "layers/top/.keep");
    const std::string z = job / "layers/top/features.z";
    {
        // A gzip'd file (libarchive writes no Unix compress; either is read).
        struct archive* a = archive_write_new();
        // The raw format stores the bytes of a single regular file without any archive header, so
        // together with the gzip filter the result is a plain gzip stream.
        archive_write_set_format_raw(a);
        archive_write_add_filter_gzip(a);
        ASSERT_EQ(archive_write_open_filename(a, z.c_str()), ARCHIVE_OK);
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, "features");
        archive_entry_set_filetype(e, AE_IFREG);
        const std::string data = "P 0 0 0 P 0 0\n";
        archive_entry_set_size(e, (la_int64_t)data.size());
        archive_write_header(a, e);
        archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
        // Closing flushes the rest of the compressed stream; the file is complete from here on and
        // can be opened.
        archive_write_close(a);
        archive_write_free(a);
    }
    COdbManager m(job.Path(), true, true);
    COdbFileParser p(&m);
    // The plain name is asked for, and the parser finds features.z by itself.
    ASSERT_TRUE(p.OpenFile((job / "layers/top/features").c_str(), true));
    EXPECT_EQ(p.ReadLine(), quenby::LS_LINE);
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(job / "layers/top"))
        names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"features.z"});

    // A dangling link planted at the plain file's name is not written through.
    const std::string target = job / "planted-target";
    std::filesystem::create_symlink(target, job / "layers/top/features");
    COdbFileParser viaLink(&m);
    ASSERT_TRUE(viaLink.OpenFile((job / "layers/top/features").c_str(), true));
    EXPECT_FALSE(std::filesystem::exists(target));
    // Deletes the link and not its target, so the write below creates a real file under this name.
    std::filesystem::remove(job / "layers/top/features");

    // The plain file wins when both exist.
    job.Write("layers/top/features", "L 1 1 2 2 0 P 0\n");
    COdbFileParser q(&m);
    ASSERT_TRUE(q.OpenFile((job / "layers/top/features").c_str(), true));
    q.ReadLine();
    STRID w = 0;
    ASSERT_TRUE(q.GetWord(w));
    // The first word tells the sources apart: the plain file starts with L, the compressed one
    // with P.
    EXPECT_STREQ(StringPtr(w), "L");
}

// A parser built on a callback has no manager, so there is no errorCount to raise. The callback
// gets the line number and the bare message, without the file name and "near" parts seen in the
// domain's log.
TEST_F(LineParserTest, CallbackFormCountsNothing)
{
    // Static, so the lambda can reach it without a capture; it is cleared first because its
    // contents would outlast a repeated run.
    static std::vector<std::string> got;
    got.clear();
    COdbFileParser p([](STRID, int line, const char* msg, const pxdb::VARIABLE*, bool) {
        got.push_back(std::to_string(line) + ":" + msg);
    });
    p.LoadBuffer("net", "x\n");
    p.ReadLine();
    int v = 0;
    EXPECT_FALSE(p.GetSize(v));
    EXPECT_EQ(got, std::vector<std::string>{"1:Unable to scale. Not a number."});
}

}  // namespace
