// "Select Converter" for tool-list files: the rows of the tool converter list and the index a row
// gives.
#include <gtest/gtest.h>

#include "core/Session.h"
#include "io/nc/NcImportDialog.h"
#include "io/nc/SelectToolConverter.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs CSelectToolConverter without a window against the global converter list, here three entries
// of which the middle one has an empty text; Fill builds the rows, and Ok turns the chosen row
// back into an index of that list.
class SelectToolConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        ToolListConverters() = {{"Drill 1.0", "d.acr"}, {"", "broken.acr"}, {"Excellon tools 2", "e.acr"}};
    }
    void TearDown() override
    {
        ToolListConverters().clear();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"select-tool-converter"};
};

TEST_F(SelectToolConverterTest, RowsSelectionAndIndex)
{
    CSelectToolConverter d("tools.txt", 2);
    d.Fill();
    EXPECT_EQ(d.rows, (std::vector<std::string>{"Drill 1.0", "Excellon tools 2"}));
    EXPECT_EQ(d.row, 1);
    d.Ok();
    // Row 1 is list entry 2, because the entry with the empty text gets no row; using the row
    // number itself would pick that entry.
    EXPECT_EQ(d.selection, 2);
    d.row = 0;
    d.Ok();
    EXPECT_EQ(d.selection, 0);
}

TEST_F(SelectToolConverterTest, ANewConverterIsSelectedAtOnce)
{
    CSelectToolConverter d("tools.txt", 0);
    d.Fill();
    ToolListConverters().push_back({"new.acr", "new.acr"});
    // The list held three entries before the push, so 3 is the index of the added one.
    d.TakeNewConverter(3);
    EXPECT_EQ(d.rows.at(static_cast<std::size_t>(d.row)), "new.acr");
}

}  // namespace
