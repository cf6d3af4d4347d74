// The routs of real drill programs (skipped when the shared test data is absent): every mill
// item reversed twice gives back its vertex lines, converting, exploding and combining them never
// fails on their geometry, and the indexed mill check names the errors the pair walk names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProgramNcPorts.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/ApertureList.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/nc/NcFormats.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillCombinePaths.h"
#include "nc/millpath/MillConvert.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Folders below RoutRoot; a set that is not there is passed over, so a partial copy of the data
// still tests what it has.
const char* const kRoutSets[] = {"tracespace-drill-fixtures", "allegro-minnowboard-max", "allegro172-adi-08_057494d",
                                 "xpedition-lasmo", "xpedition-minnowboard-turbot"};

// The environment variable wins over the path built into the program; a variable that is set but
// empty counts as not set.
fs::path RoutRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "drill";
}

// One complete, empty design. The table keeps to the aperture list it is given by address, so the
// list is declared first: it is built before the table and destroyed after it. A fresh instance
// for each read lets one file be read several times without the changes made to an earlier copy.
struct tagROUTDESIGN {
    tagROUTDESIGN() : apertures(true), table(&apertures)
    {
        table.Reset(0);
        table.InitAllLayers(false);
    }
    CApertureList apertures;
    CLayerTable table;
};

// Collects the live mill paths and circles of the NC layers, in layer and slot order. The pointers
// still belong to the layers' stores, so the tests collect them anew after an operation that may
// replace or delete items.
std::vector<CDbItem*> MillItems(CLayerTable& table)
{
    std::vector<CDbItem*> out;
    for (int i = 0; i < table.GetCount(); ++i)
        if (CLayer* l = table.GetLayer(i); l && l->Type == LT_NC && l->HasStorage())
            for (int64_t k = 0; k < l->GetSlotCount(); ++k)
                if (CItemSlot* s = l->GetSlot(k);
                    s && s->HasLiveItem() &&
                    (s->item->GetType() == ITEM_MILL_PATH || s->item->GetType() == ITEM_MILL_CIRCLE))
                    out.push_back(s->item);
    return out;
}

// Writes the vertices of each mill path that holds a CMillRout; other mill items are left out of
// the comparison. The lines are sorted so that two lists compare equal whatever slots the items
// are in, and equal routs still count one by one.
std::vector<std::string> VertexLines(CLayerTable& table)
{
    std::vector<std::string> out;
    for (CDbItem* item : MillItems(table))
        if (const auto* path = dynamic_cast<const CDbMillPath*>(item))
            if (const auto* rout = dynamic_cast<const CMillRout*>(path->GetPath()))
                out.push_back(rout->Path().WriteVertexLines(0, 0));
    std::sort(out.begin(), out.end());
    return out;
}

class RoutTestdataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GoogleTest runs TearDown after a skip here too, so resetting the session and restoring
        // the ports must also work when neither was set up.
        if (!fs::is_directory(RoutRoot()))
            GTEST_SKIP() << "no shared testdata";
        pxtest::StartCleanSession(m_folder);
        m_ports.Install();
    }
    void TearDown() override
    {
        ResetSession();
        m_ports.Restore();
    }
    // The programs of the set read into a fresh design; false when none was read.
    static bool Read(const fs::path& file, tagROUTDESIGN& design)
    {
        std::unique_ptr<IFormatReader> drill = MakeNcFormatReader();
        FileProbe probe;
        // The sets also hold files that are no drill programs. Only a clear No from the reader
        // turns a file away; a less certain answer still leads to a read.
        if (!CFormatRegistry::Probe(file.string(), probe) || drill->Sniff(probe) == SniffResult::No)
            return false;
        HeadlessUiPort().Clear();
        return CFormatRegistry::ReadWith(*drill, probe, design.table);
    }

    pxtest::TempFolder m_folder{"rout-testdata"};
    CProgramNcPorts m_ports;
};

}  // namespace

TEST_F(RoutTestdataTest, RealRoutsReverseTwiceToThemselvesAndConvertAndExplode)
{
    int routs = 0;
    for (const char* set : kRoutSets) {
        if (!fs::is_directory(RoutRoot() / set))
            continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(RoutRoot() / set))
            if (e.is_regular_file())
                files.push_back(e.path());
        // A directory walk has no fixed order; sorting makes each run take the files in the same
        // one.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.string());
            tagROUTDESIGN design;
            if (!Read(file, design) || MillItems(design.table).empty())
                continue;
            routs += static_cast<int>(MillItems(design.table).size());
            const std::vector<std::string> before = VertexLines(design.table);
            const int count = static_cast<int>(MillItems(design.table).size());
            // The returned count must cover each collected item, circles included. The items are
            // collected again for the second call, as the first may have changed what the store
            // holds.
            EXPECT_EQ(ReverseItems(MillItems(design.table), false), count);
            EXPECT_EQ(ReverseItems(MillItems(design.table), false), count);
            EXPECT_EQ(VertexLines(design.table), before);

            // The loop runs over the list taken before the first explode, so items that exploding
            // adds are not exploded in turn.
            for (CDbItem* item : MillItems(design.table))
                ExplodeNCItem(item);
            for (CDbItem* item : MillItems(design.table))
                EXPECT_EQ(static_cast<CDbMillPath*>(item)->GetCompensation(), 0);

            // The first design has been exploded by now, so the conversion gets a new read of the
            // same file.
            tagROUTDESIGN again;
            ASSERT_TRUE(Read(file, again));
            for (CDbItem* item : MillItems(again.table))
                ConvertItemToDrill(item);
            // What stays had no cut to convert along.
            for (CDbItem* item : MillItems(again.table)) {
                // The cast gives null for an item that is not a mill path, which is then passed
                // over.
                if (const auto* path = dynamic_cast<const CDbMillPath*>(item)) {
                    EXPECT_EQ(path->GetOffsetPath(), nullptr);
                }
            }

            // All of a layer's paths combined: one path per layer that had any.
            tagROUTDESIGN third;
            ASSERT_TRUE(Read(file, third));
            std::vector<CDbItem*> paths;
            int layersWithPaths = 0;
            for (int i = 0; i < third.table.GetCount(); ++i) {
                // A count taken before this layer's paths are added; it hides the vertex lines of
                // the same name outside the loop.
                const size_t before = paths.size();
                for (CDbItem* item : MillItems(third.table))
                    if (item->GetType() == ITEM_MILL_PATH && item->GetLayer() == third.table.GetLayer(i))
                        paths.push_back(item);
                // With layers that give 3, 0 and 2 paths the size before each is 0, 3 and 3, so
                // two layers count, and combining must return 2.
                layersWithPaths += paths.size() > before ? 1 : 0;
            }
            // CombinePaths empties the list it is given, so the size is kept first.
            const size_t listed = paths.size();
            const int combined = CombinePaths(paths, "Combine Path Window", nullptr);
            EXPECT_TRUE(paths.empty());
            // With no path or a single one there is nothing to join, and the returned count is not
            // held to the number of layers.
            if (listed > 1) {
                EXPECT_EQ(combined, layersWithPaths);
            }
        }
    }
    // Reported as skipped, since a pass would hide that no rout was tested at all.
    if (routs == 0)
        GTEST_SKIP() << "no routs in the shared testdata";
}

// The mill path check over an index of the cut extents names the same errors, in the same order,
// as the walk over every later item.
TEST_F(RoutTestdataTest, TheIndexedMillCheckNamesWhatThePairWalkNames)
{
    int checked = 0;
    for (const char* set : kRoutSets) {
        if (!fs::is_directory(RoutRoot() / set))
            continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(RoutRoot() / set))
            if (e.is_regular_file())
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.string());
            tagROUTDESIGN design;
            if (!Read(file, design) || MillItems(design.table).empty())
                continue;
            // The check runs with this design's table as the current one. It is taken out again
            // after the layers, because the design ends with this pass of the loop and the pointer
            // would outlive it.
            SetCurrentLayerTable(&design.table);
            // Indexed by the flag below: 0 holds the errors of the pair walk, 1 those of the
            // indexed search.
            std::vector<std::string> found[2];
            for (int i = 0; i < design.table.GetCount(); ++i) {
                CLayer* layer = design.table.GetLayer(i);
                if (!layer || !layer->IsNCLayer())
                    continue;
                for (bool indexed : {false, true}) {
                    // A new setup for each run, so that the errors of one way of searching are not
                    // listed again under the other.
                    CAnalysisSetup setup;
                    setup.AddPass("P");
                    setup.currentPass = 0;
                    // Set high so that the limit does not cut a list short, which could hide a
                    // difference between the two.
                    setup.maxErrors = 100000;
                    // The cast gives null both for a check that is not found and for one of
                    // another class, so one assertion covers both.
                    auto* check = dynamic_cast<CDrcCheck*>(setup.GetPass(0)->FindCheck(59));
                    ASSERT_NE(check, nullptr);
                    check->selected = 1;
                    setup.GetPass(0)->layers = {i};
                    CDrcContext context(setup);
                    EXPECT_TRUE(context.CheckMillPaths(i, indexed));
                    const auto& errors = setup.GetPass(0)->Errors();
                    // Each error becomes one line of layer number, error type and data, so a layer
                    // 2 error of type 5 begins with "2 5". The layer number keeps equal errors on
                    // different layers apart.
                    for (int e = 0; e < errors.GetCount(); ++e)
                        found[indexed].push_back(std::to_string(i) + " " + std::to_string(errors.GetAt(e)->GetType()) +
                                                 " " + errors.GetAt(e)->FormatData(false));
                }
            }
            SetCurrentLayerTable(nullptr);
            // The lists are compared entry by entry, so an error named twice by only one of the
            // two ways fails as well.
            EXPECT_EQ(found[1], found[0]);
            // Counts files and not errors: a program without mill errors compares two empty lists
            // and still counts as checked.
            ++checked;
        }
    }
    if (checked == 0)
        GTEST_SKIP() << "no routs in the shared testdata";
}
