// DEFINEFORM, the control keywords and OPENFORM, shown headless with scripted answers.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "macro/MacroForms.h"

namespace {

using FormBodiesTest = MacroTest;

// The second pass must make a new form and leave the first one in place.
TEST_F(FormBodiesTest, DefiningTheFormTwiceGivesTheNextId)
{
    // $i starts at 2 and drops by one in each pass, so the whole DEFINEFORM block runs twice and
    // the globals keep what the second pass wrote.
    Run(Wrap("SETGLOBAL $f = 0\nSETGLOBAL $e1 = 0\nSETGLOBAL $e2 = 0\nSETGLOBAL $b1 = 0\nSETGLOBAL $b2 = 0\n"
             "STRSET $s, \"x\"\nSET $i = 2\nREPEAT $i\nSET $i = $i - 1\nDEFINEFORM\nFORMID $f\nEDITCONTROL $e1,1,1,2,0.3,$s\n"
             "EDITCONTROL $e2,1,2,2,0.3,$s\nFILEBROWSECONTROL $b1,1,3,3,0.3,\"Open\",\"\",\"\",\"txt\",\"*.txt\",0,$r\n"
             "FILEBROWSECONTROL $b2,1,4,3,0.3,\"Open\",\"\",\"\",\"txt\",\"*.txt\",0,$r\nEND\nEND\n"));
    EXPECT_EQ(LastMacroErrorMessage(), "");
    EXPECT_EQ(Number("f"), 2);
    // Control ids start again in each form: the first edit control of form 2 is 10000, just as in
    // form 1.
    EXPECT_EQ(Number("e1"), 10000);
    EXPECT_EQ(Number("e2"), 10001);
    EXPECT_EQ(Number("b1"), 16000);
    // File browse controls take ids in steps of two, 16000 and then 16002, where edit controls go
    // up by one.
    EXPECT_EQ(Number("b2"), 16002);
    ASSERT_NE(FindMacroForm(1), nullptr);
    EXPECT_EQ(FindMacroForm(1)->title, "");
    EXPECT_EQ(FindMacroForm(2)->controls.size(), 4u);
}

TEST_F(FormBodiesTest, FormPropertiesAndAddKeywords)
{
    // The add keywords take the form id before the control's own parameters. No form has the id
    // 99, so $none changes from -1 to 0, and the macro goes on without an error.
    Run(Wrap("SETGLOBAL $f = 0\nSETGLOBAL $c = 0\nSETGLOBAL $none = -1\nSTRSET $s, \"seed\"\n"
             "DEFINEFORM\nFORMID $f\nTITLE \"Pick\"\nMARGIN 0.25\nEND\n"
             "ADDEDITCONTROL $f,$c,1,1,2,0.3,$s\nADDEDITCONTROL 99,$none,1,1,2,0.3,$s\n"));
    EXPECT_EQ(LastMacroErrorMessage(), "");
    const CMacroForm* f = FindMacroForm(static_cast<int>(Number("f")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Pick");
    // MARGIN is given in form units but kept in pixels, so the expected value goes through the
    // same conversion.
    EXPECT_EQ(f->marginX, FormUnitsToPixelsX(0.25));
    EXPECT_EQ(Number("c"), 10000);
    EXPECT_EQ(Number("none"), 0);
    ASSERT_EQ(f->controls.size(), 1u);
    EXPECT_EQ(f->controls[0]->text, "seed");
}

TEST_F(FormBodiesTest, OkWritesEveryControlsValue)
{
    // Window ids of the first form: edit 10000, multi-line 15000, drop list 11000, list 12000,
    // buttons 13000/13001, check box 17000, radios 18000-18002.
    tagFORMANSWER a;
    // Answers are keyed by window id, and positions count from 0 while macro arrays and choices
    // count from 1. The drop list's "3" thus becomes $dv = 4, the list's "0,2" sets $lv(1) and
    // $lv(3), and the radio's "2" becomes $rv = 3.
    a.texts = {{10000, "typed"}, {15000, "a\r\n\r\nc"}, {11000, "3"}, {12000, "0,2"},
               {17000, "1"},     {18000, "2"}};
    // Set before the run, because OPENFORM asks for its answer while the macro is running.
    ScriptMacroFormAnswer(a);
    // $lv begins with elements 2 and 4 set, the very ones the answer does not select, so the test
    // sees old flags cleared as well as new ones set. After OPENFORM the locals are copied to
    // globals, where the checks can read them.
    Run(Wrap("SETGLOBAL $st = -1\nSTRSETGLOBAL $e, \"\"\nSTRSETGLOBAL $m1, \"\"\nSTRSETGLOBAL $m2, \"\"\nSTRSETGLOBAL $m3, \"\"\n"
             "SETGLOBAL $d = 0\nSETGLOBAL $l = 0\nSETGLOBAL $ok = 0\nSETGLOBAL $no = 0\nSETGLOBAL $k = 0\n"
             "SETGLOBAL $r = 0\nSETGLOBAL $l1 = 0\nSETGLOBAL $l3 = 0\n"
             "STRSET $s, \"\"\nSTRARRAY $ml(3)\nSTRARRAY $items(4)\nSTRSET $items(1), \"a\"\nSTRSET $items(2), \"b\"\n"
             "STRSET $items(3), \"c\"\nSTRSET $items(4), \"d\"\nSET $dv = 2\nARRAY $lv(4)\nSET $lv(2) = 1\nSET $lv(4) = 1\n"
             "SET $bv = 0\nSET $bw = 0\nSET $kv = 0\nSET $rv = 3\nSTRARRAY $labels(3)\n"
             "DEFINEFORM\nFORMID $f\nEDITCONTROL $c,1,1,2,0.3,$s\nMULTILINEEDITCONTROL $c,1,2,2,1,$ml\n"
             "DROPLISTCONTROL $c,1,3,2,0.3,$items,$dv\nLISTCONTROL $c,1,4,2,1,$items,$lv\n"
             "BUTTONCONTROL $c,1,5,1,0.3,\"OK\",$bv\nBUTTONCONTROL $c,2,5,1,0.3,\"Other\",$bw\n"
             "CHECKBOXCONTROL $c,1,6,2,0.3,\"Check\",$kv\nRADIOBUTTONCONTROLS $c,1,7,4,1,3,$labels,$rv\n"
             "STATICTEXT $c,1,8,2,0.3,\"Note\",0\nEND\n"
             "SET $$STATUS = 7\nOPENFORM $f\nSET $st = $$STATUS\nSTRSET $e, $s\nSTRSET $m1, $ml(1)\nSTRSET $m2, $ml(2)\n"
             "STRSET $m3, $ml(3)\nSET $d = $dv\nSET $l1 = $lv(1)\nSET $l3 = $lv(3)\nSET $l = $lv(2) + $lv(4)\n"
             "SET $ok = $bv\nSET $no = $bw\nSET $k = $kv\nSET $r = $rv\n"));
    EXPECT_EQ(LastMacroErrorMessage(), "");
    EXPECT_EQ(Number("st"), 7);  // left as it was after OK
    EXPECT_EQ(Text("e"), "typed");
    EXPECT_EQ(Text("m1"), "a");
    // The answer has a blank line between "a" and "c". It is dropped, so "c" lands in the second
    // element and the third is left empty.
    EXPECT_EQ(Text("m2"), "c");
    EXPECT_EQ(Text("m3"), "");
    EXPECT_EQ(Number("d"), 4);
    EXPECT_EQ(Number("l1"), 1);
    EXPECT_EQ(Number("l3"), 1);
    // The sum of $lv(2) and $lv(4), which were both 1 before the form was shown; 0 means both were
    // cleared.
    EXPECT_EQ(Number("l"), 0);
    EXPECT_EQ(Number("ok"), 1);  // Enter: the first button
    EXPECT_EQ(Number("no"), 0);
    EXPECT_EQ(Number("k"), 1);
    EXPECT_EQ(Number("r"), 3);
}

// The opposite direction to the OK test: the variables' values at definition time become the
// controls' starting state, with no form opened.
TEST_F(FormBodiesTest, DefinitionReadsTheVariablesItIsGiven)
{
    Run(Wrap("SET $dv = 2\nARRAY $lv(4)\nSET $lv(2) = 1\nSET $lv(4) = 1\nSTRARRAY $items(4)\nSET $kv = 1\n"
             "DEFINEFORM\nDROPLISTCONTROL $c,1,3,2,0.3,$items,$dv\nLISTCONTROL $c,1,4,2,1,$items,$lv\n"
             "CHECKBOXCONTROL $c,1,6,2,0.3,\"Check\",$kv\nEND\n"));
    EXPECT_EQ(LastMacroErrorMessage(), "");
    const CMacroForm* f = GetLastMacroForm();
    ASSERT_EQ(f->controls.size(), 3u);
    // $dv is 2 and counts from 1, so the control holds position 1.
    EXPECT_EQ(f->controls[0]->selected, 1);  // the second item
    // The flags set in $lv(2) and $lv(4) become the positions 1 and 3, counted from 0.
    EXPECT_EQ(f->controls[1]->selectedPositions, (std::vector<int>{1, 3}));
    EXPECT_FALSE(f->controls[1]->singleSelection);
    EXPECT_TRUE(f->controls[2]->checked);
}

TEST_F(FormBodiesTest, CancelAndUnknownIdsWriteNothing)
{
    // A cancelled form and a form id that does not exist must look the same to the macro: status 0
    // and no variable written. Restart gives each round a fresh start.
    for (const char* open : {"OPENFORM $f", "OPENFORM 77"}) {
        Restart();
        // The leading false is the cancel. The answer still carries "typed", so a write that
        // ignored the cancel would show in $e.
        ScriptMacroFormAnswer({false, {{10000, "typed"}}, 0});
        Run(Wrap(std::string("SETGLOBAL $st = -1\nSTRSETGLOBAL $e, \"\"\nSTRSET $s, \"kept\"\nDEFINEFORM\nFORMID $f\n"
                             "EDITCONTROL $c,1,1,2,0.3,$s\nEND\nSET $$STATUS = 5\n") +
                 open + "\nSET $st = $$STATUS\nSTRSET $e, $s\n"));
        EXPECT_EQ(LastMacroErrorMessage(), "");
        // The status was 5 before OPENFORM, so the 0 is written by it; after OK the status is left
        // alone, which is how a macro tells the two apart.
        EXPECT_EQ(Number("st"), 0) << open;
        EXPECT_EQ(Text("e"), "kept") << open;
    }
}

TEST_F(FormBodiesTest, ALaterRunCannotWriteTheDefiningRunsVariables)
{
    // $s is local to Define and gone when Open runs, yet the form still refers to it. Open makes
    // two string variables of its own, so a write through the old reference would have something
    // to damage.
    LoadMacroText("MACRO Define\nSETGLOBAL $f = 0\nSTRSET $s, \"x\"\nDEFINEFORM\nFORMID $f\n"
                  "EDITCONTROL $c,1,1,2,0.3,$s\nEND\nENDMACRO\n"
                  "MACRO Open\nSTRSET $other, \"mine\"\nSTRSET $more, \"mine\"\nOPENFORM $f\nENDMACRO\n",
                  m_folder / "test.mac");
    ASSERT_EQ(RunMacroByName("Define"), 1);
    ASSERT_EQ(LastMacroError(), 0);
    ScriptMacroFormAnswer({true, {{10000, "typed"}}, 0});
    // The call returns 1 although the macro stops on an error, so the outcome has to be read from
    // the error message.
    ASSERT_EQ(RunMacroByName("Open"), 1);
    EXPECT_NE(LastMacroErrorMessage().find("OpenForm - edit control references invalid variable"), std::string::npos)
        << LastMacroErrorMessage();
}

// The counterpart of the test above: $k is global, so the form can still write it from another
// macro's run.
TEST_F(FormBodiesTest, GlobalVariablesOutliveTheDefiningRun)
{
    LoadMacroText("MACRO Define\nSETGLOBAL $f = 0\nSETGLOBAL $k = 0\nDEFINEFORM\nFORMID $f\n"
                  "CHECKBOXCONTROL $c,1,1,2,0.3,\"Check\",$k\nEND\nENDMACRO\n"
                  "MACRO Open\nOPENFORM $f\nENDMACRO\n",
                  m_folder / "test.mac");
    ASSERT_EQ(RunMacroByName("Define"), 1);
    ScriptMacroFormAnswer({true, {{17000, "1"}}, 0});
    ASSERT_EQ(RunMacroByName("Open"), 1);
    EXPECT_EQ(LastMacroErrorMessage(), "");
    EXPECT_EQ(Number("k"), 1);
}

TEST_F(FormBodiesTest, MultipleFilesFillTheArrayAndTheFolder)
{
    // One answer holds both names; it is split at the semicolon, and the space after it is not
    // part of the second name.
    ScriptMacroFormAnswer({true, {{16000, "a.txt; b.txt"}}, 0});
    Run(Wrap("STRSETGLOBAL $n1, \"\"\nSTRSETGLOBAL $n2, \"\"\nSTRSETGLOBAL $n3, \"?\"\nSTRSETGLOBAL $dir, \"\"\n"
             "STRARRAY $names(3)\nSTRSET $folder, \"\"\nDEFINEFORM\nFORMID $f\n"
             "FILEBROWSECONTROL $c,1,1,3,0.3,\"Open\",\"/data\",\"\",\"txt\",\"*.txt\",2,$names,$folder\nEND\n"
             "OPENFORM $f\nSTRSET $n1, $names(1)\nSTRSET $n2, $names(2)\nSTRSET $n3, $names(3)\nSTRSET $dir, $folder\n"));
    EXPECT_EQ(LastMacroErrorMessage(), "");
    EXPECT_EQ(Text("n1"), "a.txt");
    EXPECT_EQ(Text("n2"), "b.txt");
    // $n3 started as "?", so the empty text was really copied from the unused third element.
    EXPECT_EQ(Text("n3"), "");
    // The answer names no folder, so $folder receives the starting folder given in the control's
    // line.
    EXPECT_EQ(Text("dir"), "/data");
}

TEST_F(FormBodiesTest, AListPositionPastTheArrayWritesNoOtherVariable)
{
    // The list shows four items but $lv has only two elements. Position 1 goes to $lv(2); position
    // 3 would be $lv(4), which does not exist, and is dropped without an error. $next is created
    // right after the array, where a write past its end could be seen.
    ScriptMacroFormAnswer({true, {{12000, "1,3"}}, 0});
    Run(Wrap("SETGLOBAL $a1 = -1\nSETGLOBAL $a2 = -1\nSETGLOBAL $after = -1\nSTRARRAY $items(4)\nARRAY $lv(2)\n"
             "SET $next = 7\nDEFINEFORM\nFORMID $f\nLISTCONTROL $c,1,1,2,1,$items,$lv\nEND\nOPENFORM $f\n"
             "SET $a1 = $lv(1)\nSET $a2 = $lv(2)\nSET $after = $next\n"));
    EXPECT_EQ(LastMacroErrorMessage(), "");
    EXPECT_EQ(Number("a1"), 0);
    EXPECT_EQ(Number("a2"), 1);
    EXPECT_EQ(Number("after"), 7);
}

TEST_F(FormBodiesTest, TheManualsExampleRuns)
{
    // The button has no scripted text, yet $ok ends as 1, since OK counts as pressing the form's
    // first button. "3" gives $size = 4 and "1" gives $side = 2.
    ScriptMacroFormAnswer({true, {{10000, "Left"}, {11000, "3"}, {18000, "1"}}, 0});
    Run(Wrap("STRSETGLOBAL $n, \"\"\nSETGLOBAL $s = 0\nSETGLOBAL $r = 0\nSETGLOBAL $o = 0\n"
             "STRSET $name, \"\"\nSET $size = 2\nSET $side = 1\nSET $ok = 0\nSTRARRAY $sizes(4)\n"
             "STRARRAY $choices(3)\nDEFINEFORM\n\tFORMID $form\n\tTITLE \"Panel\"\n\tMARGIN 0.25\n"
             "\tEDITCONTROL $c, 1, 1, 3, 0.3, $name\n\tDROPLISTCONTROL $c, 1, 1.5, 3, 0.3, $sizes, $size\n"
             "\tRADIOBUTTONCONTROLS $c, 1, 2, 4, 1, 3, $choices, $side, 0, 1\n"
             "\tBUTTONCONTROL $c, 1, 3.5, 1, 0.3, \"OK\", $ok\nEND\nOPENFORM $form\n"
             "STRSET $n, $name\nSET $s = $size\nSET $r = $side\nSET $o = $ok\n"));
    EXPECT_EQ(LastMacroErrorMessage(), "");
    EXPECT_EQ(Text("n"), "Left");
    EXPECT_EQ(Number("s"), 4);
    EXPECT_EQ(Number("r"), 2);
    EXPECT_EQ(Number("o"), 1);
}

TEST_F(FormBodiesTest, DeleteAndHideControls)
{
    // Hiding keeps the control in the form and only changes its state, while deleting takes it
    // out. Deleting from form 99, which does not exist, is passed over without an error.
    Run(Wrap("SETGLOBAL $a = 0\nSETGLOBAL $b = 0\nSTRSET $s, \"\"\nDEFINEFORM\nFORMID $f\n"
             "EDITCONTROL $a,1,1,2,0.3,$s\nEDITCONTROL $b,1,2,2,0.3,$s\nEND\n"
             "HIDECONTROL $f,$b,$$YES\nDELETECONTROL $f,$a\nDELETECONTROL 99,$a\n"));
    EXPECT_EQ(LastMacroErrorMessage(), "");
    const CMacroForm* f = GetLastMacroForm();
    ASSERT_EQ(f->controls.size(), 1u);
    // The control that is left keeps its id; deleting the first one does not renumber the others.
    EXPECT_EQ(f->controls[0]->id, 10001);
    EXPECT_EQ(f->controls[0]->show, kFormHidden);
}

TEST_F(FormBodiesTest, MalformedLinesStopWithTheirMessage)
{
    // Put in front of every case, so that a line can name a variable of the wrong kind or an array
    // of the wrong size and fail for that reason, not because the variable is missing.
    const std::string arrays = "STRSET $s, \"\"\nSET $n = 0\nSTRARRAY $two(2)\nSTRARRAY $one(1)\nARRAY $na(2)\n";
    struct Case {
        const char* line;
        const char* message;
    };
    // The texts are matched literally, so a change of wording breaks its case. The add keywords
    // count parameters one higher, as the form id comes first: the edit text is parameter 6 inside
    // DEFINEFORM and 7 in ADDEDITCONTROL. The least number of radio buttons differs too: two in a
    // definition, one when added.
    const Case cases[] = {
        {"DEFINEFORM\nFORMID 3\nEND\n", "DefineForm - FormId parameter must be a variable"},
        {"DEFINEFORM\nFORMID $a,$b\nEND\n", "DefineForm - FormId has an invalid parameter list"},
        {"DEFINEFORM\nTITLE \"a\",\"b\"\nEND\n", "DefineForm - Title has an invalid parameter list"},
        {"DEFINEFORM\nMARGIN\nEND\n", "DefineForm - Margin has an invalid parameter list"},
        {"DEFINEFORM\nRADIOBUTTONCONTROLS $c,1,1,4,1,1,$two,$n\nEND\n",
         "RadioButtonControl - button count must be 2 or more"},
        {"DEFINEFORM\nRADIOBUTTONCONTROLS $c,1,1,4,1,2,$one,$n\nEND\n",
         "RadioButtonControl - label string array must be at least as large as the number of buttons"},
        {"DEFINEFORM\nRADIOBUTTONCONTROLS $c,1,1,4,1,2,$two\nEND\n", "RadioButtonControl - invalid parameter list"},
        {"DEFINEFORM\nRADIOBUTTONCONTROLS $c,1,1,0.1,0.1,2,$two,$n,0,1\nEND\n",
         "RadioButtonControl - 2 buttons do not fit in the group's size"},
        {"ADDRADIOBUTTONCONTROLS 1,$c,1,1,4,1,0,$two,$n\n",
         "AddRadioButtonControl - button count must be greater than 0"},
        {"DEFINEFORM\nEDITCONTROL $c,1,1,2,0.3,$n\nEND\n", "EditControl - parameter 6 must be a string variable"},
        {"ADDEDITCONTROL 1,$c,1,1,2,0.3,$n\n", "AddEditControl - parameter 7 must be a string variable"},
        {"DEFINEFORM\nEDITCONTROL 5,1,1,2,0.3,$s\nEND\n", "EditControl - invalid control id variable"},
        {"DEFINEFORM\nDROPLISTCONTROL $c,1,1,2,0.3,$s,$n\nEND\n", "DropListControl - invalid string array"},
        {"DEFINEFORM\nLISTCONTROL $c,1,1,2,0.3,$two,$n\nEND\n", "ListControl - invalid integer array"},
        {"ADDLISTCONTROL 1,$c,1,1,2,0.3,$two,$n\n", "AddListControl - parameter 8 must be a svariable"},
        {"DEFINEFORM\nCHECKBOXCONTROL $c,1,1,2,0.3,\"x\",$s\nEND\n",
         "AddCheckBoxControl - parameter 7 must be a numeric variable"},
        {"DEFINEFORM\nFILEBROWSECONTROL $c,1,1,3,0.3,\"t\",\"\",\"\",\"\",\"\",2,$s,$s\nEND\n",
         "FileBrowseControl - parameter 12 must be a string array variable"},
        {"DEFINEFORM\nMULTILINEEDITCONTROL $c,1,1,2,1,$one\nEND\nOPENFORM 1\n",
         "OpenForm - multi-line edit control - string array too small for number of strings"},
        {"OPENFORM 1,2\n", "OpenForm - invalid parameter list"},
        {"HIDECONTROL 1,2\n", "HideControl - invalid parameter list"},
        {"DELETECONTROL 1\n", "DeleteControl - invalid parameter list"},
    };
    for (const Case& c : cases) {
        // Some cases name form 1 by number, so numbering has to begin again for each case.
        Restart();
        // Needed only by the case that opens its form: "a\r\nb" is two strings for the one element
        // of $one. The other cases stop before a form is shown.
        ScriptMacroFormAnswer({true, {{15000, "a\r\nb"}}, 0});
        Run(Wrap(arrays + c.line));
        EXPECT_NE(LastMacroErrorMessage().find(c.message), std::string::npos)
            << c.line << " gave: " << LastMacroErrorMessage();
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << c.line;
    }
}

}  // namespace
