// The XML reading under the reader: stops on request, failures with code and place, files read in
// chunks, no document type declarations.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/xml/XmlReader.h"
#include "support/TempFolder.h"

namespace {

// Writes starts and ends into one list, as "<name attr=value" and "/name", so a single comparison
// checks the events, their attributes and their order. A test that sets stopAt makes the parse end
// at the first element of that name.
struct Recorder : pxxml::IXmlHandler {
    std::vector<std::string> events;
    std::string stopAt;
    bool StartElement(const char* name, const pxxml::XmlAttributes& a) override
    {
        std::string e = std::string("<") + name;
        for (int i = 0; i < a.Count(); ++i)
            e += std::string(" ") + a.Name(i) + "=" + a.Value(i);
        events.push_back(e);
        // The event is stored before false is returned, so the element that stops the parse is
        // still the last one in the list.
        return stopAt != name;
    }
    bool EndElement(const char* name) override
    {
        events.push_back(std::string("/") + name);
        return true;
    }
};

}  // namespace

TEST(Ipc2581Xml, EventsWithLocalNamesAndNoNamespaceDeclarations)
{
    Recorder r;
    // The prefix a is dropped from element and attribute, both xmlns declarations are left out,
    // and the text gives no event. The entities arrive decoded: &#233; becomes the two UTF-8 bytes
    // c3 a9. An empty element such as b gives a start and an end.
    const pxxml::XmlResult res =
        pxxml::ParseXmlBuffer("<a:r xmlns:a=\"u\" xmlns=\"v\" a:x=\"1\" y=\"&amp;&#233;\"><b/>text</a:r>", r);
    EXPECT_TRUE(res.ok);
    EXPECT_FALSE(res.stopped);
    EXPECT_EQ(r.events, (std::vector<std::string>{"<r x=1 y=&\xc3\xa9", "<b", "/b", "/r"}));
}

TEST(Ipc2581Xml, AHandlerStopsTheParseAsASuccess)
{
    Recorder r;
    r.stopAt = "b";
    // The stop at b comes before the broken part, so the bad markup and the unclosed r do no harm.
    // Neither the end of b nor the start of c is reported.
    const pxxml::XmlResult res = pxxml::ParseXmlBuffer("<r><b/><c/> <<< broken", r);
    EXPECT_TRUE(res.ok);
    EXPECT_TRUE(res.stopped);
    EXPECT_EQ(r.events, (std::vector<std::string>{"<r", "<b"}));
}

TEST(Ipc2581Xml, FailuresHaveStableCodesAndTheirPlace)
{
    const struct {
        const char* text;
        std::uint32_t code;
        unsigned long line;
    } cases[] = {
        {"<r>\n<b>\n</r>", pxxml::kParseErrorBase + 7, 3},  // mismatched tag
        {"", pxxml::kParseErrorBase + 3, 1},  // no element
        {"<!DOCTYPE r><r/>", pxxml::kDoctypeRefused, 1},
        {"<?xml version=\"1.0\" encoding=\"EBCDIC-X\"?><r/>", pxxml::kParseErrorBase + 18, 1},
    };
    for (const auto& c : cases) {
        Recorder r;
        const pxxml::XmlResult res = pxxml::ParseXmlBuffer(c.text, r);
        EXPECT_FALSE(res.ok) << c.text;
        EXPECT_EQ(res.code, c.code) << c.text;
        EXPECT_EQ(res.line, c.line) << c.text;
        EXPECT_FALSE(res.reason.empty()) << c.text;
        EXPECT_NE(pxxml::DescribeFailure(res).find("(line "), std::string::npos) << c.text;
    }
}

TEST(Ipc2581Xml, FilesAreReadInChunksAndOnlyRegularFilesAreOpened)
{
    pxtest::TempFolder dir;
    const std::string path = dir / "big.xml";
    {
        std::ofstream out(path, std::ios::binary);
        out << "<r>";
        for (int i = 0; i < 60000; ++i)
            out << "<item n=\"" << i << "\"/>";
        out << "</r>";
    }
    // The stream above is in a block of its own, so the file is flushed and closed before it is
    // read here.
    Recorder r;
    EXPECT_TRUE(pxxml::ParseXmlFile(path, r).ok);
    // Each of the 60000 items gives a start and an end, and r gives two more: 120002. Item i
    // starts at index 1 + 2i, which puts item 59999 at 119999.
    EXPECT_EQ(r.events.size(), 120002u);
    EXPECT_EQ(r.events[119999], "<item n=59999");

    Recorder none;
    // The folder itself is passed, which must be refused as not a file and not fail later as bad
    // XML.
    pxxml::XmlResult res = pxxml::ParseXmlFile(dir.Path(), none);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.code, pxxml::kNotAFile);
    res = pxxml::ParseXmlFile(dir / "missing.xml", none);
    // The system's error number is added to the base; 2 is ENOENT, whose text DescribeFailure
    // gives.
    EXPECT_EQ(res.code, pxxml::kOpenErrorBase + 2);
    EXPECT_EQ(pxxml::DescribeFailure(res), "No such file or directory");
    EXPECT_TRUE(none.events.empty());
}

TEST(Ipc2581Xml, AnAttributeOrTextBeyondTheCapIsRefusedWithItsPlace)
{
    // One whole chunk over the cap. The case that must read is 4096 bytes under it, so lengths
    // between the two are not covered.
    const std::string huge(pxxml::kMaxTokenBytes + pxxml::kChunkSize, 'x');
    pxtest::TempFolder dir;
    for (const std::string& doc : {"<r>\n<a v=\"" + huge + "\"/></r>", "<r>\n<a/>" + huge + "</r>"}) {
        Recorder r;
        pxxml::XmlResult res = pxxml::ParseXmlBuffer(doc, r);
        EXPECT_FALSE(res.ok);
        EXPECT_EQ(res.code, pxxml::kTooLongRefused);
        EXPECT_EQ(res.line, 2u);
        // A find that may only match at position 0, so this checks how the message starts and
        // leaves its end open.
        EXPECT_EQ(pxxml::DescribeFailure(res).rfind("an attribute or text of more than 16 MiB is not accepted (line 2", 0),
                  0u)
            << pxxml::DescribeFailure(res);
        const std::string path = dir / "huge.xml";
        // The unnamed stream is destroyed at the end of the statement, so the file is complete
        // before the next one opens it.
        std::ofstream(path, std::ios::binary) << doc;
        res = pxxml::ParseXmlFile(path, r);
        EXPECT_FALSE(res.ok);
        EXPECT_EQ(res.code, pxxml::kTooLongRefused);
    }
    // Just under the cap reads.
    Recorder r;
    const std::string under(pxxml::kMaxTokenBytes - 4096, 'x');
    const pxxml::XmlResult res = pxxml::ParseXmlBuffer("<r><a v=\"" + under + "\"/></r>", r);
    EXPECT_TRUE(res.ok) << pxxml::DescribeFailure(res);
    ASSERT_EQ(r.events.size(), 4u);
    // "<a v=" adds 5 characters to the value, so equal sizes mean that nothing of the value was
    // cut.
    EXPECT_EQ(r.events[1].size(), under.size() + 5);
}
