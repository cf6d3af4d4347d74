// The layer-compare list: sorted insertion, removal by index and its round trip through the
// settings, with counts from the settings bounded.
#include "LayerFixture.h"

#include <string>

#include "appsvc/Options.h"
#include "layers/LayerCompareEntries.h"

namespace {

CLayerComparisonEntry Entry(int source, int comparison, int tolerance = 0, int errors = 0)
{
    return {source, comparison, tolerance, errors};
}

std::vector<int> Sources(const CLayerComparisonEntries& entries)
{
    std::vector<int> out;
    for (const auto& e : entries)
        out.push_back(e.sourceLayer);
    return out;
}

}  // namespace

TEST_F(LayerTest, ComparisonEntryAddGoesBeforeEqualSourcesWhenSorted)
{
    CLayerComparisonEntries list;
    AddLayerComparisonEntry(list, Entry(5, 1), false);
    AddLayerComparisonEntry(list, Entry(2, 1), false);
    EXPECT_EQ(Sources(list), (std::vector<int>{5, 2}));  // unsorted: appended

    list = {Entry(1, 10), Entry(3, 11), Entry(3, 12), Entry(7, 13)};
    AddLayerComparisonEntry(list, Entry(3, 99), true);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1], Entry(3, 99));  // before the existing 3s
    AddLayerComparisonEntry(list, Entry(9, 98), true);
    EXPECT_EQ(list.back(), Entry(9, 98));  // none greater: appended
    AddLayerComparisonEntry(list, Entry(0, 97), true);
    EXPECT_EQ(list.front(), Entry(0, 97));
}

TEST_F(LayerTest, ComparisonEntryRemoveIgnoresIndexesOutside)
{
    CLayerComparisonEntries list = {Entry(1, 2), Entry(3, 4), Entry(5, 6)};
    for (int bad : {-1, 3, 100})
        RemoveLayerComparisonEntry(list, bad);
    EXPECT_EQ(list.size(), 3u);
    RemoveLayerComparisonEntry(list, 1);
    EXPECT_EQ(Sources(list), (std::vector<int>{1, 5}));
}

TEST_F(LayerTest, ComparisonEntriesSaveAndLoadSortedEqualSourcesReversed)
{
    CLayerComparisonEntries list = {Entry(4, 1, 100, 10), Entry(2, 3, 200, 20), Entry(4, 5, 300, 30),
                                    Entry(1, 6, 400, 40)};
    ASSERT_TRUE(SaveLayerComparisonEntries(list));
    EXPECT_EQ(ProfileGetInt("Layer Compare", "Entries", 0), 4);
    EXPECT_EQ(ProfileGetInt("Layer Compare", "Source Layer2", 0), 2);
    EXPECT_EQ(ProfileGetInt("Layer Compare", "Comparison Layer3", 0), 5);
    EXPECT_EQ(ProfileGetInt("Layer Compare", "Tolerance4", 0), 400);
    EXPECT_EQ(ProfileGetInt("Layer Compare", "Maximum Errors1", 0), 10);

    CLayerComparisonEntries loaded = {Entry(9, 9)};
    LoadLayerComparisonEntries(loaded);
    EXPECT_EQ(loaded, (CLayerComparisonEntries{Entry(1, 6, 400, 40), Entry(2, 3, 200, 20), Entry(4, 5, 300, 30),
                                               Entry(4, 1, 100, 10)}));
}

TEST_F(LayerTest, ComparisonEntriesLoadBoundedByEntries)
{
    CLayerComparisonEntries list;
    LoadLayerComparisonEntries(list);
    EXPECT_TRUE(list.empty());  // no "Entries"

    ASSERT_TRUE(SaveLayerComparisonEntries({Entry(1, 2), Entry(3, 4), Entry(5, 6)}));
    ASSERT_TRUE(SaveLayerComparisonEntries({Entry(7, 8)}));
    EXPECT_EQ(ProfileGetInt("Layer Compare", "Source Layer3", 0), 5);  // left behind
    LoadLayerComparisonEntries(list);
    EXPECT_EQ(list, (CLayerComparisonEntries{Entry(7, 8)}));

    // A raised count reaches the keys left behind; a value never written reads -1.
    ASSERT_TRUE(ProfilePutInt("Layer Compare", "Entries", 4));
    LoadLayerComparisonEntries(list);
    EXPECT_EQ(list, (CLayerComparisonEntries{CLayerComparisonEntry{-1, -1, -1, -1}, Entry(3, 4), Entry(5, 6),
                                             Entry(7, 8)}));

    for (int bad : {-5, kMaxLayerComparisonEntries + 1, 2000000000}) {
        ASSERT_TRUE(ProfilePutInt("Layer Compare", "Entries", bad));
        list = {Entry(1, 1)};
        LoadLayerComparisonEntries(list);
        EXPECT_TRUE(list.empty()) << bad;
    }
}
