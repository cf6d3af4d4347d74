// The DXF import's information report: head, counts, styles, and the offer to view it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "io/dxf/read/ImportDxf.h"
#include "layers/LayerFixture.h"
#include "platform/UiPort.h"

namespace {

// Runs whole imports into a fresh layer table, with the report going to the test's folder and the
// viewer replaced by a recorder.
class DxfReportTest : public LayerTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the table and the folder used below come from it.
        LayerTest::SetUp();
        m_table = NewTable();
        m_settings.PlaceAtOrigin = 0;
        m_settings.FileName = m_folder.Path() + "/in.dxf";
        m_settings.ReportFile = m_folder.Path() + "/dxf.rpt";
        // Instead of starting a program, the last argument of the command is kept, which is the
        // file to be shown. An empty m_viewed therefore means that no viewer was started.
        SetViewerStarter([this](const std::vector<std::string>& argv) {
            m_viewed = argv.back();
            return 0;
        });
    }
    void TearDown() override
    {
        // The starter holds a pointer to this fixture, so it has to go before the fixture does.
        SetViewerStarter(nullptr);
        LayerTest::TearDown();
    }
    std::string Report()
    {
        // A report that was not written reads as an empty string.
        std::ifstream in(m_settings.ReportFile);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    CLayerTable* m_table = nullptr;
    tagDXFIMPORT m_settings;
    std::string m_viewed;
};

const std::string kSeparator(79, '-');

}  // namespace

TEST_F(DxfReportTest, ALineDrawingReportsItsLinesAndNothingElse)
{
    // Two styles and two lines: SHP is flagged as a shape file, and CHN names both a normal and a
    // big font, of which the report shows only the big one.
    std::ofstream(m_settings.FileName) << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nSHP\n70\n1\n40\n0\n41\n1\n"
                                          "50\n0\n3\nshapes.shx\n0\nSTYLE\n2\nCHN\n70\n0\n40\n2.5\n41\n0.8\n50\n15\n3\n"
                                          "romans.shx\n4\nbig.shx\n0\nENDTAB\n0\nENDSEC\n"
                                          "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1\n21\n0\n"
                                          "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n0\n21\n1\n0\nENDSEC\n0\nEOF\n";
    // The answer is queued before the run, because the import asks its question while Run is still
    // working.
    HeadlessUiPort().PushAnswer(IdYes);
    CImportDXF run(*m_table);
    run.Run(m_settings);
    ASSERT_TRUE(run.Succeeded());
    const std::string r = Report();
    const std::string expectedTail = "Maximum INSERT nesting level:  0\n"
                                     "Number INSERT entities:        0\n" +
                                     kSeparator + "\nEntities:\n      Number of lines:  2\n" + kSeparator +
                                     "\nFont Styles:\n"
                                     "(Shape file)SHP, height 0, width factor 1, obliquing angle 0 degrees, font filename shapes.shx\n"
                                     "CHN, height 2.5, width factor 0.8, obliquing angle 15 degrees, big font filename big.shx\n" +
                                     kSeparator + "\n";
    ASSERT_GE(r.size(), expectedTail.size());
    // Only the end of the report is compared here, as the head holds text that the test does not
    // fix.
    EXPECT_EQ(r.substr(r.size() - expectedTail.size()), expectedTail) << r;
    // rfind with position 0 can match only at the very start, so this checks a prefix without
    // searching the rest of the report.
    EXPECT_EQ(r.rfind(kSeparator + "\n  Pradelix(tm) Import DXF Info\n  " + GetDesignEnv().DesignName + ":" +
                          m_settings.FileName + " - ",
                      0),
              0u)
        << r;
    // Viewed after "View Import DXF Report?".
    EXPECT_EQ(m_viewed, m_settings.ReportFile);
}

// pcb-rnd gives its tracks their width in the lineweight (hundredths of a millimetre), which the
// import does not read: the report and the log count the lines that had one above 0.
TEST_F(DxfReportTest, LinesWithALineweightAreCounted)
{
    std::string entities;
    // The empty string stands for a line with no group 370 at all. Of the five lines only those
    // with 1 and 35 are above 0, so two are counted.
    for (const char* weight : {"0", "1", "35", "-1", ""}) {
        entities += "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1\n21\n0\n";
        if (*weight)
            entities += std::string("370\n") + weight + "\n";
    }
    std::ofstream(m_settings.FileName) << "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    // The question is answered with No, since this test looks only at the report and the log.
    HeadlessUiPort().PushAnswer(IdNo);
    CImportDXF run(*m_table);
    run.Run(m_settings);
    ASSERT_TRUE(run.Succeeded());
    EXPECT_NE(Report().find("Entities:\n      Number of lines:  5\nLines with lineweight:  2\n" + kSeparator),
              std::string::npos)
        << Report();
    bool logged = false;
    for (const tagBXLOG& e : LogEntries())
        logged = logged || e.text == "2 LINE(s) carry a lineweight (group 370), which the import does not read: "
                                     "drawn with the line aperture.";
    EXPECT_TRUE(logged);
}

TEST_F(DxfReportTest, AFailedImportStillWritesItsTailAndOffersNothing)
{
    // The INSERT names a block that is not defined, which makes the import fail.
    std::ofstream(m_settings.FileName) << "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nA\n2\nNONE\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    CImportDXF run(*m_table);
    run.Run(m_settings);
    EXPECT_FALSE(run.Succeeded());
    // The separator follows "Entities:" directly: the closing part of the report is still written,
    // with no count lines in it.
    EXPECT_NE(Report().find("Entities:\n" + kSeparator), std::string::npos) << Report();
    EXPECT_TRUE(m_viewed.empty());

    // A report that cannot be written leaves the import as it is.
    m_settings.ReportFile = m_folder.Path() + "/no/such/folder/dxf.rpt";
    std::ofstream(m_settings.FileName) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDSEC\n0\nEOF\n";
    CImportDXF again(*m_table);
    again.Run(m_settings);
    // An unwritable report is no reason to fail, and with no report there is nothing to view.
    EXPECT_TRUE(again.Succeeded());
    EXPECT_TRUE(m_viewed.empty());
}
