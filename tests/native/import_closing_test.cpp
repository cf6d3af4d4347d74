// The closing steps of a read of a design written by a CAD import: the layers packed, the border's
// draws joined into polylines and, for GenCAD, every layer coloured in turn; other reads keep all.
#include <string>
#include <vector>

#include "DesignTableFixture.h"
#include "appsvc/Color.h"
#include "io/native/ImportClosing.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"

namespace {

class ImportClosing : public DesignTableFixture {
protected:
    ImportClosing() : DesignTableFixture("import-closing") {}

    // "top" at 0, an unused layer at 1, "border" at 2 with two touching draws; every layer with
    // the colours 7 and 8.
    CLayerTable& Table()
    {
        CLayerTable& t = NewTable();
        t.GetLayer(0)->SetLyrName("top");
        t.GetLayer(0)->Type = LT_TOP;
        CLayer* border = t.GetLayer(2);
        border->SetLyrName("border");
        border->Type = LT_BORDER;
        border->AddDraw(TPt<int>(0, 0), TPt<int>(1000, 0), 10, 0, 0, 0, false);
        border->AddDraw(TPt<int>(1000, 0), TPt<int>(1000, 1000), 10, 0, 0, 0, false);
        for (int i = 0; i < t.GetCount(); ++i) {
            t.GetLayer(i)->FlashColor = 7;
            t.GetLayer(i)->DrawColor = 8;
        }
        return t;
    }
};

}  // namespace

TEST_F(ImportClosing, EachImportGetsItsSteps)
{
    struct Case {
        const char* what;
        bool pads, gencad;
        int borderAt;  // where the border layer stands afterwards
        int borderItems;
        bool coloured;
    };
    const Case cases[] = {
        {"a design of its own", false, false, 2, 2, false},
        {"PADS ASCII", true, false, 1, 1, false},
        {"GenCAD", false, true, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayerTable& t = Table();
        CDesignFileContext& ctx = NewContext(t);
        ctx.padsImport = c.pads;
        ctx.gencadImport = c.gencad;
        ApplyImportClosingSteps(ctx);
        EXPECT_EQ(t.GetLayer(0)->LyrName, "top");
        ASSERT_EQ(t.GetLayer(c.borderAt)->LyrName, "border");
        EXPECT_EQ(t.GetLayer(c.borderAt)->CountItems(false, ITEM_LIST_END), c.borderItems);
        if (!c.coloured) {
            EXPECT_EQ(t.GetLayer(0)->FlashColor, 7u);
            EXPECT_EQ(t.GetLayer(c.borderAt)->DrawColor, 8u);
        }
    }
}

TEST_F(ImportClosing, GenCadLayersTakeThePaletteInTurn)
{
    CLayerTable& t = Table();
    ASSERT_GE(t.GetCount(), 10);
    CDesignFileContext& ctx = NewContext(t);
    ctx.gencadImport = true;
    ApplyImportClosingSteps(ctx);
    // Flash slots 1, 5, 9 ... 29, then 1 again; the draw slot two above, at most 30.
    const int flash[] = {1, 5, 9, 13, 17, 21, 25, 29, 1, 5};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.GetLayer(i)->FlashColor, (uint32_t)GetPaletteColor(flash[i], true));
        EXPECT_EQ(t.GetLayer(i)->DrawColor, (uint32_t)GetPaletteColor(flash[i] == 29 ? 30 : flash[i] + 2, true));
    }
}
