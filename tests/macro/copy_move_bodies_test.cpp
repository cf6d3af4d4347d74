// COPY's and MOVE's INPLACE: a switch taken without a change; a line without one is the syntax
// error.
#include "MacroFixture.h"

namespace {

class CopyMoveBodiesTest : public MacroTest {};

TEST_F(CopyMoveBodiesTest, InPlaceTakesASwitch)
{
    struct Case {
        const char* text;
        int error;
    };
    const Case cases[] = {
        {"COPY\nINPLACE $$NO\nEND\n", 0},
        {"MOVE\nINPLACE $$YES\nEND\n", 0},
        {"COPY\nINPLACE 0\nEND\n", 0},
        {"MOVE\nINPLACE\nEND\n", kMacroSyntax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Restart();
        UseDesign();
        Run(Wrap(c.text));
        EXPECT_EQ(LastMacroError(), c.error) << LastMacroErrorMessage();
    }
}

}  // namespace
