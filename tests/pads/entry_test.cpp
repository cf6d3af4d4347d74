// The export and the frame: banner, units, the two passes, the summary and the hand-over.
#include "PadsTestSupport.h"

namespace padstest {
namespace {

using Entry = PadsTest;

std::string HostText(pxdb::CPcbDomain* d, pxdb::PropId id)
{
    pxdb::VARIABLE v;
    EXPECT_TRUE(d->GetHostInfo()->Do(pxdb::DoAction::Get, id, v));
    return S((STRID)v.i);
}

TEST_F(Entry, BannerGivesFlavourVersionScaleAndLayerCount)
{
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS-250L\r\n*END*\r\n"));
    EXPECT_EQ(HostText(Domain(), pxdb::PropId::HostSoftware), "POWERPCB");
    EXPECT_EQ(HostText(Domain(), pxdb::PropId::HostSoftwareVersion), "9.4");
    pxdb::VARIABLE format;
    ASSERT_TRUE(Domain()->GetHostInfo()->Do(pxdb::DoAction::Get, pxdb::PropId::HostFormat, format));
    EXPECT_EQ(format.i, 3);
    int nullPads = 0;
    for (auto* p : All<pxdb::CPrimitive>(Domain(), pxdb::DBC_PRIMITIVE))
        nullPads += S(p->GetName()).rfind("NullPad_L", 0) == 0;
    EXPECT_EQ(nullPads, 253);
    EXPECT_EQ(Log().back(), "No Errors found.");

    BufferParser p("!PADS-POWERPCB-V9.4-MILS-250L\n");
    ASSERT_TRUE(p->ReadHeaderSections());
    EXPECT_EQ(p->Scale(), 2540);
    EXPECT_EQ(p->HighestLayer(), 250);
    EXPECT_EQ(p->Flavour(), 1);
    EXPECT_DOUBLE_EQ(p->Version(), 9.4);
}

TEST_F(Entry, BasicUnitsOfPads2000)
{
    BufferParser p("*PADS2000-V3.0-BASIC\n");
    ASSERT_TRUE(p->ReadHeaderSections());
    EXPECT_EQ(p->Flavour(), 2);
    EXPECT_TRUE(p->IsBasic());
    EXPECT_DOUBLE_EQ(p->Scale(), 1.0 / 15);
    EXPECT_EQ(p->HighestLayer(), 30);
}

TEST_F(Entry, HeaderFailuresAreLoggedOnTheirLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"!PADS-POWERPCB-9.4-MILS\n", "Error on line 1: Expecting version identifier. (E.G. !PADS-POWERPCB-V?.?)"},
        {"!PADS-POWERPCB-V-MILS\n", "Error on line 1: Expecting version identifier. (E.G. !PADS-POWERPCB-V?.?)"},
        {"!PADS-POWERPCB-V9.4-INCH\n", "Error on line 1: Unknown Units in header (expecting BASIC, MILS, or METRIC)"},
        {"\n\n*PART*\n", "Error on line 3: Expecting a header statement (!PADS ...)."},
        {"just text\n", "Error on line 1: Expecting a header statement (!PADS ...)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reset();
        EXPECT_FALSE(Parse(c.text));
        ASSERT_EQ(m_domains.GetCount(), 1);
        EXPECT_EQ(Log(), std::vector<std::string>{c.message});
    }
}

TEST_F(Entry, SummaryCountsTheErrors)
{
    struct Case {
        const char* body;
        const char* summary;
    };
    const Case cases[] = {
        {"", "No Errors found."},
        {"*ROUTE*\n*SIGNAL* A\nX.1 Y.1\n0 0 40 10 0\n", "1 Error encountered."},
        {"*ROUTE*\n*SIGNAL* A\nX.1 Y.1\n0 0 40 10 0\nX.1 Y.1\n0 0 41 10 0\nX.1 Y.1\n0 0 42 10 0\n",
         "3 Errors encountered."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Reset();
        EXPECT_TRUE(Parse(std::string("!PADS-POWERPCB-V9.4-MILS\n") + c.body + "*END*\n"));
        EXPECT_EQ(Log().back(), c.summary);
    }
}

TEST_F(Entry, MissingFileAppendsNothing)
{
    EXPECT_FALSE(ParsePadsFile(m_domains, (m_folder / "absent.asc").c_str()));
    EXPECT_EQ(m_domains.GetCount(), 0);
}

TEST_F(Entry, EmptyFileIsRefusedWithItsBox)
{
    EXPECT_FALSE(Parse(""));
    ASSERT_EQ(m_domains.GetCount(), 1);
}

TEST_F(Entry, LineEndsOfEveryKindCountOneLine)
{
    const std::string body = "!PADS-POWERPCB-V9.4-MILS\n*PART*\n\nU1 7400 0 0 0 U N 0 0 0 0 0\n*ROUTE*\nstray\n*END*\n";
    std::string crlf, cr;
    for (char c : body) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    for (const std::string& text : {body, crlf, cr}) {
        Reset();
        Parse(text);
        const std::vector<std::string> log = Log();
        ASSERT_GE(log.size(), 1u);
        EXPECT_EQ(log.front(), "Error on line 6: Unexpected data encountered. Don't know how to proceed.");
    }
}

TEST_F(Entry, StoppedSecondPassHandsItsObjectsOverAndFails)
{
    // Data after *ROUTE* before any signal stops the reading; what came before is kept.
    EXPECT_FALSE(Parse("!PADS-POWERPCB-V9.4-MILS\n*TEXT*\n0 0 0 1 100 10 N LEFT DOWN\nfont\nHELLO\n*ROUTE*\n"
                       "stray\n*TEXT*\n0 0 0 1 100 10 N LEFT DOWN\nfont\nLATER\n*END*\n"));
    const auto texts = All<pxdb::CText>(Domain(), pxdb::DBC_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(S(texts[0]->GetName()), "HELLO");
    EXPECT_EQ(All<pxdb::CBoard>(Domain(), pxdb::DBC_BOARD).size(), 1u);
    EXPECT_EQ(Log().back(), "1 Error encountered.");
}

TEST_F(Entry, FileWithoutEndIsHandedOverAtTheBufferEnd)
{
    EXPECT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*TEXT*\n0 0 0 1 100 10 N LEFT DOWN\nfont\nHELLO\nunfinished"));
    EXPECT_EQ(All<pxdb::CText>(Domain(), pxdb::DBC_TEXT).size(), 1u);
    EXPECT_EQ(All<pxdb::CBoard>(Domain(), pxdb::DBC_BOARD).size(), 1u);
}

TEST_F(Entry, IgnoredSectionsAndRemarksProduceNothing)
{
    EXPECT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*REMARK* anything\n*TESTPOINT*\n1 2 3\n*CLUSTER*\nA B\n*END*\n"));
    EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."});
}

TEST_F(Entry, DesignParametersBecomeHostProperties)
{
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*PCB*\nUNITS 0\nLONE\nNAME some value here\n*END*\n"));
    pxdb::CPropertyList* props = Domain()->GetHostInfo()->GetUserPropertyList();
    ASSERT_NE(props, nullptr);
    ASSERT_NE(props->FindProp(StringId("NAME")), nullptr);
    EXPECT_EQ(S(props->FindProp(StringId("NAME"))->GetValue()), "some value here");
    EXPECT_EQ(S(props->FindProp(StringId("UNITS"))->GetValue()), "0");
    EXPECT_EQ(props->FindProp(StringId("LONE")), nullptr);
}

}  // namespace
}  // namespace padstest
