// The FIRE9000 header: parameter blocks spread over comment blocks, aperture blocks with their
// primitives, the polygon D-code lists and the bounds on what a file may give.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/Fire9000.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Gives each test a clean session, a layer table of its own and one header reader that keeps its
// state from one fragment to the next.
class Fire9000Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(false);
        // The table is given a plain pointer to the aperture list, so the list is made first and
        // has to outlive the table.
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_layer = m_table->GetLayer(0);
        m_format = EnvFormats().Input(0);
    }
    void TearDown() override
    {
        // The table goes before the session is reset; the aperture list it points to lives on
        // until the fixture itself is destroyed.
        m_table.reset();
        ResetSession();
    }
    // Feeds one fragment, as a comment block would deliver it. The results seen in these tests are
    // 0 when a section was opened or closed, -1 when more text is needed, -2 for nothing but white
    // space, and 1 for data that was refused.
    int Read(std::string_view fragment, bool preview = false)
    {
        return m_header.ReadFire9000Header(*m_layer, m_format, fragment, preview);
    }
    // The log list keeps a line without its line end.
    bool Logged(std::string text)
    {
        // Lets the tests write a message with its line end. The text is taken by value, so cutting
        // it leaves the caller's string alone.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        for (const auto& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }

    pxtest::TempFolder m_folder{"fire"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    // Belongs to m_table and is valid only as long as the table is.
    CLayer* m_layer = nullptr;
    tagFILEFORMAT m_format;
    CFire9000Header m_header;
};

TEST_F(Fire9000Test, ParametersTakeEffectWhenTheBlockEnds)
{
    // The leading "%" is skipped. Section() then gives 100 for an open PAR block, and -1 once EOP
    // has closed it.
    EXPECT_EQ(Read("%PAR."), 0);
    EXPECT_EQ(m_header.Section(), 100);
    EXPECT_EQ(Read("MODE=A;UNIT=M;FORM=3.3;"), -1);
    EXPECT_EQ(m_format.metric, 0) << "nothing before the full stop";
    EXPECT_EQ(m_format.integerDigits, 2);
    // Completes the block begun in the fragment before, and the values of both fragments take
    // effect together.
    EXPECT_EQ(Read("ZERO=L;EOP."), 0);
    EXPECT_EQ(m_format.mode, kModeAbsolute);
    EXPECT_EQ(m_format.metric, 1);
    EXPECT_EQ(m_format.integerDigits, 3);
    EXPECT_EQ(m_format.decimalDigits, 3);
    EXPECT_EQ(m_format.zeroSuppression, kZeroLeading);
    EXPECT_EQ(m_header.Section(), -1);
    EXPECT_EQ(Read("  \n "), -2);
}

TEST_F(Fire9000Test, MoreParameters)
{
    Read("PAR.");
    // FSZE is in the block's own unit: 20.5 inch x 2540000 = 52070000. The doubled "=" after POIN
    // does no harm, and 22 still ends up in the inverse list only.
    EXPECT_EQ(Read("MODE=I;UNIT=I;ZERO=T;IMTP=N;FSZE=20.5,16;POEX=20,21;POIN==22;CROS=1;EOP."), 0);
    EXPECT_EQ(m_format.mode, kModeIncremental);
    EXPECT_EQ(m_format.metric, 0);
    EXPECT_EQ(m_format.zeroSuppression, kZeroTrailing);
    EXPECT_EQ(m_layer->Polarity, 0);
    EXPECT_EQ(GetDesignEnv().FilmBox.Width, 52070000);
    EXPECT_EQ(GetDesignEnv().FilmBox.Height, 16 * 2540000);
    EXPECT_TRUE(m_header.IsExposedPolygonDCode(21));
    EXPECT_FALSE(m_header.IsExposedPolygonDCode(22));
    EXPECT_TRUE(m_header.IsInversePolygonDCode(22));
    Read("PAR.");
    EXPECT_FALSE(m_header.IsExposedPolygonDCode(21)) << "a new PAR block clears the lists";
    // The refused FORM does not spoil the block: the result is 0, MRGE still takes effect and the
    // digits keep their earlier value.
    EXPECT_EQ(Read("MRGE=P;FORM=9.9;EOP."), 0);
    EXPECT_EQ(m_layer->Polarity, 1);
    EXPECT_EQ(m_format.integerDigits, 2) << "digits beyond 6 are refused";
}

TEST_F(Fire9000Test, NextNamesTheFollowingLayerOfAComposite)
{
    m_layer->SetFile("top.gbr");
    // Each EOP closes the block, so PAR has to be opened again before every NEXT.
    Read("PAR.");
    Read("NEXT=\"top2.gbr\";EOP.", true);
    EXPECT_NE(m_layer->Type, LT_COMPOSITE) << "preview changes no layers";
    Read("PAR.");
    Read("NEXT=\"top2.gbr\";EOP.");
    EXPECT_EQ(m_layer->Type, LT_COMPOSITE);
    // Both layers carry the first layer's number, 0, as their Key, which ties them together as one
    // composite. The second one takes its name from the file name without the extension.
    EXPECT_EQ(m_layer->Key, 0);
    EXPECT_EQ(GetDesignEnv().ViewComposites, 1);
    CLayer* next = m_table->GetLayer(1);
    EXPECT_EQ(next->File, "top2.gbr");
    EXPECT_EQ(next->LyrName, "top2");
    EXPECT_EQ(next->Type, LT_COMPOSITE);
    EXPECT_EQ(next->Key, 0);
    EXPECT_TRUE(next->HasStorage());
}

TEST_F(Fire9000Test, AperturesInHundredthsOfAnInch)
{
    // The number after APR is the divisor for the sizes that follow. The missing PAR block is only
    // logged, and the apertures are read all the same.
    EXPECT_EQ(Read("APR,100."), 0);
    EXPECT_TRUE(Logged("FIRE9000(AutoPlot) Parameter Data Block (PAR.) not found.\n"));
    EXPECT_EQ(m_header.Divisor(), 100);
    EXPECT_EQ(Read("A10:CIR,50,X0,Y0:EOA."), 0);
    ASSERT_TRUE(m_apertures->IsDefined(10));
    EXPECT_EQ(m_apertures->GetShape(10), ApShapeRound);
    // 50 / 100 is half an inch, and 0.5 x 2540000 = 1270000.
    EXPECT_EQ(m_apertures->GetWidth(10), 1270000);
}

TEST_F(Fire9000Test, SingleAndSeveralPrimitives)
{
    // An empty PAR block comes first, so that APR does not log it as missing.
    Read("PAR.");
    Read("EOP.");
    Read("APR.");
    // Without a number after APR the divisor is 1000: the 40 of A12 is 0.04 inch, or 101600 units,
    // and the 30 of A13 is 76200. A single centred CIR, SQR, REC or DIA becomes the matching
    // standard shape. Two primitives, as in A11, make a custom aperture, and so does a single REL
    // or ARC.
    EXPECT_EQ(Read("A11:SQR,20,X0,Y0:CIR,10,X0,Y0:A12:REC,40,20,X0,Y0:A13:SQR,30,X0,Y0:A14:DIA,40,X0,Y0:"
                   "A15:-REL,10,X0,Y0,X100,Y0:A16:ARC,5,X0,Y0,X50,Y0:A9:CIR,10,X0,Y0:EOA."),
              0);
    EXPECT_EQ(m_apertures->GetShape(11), ApShapeCustom);
    EXPECT_EQ(m_apertures->GetShape(12), ApShapeRectangle);
    EXPECT_EQ(m_apertures->GetWidth(12), 101600);
    EXPECT_EQ(m_apertures->GetHeight(12), 50800);
    EXPECT_EQ(m_apertures->GetShape(13), ApShapeSquare);
    EXPECT_EQ(m_apertures->GetWidth(13), 76200);
    EXPECT_EQ(m_apertures->GetShape(14), ApShapeDiamond);
    EXPECT_EQ(m_apertures->GetShape(15), ApShapeCustom);
    EXPECT_EQ(m_apertures->GetShape(16), ApShapeCustom);
    EXPECT_FALSE(m_apertures->IsDefined(9)) << "apertures below 10 are not defined";
}

TEST_F(Fire9000Test, ConfigurationBitMakesEveryApertureCustom)
{
    // With this bit set, the same circle that is read as a round aperture in the tests above
    // becomes a custom one.
    GetEnvironment().Flags |= 0x200;
    Read("APR.");
    Read("A10:CIR,50,X0,Y0:EOA.");
    EXPECT_EQ(m_apertures->GetShape(10), ApShapeCustom);
}

TEST_F(Fire9000Test, PolygonsOfAtMost250Points)
{
    // X goes back and forth between 0 and 100 while Y rises by one, so no two points are the same.
    auto polygon = [](int points) {
        std::string text = "POL";
        for (int i = 0; i < points; ++i)
            text += ",X" + std::to_string(i % 2 ? 100 : 0) + ",Y" + std::to_string(i);
        return text;
    };
    Read("APR.");
    // The polygon that is too long stands first, to show that dropping it does not stop the next
    // aperture of the same fragment from being read.
    Read("A10:" + polygon(251) + ":A11:" + polygon(250) + ":EOA.");
    EXPECT_FALSE(m_apertures->IsDefined(10));
    EXPECT_TRUE(Logged("FIRE9000 polygon of aperture A10 has more than 250 points; dropped.\n"));
    EXPECT_EQ(m_apertures->GetShape(11), ApShapeCustom);
}

TEST_F(Fire9000Test, PolygonListsHoldFiftyDcodes)
{
    std::string list = "POEX=";
    // Sixty codes, 10 to 69, with a semicolon after the last. The first fifty fill the list, so 59
    // is the last one kept and 60 the first one refused.
    for (int d = 10; d < 70; ++d)
        list += std::to_string(d) + (d < 69 ? "," : ";");
    Read("PAR.");
    Read(list + "EOP.");
    EXPECT_TRUE(m_header.IsExposedPolygonDCode(59));
    EXPECT_FALSE(m_header.IsExposedPolygonDCode(60));
    EXPECT_TRUE(Logged("FIRE9000 POEX holds more than 50 D-codes; D60 ignored.\n"));
}

TEST_F(Fire9000Test, BadHeadersAreLoggedAndReadingGoesOn)
{
    EXPECT_EQ(Read("HELLO."), 1);
    EXPECT_TRUE(Logged("Invalid data in header: \"HELLO.\"\n"));
    EXPECT_TRUE(Logged("Check for missing PAR, APR, % delimiters, and/or terminators.\n"));
    // Emptied so that the checks below can't be met by a message from the step before.
    ResetLogList();
    Read("PAR.");
    EXPECT_EQ(Read("MODE=A;G04X;EOP."), 1);
    EXPECT_TRUE(Logged("Invalid data in Parameter Data Block (PAR.): \"MODE=A;G04X;EOP.\"\n"));
    EXPECT_EQ(m_format.mode, kModeAbsolute);

    // The header text is bounded: a section that never ends is refused.
    ResetLogList();
    Read("PAR.");
    const std::string chunk(64 * 1024, 'Z');
    int result = -1;
    // At most 20 chunks of 64 KB, or 1.25 MB, are fed, and the loop ends at the first result other
    // than -1. A reader without a bound would fail the check below instead of filling memory.
    for (int i = 0; i < 20 && result == -1; ++i)
        result = Read(chunk);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(Logged("Too much data in header: \"ZZZZZZZZZZZZZZZZZZZZ...\"\n"));
    // The refusal also drops the collected text and the open section, or this PAR would be read as
    // more of the old data.
    EXPECT_EQ(Read("PAR."), 0) << "reading goes on";

    // A divisor that is not positive is refused.
    Read("APR,0.");
    // The divisor in force before stays, here the 1000 that applies when none is given.
    EXPECT_EQ(m_header.Divisor(), 1000);
}

}  // namespace
