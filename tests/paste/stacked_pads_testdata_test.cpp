// Stacked pads on a real copper layer (skipped when the shared test data is absent): the KiCad
// arena board's F_Cu with a copy of every seventh flash laid on it again. Find must report each
// copy, and every finding must have a partner of its layer that a plain pairwise comparison puts
// within the tolerance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"
#include "stencil/pads/StackedPads.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The environment variable wins over the folder built in at compile time; set but empty, it counts
// as not set.
fs::path StackedTestdataFile()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber" / "kicad8-g4-arena-top" /
        "arena_top_12-12-F_Cu.gtl";
}

class StackedPadsTestdataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        // The aperture list is made before the table, which is given a pointer to it, and is
        // declared before it too, so it also outlives it.
        m_apertures = std::make_unique<CApertureList>(true);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
    }
    void TearDown() override
    {
        // The globals are unset before the table is destroyed, so that they never point at freed
        // objects.
        SetCurrentLayerTable(nullptr);
        SetDesignApertureList(nullptr);
        m_design.reset();
        ResetSession();
        SetDesignLayers(nullptr);
        HeadlessUiPort().Clear();
    }
    // Loads the whole file into memory and reads it as Gerber into layer 0, as a top copper layer.
    // The result says whether the layer has storage afterwards.
    bool Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        CLayer* l = m_design->GetLayer(0);
        l->Type = LT_TOP;
        // The layer gets its own copy of the Gerber input format, so setting a flag on it leaves
        // the environment's format alone.
        auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
        format->formatFlags |= kFmtOwnCopy;
        l->importFormat = format;
        l->SetFile(path.string().c_str());
        CMemoryByteSource source(bytes);
        CGerberReader reader;
        reader.Read(source, l, nullptr, false, 0, l->File);
        SetDesignApertureList(m_apertures.get());
        return l->HasStorage();
    }
    pxtest::TempFolder m_folder{"stacked-testdata"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

TEST_F(StackedPadsTestdataTest, EveryLaidCopyIsFoundAndEveryFindingHasAPartnerWithinTheTolerance)
{
    const fs::path file = StackedTestdataFile();
    if (!fs::exists(file))
        GTEST_SKIP() << "no " << file;
    ASSERT_TRUE(Read(file));
    CLayer& layer = *m_design->GetLayer(0);
    std::vector<CDbItem*> flashes;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
            flashes.push_back(s->item);
    // With at least 101 flashes, a step of 7 lays 15 copies or more.
    ASSERT_GT(flashes.size(), 100u);
    std::set<CDbItem*> copies;
    for (size_t i = 0; i < flashes.size(); i += 7) {
        // Place, aperture and polarity are all taken over. With another polarity the copy would
        // not be paired, and with another aperture it would be no duplicate.
        ASSERT_TRUE(layer.AddFlash(flashes[i]->GetLocation(), flashes[i]->GetDCodeValue(),
                                   flashes[i]->IsClear() ? static_cast<uint32_t>(IF_CLEAR) : 0u, 0, 0, false));
        copies.insert(layer.GetLastItem());
    }
    // Collected again, so that the copies are among the possible partners.
    std::vector<CDbItem*> pads;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
            pads.push_back(s->item);

    tagPADREMV settings;
    settings.Tolerance = 2540;
    GetDesignEnv().MacroRunning = 1;
    const tagSTACKEDRUN run = StackedPadRemoval(*m_design, settings, nullptr, true);
    GetDesignEnv().MacroRunning = 0;
    // Without a list of this run, back() below would be undefined or give another run's list.
    ASSERT_TRUE(run.listed);
    std::set<CDbItem*> reported;
    for (CAnalysisError* e : AnalysisResults().lists.back()->Errors()) {
        auto* finding = static_cast<CStackedPadError*>(e);
        CDbItem* pad = ResolveItemReference(finding->item);
        ASSERT_NE(pad, nullptr);
        // A copy equals its original, so only a duplicate finding counts as reporting it. Of the
        // two, the copy is the later pad and so the one named.
        if (finding->kind == CStackedPadError::kDuplicate)
            reported.insert(pad);
        bool partner = false;
        // Widened to long long before subtracting, since the difference of two int coordinates can
        // overflow. The test is strict, like the search: 2,539 passes and 2,540 does not.
        for (CDbItem* other : pads)
            partner = partner || (other != pad && std::llabs(static_cast<long long>(other->GetLocation().x) - pad->GetLocation().x) < 2540 &&
                                  std::llabs(static_cast<long long>(other->GetLocation().y) - pad->GetLocation().y) < 2540 &&
                                  other->IsClear() == pad->IsClear());
        EXPECT_TRUE(partner) << finding->FormatData(false);
    }
    // The board may have stacked pads of its own, so further findings are allowed; only a missing
    // copy fails.
    for (CDbItem* copy : copies)
        EXPECT_TRUE(reported.count(copy)) << copy->GetLocation().x << ", " << copy->GetLocation().y;
    EXPECT_EQ(layer.CountItems(false, ITEM_FLASH), static_cast<int>(pads.size()));  // Find deletes nothing
}

}  // namespace
