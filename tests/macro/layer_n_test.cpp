// The LAYERN block's layer lines: file and name, aperture list, type, polarity, key, net id,
// the virtual switch and the NC tool table.
#include <string>

#include "MacroFixture.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

// Runs LAYERN blocks as macro text and reads the result back from the fields of the design's
// layers. The fixture selects the design only after the base set-up has run. Layer takes an index
// from 0 while the macro counts layers from 1, so LAYERN 2 is checked through Layer(1). One test
// follows values that are stored, the other values that stop the run and must leave the layer as
// it was.
class LayerNTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
    }
    static CLayer& Layer(int n) { return *GetLayerTable()->GetLayer(n); }
};

}  // namespace

TEST_F(LayerNTest, LinesSetTheLayerOfTheBlock)
{
    // TYPE takes a name or a number, and POLARITY is given here as "Clear" for 0 and "dark" for 1.
    // The name "-" in the second block stands for an empty name.
    Run(Wrap("LAYERN 2\nFILE \"/Jobs/Board A/Top.GBR\"\nLYRNAME \"Top Copper\"\nAPLIST \"Board.APR\"\nTYPE \"Top\"\n"
             "POLARITY \"Clear\"\nKEY 3\nNETID 17\nVIRTUAL $$YES\nEND\n"
             "LAYERN 3\nTYPE 5\nLYRNAME \"-\"\nPOLARITY \"dark\"\nKEY 0\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const CLayer& second = Layer(1);
    EXPECT_EQ(second.File, "/Jobs/Board A/Top.GBR");
    EXPECT_EQ(second.LyrName, "Top Copper");
    EXPECT_STREQ(StringPtr(second.ApList), "Board.APR");
    EXPECT_EQ(second.Type, LT_TOP);
    EXPECT_EQ(second.Polarity, 0);
    // A key is stored one lower than written: KEY 3 gives 2, and KEY 0 gives -1, the value of a
    // layer without a key.
    EXPECT_EQ(second.Key, 2);
    EXPECT_EQ(second.NetID, 17);
    EXPECT_EQ(second.Virtual, 1);
    const CLayer& third = Layer(2);
    EXPECT_EQ(third.Type, 5);
    EXPECT_EQ(third.LyrName, "");
    EXPECT_EQ(third.Polarity, 1);
    EXPECT_EQ(third.Key, -1);
    // The first layer is not touched.
    EXPECT_EQ(Layer(0).LyrName, "");
    EXPECT_EQ(Layer(0).Virtual, 0);
}

TEST_F(LayerNTest, BadValuesStopAndKeepTheLayer)
{
    struct Case {
        const char* line;
        const char* stop;
    };
    for (const Case& c : {Case{"TYPE 21", "Invalid layer type specified."}, Case{"TYPE -1", "Invalid layer type specified."},
                          Case{"POLARITY \"Grey\"", "Invalid POLARITY value"}, Case{"KEY -2", "Invalid KEY value"},
                          Case{"NETID -1", "Invalid NETID value"}, Case{"KEY \"two\"", "Invalid KEY value"}, Case{"LYRNAME 5", "parameter 1 is not of the required type"},
                          Case{"NCTOOLTABLE \"No such table\"", "NC Tool Table not found: No such table"}}) {
        SCOPED_TRACE(c.line);
        Restart();
        UseDesign();
        Run(Wrap(std::string("LAYERN 2\n") + c.line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.stop), std::string::npos) << LastMacroErrorMessage();
        // These are the values of a layer no line has changed, so a refused value must not be
        // stored even in part.
        EXPECT_EQ(Layer(1).Type, LT_UNDEFINED);
        EXPECT_EQ(Layer(1).Polarity, 1);
        EXPECT_EQ(Layer(1).Key, -1);
        EXPECT_EQ(Layer(1).NetID, 0);
    }
}
