// The SMD-to-thru-hole spacing check: the pads of surface-mount parts against those of
// through-hole parts, into an error list of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffChecks.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Parts whose names begin with U are surface-mount.
class CRefDesCatalog final : public CNullPartCatalog {
public:
    // The empty test guards the index, and it makes a part without a designator count as
    // through-hole.
    bool IsNotThruHole(const CPartBlock& part) override { return !part.RefDes.empty() && part.RefDes[0] == 'U'; }
};

// Pads are flashed first and parts are then read from text that refers to the pads by their unique
// ids. The check joins the two, asking the catalogue which parts are surface-mount.
class DffSmdThruHoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->SetAperture(10, new CApRound(20000));
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        // The global keeps a pointer to a member of this fixture, so TearDown takes it back before
        // the fixture goes.
        SetPartCatalog(&m_catalog);
    }
    void TearDown() override
    {
        SetPartCatalog(nullptr);
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    // The returned id is what Part writes into its pin records, so a pad has to be flashed before
    // the part that owns it.
    uint32_t Pad(int layer, int x, int y)
    {
        EXPECT_TRUE(m_table->GetLayer(layer)->AddFlash(TPt<int>(x, y), 10, 0, 0, 0, false));
        return m_table->GetLayer(layer)->GetLastItem()->GetUniqueId();
    }
    // A part with one pin record per pad id (0: a pin without a pad).
    void Part(int id, const char* refDes, bool top, std::initializer_list<uint32_t> pads)
    {
        std::string text = "$PartBlock\n\tId\t" + std::to_string(id) + "\n\tTop\t" + (top ? "Y" : "N") +
                           "\n\tRefDes\t" + refDes + "\n\tNumPinPads\t" + std::to_string(pads.size()) + "\n";
        for (uint32_t uid : pads) {
            char line[96];
            // The ids are hexadecimal. The first field is the pad on the top and the second the
            // pad on the bottom, so id 26 on a bottom part gives "0, 1a". An id of 0 leaves both
            // fields zero.
            std::snprintf(line, sizeof line, "\tPinPad\t%x, %x, 0, 0, 0, 0, 0\n", top ? uid : 0u, top ? 0u : uid);
            text += line;
        }
        text += "$End\n$End\n";
        std::deque<std::string> lines;
        size_t start = 0;
        // Each line ends in a newline, so find always succeeds and start ends exactly at the
        // text's size.
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        // The reader pulls one line per call, without its newline, and a false result tells it
        // that the text is used up.
        m_table->ReadBlocks([&lines](std::string& line) {
            if (lines.empty())
                return false;
            line = lines.front();
            lines.pop_front();
            return true;
        });
    }

    pxtest::TempFolder m_folder{"dff-smd-thru"};
    CRefDesCatalog m_catalog;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(DffSmdThruHoleTest, AnSmdPadNearAThroughHolePadIsOneErrorOfItsOwnList)
{
    const uint32_t a = Pad(0, 0, 0), b = Pad(0, 100000, 0);
    // Pads a and c are 27,620 apart with a diameter of 20,000, which leaves 7,620, below the
    // 10,160 required. Pads b and d keep 40,000 and are no error.
    const uint32_t c = Pad(0, 0, 27620), d = Pad(0, 100000, 60000);
    Part(1, "J1", true, {a, b});
    Part(2, "U1", true, {c, d, 0});
    ASSERT_EQ(SMDThruHoleSpacingCheck(true, true, 10160), 1);
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    const CAnalysisErrorList& list = *AnalysisResults().lists[0];
    EXPECT_STREQ(list.GetName(), "SMD ThruHole Spacing Errors");
    ASSERT_EQ(list.GetCount(), 1);
    auto* e = dynamic_cast<CDFFSMDThruHoleSpacingError*>(list.GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetType(), 90);
    EXPECT_EQ(e->actual, 7620);
    EXPECT_EQ(e->required, 10160);
    // The surface-mount pad comes first in the error although the through-hole part was read
    // first. The casts are there because the error stores signed ids.
    EXPECT_EQ(e->pad1.itemId, static_cast<int32_t>(c));
    EXPECT_EQ(e->pad2.itemId, static_cast<int32_t>(a));
    // The pin without a pad is logged once.
    int told = 0;
    // The whole text has to be equal, and its count of three pins includes the one without a pad.
    for (const tagBXLOG& l : LogEntries())
        told += l.text == "\tPart: U1, Pins: 3";
    EXPECT_EQ(told, 1);
}

TEST_F(DffSmdThruHoleTest, TheSidesAndTheMissingKinds)
{
    // The same 7,620 gap as in the first test, now on the bottom layer.
    const uint32_t a = Pad(1, 0, 0), c = Pad(1, 0, 27620);
    Part(1, "J1", false, {a});
    // Only the top wanted: the bottom SMD part is left out.
    Part(2, "U1", false, {c});
    // The flags are top, then bottom. With no surface-mount part left to compare, the result is -2
    // and not a count of zero errors.
    EXPECT_EQ(SMDThruHoleSpacingCheck(true, false, 10160), -2);
    EXPECT_EQ(SMDThruHoleSpacingCheck(false, true, 10160), 1);
    // Without the catalogue every part is through-hole.
    SetPartCatalog(nullptr);
    EXPECT_EQ(SMDThruHoleSpacingCheck(true, true, 10160), -2);
}

}  // namespace
