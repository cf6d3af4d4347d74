// "Select Converter" for aperture-list files: its rows, the row a value selects, the value a row
// gives, and a new converter taken at once.
#include <gtest/gtest.h>

#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/convert/SelectConverter.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks that filling the dialog turns the shared converter list in Options() into rows, and that
// values and rows map to each other in both directions. Fill builds the rows and picks one from
// the constructor's value, and Ok turns the picked row back into a value. The four entries cover a
// named converter, an executable, an entry with an empty name and another named one.
class SelectApConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        Options().apConverters = {
            {"Metric list 2", "metric.acr", 3}, {"-executable-", "conv.exe", 1}, {"", "slot.acr", 0}, {"Other 1", "o.acr", 0}};
    }
    void TearDown() override
    {
        Options().apConverters.clear();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"select-ap-converter"};
};

TEST_F(SelectApConverterTest, RowsAndTheRowEachValueSelects)
{
    // Entry 2 has an empty name and gets no row, so value 3 lands on row 3 behind the built-in
    // row. Value 99 is past the list and falls back to row 0, while -1 picks the first converter.
    const struct {
        int value;
        int row;
    } cases[] = {{-2, 0}, {-1, 1}, {0, 1}, {1, 2}, {3, 3}, {99, 0}};
    for (const auto& c : cases) {
        CSelectApConverter d("list.apr", c.value);
        d.Fill();
        EXPECT_EQ(d.rows, (std::vector<std::string>{"Pradelix", "Metric list 2", "conv.exe", "Other 1"}));
        EXPECT_EQ(d.row, c.row) << c.value;
    }
}

TEST_F(SelectApConverterTest, TheRowGivesItsConverterIndex)
{
    const struct {
        int row;
        int value;
    } cases[] = {{0, -2}, {1, 0}, {2, 1}, {3, 3}};
    for (const auto& c : cases) {
        CSelectApConverter d("list.apr", -2);
        d.Fill();
        d.row = c.row;
        d.Ok();
        EXPECT_EQ(d.selection, c.value) << c.row;
    }
}

TEST_F(SelectApConverterTest, ANewConverterIsSelectedAtOnce)
{
    CSelectApConverter d("list.apr", -2);
    d.Fill();
    Options().apConverters.push_back({"new.acr", "new.acr", 1});
    d.TakeNewConverter(4);
    // Four rows plus the new one: row 4 and converter index 4 agree here because the built-in row
    // makes up for the entry without a row.
    ASSERT_EQ(d.rows.size(), 5u);
    EXPECT_EQ(d.rows[static_cast<std::size_t>(d.row)], "new.acr");
    d.Ok();
    EXPECT_EQ(d.selection, 4);
}

}  // namespace
