// The pick lists' rows: the special first row the flags choose, the layers and D-codes that pass,
// the row selected, what a chosen row stands for and what the dialog's field then shows.
#include <gtest/gtest.h>

#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "navigator/PickListRows.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks the rows that pick lists offer for layers, D-codes, tools and layer types, and the way
// back from a chosen row to a number. The builders take the current item and, for most lists, flag
// bits; they return the rows, the index of the selected row and a message for when nothing can be
// listed. ParsePickedRow works from a row's text alone, so the text format is a contract between
// both sides. This mask leaves the low six bits clear, so first-row flags such as 0x8 and 0x10 can
// be added to it.
constexpr uint64_t kEveryType = 0x2FFFFC0;

class PickListRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // Layers 1 to 3 become top layers and 4 to 6 bottom layers. The names carry the number
        // counted from 1, so index 4 is "layer5".
        for (int i = 0; i < 6; ++i) {
            m_table->GetLayer(i)->Type = i < 3 ? LT_TOP : LT_BOTTOM;
            m_table->GetLayer(i)->SetLyrName(("layer" + std::to_string(i + 1)).c_str());
        }
    }
    void TearDown() override
    {
        // The table holds a raw pointer to the aperture list, so it is destroyed before the list.
        m_table.reset();
        m_apertures.reset();
        ResetSession();
        SetDesignLayers(nullptr);
    }

    pxtest::TempFolder m_folder{"pick-list-rows"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(PickListRowsTest, TheFlagsChooseTheSpecialFirstRow)
{
    // Some flags outrank others: 0x2 alone gives "0 None", but together with 0x4 the row is "0
    // Same As Source". Likewise 0x8 replaces "0 All Layers" even when every type is asked for.
    const struct {
        uint64_t flags;
        const char* first;
    } cases[] = {
        {kEveryType, "0 All Layers"},
        {kEveryType | 0x8, "0 All Visible"},
        {kEveryType | 0x10, "0 All With Data"},
        {0x80000000ull | 0x8 | 0x10 | 0x40, "0 All Visible With Data"},
        {0x40 | 0x4 | 0x2, "0 Same As Source"},
        {0x40 | 0x2, "0 None"},
        {0x40 | 0x20000000ull, "0 New"},
        {0x40 | kPickAllVisibleNcLayers, "0 All Visible NC Layers"},
        {0x40 | kPickAllPasteLayers, "0 All Paste Layers"},
        {0x40 | 0x40000000ull, "0 All NC Layers"},
    };
    for (const auto& c : cases) {
        const PickRows rows = BuildLayerPickRows(*m_table, 0, c.flags);
        ASSERT_FALSE(rows.rows.empty()) << c.first;
        EXPECT_EQ(rows.rows[0].text, c.first);
        EXPECT_EQ(rows.rows[0].icon, kPickIconSpecial);
    }
    // With the type flag alone there is no special row: the list starts at a real layer and holds
    // just the three top layers.
    const PickRows plain = BuildLayerPickRows(*m_table, 0, 0x40);
    ASSERT_EQ(plain.rows.size(), 3u);
    EXPECT_EQ(plain.rows[0].text, "1 layer1");
}

TEST_F(PickListRowsTest, TheCurrentLayerIsSelectedAndItsRowGivesItsNumber)
{
    // The current layer is passed as an index from 0, while the row shows the number from 1: index
    // 4 gives "5 layer5". Adding 0x100 lets the bottom layers in, which is what gets layer 5
    // listed.
    const PickRows rows = BuildLayerPickRows(*m_table, 4, 0x40 | 0x100);
    ASSERT_GE(rows.selected, 0);
    EXPECT_EQ(rows.rows[static_cast<size_t>(rows.selected)].text, "5 layer5");
    const PickChoice choice = ParsePickedRow(kPickLayers, rows.rows[static_cast<size_t>(rows.selected)].text);
    EXPECT_EQ(choice.layerIndex, 4);
    EXPECT_EQ(choice.number, 5);
    EXPECT_EQ(PickedFieldText(choice.text, 5), "5");
    // A current layer not listed selects the first row.
    EXPECT_EQ(BuildLayerPickRows(*m_table, 4, 0x40).selected, 0);
}

TEST_F(PickListRowsTest, NoLayerRowIsReported)
{
    // None of the table's layers has the NC type, so there are no rows and the message explains
    // why.
    const PickRows rows = BuildLayerPickRows(*m_table, 0, LFM_NC);
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_EQ(rows.emptyMessage, "No suitable layers available.");
}

TEST_F(PickListRowsTest, AnEmptyLayerOfTheOtherTypeHasItsOwnIcon)
{
    m_table->GetLayer(6)->Type = LT_UNDEFINED;
    m_table->GetLayer(6)->SetLyrName("spare");
    // Other undefined layers may follow in the list, so the checks look at the first row only.
    const PickRows rows = BuildLayerPickRows(*m_table, 0, LFM_UNDEFINED);
    ASSERT_FALSE(rows.rows.empty());
    EXPECT_EQ(rows.rows[0].text, "7 spare");
    EXPECT_EQ(rows.rows[0].icon, kPickIconEmptyOther);
}

TEST_F(PickListRowsTest, TheFieldShowsTheSpecialRowsTextCutOrTheNumber)
{
    EXPECT_EQ(PickedFieldText("0 None", 0), "None");
    // For number 0 the field takes what follows "0 " and cuts it to four characters, so "All
    // Layers" becomes "All " with its trailing space. Other numbers are shown as digits.
    EXPECT_EQ(PickedFieldText("0 All Layers", 0), "All ");
    EXPECT_EQ(PickedFieldText("12 inner", 12), "12");
    // The layer index is the number less one, so a special row, numbered 0, gives -1.
    const PickChoice none = ParsePickedRow(kPickLayers, "0 None");
    EXPECT_EQ(none.layerIndex, -1);
    EXPECT_EQ(none.number, 0);
    EXPECT_EQ(ParsePickedRow(kPickDcodes, "D12   Round 10").number, 12);
    EXPECT_EQ(ParsePickedRow(kPickTools, "T07 0.0100 Drill Plated").number, 7);
    EXPECT_EQ(ParsePickedRow(kPickLayerTypes, LayerTypeName(LT_NC)).number, LT_NC);
}

TEST_F(PickListRowsTest, DcodeFlagsFilterShapesAndSizes)
{
    CApertureList& list = *m_apertures;
    const int round = list.FindOrAddShape(ApShapeRound, 1000, 1000, 0, 0, true);
    const int square = list.FindOrAddShape(ApShapeSquare, 2000, 2000, 0, 0, true);
    const int rect = list.FindOrAddShape(ApShapeRectangle, 3000, 1000, 0, 0, true);
    const int octagon = list.FindOrAddShape(ApShapeOctagon, 3000, 3000, 0, 0, true);
    // A round of size zero gets a D-code of its own, apart from the 1000 round.
    const int zero = list.FindOrAddShape(ApShapeRound, 0, 0, 0, 0, true);
    ASSERT_GT(round, 0);
    ASSERT_GT(zero, 0);

    const PickRows all = BuildDcodePickRows(list, 0, 0);
    // Five apertures plus the special first row; without flags the zero-size one is listed too.
    ASSERT_EQ(all.rows.size(), 6u);
    EXPECT_EQ(all.rows[0].text, "0 All Dcodes");
    EXPECT_EQ(all.selected, 0);

    // These flags drop the octagon and the zero-size round, and there is no special row. The
    // square is therefore row 1, behind the round.
    const PickRows filtered = BuildDcodePickRows(list, square, 113);
    std::vector<int> codes;
    for (const PickRow& row : filtered.rows)
        codes.push_back(ParsePickedRow(kPickDcodes, row.text).number);
    EXPECT_EQ(codes, (std::vector<int>{round, square, rect}));
    EXPECT_EQ(filtered.selected, 1);
    // The code is padded to four places and followed by a space, so the prefix is 1 + 4 + 1 = 6
    // characters; code 12 gives "D12" and three spaces.
    EXPECT_EQ(filtered.rows[0].text.substr(0, 6),
              "D" + std::to_string(round) + std::string(4 - std::to_string(round).size(), ' ') + " ");
    (void)octagon;

    // Here the special row is a bare "None", without the leading "0 " of the layer lists.
    const PickRows none = BuildDcodePickRows(list, 0, 0x3);
    EXPECT_EQ(none.rows[0].text, "None");
}

TEST_F(PickListRowsTest, AnEmptyApertureListIsReported)
{
    const PickRows rows = BuildDcodePickRows(*m_apertures, 0, 1);
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_EQ(rows.emptyMessage, "No apertures defined.");
    // A null tool table is accepted and reported like an empty list.
    EXPECT_EQ(BuildToolPickRows(nullptr, 0, true, 0, false).emptyMessage, "No tools defined.");
}

TEST_F(PickListRowsTest, LayerTypesListAllTwenty)
{
    const PickRows rows = BuildLayerTypePickRows(LT_NC);
    // Must hold before the row is indexed by type below. Rows stand in the order of the type
    // values, so a type's value is also its row index.
    ASSERT_EQ(rows.rows.size(), 20u);
    EXPECT_EQ(rows.selected, LT_NC);
    EXPECT_EQ(rows.rows[LT_NC].text, LayerTypeName(LT_NC));
}

TEST_F(PickListRowsTest, ValidLayerChoices)
{
    // The value -1 is what a special row parses to; it passes only when the last argument allows
    // it.
    EXPECT_TRUE(IsValidLayerChoice(*m_table, -1, true));
    EXPECT_FALSE(IsValidLayerChoice(*m_table, -1, false));
    EXPECT_TRUE(IsValidLayerChoice(*m_table, 0, false));
    EXPECT_FALSE(IsValidLayerChoice(*m_table, m_table->GetCount() + 1, false));
}

}  // namespace
