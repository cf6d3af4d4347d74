// The compound flash that replaces a paste opening's flashes is one undo step: undo brings the
// flashes back and takes the compound away, redo replaces them again.
#include <gtest/gtest.h>

#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/parts/Multiflash.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/UndoRecorder.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Places three paste flashes, lets ReplaceMultiflash swap them for one compound, then runs one
// undo and one redo on the result. The fixture sets up what this needs: a clean session, the layer
// table, a recorder and an emptied undo list. The checks compare flash locations in browse order,
// not item pointers, so they hold whichever objects the layer contains after an undo.
constexpr int kDot = 13;

class MultiflashUndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&m_recorder);
        GetLayerTable()->Reset(0);
        GetLayerTable()->InitAllLayers(false);
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        ASSERT_TRUE(ResetUndo());
        GetLayerTable()->GetApertureList()->SetShape(kDot, ApShapeRound, 1000, 1000, ApTypeSMT, -1);
        Paste()->Type = LT_PASTE_TOP;
    }
    void TearDown() override
    {
        ResetSession();
        // The recorder is a member of this fixture, so the pointer handed out in SetUp is cleared
        // before the member is destroyed.
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
    static CLayer* Paste() { return GetLayerTable()->GetLayer(1); }
    static std::vector<TPt<int>> Flashes()
    {
        std::vector<TPt<int>> at;
        Paste()->ResetBrowser(false);
        for (CDbItem* item = Paste()->BrowseNext(); item; item = Paste()->BrowseNext())
            if (item->GetType() == ITEM_FLASH)
                at.push_back(static_cast<CDbFlash*>(item)->GetLocation());
        return at;
    }

    pxtest::TempFolder m_folder{"multiflash-undo"};
    CUndoRecorder m_recorder;
};

TEST_F(MultiflashUndoTest, OneUndoStepRestoresTheFlashes)
{
    const std::vector<TPt<int>> three = {{43000, 50000}, {46000, 50000}, {47501, 50000}};
    std::vector<CDbFlash*> flashes;
    for (const TPt<int>& at : three) {
        CDbFlash flash(at, kDot);
        ASSERT_TRUE(Paste()->AddItem(&flash, 0, false, false));
        // The local flash dies at the end of each pass, so the pointer kept for ReplaceMultiflash
        // is the layer's own last item.
        flashes.push_back(static_cast<CDbFlash*>(Paste()->GetLastItem()));
    }
    CDbFlash* compound = ReplaceMultiflash(flashes);
    ASSERT_NE(compound, nullptr);
    // 45250 is the middle between the outermost centres, (43000 + 47501) / 2 cut to a whole
    // number; the mean of all three would be 45500.
    EXPECT_EQ(Flashes(), (std::vector<TPt<int>>{{45250, 50000}}));
    // A count of 1 also shows that the three AddItem calls left no separate undo step.
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), kMultiflashUndoCaption);

    UndoLast(false);
    EXPECT_EQ(Flashes(), three);
    RedoNext(false);
    EXPECT_EQ(Flashes(), (std::vector<TPt<int>>{{45250, 50000}}));
}

}  // namespace
