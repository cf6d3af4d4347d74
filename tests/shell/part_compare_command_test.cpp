// Assembly > Analysis > BOM Comparison (3198) and Centroid Comparison (3197) through the
// dispatcher: refused without parts before any file is read, else the remembered list converted,
// compared and its errors filed in the design's results.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ProgramFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "support/ShownTexts.h"

namespace partcomparecommand {

// Runs the centroid and BOM comparisons by command number on lists and converter files that the
// fixture writes into the test's own folder. The fixture makes a new document, points the
// converter options at that folder and stores each list with its converter in the design
// environment, so the commands find their input without a dialog. The design has no parts until a
// test adds one, which separates the refusal from the real comparison. Results are read from the
// message texts and from the error lists added to the design's analysis results.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class PartCompareCommandTest : public shelltest::ProgramTest {
protected:
    PartCompareCommandTest() : shelltest::ProgramTest("partcomparecmd") {}
    void SetUp() override
    {
        shelltest::ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(NewDocument(*GetLayerTable()));
        GetDesignEnv().DesignLoaded = 1;
        // The folder has to exist before the converters are written: an output stream creates no
        // directories, and Write does not report a failure.
        std::filesystem::create_directories(Path("conv"));
        Options().paths.SetText("Centroid Converters", Path("conv"));
        Options().paths.SetText("BOM Converters", Path("conv"));
        // The last letter of a line chooses the side: T matches the top format and B the bottom
        // one. "R1 0 0 0 B" therefore reads as R1 at (0, 0), rotation 0, on the bottom.
        Write(Path("conv/spaced.acr"), "# Custom centroid converter\n\nNAME spaced.acr\nVERSION 1.0\nCUSTOM $$NO\n\n"
                                       "DEFAULT_UNITS $$MM\n\nHEADER 0\n\n"
                                       "FORMAT_TOP:[\t ]*$refdes[\t ]+$centroidx[\t ]+$centroidy[\t ]+$rot[\t ]+T\n"
                                       "FORMAT_BOTTOM:[\t ]*$refdes[\t ]+$centroidx[\t ]+$centroidy[\t ]+$rot[\t ]+B\n");
        // Commas separate the fields, so "R1,R10K,10K" gives the reference R1, the device name
        // R10K and the value 10K.
        Write(Path("conv/commas.acr"), "# Custom BOM converter\n\nNAME commas.acr\nVERSION 1.0\nCUSTOM $$NO\n\n"
                                       "DEFAULT_UNITS $$INCH\n\nHEADER 0\nMODAL_FORMAT 0\n\n"
                                       "FORMAT_TOP:$refdes\\,+$devname\\,+$value\n");
        Write(Path("list.txt"), "R1 0 0 0 B\nU9 10 10 0 T\n");
        Write(Path("bom.csv"), "R1,R10K,10K\nR7,R10K,10K\n");
        GetDesignEnv().Centroid.Text1 = Path("list.txt");
        // A converter is named by the NAME and VERSION lines of its file joined by a space, so
        // this text has to agree with the file written above.
        GetDesignEnv().Centroid.Text2 = "spaced.acr 1.0";
        GetDesignEnv().Bom.Text1 = Path("bom.csv");
        GetDesignEnv().Bom.Text2 = "commas.acr 1.0";
        HeadlessUiPort().Clear();
    }
    // The part gets a fresh id and a reference but no side, location or device. It counts as being
    // on the top, and the centroid test relies on that.
    void AddTopPart(const char* refDes)
    {
        auto* part = new CPartBlock(GetLayerTable());
        part->Id = TakeNextPartId();
        part->RefDes = refDes;
        GetLayerTable()->RegisterBlock(part);
    }
};

TEST_F(PartCompareCommandTest, WithoutPartsBothRefuseBeforeReadingAList)
{
    const std::size_t before = AnalysisResults().lists.size();
    EXPECT_EQ(DispatchCommand(3197), 1);
    EXPECT_EQ(DispatchCommand(3198), 1);
    // Taking the texts also empties them, so each check sees just the messages shown since the one
    // before.
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"Parts must be defined before Centroid Comparison can be done.",
                                        "Parts must be defined before BOM Comparison can be done."}));
    // The count is compared with the one taken before the commands, so lists already present do
    // not matter.
    EXPECT_EQ(AnalysisResults().lists.size(), before);
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(PartCompareCommandTest, TheRememberedListsAreComparedAndTheirErrorsFiled)
{
    AddTopPart("R1");
    const std::size_t before = AnalysisResults().lists.size();
    EXPECT_EQ(DispatchCommand(3197), 1);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Found 2 Centroid Comparison Errors"}));
    ASSERT_EQ(AnalysisResults().lists.size(), before + 1);
    const CAnalysisErrorList* centroids = AnalysisResults().lists.back();
    EXPECT_STREQ(centroids->GetName(), "Centroid Comparison Errors");
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(centroids->GetCount(), 2);
    // R1 is at (0, 0) in the list and in the design, so only its side differs. U9 has no part at
    // all, which makes the second error.
    EXPECT_EQ(centroids->GetAt(0)->GetDescription(0), "R1 is on the top,\nthe centroid file specifies it is on the bottom");
    EXPECT_EQ(centroids->GetAt(1)->GetDescription(0), "U9 is not defined");

    // R1 has no device: its name and value differ; R7 is not in the design.
    EXPECT_EQ(DispatchCommand(3198), 1);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Found 3 BOM Comparison Errors"}));
    ASSERT_EQ(AnalysisResults().lists.size(), before + 2);
    const CAnalysisErrorList* bom = AnalysisResults().lists.back();
    EXPECT_STREQ(bom->GetName(), "BOM Comparison Errors");
    ASSERT_EQ(bom->GetCount(), 3);
    // Errors follow the order of the list: two for R1, then one for R7, which makes the 3 in the
    // message.
    EXPECT_EQ(bom->GetAt(0)->GetType(), 155);
    EXPECT_EQ(bom->GetAt(1)->GetType(), 161);
    EXPECT_EQ(bom->GetAt(2)->GetDescription(0), "R7 is not defined");
    EXPECT_EQ(CurrentCommand(), -1);
}

}  // namespace partcomparecommand
