// A data-information pass of every check on a real board of the shared test data (skipped when it
// is absent): it runs through; the hole counts per tool are the quantities the drill file's header
// lists; the smallest pad-to-pad gap of the top copper is the one that measuring every pair finds.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/GerberLayerFile.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisData.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/dff/DffRun.h"
#include "analysis/drc/DataRun.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "ionc/NcReaderFixture.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "nc/DrillData.h"

namespace fs = std::filesystem;

namespace {

fs::path DataSharedRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

std::string ReadWhole(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The smallest gap of two flashes (clear ones left out, as the run leaves them) that are not of one net (touching counts only when one has a
// net), measured pair by pair wherever the boxes come nearer than the best so far.
int PlainMinPadToPad(CLayer* layer)
{
    std::vector<CDbItem*> pads;
    for (int64_t k = 0; k < layer->GetSlotCount(); ++k)
        if (CItemSlot* s = layer->GetSlot(k);
            s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH && !s->item->IsClear())
            pads.push_back(s->item);
    const bool trueSize = GetTrueSizeExtents();
    SetTrueSizeExtents(true);
    int best = INT_MAX;
    for (size_t i = 0; i < pads.size(); ++i)
        for (size_t j = i + 1; j < pads.size(); ++j) {
            CDbItem* a = pads[i];
            CDbItem* b = pads[j];
            if (a->GetNet() != 0 && a->GetNet() == b->GetNet())
                continue;
            TRct<int> ra = a->GetExtents();
            const TRct<int> rb = b->GetExtents();
            ra.Inflate(best == INT_MAX ? 254000 : best + 1);
            if (!ra.Intersect(rb))
                continue;
            const int gap = MeasureAnalysisGap(a, b);
            if (gap >= best || gap < 0)
                continue;
            if (gap > 0 || a->GetNet() || b->GetNet())
                best = gap;
        }
    SetTrueSizeExtents(trueSize);
    return best;
}

using DataTestdataTest = NcReaderTest;

TEST_F(DataTestdataTest, MinnowboardDataPassOfEveryCheck)
{
    const fs::path gerbers = DataSharedRoot() / "gerber" / "allegro-minnowboard-max";
    const fs::path drillFile = DataSharedRoot() / "drill" / "allegro-minnowboard-max" / "MinnowMax_RevA1_NCDRILL.drl";
    if (!fs::is_regular_file(gerbers / "MinnowMax_lyr1_GAF.art") || !fs::is_regular_file(drillFile))
        GTEST_SKIP() << "no shared test data at " << DataSharedRoot();
    RegisterDffCheckRuns();
    RegisterDataCheckRuns();
    SetDataRunSteps(&ProgramDataRunSteps());
    SetPassDrillDataSource(&NcPassDrillDataSource());
    struct Unwire {
        ~Unwire()
        {
            SetPassDrillDataSource(nullptr);
            SetDataRunSteps(nullptr);
        }
    } unwire;

    auto apertures = std::make_unique<CApertureList>(true);
    auto table = std::make_unique<CLayerTable>(apertures.get());
    table->Reset(0);
    table->InitAllLayers(false);
    m_design = table.get();
    SetCurrentLayerTable(m_design);
    const std::pair<const char*, int> files[] = {{"MinnowMax_lyr1_GAF.art", LT_TOP},
                                                 {"MinnowMax_lyr10_GAF.art", LT_BOTTOM},
                                                 {"MinnowMax_smc_GAF.art", LT_MASK_TOP},
                                                 {"MinnowMax_sms_GAF.art", LT_MASK_BOT},
                                                 {"MinnowMax_spc.art", LT_SILK_TOP}};
    for (int n = 0; n < static_cast<int>(std::size(files)); ++n) {
        CLayer* layer = m_design->GetLayer(n);
        layer->Type = files[n].second;
        ASSERT_TRUE(pxtest::LoadGerberLayerFile(gerbers / files[n].first, layer)) << files[n].first;
    }
    CLayer* nc = m_design->GetLayer(6);
    nc->Type = LT_NC;
    const std::string drills = ReadWhole(drillFile);
    // The board's drill parameters (nc_param.txt): 3.5 inch, no zero suppression.
    format.integerDigits = 3;
    format.decimalDigits = 5;
    try {
        ImportNCData(drills, drillFile.filename().string(), *nc, format, true, nullptr, true, false, options);
    } catch (const CCommandAbortException&) {}
    ASSERT_FALSE(nc->IsEmpty(true));

    CAnalysisSetup setup;
    setup.AddPass("BOARD");
    setup.currentPass = 0;
    setup.maxErrors = 1000000;
    CAnalysisPass& pass = *setup.GetPass(0);
    pass.layers = {0, 1};
    pass.drillLayer = 6;
    for (CAnalysisCheck* c : pass.Checks())
        c->selected = CheckTypeGroup(c->checkType) == AGT_DATAINFO && HasCheckRun(c->checkType) ? 1 : 0;
    // The registration matcher takes minutes over this board's pads; its data check is tested on
    // small layers.
    pass.FindCheck(26)->selected = 0;
    GetDesignEnv().MacroRunning = 1;
    const bool ran = RunDataChecks(setup);
    GetDesignEnv().MacroRunning = 0;
    ASSERT_TRUE(ran);
    int records = 0;
    for (int i = 0; i < pass.Errors().GetCount(); ++i) {
        CAnalysisError* e = pass.Errors().GetAt(i);
        EXPECT_GE(e->GetType(), 2);
        EXPECT_LE(e->GetType(), 28);
        EXPECT_FALSE(e->GetDescription(0).empty());
        ++records;
    }
    EXPECT_EQ(records, 26);  // one per check that ran

    // The hole counts are the quantities of the file's header.
    std::map<int, int> listed;
    const std::regex quantity(";T(\\d+) Holesize.*Quantity = (\\d+)");
    for (std::sregex_iterator it(drills.begin(), drills.end(), quantity), end; it != end; ++it)
        listed[std::stoi((*it)[1])] = std::stoi((*it)[2]);
    ASSERT_FALSE(listed.empty());
    CDataHoleCount* holes = nullptr;
    for (int i = 0; i < pass.Errors().GetCount(); ++i)
        if (pass.Errors().GetAt(i)->GetType() == 6)
            holes = dynamic_cast<CDataHoleCount*>(pass.Errors().GetAt(i));
    ASSERT_NE(holes, nullptr);
    ASSERT_EQ(holes->holes.size(), 1u);
    std::map<int, int> counted;
    for (const tagINDEXVALUEPAIR& t : holes->holes[0].tools)
        counted[t.index] = t.value;
    EXPECT_EQ(counted, listed);

    // Min Pad/Pad of the top copper.
    int32_t measured = INT_MAX;
    for (int i = 0; i < pass.Errors().GetCount(); ++i)
        if (auto* d = dynamic_cast<CAnalysisData*>(pass.Errors().GetAt(i)); d && d->GetType() == 15)
            for (const tagINDEXVALUEPAIR& p : d->pairs)
                if (p.index == static_cast<int32_t>(m_design->GetLayer(0)->ID))
                    measured = p.value;
    EXPECT_EQ(measured, PlainMinPadToPad(m_design->GetLayer(0)));
    // Min Pad/Mask of both sides: the pads sit in openings a little larger than they are.
    for (int i = 0; i < pass.Errors().GetCount(); ++i)
        if (auto* d = dynamic_cast<CAnalysisData*>(pass.Errors().GetAt(i)); d && d->GetType() == 20) {
            EXPECT_EQ(d->pairs.size(), 2u);
            for (const tagINDEXVALUEPAIR& p : d->pairs) {
                EXPECT_GE(p.value, 0);
                EXPECT_LT(p.value, 63500);
                std::printf("minnowboard: Min Pad/Mask of layer id %d: %d\n", p.index, p.value);
            }
        }
    std::printf("minnowboard: %d records, L1 Min Pad/Pad %d\n", records, measured);
    SetCurrentLayerTable(nullptr);
    m_design = nullptr;
}

}  // namespace
