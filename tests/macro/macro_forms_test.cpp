// The form model: ids, geometry, reading windows back and the dialog's layout.
#include <gtest/gtest.h>

#include "core/Session.h"
#include "macro/MacroForms.h"

namespace {

class MacroFormsTest : public ::testing::Test {
protected:
    // Forms belong to the session, and the reset makes numbering start at 1 again. Tests that
    // expect fixed form ids rely on it.
    void SetUp() override { ResetSession(); }
    void TearDown() override { ResetSession(); }
    static tagFORMPLACE At(double x, double y, double w, double h) { return {x, y, w, h, -1}; }
};

TEST_F(MacroFormsTest, FormsAreNumberedInOrderOfCreation)
{
    EXPECT_EQ(CreateMacroForm(), 1);
    EXPECT_EQ(CreateMacroForm(), 2);
    EXPECT_EQ(GetLastMacroForm()->id, 2);
    EXPECT_NE(FindMacroForm(1), nullptr);
    EXPECT_EQ(FindMacroForm(3), nullptr);
}

TEST_F(MacroFormsTest, ControlIdsFollowTheirKindsRanges)
{
    CMacroForm* f = FindMacroForm(CreateMacroForm());
    EXPECT_EQ(AddFormEdit(f, At(0, 0, 1, 0.3), ""), 10000);
    EXPECT_EQ(AddFormEdit(f, At(0, 0.5, 1, 0.3), ""), 10001);
    // A file browser uses two ids, one for its field and one for its browse button, so the next
    // one starts at 16002. A radio group uses one id for each button, which moves the second group
    // to 18003.
    EXPECT_EQ(AddFormFileBrowser(f, At(0, 1, 2, 0.3), {}), 16000);
    EXPECT_EQ(AddFormFileBrowser(f, At(0, 1.5, 2, 0.3), {}), 16002);
    EXPECT_EQ(AddFormButton(f, At(0, 2, 1, 0.3), "OK"), 13000);
    EXPECT_EQ(AddFormRadioButtons(f, At(0, 3, 4, 1), 3, {"a", "b", "c"}, false, false), 18000);
    EXPECT_EQ(AddFormRadioButtons(f, At(0, 4, 4, 1), 2, {"a", "b"}, false, false), 18003);
    // Ids start far above 0, which leaves 0 free to mean that no control was added, here for want
    // of a form.
    EXPECT_EQ(AddFormEdit(nullptr, At(0, 0, 1, 1), ""), 0);
}

TEST_F(MacroFormsTest, AKindsRangeIsBounded)
{
    struct Case {
        int kind;
        int fits;  // controls of the kind that fit in one form
    };
    for (const Case c : {Case{kFormEdit, 1000}, Case{kFormFileBrowser, 500}}) {
        ResetSession();
        CMacroForm* f = FindMacroForm(CreateMacroForm());
        const auto add = [&] {
            return c.kind == kFormEdit ? AddFormEdit(f, At(0, 0, 1, 1), "") : AddFormFileBrowser(f, At(0, 0, 2, 1), {});
        };
        int last = 0;
        for (int i = 0; i < c.fits; ++i)
            last = add();
        // The last edit takes the final id of its range. The last browser starts one id earlier
        // because it needs two: 500 browsers from 16000 on end with 16998 and 16999.
        EXPECT_EQ(last, FirstFormWindowId(c.kind) + kFormIdsPerKind - (c.kind == kFormFileBrowser ? 2 : 1));
        EXPECT_EQ(add(), 0) << c.kind;
        // The refused control must not stay behind in the form either.
        EXPECT_EQ(f->controls.size(), static_cast<size_t>(c.fits));
    }
}

TEST_F(MacroFormsTest, RadioButtonsShareTheGroupsSpan)
{
    const auto h = RadioButtonRects({0, 0, 300, 20}, 3, true);
    ASSERT_EQ(h.size(), 3u);
    // Each of the 3 buttons has a share of 300 / 3 = 100 pixels. It is drawn 90 wide and the next
    // starts 95 further on, which leaves 5 between buttons and 20 unused at the end.
    const int spans[3][2] = {{0, 90}, {95, 185}, {190, 280}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h[i].left, spans[i][0]);
        EXPECT_EQ(h[i].right, spans[i][1]);
        EXPECT_EQ(h[i].top, 0);
        EXPECT_EQ(h[i].bottom, 20);
    }
    // The same division applied to the height: 300 pixels from 100 on put the second button at 100
    // + 95 = 195 and its end at 285.
    const auto v = RadioButtonRects({10, 100, 50, 400}, 3, false);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].top, 195);
    EXPECT_EQ(v[1].bottom, 285);
    EXPECT_EQ(v[1].left, 10);
    EXPECT_EQ(v[1].right, 50);
}

TEST_F(MacroFormsTest, RadioGroupWithoutRoomForItsButtonsIsRefused)
{
    // 2 buttons in 22 pixels leave a step of 1; in 20 pixels a step of 0.
    EXPECT_EQ(RadioButtonRects({0, 0, 22, 10}, 2, true).size(), 2u);
    EXPECT_TRUE(RadioButtonRects({0, 0, 20, 10}, 2, true).empty());
    EXPECT_TRUE(RadioButtonRects({0, 0, 300, 10}, 0, true).empty());
    CMacroForm* f = FindMacroForm(CreateMacroForm());
    // 0.1 units are 7.68 pixels, rounded to 8, which cannot hold 8 buttons. The group is refused
    // as a whole with id 0, and no control is left in the form.
    EXPECT_EQ(AddFormRadioButtons(f, At(0, 0, 0.1, 0.1), 8, std::vector<std::string>(8, "x"), false, true), 0);
    EXPECT_TRUE(f->controls.empty());
}

TEST_F(MacroFormsTest, FormUnitsRoundHalfAwayFromZero)
{
    // 0.8 of 96 pixels per inch: 76.8 pixels a unit.
    EXPECT_EQ(FormUnitsToPixelsX(1), 77);
    EXPECT_EQ(FormUnitsToPixelsX(-1), -77);
    // 0.25 * 76.8 = 19.2 goes down to 19, while 76.8 above goes up to 77.
    EXPECT_EQ(FormUnitsToPixelsY(0.25), 19);
    EXPECT_EQ(FormUnitsToPixelsX(0), 0);
}

TEST_F(MacroFormsTest, FileBrowserSplitsItsRectangle)
{
    CMacroForm* f = FindMacroForm(CreateMacroForm());
    AddFormFileBrowser(f, At(1, 1, 3, 0.5), {});
    const CFormControl& c = *f->controls[0];
    EXPECT_EQ(c.rect.left, FormUnitsToPixelsX(1));
    // Position and size are rounded separately and then added: 77 + 191 = 268 for the field. The
    // button runs from 269 to 77 + 230 = 307, so the two do not overlap.
    EXPECT_EQ(c.rect.right, FormUnitsToPixelsX(1) + FormUnitsToPixelsX(3 - 0.51));
    EXPECT_EQ(c.browseRect.left, FormUnitsToPixelsX(3.5));
    EXPECT_EQ(c.browseRect.right, FormUnitsToPixelsX(1) + FormUnitsToPixelsX(3));
    EXPECT_EQ(c.IdCount(), 2);
}

TEST_F(MacroFormsTest, FileBrowserTexts)
{
    CFormControl c;
    c.kind = kFormFileBrowser;
    c.folder = "/d";
    c.fileNames = {"a.txt", "b.txt", "c.txt"};
    EXPECT_EQ(c.DisplayText(), "a.txt; b.txt; c.txt");
    // The field shows all chosen files, but the result handed on is the first one alone.
    EXPECT_EQ(c.ResultText(), "a.txt");
    // The folder flag takes precedence over the file names, which are still set here. Once it is
    // cleared and the names are gone, the folder is not used as a substitute.
    c.dialogFlags = kFormBrowseFolder;
    EXPECT_EQ(c.DisplayText(), "/d");
    EXPECT_EQ(c.ResultText(), "/d");
    c.dialogFlags = 0;
    c.fileNames.clear();
    EXPECT_EQ(c.DisplayText(), "");
    EXPECT_EQ(c.ResultText(), "");
}

TEST_F(MacroFormsTest, WindowsReadBack)
{
    struct Case {
        int kind;
        const char* text;
        std::vector<std::string> lines;  // after reading (multi-line)
        int selected;  // drop list, radio
    };
    // Empty lines of a multi-line edit are dropped. A drop list with no match gives -1, whereas a
    // radio group falls back to button 0 when the number is outside its 3 buttons.
    const Case cases[] = {
        {kFormMultiLineEdit, "a\r\n\r\nc", {"a", "c"}, -1},
        {kFormMultiLineEdit, "", {}, -1},
        {kFormDropList, "3", {"0", "1", "2", "3"}, 3},
        {kFormDropList, "4", {"0", "1", "2", "3"}, -1},
        {kFormRadio, "2", {}, 2},
        {kFormRadio, "7", {}, 0},
    };
    for (const Case& k : cases) {
        CFormControl c;
        c.kind = k.kind;
        c.buttonCount = 3;
        // For a drop list the lines are input and must exist before reading; for a multi-line edit
        // they are the expected outcome, so they are not filled in beforehand.
        if (k.kind == kFormDropList)
            c.lines = k.lines;
        ReadBackFormText(c, k.text);
        if (k.kind == kFormMultiLineEdit)
            EXPECT_EQ(c.lines, k.lines) << k.text;
        else
            EXPECT_EQ(c.selected, k.selected) << k.kind << " " << k.text;
    }
    CFormControl list;
    list.kind = kFormList;
    list.lines = {"a", "b", "c", "d"};
    ReadBackFormText(list, "3,1,9");
    // Positions come back in ascending order, and 9 is dropped because the list has four entries.
    EXPECT_EQ(list.selectedPositions, (std::vector<int>{1, 3}));
    list.singleSelection = true;
    ReadBackFormText(list, "3,1");
    // Single selection keeps position 1 although 3 was written first, and the positions of the
    // earlier reading are replaced.
    EXPECT_EQ(list.selectedPositions, (std::vector<int>{1}));
}

TEST_F(MacroFormsTest, MarginsPlaceTheControlsInsideTheClientArea)
{
    CMacroForm* f = FindMacroForm(CreateMacroForm());
    f->SetMargin(0.25);
    AddFormEdit(f, At(1, 1, 2, 0.3), "");
    AddFormButton(f, At(1, 2, 1, 0.3), "OK");
    f->controls[1]->show = kFormHidden;  // hidden controls still count
    const tagFORMLAYOUT l = LayOutMacroForm(*f, 8, 30);
    ASSERT_TRUE(l.margins);
    EXPECT_EQ(l.windows[0][0].left, FormUnitsToPixelsX(0.25));
    EXPECT_EQ(l.windows[0][0].top, FormUnitsToPixelsY(0.25));
    // The box around all controls, in pixels: x from 77 to 77 + 154 gives 154, y from 77 to 154 +
    // 23 gives 100. The bottom edge comes from the hidden button. With margins of 19 the outer
    // size is 192 by 168, the 30 for the caption included.
    const int uw = FormUnitsToPixelsX(1) + FormUnitsToPixelsX(2) - FormUnitsToPixelsX(1);
    const int uh = FormUnitsToPixelsY(2) + FormUnitsToPixelsY(0.3) - FormUnitsToPixelsY(1);
    EXPECT_EQ(l.outerWidth, 2 * FormUnitsToPixelsX(0.25) + uw);
    EXPECT_EQ(l.outerHeight, 30 + 2 * FormUnitsToPixelsY(0.25) + uh);

    f->marginY = 0;  // both margins or none
    const tagFORMLAYOUT sized = LayOutMacroForm(*f, 8, 30);
    EXPECT_FALSE(sized.margins);
    // -1 means that no width was worked out from the controls, which then keep their own
    // positions.
    EXPECT_EQ(sized.outerWidth, -1);
    EXPECT_EQ(sized.windows[0][0].left, FormUnitsToPixelsX(1));
}

TEST_F(MacroFormsTest, ControlsAreDeletedAndHiddenById)
{
    CMacroForm* f = FindMacroForm(CreateMacroForm());
    const int a = AddFormEdit(f, At(0, 0, 1, 1), "");
    const int b = AddFormStaticText(f, At(0, 1, 1, 1), "t", false);
    EXPECT_TRUE(HideFormControl(f->id, b, true));
    EXPECT_EQ(f->FindControl(b)->show, kFormHidden);
    EXPECT_TRUE(HideFormControl(f->id, b, false));
    EXPECT_EQ(f->FindControl(b)->show, kFormShown);
    EXPECT_FALSE(HideFormControl(f->id + 1, b, true));
    EXPECT_FALSE(HideFormControl(f->id, 4242, true));
    EXPECT_TRUE(f->DeleteControl(a));
    EXPECT_FALSE(f->DeleteControl(a));
    EXPECT_EQ(f->controls.size(), 1u);
}

TEST_F(MacroFormsTest, EnterPressesTheFirstButtonUnscriptedCancels)
{
    CMacroForm* f = FindMacroForm(CreateMacroForm());
    const int ok = AddFormButton(f, At(0, 0, 1, 1), "OK");
    const int other = AddFormButton(f, At(2, 0, 1, 1), "Other");
    // The empty answer accepts the form without naming a button, and the first button counts as
    // pressed.
    ScriptMacroFormAnswer({});
    ASSERT_TRUE(RunMacroForm(f->id));
    EXPECT_TRUE(f->FindControl(ok)->pressed);
    EXPECT_FALSE(f->FindControl(other)->pressed);

    ScriptMacroFormAnswer({true, {}, other});
    ASSERT_TRUE(RunMacroForm(f->id));
    // Each run starts with fresh pressed marks; the OK of the run before must not linger.
    EXPECT_FALSE(f->FindControl(ok)->pressed);
    EXPECT_TRUE(f->FindControl(other)->pressed);

    EXPECT_FALSE(RunMacroForm(f->id));  // nothing scripted: Cancel
    EXPECT_FALSE(RunMacroForm(f->id + 1));
    // The cancelled run is recorded as shown too; the call with an unknown form id is not.
    EXPECT_EQ(ShownMacroForms(), (std::vector<int>{1, 1, 1}));
}

}  // namespace
