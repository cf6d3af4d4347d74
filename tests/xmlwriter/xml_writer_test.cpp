/*
 * Checks the XML writer by the exact bytes it leaves on disk, and the escaping function by a table
 * of inputs and results. Each writer test gets a folder of its own, writes to one path in it and
 * reads the file back once the writer is closed or destroyed. Failures come in two ways: opening
 * and writing throw an exception with reason and title, while EndElement and Close return false.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/Exceptions.h"
#include "libs/xmlwriter/XmlWriter.h"

namespace {

namespace fs = std::filesystem;

std::string ReadXmlFile(const fs::path& p)
{
    // Binary mode keeps the "\r\n" line ends as they are on every platform, and the tests compare
    // them.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class XmlWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep test runs that go on at the same time out of
        // each other's folder.
        dir = fs::temp_directory_path() / ("pxxml-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "out.xml").string();
    }
    void TearDown() override
    {
        // Without owner rights on the folder its entries could not be removed, so these are given
        // back first.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string path;
};

TEST_F(XmlWriterTest, PrettyLayout)
{
    {
        CXmlWriter w;
        w.Open(path, false);
        // The last argument chooses the "<?...?>" form over "<.../>".
        w.WriteEmptyElement("xml", {{"version", "1.0"}, {"encoding", "UTF-8"}}, true);
        w.BeginElement("root", {{"a", "1"}}, "");
        w.BeginElement("n", "12");
        EXPECT_TRUE(w.EndElement());
        w.BeginElement("list", "");
        w.WriteEmptyElement("e", {{"a", "v"}}, false);
        // Without an attribute list the tag is "<e/>". The call below passes an empty list and
        // gets a blank before the slash, "<e />".
        w.WriteEmptyElement("e", false);
        w.WriteEmptyElement("e", {}, false);
        EXPECT_TRUE(w.EndElement());
        EXPECT_TRUE(w.EndElement());
        // Three elements were begun and three ended, so a fourth call has nothing to end and says
        // so with false.
        EXPECT_FALSE(w.EndElement());
        EXPECT_TRUE(w.Close());
    }
    EXPECT_EQ(ReadXmlFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                 "<root a=\"1\">\r\n"
                                 "    <n>12</n>\r\n"
                                 "    <list>\r\n"
                                 "        <e a=\"v\" />\r\n"
                                 "        <e/>\r\n"
                                 "        <e />\r\n"
                                 "    </list>\r\n"
                                 "</root>\r\n");
}

TEST_F(XmlWriterTest, CompactIsOneLineWithoutLineEnd)
{
    {
        CXmlWriter w;
        w.Open(path, true);
        w.WriteEmptyElement("xml", {{"version", "1.0"}}, true);
        w.BeginElement("root", "");
        w.BeginElement("n", "12");
        w.WriteEmptyElement("e", false);
        // The destructor ends what is open.
    }
    EXPECT_EQ(ReadXmlFile(path), "<?xml version=\"1.0\"?><root><n>12<e/></n></root>");
}

TEST_F(XmlWriterTest, TextThenChildren)
{
    {
        CXmlWriter w;
        w.Open(path, false);
        w.BeginElement("a", "t");
        // An element begun with an empty text ends its line at once, so even the childless b has
        // its end tag on a line of its own.
        w.BeginElement("b", "");
        w.EndElement();
        w.EndElement();
    }
    // The child follows the text; the parent's end tag is not indented.
    EXPECT_EQ(ReadXmlFile(path), "<a>t    <b>\r\n    </b>\r\n</a>\r\n");
}

TEST_F(XmlWriterTest, ClosedWriterRefusesWrites)
{
    CXmlWriter w;
    EXPECT_FALSE(w.EndElement());
    // Caught by hand and not with EXPECT_THROW, since the fields of the exception are checked too.
    // FAIL() covers the case that nothing is thrown.
    try {
        w.BeginElement("a", "");
        FAIL() << "no exception";
    } catch (const CCommandAbortException& e) {
        EXPECT_STREQ(e.GetReason(), "File not open");
        EXPECT_STREQ(e.GetTitle(), "Warning");
        EXPECT_EQ(e.GetMsgIcon(), MSGICON_EXCLAMATION);
        EXPECT_EQ(e.GetLogType(), LOG_WARNING);
    }
    EXPECT_THROW(w.WriteEmptyElement("a", false), CCommandAbortException);
}

TEST_F(XmlWriterTest, UnopenableFileIsReported)
{
    CXmlWriter w;
    try {
        w.Open((dir / "no-such-folder" / "out.xml").string(), false);
        FAIL() << "no exception";
    } catch (const CCommandAbortException& e) {
        EXPECT_STREQ(e.GetReason(), "Could not open file");
        EXPECT_STREQ(e.GetTitle(), "Warning");
    }
    // After a failed Open the writer behaves like one that was never opened.
    EXPECT_FALSE(w.IsOpen());
    EXPECT_THROW(w.BeginElement("a", ""), CCommandAbortException);
}

TEST_F(XmlWriterTest, FailedCommitIsReportedAndKeepsTheOldTarget)
{
    // A folder in the target's place: every write succeeds, the rename cannot.
    fs::create_directories(path);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // writer starts.
    std::ofstream(fs::path(path) / "kept", std::ios::binary) << "old";
    CXmlWriter w;
    w.Open(path, false);
    w.BeginElement("a", "");
    w.EndElement();
    EXPECT_FALSE(w.Close());
    EXPECT_FALSE(w.Error().empty());
    EXPECT_EQ(ReadXmlFile(fs::path(path) / "kept"), "old");
    // No temporary file is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    // The one entry is the folder out.xml itself.
    EXPECT_EQ(entries, 1);
}

TEST(EscapeXmlText, Cases)
{
    // A well-formed UTF-8 sequence becomes one decimal reference: C3 A9 is 3 * 64 + 41 = 233. In a
    // malformed one (cut short, overlong, a surrogate or above 10FFFF) each byte gives its own
    // reference, so a lone E9 is 233 too. Each control character becomes one blank.
    const struct {
        std::string in, out;
    } cases[] = {
        {"a<b & c>d", "a&lt;b &amp; c&gt;d"},
        {"a\tb\r\nc\x7f", "a b  c "},
        {"\xE9", "&#233;"},
        {"say \"hi\" 'x'", "say &quot;hi&quot; 'x'"},
        {"\xC3\xA9", "&#233;"},
        {"\xE2\x82\xAC", "&#8364;"},
        {"\xF0\x9F\x98\x80", "&#128512;"},
        {"\xC3", "&#195;"},
        {"\xC3z", "&#195;z"},
        {"\xED\xA0\x80", "&#237;&#160;&#128;"},
        {"\xC0\xAF", "&#192;&#175;"},
        {"", ""},
        {"&amp;", "&amp;amp;"},
        // the edges of a well-formed sequence: each side of every limit
        {"\x1F\x20", "  "},
        {"\xC1\xBF", "&#193;&#191;"},
        {"\xC2\x80", "&#128;"},
        {"\xE0\x9F\xBF", "&#224;&#159;&#191;"},
        {"\xE0\xA0\x80", "&#2048;"},
        {"\xED\x9F\xBF", "&#55295;"},
        {"\xED\xBF\xBF", "&#237;&#191;&#191;"},
        {"\xEE\x80\x80", "&#57344;"},
        {"\xEF\xBF\xBD", "&#65533;"},
        {"\xF0\x8F\xBF\xBF", "&#240;&#143;&#191;&#191;"},
        {"\xF0\x90\x80\x80", "&#65536;"},
        {"\xF4\x8F\xBF\xBF", "&#1114111;"},
        {"\xF4\x90\x80\x80", "&#244;&#144;&#128;&#128;"},
        {"\xF5\x80\x80\x80", "&#245;&#128;&#128;&#128;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeXmlText(c.in), c.out) << c.in;
}

}  // namespace
