// Association runs over a design: the command's words and counts, the errors of parts that
// cannot be matched, the side's flash layer, the pins matched to the flashes around a placed part,
// and the run after an import with its log line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/PartAssociation.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

bool LogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text == text)
            return true;
    return false;
}

class PartAssociationRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures.SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
        SetDesignApertureList(&m_apertures);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
    }
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignApertureList(nullptr);
        SetDesignLayers(nullptr);
    }
    CLayer* Layer(int index, int type)
    {
        CLayer* layer = m_table->GetLayer(index);
        layer->Type = type;
        return layer;
    }
    void Flash(CLayer* layer, int x, int y)
    {
        CDbFlash flash(TPt<int>(x, y), 10);
        ASSERT_TRUE(layer->AddItem(&flash, 0, false, false));
    }
    // Two pins "1" and "2", 2000 apart across the origin; none when pinless.
    CFootPrint* Footprint(bool pinless = false)
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = pinless ? "NOPINS" : "R0805";
        std::vector<CPin> pins;
        if (!pinless) {
            pins.resize(2);
            pins[0].name = StringId("1");
            pins[0].location = TPt<int>(-1000, 0);
            pins[1].name = StringId("2");
            pins[1].location = TPt<int>(1000, 0);
        }
        fp->SetPins(std::move(pins));
        return library.AddFootPrint(std::move(fp));
    }
    CPartBlock* Part(int id, int footprint, const std::string& extra = {}, bool unassociated = true)
    {
        auto* part = new CPartBlock(m_table.get());
        std::vector<std::string> lines = {"Id " + std::to_string(id), "FootPrintId " + std::to_string(footprint),
                                          "RefDes R" + std::to_string(id), "Location C350 C350"  /* hex: 50000 */,
                                          std::string("Unassociated ") + (unassociated ? "Y" : "N")};
        if (!extra.empty())
            lines.push_back(extra);
        lines.push_back("$End");
        std::size_t next = 0;
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        m_table->RegisterBlock(part);
        return part;
    }

    pxtest::TempFolder m_folder{"partassoc"};
    CApertureList m_apertures{true};
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(PartAssociationRunTest, NothingToDo)
{
    AssociationCounts counts{9, 9, 9};
    EXPECT_EQ(AssociateParts(*m_table, &counts), "No parts exist.");
    EXPECT_EQ(counts.associated + counts.remaining + counts.additional, 0);
    Part(1, Footprint()->number, {}, false);
    EXPECT_EQ(AssociateParts(*m_table), "No unassociated parts exist.");
    EXPECT_TRUE(AnalysisResults().lists.empty());
}

TEST_F(PartAssociationRunTest, PartWithoutFootprintRemainsWithOneError)
{
    Layer(0, LT_TOP);
    Part(7, 99);
    AssociationCounts counts;
    EXPECT_EQ(AssociateParts(*m_table, &counts),
              "No unassociated parts were associated with layer data, 1 parts remain unassociated.");
    EXPECT_EQ(counts.remaining, 1);
    EXPECT_EQ(counts.additional, 0);
    // Only the side with an error keeps its list.
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    const CAnalysisErrorList& list = *AnalysisResults().lists[0];
    EXPECT_EQ(StringPtr(list.name), std::string(kAssociationTopList));
    ASSERT_EQ(list.GetCount(), 1);
    const auto* e = dynamic_cast<const CAREAssociatePartError*>(list.GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->partId, 7);
    EXPECT_TRUE(e->pins.empty());
}

TEST_F(PartAssociationRunTest, FlashLayerOfASide)
{
    EXPECT_EQ(AssociationFlashLayer(*m_table, true), nullptr);
    CLayer* pasteBot = Layer(3, LT_PASTE_BOT);
    EXPECT_EQ(AssociationFlashLayer(*m_table, false), pasteBot);  // no "Bottom": its paste layer
    CLayer* bottom = Layer(2, LT_BOTTOM);
    EXPECT_EQ(AssociationFlashLayer(*m_table, false), bottom);
    EXPECT_EQ(AssociationFlashLayer(*m_table, true), nullptr);
}

TEST_F(PartAssociationRunTest, PinsMatchTheFlashesAtThePlacedPins)
{
    CLayer* top = Layer(0, LT_TOP);
    Flash(top, 49000, 50000);
    Flash(top, 51000, 50000);
    Flash(top, 50000, 49000);
    Flash(top, 50000, 51000);
    Flash(top, 500000, 500000);
    const int fp = Footprint()->number;
    CPartBlock* flat = Part(1, fp);
    CPartBlock* turned = Part(2, fp, "Angle 90000");
    CFlashIndex index(top);
    std::vector<CDbFlash*> flashes;
    ASSERT_TRUE(MatchPinsToFlashes(index, *flat, flashes));
    ASSERT_EQ(flashes.size(), 2u);
    ASSERT_TRUE(flashes[0] && flashes[1]);
    EXPECT_EQ(flashes[0]->GetLocation(), TPt<int>(49000, 50000));
    EXPECT_EQ(flashes[1]->GetLocation(), TPt<int>(51000, 50000));
    ASSERT_TRUE(MatchPinsToFlashes(index, *turned, flashes));
    ASSERT_TRUE(flashes[0] && flashes[1]);
    EXPECT_EQ(flashes[0]->GetLocation(), TPt<int>(50000, 49000));
    EXPECT_EQ(flashes[1]->GetLocation(), TPt<int>(50000, 51000));
    // Without a footprint nothing is matched.
    EXPECT_FALSE(MatchPinsToFlashes(index, *Part(3, 99), flashes));
}

TEST_F(PartAssociationRunTest, ImportRunLogsWhatCouldNotBeAssociated)
{
    Layer(0, LT_TOP);
    // No part, or no side layer for it: nothing to do and nothing logged.
    EXPECT_EQ(AssociateImportedParts(*m_table), 0);
    CPartBlock* pinless = Part(1, Footprint(true)->number);
    EXPECT_EQ(AssociateImportedParts(*m_table), 1);
    EXPECT_FALSE(pinless->Unassociated);
    EXPECT_TRUE(LogHas("All parts successfully associated with layer pads(flashes)."));
    Part(2, 99);
    EXPECT_EQ(AssociateImportedParts(*m_table), 0);
    EXPECT_TRUE(LogHas("1 parts could not be associated with layer pads(flashes), one or more part pins did not "
                       "match layer pads."));
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    // A list given takes the errors of both sides and stays the caller's.
    Part(3, 98, "Top N");
    Layer(2, LT_BOTTOM);
    CAnalysisErrorList mine;
    EXPECT_EQ(AssociateImportedParts(*m_table, &mine), 0);
    EXPECT_EQ(mine.GetCount(), 2);
    EXPECT_EQ(AnalysisResults().lists.size(), 1u);
}

}  // namespace
