// A small design end to end: resistor rectangles drawn over the gaps of bar pads on a copper
// layer; Find turns them into embedded passives in one undo step; the design saved and read
// back into a fresh table keeps the links, designators and resistances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PassiveFixture.h"
#include "analysis/passives/PassiveEdits.h"
#include "analysis/passives/PassiveFind.h"
#include "analysis/passives/PassiveGeometry.h"
#include "apertures/ApertureList.h"
#include "commands/edit/Undo.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "layers/PassiveLinks.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

struct tagFIXTURERESISTOR {
    int x, y;  // centre
    int length, width;  // drawn rectangle, along X
    const char* ohms;  // 100 ohms per square
};

// Bars 5000 by 20000 at each end of each rectangle; the rectangles lie between them.
constexpr tagFIXTURERESISTOR kResistors[] = {
    {0, 0, 30000, 10000, "300.00"},
    {100000, 0, 20000, 10000, "200.00"},
    {0, 100000, 40000, 8000, "500.00"},
};

class PassiveDesignTest : public PassiveTest {
protected:
    void SetUp() override
    {
        PassiveTest::SetUp();
        SetPassiveDesignators(&m_counter);
        const int bar = DCode(5000, 20000);
        for (const tagFIXTURERESISTOR& r : kResistors) {
            Flash(copper, r.x - r.length / 2, r.y, bar);
            Flash(copper, r.x + r.length / 2, r.y, bar);
            CDbPoly poly(r.x - r.length / 2, r.y - r.width / 2, r.x + r.length / 2, r.y + r.width / 2);
            EXPECT_TRUE(passive->AddItem(&poly, 0, false, false));
        }
        // An unrelated pad far away.
        Flash(copper, 500000, 500000, DCode(5000, 20000));
    }
    void TearDown() override
    {
        SetPassiveDesignators(nullptr);
        PassiveTest::TearDown();
    }
    static std::vector<CDbItem*> Flashes(CLayer* layer)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
            if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
                out.push_back(s->item);
        return out;
    }
    struct tagSEEN {
        std::string refDes, ohms;
        TPt<int> at, bar1, bar2;
        bool operator==(const tagSEEN&) const = default;
    };
    static std::vector<tagSEEN> Seen(CLayer* layer)
    {
        std::vector<tagSEEN> out;
        for (CDbItem* f : Flashes(layer)) {
            CDbItem* b1 = PassiveBar1(f);
            CDbItem* b2 = PassiveBar2(f);
            out.push_back({Prop(f, "EPRefDes"), GetResistanceText(f), f->GetLocation(),
                           b1 ? b1->GetLocation() : TPt<int>(-1, -1), b2 ? b2->GetLocation() : TPt<int>(-1, -1)});
        }
        return out;
    }
    CPassiveDesignatorCounter m_counter;
};

TEST_F(PassiveDesignTest, FindBuildsTheDrawnResistorsAndTheyComeBackFromTheFile)
{
    CEPFindSettings settings;
    settings.passiveLayer = 3;
    settings.conductiveLayer = 0;
    settings.materialConstant = 100.0;
    ASSERT_TRUE(ResetUndo());
    ASSERT_TRUE(settings.Run(*m_table, settings.GetLayerExtents(*m_table)));
    EXPECT_EQ(GetUndoCount(), 1);

    const std::vector<tagSEEN> built = Seen(passive);
    ASSERT_EQ(built.size(), std::size(kResistors));
    // The flashes come in the polygon list's order; each stands where its rectangle was drawn.
    std::vector<std::string> designators;
    for (const tagSEEN& seen : built) {
        const tagFIXTURERESISTOR* r = nullptr;
        for (const tagFIXTURERESISTOR& c : kResistors)
            if (TPt<int>(c.x, c.y) == seen.at)
                r = &c;
        ASSERT_NE(r, nullptr) << seen.at.x << "," << seen.at.y;
        EXPECT_EQ(seen.ohms, r->ohms);
        EXPECT_EQ(seen.bar1.y, r->y);
        EXPECT_EQ(std::abs(seen.bar1.x - seen.bar2.x), r->length);
        designators.push_back(seen.refDes);
    }
    std::sort(designators.begin(), designators.end());
    EXPECT_EQ(designators, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(HasValidPassives(*passive));

    const std::string path = m_folder / "passives.prdx";
    {
        CDesignFileContext save(m_table.get());
        ASSERT_TRUE(SaveDesignFile(save, path));
    }
    CApertureList apertures(false);
    CLayerTable reopened(&apertures);
    reopened.Reset(0);
    reopened.InitAllLayers(false);
    CDesignFileContext read(&reopened);
    ASSERT_EQ(ReadDesignFile(read, path), 1);
    CLayer* passiveAgain = reopened.GetLayer(3);
    ASSERT_EQ(passiveAgain->Type, LT_PASSIVE_SUB);
    EXPECT_EQ(PassiveConductiveLayer(passiveAgain), reopened.GetLayer(0));
    EXPECT_EQ(Seen(passiveAgain), built);
    // The next automatic designator counts on from the file's.
    ResetRefDesCounter(&reopened);
    EXPECT_EQ(PeekNextRefDes(), "4");
}

}  // namespace
