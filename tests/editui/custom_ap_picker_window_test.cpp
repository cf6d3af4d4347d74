// The custom-aperture picker on the offscreen platform: its rows and columns, the selection and
// preview following the list, a rename typed into a row, and OK refused on a bad tolerance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/Color.h"
#include "commands/edit/CustomApPicker.h"
#include "commands/edit/ui/CustomApPickerWindow.h"
#include "core/Session.h"
#include "editui/OffscreenApplication.h"
#include "platform/UiPort.h"

namespace {

// Opens the custom-aperture picker on a list of two discs and drives it as a user would, by
// selecting, renaming, entering a tolerance and closing. The dialog model is built first and the
// window on top of it; changes in the window go to the model, which is read back through
// IsSelected, NextSelected and NextRenamed. The picker finds its apertures through the design's
// aperture list, a shared pointer that the fixture sets before each test and clears afterwards.
CGraphic WindowDisc(int diameter)
{
    auto* c = new tagADCIRCLE;
    c->diameter = diameter;
    return CGraphic(c);
}

class CustomApPickerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureOffscreenApplication();
        ResetSession();
        HeadlessUiPort().Clear();
        // Index 1 is the preview's ink; an empty table is black throughout.
        CColorTable& colours = ProgramColors();
        colours.entries[1].defined = true;
        colours.entries[1].rgb = 0x00FF00;
        m_list = std::make_unique<CApertureList>(false);
        m_list->AddCustomAp("PAD", WindowDisc(254000), -1);
        m_list->AddCustomAp("RING", WindowDisc(508000), -1);
        SetDesignApertureList(m_list.get());
    }
    void TearDown() override { SetDesignApertureList(nullptr); }
    // Owned here, while the design holds only a raw pointer to it; TearDown clears that pointer
    // before this member is destroyed.
    std::unique_ptr<CApertureList> m_list;
};

// Masks out the alpha byte, so opaque black does not count as ink. One other pixel is enough, and
// a null image has no rows and gives false.
bool HasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return true;
    return false;
}

}  // namespace

TEST_F(CustomApPickerWindowTest, RowsSelectionAndPreviewFollowTheModel)
{
    // Here the third argument goes with extended selection and the fourth with a visible tolerance
    // field; the verb completes the window title.
    COpenCustomApDialog model(nullptr, "Scale", true, false, 0);
    CCustomApPickerWindow window(model);
    window.resize(480, 300);
    EXPECT_EQ(window.windowTitle(), "Select Custom Apertures to Scale");
    QTreeWidget* list = window.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(1), "X-Size");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "RING");
    // Sizes are stored at 2540000 to the inch, so 508000 / 2540000 shows as 0.20000.
    EXPECT_EQ(list->topLevelItem(1)->text(2), "0.20000");
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    // The window is not shown, so isVisible would be false for every child; isVisibleTo tells
    // whether the field would appear with its window.
    EXPECT_FALSE(window.Tolerance()->isVisibleTo(&window));
    EXPECT_TRUE(HasInk(window.Preview()->Render()));

    // Row 1 is selected before row 0 is released, so the selection is not empty in between.
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(0)->setSelected(false);
    EXPECT_FALSE(model.IsSelected(0));
    EXPECT_TRUE(model.IsSelected(1));
    list->clearSelection();
    EXPECT_TRUE(window.Preview()->Render().isNull());

    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(0)->setSelected(true);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // NextSelected steps through the selection in list order, not in the order of selecting (1,
    // then 0), and ends with -1.
    EXPECT_EQ(model.NextSelected(), 0);
    EXPECT_EQ(model.NextSelected(), 1);
    EXPECT_EQ(model.NextSelected(), -1);
}

TEST_F(CustomApPickerWindowTest, RenameEditsRowsAndKeepsARefusedName)
{
    COpenCustomApDialog model(nullptr, "rename", false, false, 0);
    CCustomApPickerWindow window(model);
    QTreeWidget* list = window.List();
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(list->topLevelItem(0)->flags() & Qt::ItemIsEditable);
    // Setting the text acts like a typed rename: the space becomes a hyphen and the row shows the
    // stored form.
    list->topLevelItem(0)->setText(0, "my pad");
    EXPECT_EQ(list->topLevelItem(0)->text(0), "my-pad");
    // A leading digit is refused with a message, and the row goes back to its old name.
    list->topLevelItem(1)->setText(0, "2ring");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "RING");
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Numbers not allowed as first character in name.");
    // A double click starts an edit instead of closing.
    window.DoubleClick();
    EXPECT_NE(window.result(), QDialog::Accepted);
    window.accept();
    std::string name;
    // Row 1 is handed out too, although its refused rename left it as RING.
    EXPECT_EQ(model.NextRenamed(name), 0);
    EXPECT_EQ(name, "my-pad");
    EXPECT_EQ(model.NextRenamed(name), 1);
    EXPECT_EQ(name, "RING");
}

TEST_F(CustomApPickerWindowTest, ConvertShowsTheToleranceAndABadOneKeepsTheWindowOpen)
{
    COpenCustomApDialog model(nullptr, "Convert", true, true, 0);
    CCustomApPickerWindow window(model);
    EXPECT_TRUE(window.Tolerance()->isVisibleTo(&window));
    EXPECT_EQ(window.ToleranceLabel()->text(), "Tolerance (%)");
    EXPECT_EQ(window.Tolerance()->text(), "1.00");
    window.Tolerance()->setText("9");
    // 9 lies outside 0.1 to 5.0, so accept reports it and returns with the window still open; the
    // same window then accepts 0.5.
    window.accept();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Tolerance must be between 0.1% and 5.0%.");
    window.Tolerance()->setText("0.5");
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The test selected nothing itself, so getting both rows shows that this picker opens with
    // both selected.
    EXPECT_EQ(model.NextSelected(), 0);
    EXPECT_EQ(model.NextSelected(), 1);
}

TEST_F(CustomApPickerWindowTest, ADoubleClickClosesAsOk)
{
    COpenCustomApDialog model(nullptr, "Edit", false, false, 0);
    CCustomApPickerWindow window(model);
    window.DoubleClick();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // Row 0 is selected from the start in a single-selection picker, so closing at once still
    // yields an aperture.
    EXPECT_EQ(model.NextSelected(), 0);
}
