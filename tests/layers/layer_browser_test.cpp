// The layer's own browser: made when the layer is first browsed, and from then on the same as
// one made with the layer.
#include "LayerFixture.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "apertures/Aperture.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

// Flashes of D10 and D11 and draws of D10, in turn.
void AddLayerBrowserItems(CLayer* l)
{
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(l->AddFlash(TPt<int>(i * 100, 0), i % 2 ? 11 : 10, 0, 0, 0, false));
        ASSERT_TRUE(l->AddDraw(TPt<int>(i * 100, 50), TPt<int>(i * 100 + 80, 50), 10, 0, 0, 0, false));
    }
}

struct BrowsedLayerItem {
    int64_t index;
    int type;
    int dcode;
    bool operator==(const BrowsedLayerItem&) const = default;
};

// The items the layer's browser hands out after a reset and `narrow`.
template <class F>
std::vector<BrowsedLayerItem> BrowsedItems(CLayer* l, F narrow)
{
    std::vector<BrowsedLayerItem> out;
    CDbBrowse* b = l->ResetBrowser(false);
    if (!b)
        return out;
    narrow(*b);
    for (CDbItem* item = l->BrowseNext(); item; item = l->BrowseNext())
        out.push_back({b->GetLastIndex(), item->GetType(), item->GetDCodeValue()});
    return out;
}

}  // namespace

class LayerBrowserTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1));
        ASSERT_TRUE(Apertures().SetShape(11, ApShapeSquare, 400, 400, 0, -1));
    }
};

// An empty design's layers hold no browser (a filter's tables are about 130 KB a layer).
TEST_F(LayerBrowserTest, AnUnbrowsedLayerHoldsNoBrowser)
{
    CLayerTable* t = NewTable();
    for (int i = 0; i < t->GetCount(); ++i) {
        ASSERT_TRUE(t->GetLayer(i)->HasStorage());
        EXPECT_EQ(t->GetLayer(i)->GetBrowser(), nullptr) << i;
    }
    CDbItem* item = nullptr;
    EXPECT_EQ(t->GetLayer(0)->BrowseNext(), nullptr);
    EXPECT_FALSE(t->GetLayer(0)->BrowseNextItem(item));
    EXPECT_FALSE(t->GetLayer(0)->BrowseNextWithFlags(item, SLOT_SELECTED));
    EXPECT_EQ(t->GetLayer(0)->GetBrowser(), nullptr);
    CDbBrowse* b = t->GetLayer(0)->ResetBrowser(false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(t->GetLayer(0)->GetBrowser(), b);
    EXPECT_EQ(t->GetLayer(0)->ResetBrowser(true), b);
    // A layer without storage has none to make.
    CLayer bare(0, t, 0);
    EXPECT_EQ(bare.ResetBrowser(false), nullptr);
    EXPECT_EQ(bare.GetBrowser(), nullptr);
}

// A browser first made after the items were added filters as one made before them and used since.
TEST_F(LayerBrowserTest, ABrowserMadeLateFiltersAsOneMadeEarly)
{
    CLayerTable* t = NewTable();
    CLayer* early = t->GetLayer(0);
    CLayer* late = t->GetLayer(1);
    ASSERT_NE(early->ResetBrowser(false), nullptr);
    while (early->BrowseNext()) {}
    AddLayerBrowserItems(early);
    AddLayerBrowserItems(late);
    ASSERT_EQ(late->GetBrowser(), nullptr);

    auto all = [](CDbBrowse&) {};
    auto flashes = [](CDbBrowse& b) { b.SetKinds({ITEM_FLASH, -1}); };
    auto d11 = [](CDbBrowse& b) {
        b.SetDCodesForLayer([] {
            std::vector<int> codes(kFilterDCodes, 0);
            codes[11] = 1;
            return codes;
        }());
    };
    auto backwards = [](CDbBrowse& b) {
        b.SetCursor(b.GetBrowsedStore()->GetCount() - 1);
        b.SetForward(false);
    };
    const struct {
        const char* name;
        std::function<void(CDbBrowse&)> narrow;
        size_t count;
    } cases[] = {{"all", all, 12}, {"flashes", flashes, 6}, {"D11", d11, 3}, {"backwards", backwards, 12}};
    for (const auto& c : cases) {
        const std::vector<BrowsedLayerItem> a = BrowsedItems(early, c.narrow), b = BrowsedItems(late, c.narrow);
        EXPECT_EQ(a.size(), c.count) << c.name;
        EXPECT_TRUE(a == b) << c.name;
    }
}

// The records of a layer edit share the layer's storage, the browser made during the edit too:
// cancelling or committing the edit keeps it with the layer.
TEST_F(LayerBrowserTest, ABrowserMadeDuringALayerEditStaysWithItsLayer)
{
    CLayerTable* t = NewTable();
    AddLayerBrowserItems(t->GetLayer(0));
    t->BeginLayerEdit();
    CDbBrowse* b = t->GetLayer(0)->ResetBrowser(false);
    ASSERT_NE(b, nullptr);
    t->CancelLayerEdit();
    EXPECT_EQ(t->GetLayer(0)->GetBrowser(), b);
    t->BeginLayerEdit();
    CDbBrowse* c = t->GetLayer(1)->ResetBrowser(false);
    t->CommitLayerEdit();
    EXPECT_EQ(t->GetLayer(0)->GetBrowser(), b);
    EXPECT_EQ(t->GetLayer(1)->GetBrowser(), c);
    EXPECT_EQ(BrowsedItems(t->GetLayer(0), [](CDbBrowse&) {}).size(), 12u);
}

// Copying a layer's items takes its browser's filter; from a layer never browsed, the filter a
// new browser starts with.
TEST_F(LayerBrowserTest, CopiedItemsTakeTheSourceBrowsersFilter)
{
    CLayerTable* t = NewTable();
    CLayer* from = t->GetLayer(0);
    AddLayerBrowserItems(from);
    from->ResetBrowser(false)->SetKinds({ITEM_DRAW, -1});
    CLayer* to = t->GetLayer(1);
    ASSERT_TRUE(to->CopyItemsFrom(*from, false));
    ASSERT_NE(to->GetBrowser(), nullptr);
    EXPECT_EQ(to->GetBrowser()->kinds, from->GetBrowser()->kinds);
    EXPECT_EQ(to->GetBrowser()->GetBrowsedLayer(), to);

    CLayer* unbrowsed = t->GetLayer(2);
    AddLayerBrowserItems(unbrowsed);
    ASSERT_TRUE(to->CopyItemsFrom(*unbrowsed, false));
    EXPECT_EQ(to->GetBrowser()->kinds, CSelectFilter().kinds);
    CLayer* fresh = t->GetLayer(3);
    ASSERT_TRUE(fresh->CopyItemsFrom(*unbrowsed, false));
    EXPECT_EQ(fresh->GetBrowser(), nullptr);
    EXPECT_EQ(BrowsedItems(fresh, [](CDbBrowse&) {}).size(), 12u);
}
