// The FATF export of real boards with parts (the KiCad GenCAD files of the shared test data, skipped
// when it is absent): the test reader finds every part with its package and side, every net with
// its part pins, one pad stack per distinct drill and pad pair, and a second export the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "appsvc/Env.h"
#include "assembly/parts/PartRecord.h"
#include "io/fatf/FatfExport.h"
#include "io/gencad/read/GenCADImport.h"
#include "io/import/cad/EdaImport.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/odb/read/OdbImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "native/DesignTableFixture.h"
#include "netshared/NetList.h"
#include "parts/ImportHost.h"
#include "platform/UiPort.h"
#include "support/FatfReader.h"

namespace fs = std::filesystem;

namespace {

fs::path Root()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

// The export of an opened design with parts, read back.
void CheckBoard(CLayerTable& table)
{
    tagFATFOPTIONS options;
    options.testPoints = 2;
    options.units = 2;
    for (int n = 0; n < table.GetCount(); ++n)
        if (table.GetLayer(n)->Type == LT_NC && !table.GetLayer(n)->IsEmpty(true) && options.drillLayer < 0)
            options.drillLayer = n;
    // Drills without pads are taken as they are.
    FatfDrillQuestionQuiet() = true;
    FatfThruPartQuestionQuiet() = true;
    std::string text, again;
    {
        CFatfExporter exporter(table, options);
        ASSERT_TRUE(exporter.Prepare());
        ASSERT_TRUE(exporter.Write(text));
    }
    {
        CFatfExporter exporter(table, options);
        ASSERT_TRUE(exporter.Prepare());
        ASSERT_TRUE(exporter.Write(again));
    }
    EXPECT_EQ(again, text) << "two exports of one design";
    pxtest::FatfFile file;
    std::string error;
    ASSERT_TRUE(pxtest::ReadFatf(text, file, &error)) << error;

    // Every part with a footprint and device, with its package and side.
    std::map<std::string, const pxtest::FatfPart*> byRef;
    for (const auto& p : file.parts)
        byRef[p.refDes] = &p;
    std::map<const CPartBlock*, int> numbers;
    for (CPartBlock* part : table.GetPartBlocks()) {
        const CDevice* device = nullptr;
        const CFootPrint* fp = PartFootprint(*part, &device);
        if (!fp || !(device ? device : PartDevice(*part)))
            continue;
        auto it = byRef.find(part->RefDes);
        ASSERT_NE(it, byRef.end()) << part->RefDes;
        EXPECT_EQ(it->second->package, PartFootprintName(*part)) << part->RefDes;
        EXPECT_EQ(it->second->side, part->Top ? 'T' : 'B') << part->RefDes;
        numbers[part] = it->second->number;
    }
    // Every net with its part pins, pin by pin.
    std::map<std::string, std::set<std::pair<int, int>>> expected;
    for (const auto& [part, number] : numbers)
        for (int i = 0, n = PartPinCount(*part); i < n; ++i)
            if (CDbItem* pad = PartPinItem(*part, i); pad && pad->GetNet() != 0)
                expected[StringPtr(pad->GetNet())].emplace(number, i + 1);
    EXPECT_EQ(file.nets.size(), static_cast<size_t>(GetNets(table).GetCount()));
    for (const auto& net : file.nets) {
        const std::set<std::pair<int, int>> pins(net.pins.begin(), net.pins.end());
        EXPECT_EQ(pins.size(), net.pins.size()) << net.name << ": a pin twice";
        EXPECT_EQ(pins, expected[net.name]) << net.name;
    }
    // One pad stack per distinct drill and pad pair.
    std::set<std::tuple<int, char, std::vector<std::pair<int, int>>>> stacks;
    for (const auto& s : file.padStacks)
        EXPECT_TRUE(stacks.emplace(s.drill, s.kind, s.pads).second || s.drill == 0) << s.number;
    EXPECT_FALSE(file.padStacks.empty());
    EXPECT_FALSE(file.packages.empty());
}

class FatfTestdata : public DesignTableFixture {
protected:
    FatfTestdata() : DesignTableFixture("fatf_testdata") {}
};

TEST_F(FatfTestdata, KiCadGenCADBoardsReadBackWithTheirPartsNetsAndPadStacks)
{
    const fs::path folder = Root() / "gencad" / "kicad-via-kibot-tests";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no shared test data";
    int boards = 0;
    for (const char* name : {"gencad-kicad5_1_7.cad", "gencad-kicad8_0_0.cad", "gencad-kicad9_0_1.cad"}) {
        SCOPED_TRACE(name);
        CLayerTable& table = NewTable();
        SetCurrentLayerTable(&table);
        partstest::CTableImportHost host(table);
        SetImportedDesignHost(&host);
        const std::string source = m_folder / name;
        fs::copy_file(folder / name, source, fs::copy_options::overwrite_existing);
        const bool opened = ImportGenCAD(&source);
        SetImportedDesignHost(nullptr);
        ASSERT_TRUE(opened);
        if (!table.ContainsPartBlocks())
            continue;
        ++boards;
        CheckBoard(table);
    }
    EXPECT_GT(boards, 0);
}

// The ODB++ jobs and the IPC-2581 test cases with parts (the CAM export job of the ODB++ data does
// not open headless through this import, so it is not among them).
TEST_F(FatfTestdata, OdbAndIpc2581BoardsReadBackWithTheirPartsNetsAndPadStacks)
{
    struct Board {
        const char* path;
        bool ipc2581;
    } boards[] = {
        {"odb/allegro-parallella-buddy/buddy_odb_rev1.zip", false},
        {"odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", false},
        {"ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml", true},
        {"ipc2581/ipc2581-consortium-testcases/testcase11-rdgflx-revc-full.xml", true},
    };
    int checked = 0;
    for (const Board& b : boards) {
        SCOPED_TRACE(b.path);
        const fs::path path = Root() / b.path;
        if (!fs::exists(path))
            continue;
        CLayerTable& table = NewTable();
        SetCurrentLayerTable(&table);
        partstest::CTableImportHost host(table);
        SetImportedDesignHost(&host);
        const std::string source = m_folder / path.filename().string();
        fs::copy_file(path, source, fs::copy_options::overwrite_existing);
        bool opened = false;
        if (b.ipc2581)
            opened = CImportOffspring(source, false).Execute();
        else
            opened = CImportODB(source, std::string(), false, false).Execute();
        SetImportedDesignHost(nullptr);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(table.ContainsPartBlocks());
        ++checked;
        CheckBoard(table);
    }
    if (checked == 0)
        GTEST_SKIP() << "no board with parts in the shared test data";
}

}  // namespace
