// GETDESIGNPROPERTY and PUTDESIGNPROPERTY: values stored as text and read back in the variable's type.
#include <string>

#include "MacroFixture.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/UserProp.h"

namespace {

using DesignPropertyBodiesTest = MacroTest;

}  // namespace

// PUTDESIGNPROPERTY turns the real into text, and GETDESIGNPROPERTY converts that text to the type
// its target variable already has. $r is therefore declared as a number and $t as a string before
// the reads.
TEST_F(DesignPropertyBodiesTest, ARealIsStoredAsItsTextAndReadBackInEitherType)
{
    Run(Wrap("SETGLOBAL $r = 0\nSTRSETGLOBAL $t, \"\"\nSETGLOBAL $st = -1\nSET $v = 0.5\n"
             "PUTDESIGNPROPERTY \"Thickness\", $v\nSET $st = $$STATUS\n"
             "GETDESIGNPROPERTY \"Thickness\", $r\nGETDESIGNPROPERTY \"Thickness\", $t\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The status is copied straight after the PUT, before the two reads can change it.
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(Number("r"), 0.5);
    EXPECT_EQ(Text("t"), "0.5");
    ASSERT_TRUE(GetDesignPropertyList());
    const CUserProp* p = GetDesignPropertyList()->Find(StringId("Thickness"));
    ASSERT_TRUE(p);
    // The kind is string although $v held a number.
    EXPECT_EQ(p->GetKind(), UPK_STRING);

    // Section 1 is the layer table's list; a name alone removes the design's property.
    Run(Wrap("SETGLOBAL $st = -1\nSETGLOBAL $n = 0\nPUTDESIGNPROPERTY \"Count\", 3 * 4, 1\n"
             "GETDESIGNPROPERTY \"Count\", $n, 1\nPUTDESIGNPROPERTY \"Thickness\"\n"
             "GETDESIGNPROPERTY \"Thickness\", $n\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // $n becomes 12 from the expression 3 * 4. The later read of the removed Thickness finds
    // nothing, so it leaves $n at 12 and sets the status to 0.
    EXPECT_EQ(Number("n"), 12);
    EXPECT_EQ(Number("st"), 0);
    ASSERT_TRUE(GetLayerTable()->GetPropertyList());
    // Count was put with section 1, so it is looked up in the layer table's list and not in the
    // design's.
    EXPECT_TRUE(GetLayerTable()->GetPropertyList()->Find(StringId("Count")));
}

TEST_F(DesignPropertyBodiesTest, OtherKindsConvertByTheVariablesType)
{
    // Set directly, because PUTDESIGNPROPERTY stored even a real as a string. This gives the macro
    // a real and a boolean property to read.
    GetLayerTable()->EnsurePropertyList()->SetReal(StringId("Pitch"), 0.25);
    GetLayerTable()->EnsurePropertyList()->SetBoolean(StringId("Done"), 1);
    // $fresh has no type before the read, so it takes the property's: a real gives a number. It is
    // copied into the global $f, which the test can read after the run.
    Run(Wrap("STRSETGLOBAL $t, \"\"\nSETGLOBAL $b = -1\nSETGLOBAL $f = -1\nGETDESIGNPROPERTY \"Pitch\", $t, 1\n"
             "GETDESIGNPROPERTY \"Done\", $b, 1\nGETDESIGNPROPERTY \"Pitch\", $fresh, 1\nSET $f = $fresh\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Text("t"), "0.25");
    EXPECT_EQ(Number("b"), 1);
    EXPECT_EQ(Number("f"), 0.25);
}

TEST_F(DesignPropertyBodiesTest, BadArgumentsStop)
{
    struct Case {
        const char* line;
        const char* text;
    };
    // Sections 0 and 1 exist, so 2 and -1 are out of range. The last row has an empty text, which
    // find locates in any string, so that row checks the error code alone.
    for (const Case& c : {Case{"GETDESIGNPROPERTY \"A\", $x, 2", "Section out of range"},
                          Case{"PUTDESIGNPROPERTY \"A\", 1, -1", "Section out of range"},
                          Case{"GETDESIGNPROPERTY \"A\"", "Not enough parameters"},
                          Case{"GETDESIGNPROPERTY \"A\", $x, 0, 1", "Too many parameters"},
                          Case{"PUTDESIGNPROPERTY \"A\", 1, 0, 1", ""}}) {
        SCOPED_TRACE(c.line);
        Run(Wrap(std::string(c.line) + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.text), std::string::npos) << LastMacroErrorMessage();
    }
}
