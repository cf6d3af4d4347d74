// The custom-aperture picker: which definitions it lists for each filter, its titles, the
// selection it returns (in list order), in-place renames and the convert tolerance.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/ConvertTolerance.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Options.h"
#include "commands/edit/CustomApPicker.h"
#include "layers/LayerFixture.h"

namespace {

// Drives COpenCustomApDialog without a window: each dialog is built over an aperture list with a
// verb, a several flag, a select-all flag and a filter, and then its rows, titles and results are
// read back. A null list means the design's list, which the fixture points at its own apertures.
// Results are read after Ok, by calling NextSelected or NextRenamed until it returns -1. They are
// indexes of definitions, not row numbers, so the tests compare them with the indexes kept in
// SetUp.
CGraphic PickerDisc(int diameter)
{
    auto* c = new tagADCIRCLE;
    c->diameter = diameter;
    return CGraphic(c);
}

class CustomApPickerTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetDesignApertureList(&Apertures());
        // PAD 0.1 inch, RING 0.2 inch, HOLE 0.05 inch; RING is used by D20.
        m_pad = Apertures().AddCustomAp("PAD", PickerDisc(254000), -1);
        m_ring = Apertures().AddCustomAp("RING", PickerDisc(508000), -1);
        m_hole = Apertures().AddCustomAp("HOLE", PickerDisc(127000), -1);
        // D20 makes RING the one definition in use, which is what separates the used and unused
        // filters in the tests.
        Apertures().SetShape(20, ApShapeCustom, 0, 0, ApTypeThruHole, m_ring);
    }
    void TearDown() override
    {
        // Withdraws the list before the base teardown, so the design pointer does not outlast the
        // fixture's apertures.
        SetDesignApertureList(nullptr);
        LayerTest::TearDown();
    }
    static std::vector<std::string> Names(const COpenCustomApDialog& d)
    {
        std::vector<std::string> out;
        for (const tagCUSTOMAPROW& r : d.Rows())
            out.push_back(r.name);
        return out;
    }
    // Reads the selection by stepping the dialog's own cursor, so it uses the result up; call it
    // once, after Ok.
    static std::vector<int> Chosen(COpenCustomApDialog& d)
    {
        std::vector<int> out;
        for (int i = d.NextSelected(); i >= 0; i = d.NextSelected())
            out.push_back(i);
        return out;
    }
    // Gives an empty text when nothing has been said, because calling back() on an empty vector is
    // undefined.
    std::string LastMessage() const
    {
        const auto messages = HeadlessUiPort().Messages();
        return messages.empty() ? std::string() : messages.back().request.text;
    }
    int m_pad = -1, m_ring = -1, m_hole = -1;
};

}  // namespace

// The verb picks the mode whatever its case, as "RENAME" and "convert" show, but the title repeats
// it as given. Rename has a title of its own, in the plural even when the several flag is false.
TEST_F(CustomApPickerTest, TitlesAndModesFollowTheVerb)
{
    struct Case {
        const char* verb;
        bool several;
        const char* title;
        bool rename, convert;
    } cases[] = {
        {"", false, "Select Custom Aperture", false, false},
        {"", true, "Select Custom Apertures", false, false},
        {"Edit", false, "Select Custom Aperture to Edit", false, false},
        {"Scale", true, "Select Custom Apertures to Scale", false, false},
        {"RENAME", false, "Rename Custom Apertures", true, false},
        {"convert", true, "Select Custom Apertures to convert", false, true},
    };
    for (const Case& c : cases) {
        COpenCustomApDialog d(nullptr, c.verb, c.several, false, 0);
        EXPECT_EQ(d.Title(), c.title) << c.verb;
        EXPECT_EQ(d.RenameMode(), c.rename) << c.verb;
        EXPECT_EQ(d.ConvertMode(), c.convert) << c.verb;
    }
    EXPECT_EQ(COpenCustomApDialog::Columns(), (std::vector<std::string>{"Custom Name", "X-Size", "Y-Size"}));
}

TEST_F(CustomApPickerTest, FiltersListUsedOrUnusedDefinitionsWithTheirSizes)
{
    COpenCustomApDialog all(nullptr, "Copy", false, false, COpenCustomApDialog::kAll);
    ASSERT_EQ(Names(all), (std::vector<std::string>{"PAD", "RING", "HOLE"}));
    EXPECT_EQ(all.Rows()[1].definition, m_ring);
    // Sizes are shown in inches with five decimals: 508000 units at 2540000 to the inch give
    // 0.20000.
    EXPECT_EQ(all.Rows()[1].width, "0.20000");
    EXPECT_EQ(all.Rows()[2].height, "0.05000");
    // Delete offers only what no D-code uses.
    COpenCustomApDialog unused(nullptr, "Delete", true, false, COpenCustomApDialog::kUnusedOnly);
    EXPECT_EQ(Names(unused), (std::vector<std::string>{"PAD", "HOLE"}));
    COpenCustomApDialog used(nullptr, "Convert", true, true, COpenCustomApDialog::kUsedOnly);
    EXPECT_EQ(Names(used), (std::vector<std::string>{"RING"}));
    // Hidden definitions are not offered.
    Apertures().GetCustomApAt(m_hole)->flags |= CCustomAp::FLAG_HIDDEN;
    COpenCustomApDialog visible(nullptr, "Save", true, false, COpenCustomApDialog::kAll);
    EXPECT_EQ(Names(visible), (std::vector<std::string>{"PAD", "RING"}));
}

TEST_F(CustomApPickerTest, AnotherListIsListedAndAnEmptyOneShowsNothing)
{
    CApertureList library(false);
    library.AddCustomAp("LIBPAD", PickerDisc(254000), -1);
    COpenCustomApDialog d(&library, "Load", true, false, 0);
    EXPECT_EQ(Names(d), (std::vector<std::string>{"LIBPAD"}));
    // The dialog refers to the caller's list itself, so that list has to outlive the dialog.
    EXPECT_EQ(&d.List(), &library);

    CApertureList empty(false);
    // Even with select-all on there is no row to select: the preview index is -1 and its aperture
    // null, yet OK succeeds and the selection is simply empty.
    COpenCustomApDialog none(&empty, "Load", true, true, 0);
    EXPECT_TRUE(none.Rows().empty());
    EXPECT_EQ(none.PreviewDefinition(), -1);
    EXPECT_EQ(none.MakePreviewAperture(), nullptr);
    ASSERT_TRUE(none.Ok());
    EXPECT_EQ(none.NextSelected(), -1);
}

TEST_F(CustomApPickerTest, SelectionStartsOnTheFirstRowAndReturnsInListOrder)
{
    COpenCustomApDialog one(nullptr, "Edit", false, false, 0);
    EXPECT_TRUE(one.IsSelected(0));
    EXPECT_EQ(one.FocusRow(), 0);
    one.SetSelected(2, true);  // a single-selection list keeps one row
    EXPECT_FALSE(one.IsSelected(0));
    ASSERT_TRUE(one.Ok());
    EXPECT_EQ(Chosen(one), (std::vector<int>{m_hole}));

    // The fourth argument opens the dialog with every row selected.
    COpenCustomApDialog allSelected(nullptr, "Scale", true, true, 0);
    ASSERT_TRUE(allSelected.Ok());
    EXPECT_EQ(Chosen(allSelected), (std::vector<int>{m_pad, m_ring, m_hole}));

    COpenCustomApDialog several(nullptr, "Scale", true, false, 0);
    // Row 0 starts out selected, so it is cleared first; the rows are then picked as 2, 0, 1 to
    // show that the order of picking does not reach the result.
    several.SetSelected(0, false);
    for (int row : {2, 0, 1})
        several.SetSelected(row, true);
    ASSERT_TRUE(several.Ok());
    EXPECT_EQ(several.NextSelected(), m_pad);
    EXPECT_EQ(several.NextSelected(), m_ring);
    EXPECT_EQ(several.NextSelected(), m_hole);
    EXPECT_EQ(several.NextSelected(), -1);

    COpenCustomApDialog nothing(nullptr, "Scale", true, false, 0);
    nothing.SetSelected(0, false);
    // OK succeeds with nothing selected, so a caller must be ready for -1 from the first
    // NextSelected.
    ASSERT_TRUE(nothing.Ok());
    EXPECT_EQ(nothing.NextSelected(), -1);
}

TEST_F(CustomApPickerTest, PreviewIsTheFocusedSelectedDefinition)
{
    COpenCustomApDialog d(nullptr, "Scale", true, false, 0);
    EXPECT_EQ(d.PreviewDefinition(), m_pad);
    d.SetSelected(1, true);
    d.SetFocusRow(1);
    EXPECT_EQ(d.PreviewDefinition(), m_ring);
    std::unique_ptr<CAperture> ap = d.MakePreviewAperture();
    ASSERT_TRUE(ap);
    EXPECT_EQ(ap->GetShapeType(), ApShapeCustom);
    EXPECT_EQ(ap->GetWidth(), 508000);
    d.SetSelected(1, false);
    // With the focused row no longer selected, the preview falls back to row 0, which still is.
    EXPECT_EQ(d.PreviewDefinition(), m_pad);
    d.SetSelected(0, false);
    EXPECT_EQ(d.PreviewDefinition(), -1);
}

TEST_F(CustomApPickerTest, RenamesTurnBlanksIntoDashesAndRefuseALeadingDigit)
{
    COpenCustomApDialog d(nullptr, "Rename", false, false, 0);
    EXPECT_FALSE(d.DoubleClickCloses());
    struct Case {
        // No value stands for an edit that was given up: it is accepted and the name stays as it
        // was.
        std::optional<std::string> text;
        bool accepted;
        const char* name;
        const char* message;
    } cases[] = {
        {std::nullopt, true, "PAD", nullptr},
        {std::string("2pad"), false, "PAD", "Numbers not allowed as first character in name."},
        {std::string("my pad"), true, "my-pad", nullptr},
        {std::string("a b c"), true, "a-b-c", nullptr},
    };
    // The cases run in order on the same row, so each starts from the name the one before left:
    // "2pad" is refused and PAD stays, then "my-pad" gives way to "a-b-c".
    for (const Case& c : cases) {
        // The count shows that an accepted edit says nothing; LastMessage alone would still return
        // the refusal of "2pad".
        const size_t before = HeadlessUiPort().Messages().size();
        EXPECT_EQ(d.EndEdit(0, c.text), c.accepted);
        EXPECT_EQ(d.Rows()[0].name, c.name);
        if (c.message)
            EXPECT_EQ(LastMessage(), c.message);
        else
            EXPECT_EQ(HeadlessUiPort().Messages().size(), before);
    }
    // OK returns every row, edited or not, and leaves the list itself to the caller.
    ASSERT_TRUE(d.Ok());
    std::string name;
    std::vector<std::pair<std::string, int>> renamed;
    for (int i = d.NextRenamed(name); i >= 0; i = d.NextRenamed(name))
        renamed.emplace_back(name, i);
    EXPECT_EQ(renamed, (std::vector<std::pair<std::string, int>>{{"a-b-c", m_pad}, {"RING", m_ring}, {"HOLE", m_hole}}));
    // The call that returns -1 at the end also empties the name, so the text must be used before
    // the next call.
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(Apertures().GetCustomApAt(m_pad)->name, "PAD");
}

TEST_F(CustomApPickerTest, ConvertToleranceIsCheckedAndStoredInHundredths)
{
    COpenCustomApDialog d(nullptr, "Convert", true, true, COpenCustomApDialog::kUsedOnly);
    EXPECT_EQ(d.ToleranceText(), "1.00");
    EXPECT_TRUE(d.IsSelected(0));
    // These cover a value below 0.1, one above 5.0, no number, an empty text and a number with
    // letters after it; the whole text has to be a number.
    for (const char* bad : {"0.05", "5.5", "abc", "", "1.5abc"}) {
        d.SetToleranceText(bad);
        EXPECT_FALSE(d.Ok()) << bad;
        EXPECT_EQ(LastMessage(), "Tolerance must be between 0.1% and 5.0%.");
    }
    // The default of -1 comes back because the refused OKs stored nothing.
    EXPECT_EQ(ProfileGetInt("Settings", "Custom to Intrinsic Tolerance", -1), -1);
    d.SetToleranceText("2.347");
    ASSERT_TRUE(d.Ok());
    // 2.347 times 100 is 234.7, stored rounded as 235; the next dialog reads that back as 2.35.
    EXPECT_EQ(ProfileGetInt("Settings", "Custom to Intrinsic Tolerance", -1), 235);
    EXPECT_EQ(Chosen(d), (std::vector<int>{m_ring}));
    COpenCustomApDialog again(nullptr, "Convert", true, true, COpenCustomApDialog::kUsedOnly);
    EXPECT_EQ(again.ToleranceText(), "2.35");
}

TEST_F(CustomApPickerTest, WithoutAWindowThePickerAnswersCancel)
{
    COpenCustomApDialog d(nullptr, "Load", true, false, 0);
    EXPECT_FALSE(d.DoModal());
    // A cancelled dialog hands out no selection.
    EXPECT_EQ(d.NextSelected(), -1);
}
