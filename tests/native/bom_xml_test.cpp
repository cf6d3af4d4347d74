// The design's bill of materials in the design file: written as an XML section, read back whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "io/native/BomXml.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "native/DesignTableFixture.h"
#include "pxdb/Bom.h"
#include "support/BomSummary.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

STRID Sid(const char* text) { return StringId(text); }

std::string BomLogText()
{
    std::string all;
    for (const tagBXLOG& e : LogEntries())
        all += e.text + "\n";
    return all;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One bill with every field the file carries: two steps, an item with two designators and one
// characteristic of each kind (of two categories), an item without designators, and one of no
// BOM entry.
std::unique_ptr<pxdb::CBom> FullBom()
{
    auto bom = std::make_unique<pxdb::CBom>(Sid("BOM_main"));
    bom->SetAssembly(Sid("ASSY-1"));
    bom->SetRevision(Sid("C"));
    bom->SetAffecting(true);
    bom->AddStepRef(Sid("pcb"));
    bom->AddStepRef(Sid("panel"));
    auto* item = new pxdb::CBomItem(Sid("OEM-7"), Sid("2"), 14, Sid("ELECTRICAL"), Sid("IPN-100"),
                                    Sid("Quad \"NAND\" <74HC00> & co"), 0);
    item->AddRefDes(new pxdb::CBomItemInstance(Sid("U1"), Sid("SOIC14"), true, Sid("TOP")));
    item->AddRefDes(new pxdb::CBomItemInstance(Sid("U2"), Sid("SOIC14"), false, Sid("BOTTOM")));
    item->AddCharacteristic(new pxdb::CBomItemTextualCharacteristic(Sid("ELECTRICAL"), Sid("maker"), Sid("Family"),
                                                                    Sid("HC")));
    item->AddCharacteristic(new pxdb::CBomItemEnumeratedCharacteristic(Sid("ELECTRICAL"), Sid("maker"),
                                                                       Sid("Grade"), Sid("Industrial")));
    item->AddCharacteristic(new pxdb::CBomItemRangedCharacteristic(Sid("MECHANICAL"), Sid("maker"), Sid("Temp"),
                                                                   -40.0, 85.5, Sid("CELSIUS"), 0.25, 1.5));
    item->AddCharacteristic(new pxdb::CBomItemMeasuredCharacteristic(Sid("MECHANICAL"), Sid("maker"), Sid("Height"),
                                                                     1.75, Sid("MM"), 0.1, 0.2));
    bom->AddItem(item);
    bom->AddItem(new pxdb::CBomItem(Sid("OEM-8"), Sid("0"), 0, Sid("ELECTRICAL"), Sid("IPN-200"), Sid("Spare"), 0));
    auto* none = new pxdb::CBomItem(Sid(""), Sid("0"), 0, Sid(""), Sid("<no BOM entry>"), Sid(""), 0);
    none->AddRefDes(new pxdb::CBomItemInstance(Sid("J9"), Sid("HDR"), true, Sid("TOP")));
    bom->AddItem(none);
    return bom;
}

// The summary of the one bill a document gives (empty when it gives none or more).
std::string ReadOne(const std::string& document)
{
    BomXmlRead read = ReadBomXmlText(document);
    return read.boms.size() == 1 ? BomSummary(*read.boms.front()) : std::string();
}

std::string Doc(const std::string& body) { return "<?xml version=\"1.0\"?>\n<Content>\n" + body + "\n</Content>\n"; }

}  // namespace

// Every field written reads back the same; enumerated characteristics too (under the names this
// program writes); the item of no BOM entry is left out; every characteristic takes the first
// one's category.
TEST(BomXml, EveryFieldReadsBackAsWritten)
{
    std::unique_ptr<pxdb::CBom> bom = FullBom();
    const std::string document = BomXmlDocument(*bom);
    EXPECT_EQ(document.find("no BOM entry"), std::string::npos) << document;
    EXPECT_EQ(document.find("J9"), std::string::npos) << document;
    EXPECT_NE(document.find("enumeratedCharacteristicName=\"Grade\""), std::string::npos) << document;
    EXPECT_NE(document.find("description=\"Quad &quot;NAND&quot; &lt;74HC00&gt; &amp; co\""), std::string::npos)
        << document;
    EXPECT_NE(document.find("rangedCharacteristicLowerValue=\"-40.000000\""), std::string::npos) << document;
    EXPECT_NE(document.find("</Bom>"), std::string::npos);

    BomXmlRead read = ReadBomXmlText(document);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.boms.size(), 1u);
    pxdb::CBom& back = *read.boms.front();
    const std::string summary = BomSummary(back);
    EXPECT_NE(summary.find("name=Grade value=Industrial"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("category=MECHANICAL"), std::string::npos) << summary;
    // The written bill, its characteristics all of the first category, is what comes back.
    auto expected = std::make_unique<pxdb::CBom>(Sid("BOM_main"));
    {
        pxdb::CBom& e = *expected;
        e.SetAssembly(Sid("ASSY-1"));
        e.SetRevision(Sid("C"));
        e.SetAffecting(true);
        e.AddStepRef(Sid("pcb"));
        e.AddStepRef(Sid("panel"));
        auto* item = new pxdb::CBomItem(Sid("OEM-7"), Sid("2"), 14, Sid("ELECTRICAL"), Sid("IPN-100"),
                                        Sid("Quad \"NAND\" <74HC00> & co"), 0);
        item->AddRefDes(new pxdb::CBomItemInstance(Sid("U1"), Sid("SOIC14"), true, Sid("TOP")));
        item->AddRefDes(new pxdb::CBomItemInstance(Sid("U2"), Sid("SOIC14"), false, Sid("BOTTOM")));
        const STRID cat = Sid("ELECTRICAL");
        item->AddCharacteristic(new pxdb::CBomItemTextualCharacteristic(cat, Sid("maker"), Sid("Family"), Sid("HC")));
        item->AddCharacteristic(
            new pxdb::CBomItemEnumeratedCharacteristic(cat, Sid("maker"), Sid("Grade"), Sid("Industrial")));
        item->AddCharacteristic(new pxdb::CBomItemRangedCharacteristic(cat, Sid("maker"), Sid("Temp"), -40.0, 85.5,
                                                                       Sid("CELSIUS"), 0.25, 1.5));
        item->AddCharacteristic(new pxdb::CBomItemMeasuredCharacteristic(cat, Sid("maker"), Sid("Height"), 1.75,
                                                                         Sid("MM"), 0.1, 0.2));
        e.AddItem(item);
        e.AddItem(new pxdb::CBomItem(Sid("OEM-8"), Sid("0"), 0, Sid("ELECTRICAL"), Sid("IPN-200"), Sid("Spare"), 0));
    }
    EXPECT_EQ(summary, BomSummary(*expected));
    // Written again, the bill read gives the same document.
    EXPECT_EQ(BomXmlDocument(back), document);
}

// The section holds the document between its name line and "$End", and no line of it begins with
// "$", whatever the texts hold.
TEST(BomXml, TheSectionFramesADocumentWithoutDollarLines)
{
    EXPECT_EQ(BomXmlSection(nullptr), "");
    pxdb::CBom bom(Sid("$End\n$EmbeddedXML"));
    bom.SetAssembly(Sid("a\r\nb"));
    const std::string section = BomXmlSection(&bom);
    ASSERT_TRUE(section.starts_with("$EmbeddedXML\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << section;
    ASSERT_TRUE(section.ends_with("</Content>\n$End\n")) << section;
    std::size_t dollarLines = 0;
    for (std::size_t at = section.find("\n$"); at != std::string::npos; at = section.find("\n$", at + 1))
        ++dollarLines;
    EXPECT_EQ(dollarLines, 1u) << section;  // the closing "$End" only
    BomXmlRead read = ReadBomXmlText(BomXmlFromSection(section));
    ASSERT_EQ(read.boms.size(), 1u);
    // Line ends inside a text become blanks: a record holds no CR or LF.
    EXPECT_STREQ(StringPtr(read.boms.front()->GetAssembly()), "a  b");
    EXPECT_STREQ(StringPtr(read.boms.front()->GetName()), "$End $EmbeddedXML");
}

// A bill without items is a Bom with its header; read back it has no items.
TEST(BomXml, ABillWithoutItemsKeepsItsHeader)
{
    pxdb::CBom bom(Sid("empty"));
    bom.SetRevision(Sid("A"));
    const std::string document = BomXmlDocument(bom);
    EXPECT_EQ(document.find("BomItem"), std::string::npos);
    EXPECT_NE(document.find("<BomHeader assembly=\"\" revision=\"A\" affecting=\"false\"/>"), std::string::npos)
        << document;
    EXPECT_EQ(ReadOne(document), "Bom empty assembly= revision=A affecting=0\n");
}

// populate and affecting are true exactly for "TRUE" in any letter case.
TEST(BomXml, TruthIsTrueInAnyCaseAndNothingElse)
{
    const struct {
        const char* attribute;
        bool populated;
    } cases[] = {
        {" populate=\"TrUe\"", true}, {" populate=\"true\"", true},  {" populate=\"TRUE\"", true},
        {" populate=\"yes\"", false}, {" populate=\"1\"", false},    {" populate=\"TRUE \"", false},
        {" populate=\"\"", false},    {"", false},
    };
    for (const auto& c : cases) {
        const std::string document = Doc("<Bom name=\"b\"><BomHeader affecting=\"tRUE\"/><BomItem quantity=\"1\">"
                                         "<RefDes name=\"R1\"" +
                                         std::string(c.attribute) + "/></BomItem></Bom>");
        const std::string summary = ReadOne(document);
        EXPECT_NE(summary.find("affecting=1"), std::string::npos) << summary;
        EXPECT_NE(summary.find(std::string("refdes R1 package= populate=") + (c.populated ? "1" : "0")),
                  std::string::npos)
            << c.attribute << "\n"
            << summary;
    }
}

// Elements apply to the latest Bom and BomItem whatever their nesting; before them they count for
// nothing, and an element with neither attributes nor content is passed over.
TEST(BomXml, ElementsBeforeTheirOwnerAreIgnored)
{
    const struct {
        const char* body;
        const char* summary;
    } cases[] = {
        {"<RefDes name=\"X1\"/><Bom name=\"b\"><BomItem quantity=\"1\"/><RefDes name=\"R1\"/></Bom>",
         "Bom b assembly= revision= affecting=0\n item oem= qty=1 pins=0 category= ipn= description=\n"
         "  refdes R1 package= populate=0 layer=\n"},
        {"<BomItem quantity=\"9\"/><BomHeader assembly=\"x\"/><StepRef name=\"s\"/><Bom name=\"b\"/>",
         "Bom b assembly= revision= affecting=0\n"},
        {"<Bom name=\"b\"><Textual textualCharacteristicName=\"n\"/><Characteristics category=\"C\"/>"
         "<BomItem pinCount=\" 12abc\"/><Measured measuredCharacteristicName=\"h\" measuredCharacteristicValue=\"2.5mm\"/>"
         "</Bom>",
         "Bom b assembly= revision= affecting=0\n item oem= qty= pins=12 category= ipn= description=\n"
         "  char type=0 category=C source= name=h value=2.500000 unit= tol=0.000000/0.000000\n"},
        // An empty BomItem without attributes is no item: the designator goes to the one before.
        {"<Bom name=\"b\"><BomItem quantity=\"1\"/><BomItem/><RefDes name=\"R2\"/></Bom>",
         "Bom b assembly= revision= affecting=0\n item oem= qty=1 pins=0 category= ipn= description=\n"
         "  refdes R2 package= populate=0 layer=\n"},
        // One without attributes but with content is an item.
        {"<Bom name=\"b\"><BomItem quantity=\"1\"/><BomItem><RefDes name=\"R3\"/></BomItem></Bom>",
         "Bom b assembly= revision= affecting=0\n item oem= qty=1 pins=0 category= ipn= description=\n"
         " item oem= qty= pins=0 category= ipn= description=\n  refdes R3 package= populate=0 layer=\n"},
        // Names are compared with their case.
        {"<Bom name=\"b\"><bomitem quantity=\"1\"/><BOMITEM quantity=\"2\"/></Bom>",
         "Bom b assembly= revision= affecting=0\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadOne(Doc(c.body)), c.summary) << c.body;
}

// Enumerated characteristics of files written before read their name and value from the
// engineering names.
TEST(BomXml, EnumeratedCharacteristicsOfEarlierFilesStillRead)
{
    const std::string summary = ReadOne(Doc(
        "<Bom name=\"b\"><BomItem quantity=\"1\"><Characteristics category=\"E\">"
        "<Enumerated definitionSource=\"s\" engineeringCharacteristicName=\"Grade\" engineeringCharacteristicValue=\"A\"/>"
        "<Enumerated definitionSource=\"s\" enumeratedCharacteristicName=\"Pack\" enumeratedCharacteristicValue=\"Reel\"/>"
        "</Characteristics></BomItem></Bom>"));
    EXPECT_NE(summary.find("char type=2 category=E source=s name=Grade value=A\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("char type=2 category=E source=s name=Pack value=Reel\n"), std::string::npos) << summary;
}

// A document type declaration is refused: no bill, and the reason. An error after a bill keeps
// what was read up to it.
TEST(BomXml, ADoctypeIsRefusedAndAnErrorKeepsWhatWasRead)
{
    BomXmlRead dtd = ReadBomXmlText("<?xml version=\"1.0\"?>\n<!DOCTYPE Content [<!ENTITY e \"x\">]>\n"
                                    "<Content><Bom name=\"&e;\"/></Content>\n");
    EXPECT_FALSE(dtd.ok);
    EXPECT_TRUE(dtd.boms.empty());
    EXPECT_FALSE(dtd.error.empty());

    BomXmlRead cut = ReadBomXmlText("<Content><Bom name=\"a\"><BomItem quantity=\"1\"/><Bom name=\"b\">");
    EXPECT_FALSE(cut.ok);
    ASSERT_EQ(cut.boms.size(), 2u);
    EXPECT_STREQ(StringPtr(cut.boms[0]->GetName()), "a");

    BomXmlRead missing = ReadBomXml("/nonexistent/folder/bom.xml");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.boms.empty());
}

// The callback appends the section to the file, writes a new one, does nothing for no bill, and
// reports a file it cannot write.
TEST(BomXml, TheCallbackAppendsOrWritesAndReportsFailures)
{
    pxtest::TempFolder folder("bom-xml-callback");
    pxtest::StartCleanSession(folder);
    pxdb::CBom bom(Sid("b"));
    const std::string path = folder.Path() + "/design.prdx";
    {
        std::ofstream(path, std::ios::binary) << "$Header\n$End\n";
    }
    EXPECT_TRUE(WriteBomXml(path.c_str(), nullptr, true));
    EXPECT_EQ(FileText(path), "$Header\n$End\n");
    EXPECT_TRUE(WriteBomXml(path.c_str(), &bom, true));
    EXPECT_EQ(FileText(path), "$Header\n$End\n" + BomXmlSection(&bom));
    EXPECT_TRUE(WriteBomXml(path.c_str(), &bom, false));
    EXPECT_EQ(FileText(path), BomXmlSection(&bom));

    const std::string nowhere = folder.Path() + "/missing/design.prdx";
    for (bool append : {true, false}) {
        ResetLogList();
        EXPECT_FALSE(WriteBomXml(nowhere.c_str(), &bom, append));
        EXPECT_NE(BomLogText().find("The bill of materials was not written to \"" + nowhere + "\""),
                  std::string::npos)
            << BomLogText();
        EXPECT_FALSE(std::filesystem::exists(nowhere));
    }
    ResetSession();
}

class BomDesignFile : public DesignTableFixture {
protected:
    BomDesignFile() : DesignTableFixture("bom-design-file") {}
};

// A design without a bill writes no section; one with a bill writes it and reads it back; the
// first of two bills is the design's.
TEST_F(BomDesignFile, TheBillGoesIntoTheDesignFileAndComesBack)
{
    CLayerTable& plain = NewTable();
    EXPECT_EQ(DesignFileText(NewContext(plain)).find("$EmbeddedXML"), std::string::npos);

    CLayerTable& t = NewTable();
    t.SetBom(FullBom());
    const std::string path = m_folder.Path() + "/bom.prdx";
    ASSERT_TRUE(SaveDesignFile(NewContext(t), path)) << BomLogText();
    const std::string written = FileText(path);
    EXPECT_NE(written.find(BomXmlSection(t.GetBom())), std::string::npos) << written;

    CLayerTable& again = NewTable();
    ASSERT_EQ(ReadDesignFile(NewContext(again), path), 1) << BomLogText();
    ASSERT_NE(again.GetBom(), nullptr) << BomLogText() << written;
    EXPECT_EQ(BomXmlDocument(*again.GetBom()), BomXmlDocument(*t.GetBom()));
    EXPECT_EQ(DesignFileText(NewContext(again)), DesignFileText(NewContext(t)));

    std::string twice = written;
    const std::size_t content = twice.find("<Content>\n");
    ASSERT_NE(content, std::string::npos);
    twice.insert(content + 10, "<Bom name=\"first\"/>\n");
    CLayerTable& both = NewTable();
    ResetLogList();
    ASSERT_EQ(ReadDesignText(NewContext(both), twice), 1) << BomLogText();
    ASSERT_NE(both.GetBom(), nullptr);
    EXPECT_STREQ(StringPtr(both.GetBom()->GetName()), "first");
    EXPECT_NE(BomLogText().find("holds 2 bills of materials: the first is the design's"), std::string::npos)
        << BomLogText();

    // A section whose document breaks off keeps the bill read up to the break, and says so.
    std::string broken = written;
    const std::size_t end = broken.find("</Content>");
    ASSERT_NE(end, std::string::npos);
    broken.erase(end, std::string("</Content>").size());
    CLayerTable& cut = NewTable();
    ResetLogList();
    ASSERT_EQ(ReadDesignText(NewContext(cut), broken), 1);
    ASSERT_NE(cut.GetBom(), nullptr);
    EXPECT_NE(BomLogText().find("The design's bill of materials stopped reading:"), std::string::npos)
        << BomLogText();
}
