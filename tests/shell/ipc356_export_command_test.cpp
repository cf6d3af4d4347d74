// The IPC-D-356 export's component checks: reference designators cut to six characters and the pin
// names of the parts' footprints cut to four that agree go to the analysis tree as a list of their
// own before the user is asked to go on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramFixture.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "netlist/external/ExternalNets.h"
#include "platform/UiPort.h"
#include "shell/Ipc356ExportCommand.h"

namespace {

// Sets up a design with one top and one bottom layer and adds parts whose names clash, or don't,
// once the export cuts them. ExportIPC356 then puts the clashes in an error list in the global
// analysis results, logs a line and asks whether to go on, unless a macro is running. The tests
// compare that list, the log, the message box and whether the output file exists. The error lists,
// the external nets and the macro flag are global, so TearDown clears them for the next test.
class Ipc356ExportCommandTest : public shelltest::PortsDesignTest {
protected:
    Ipc356ExportCommandTest() : PortsDesignTest("ipc356-command") {}
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        SetCurrentLayerTable(m_table.get());
        // The types are cleared first, so that exactly one top and one bottom layer remain
        // whatever the base fixture set up.
        for (int n = 0; n < m_table->GetCount(); ++n)
            m_table->GetLayer(n)->Type = LT_UNDEFINED;
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        m_settings = GetDesignEnv().Netlists[0];
        // The settings start as a copy of the design's first netlist, but the IPC part is reset so
        // that the switches below do not depend on the design's defaults.
        m_settings.Ipc = tagIPCEXPORTSETTINGS{};
        m_settings.Ipc.Format = 1;
        m_settings.Ipc.IncludeComponentInfo = 1;
        m_settings.Ipc.IncludeAdjacencyInfo = 0;
        m_settings.Ipc.IncludeConductorInfo = 0;
        m_settings.Ipc.IdentifyMidPoints = 0;
        m_settings.DrillLayer = -1;
        m_settings.OutFile = m_folder.Path() + "/out.ipc";
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        GetDesignEnv().MacroRunning = 0;
        // Walks a copy, because RemoveErrorList takes entries out of the list that the loop would
        // otherwise be running over.
        const std::vector<CAnalysisErrorList*> lists = AnalysisResults().lists;
        for (CAnalysisErrorList* list : lists)
            RemoveErrorList(AnalysisResults(), list);
        DeleteExternalNets();
        PortsDesignTest::TearDown();
    }
    // Hands the new part to the table as a raw pointer and does not delete it here. The numbers
    // count up from 1, so no two parts of a test share an Id.
    void AddPart(const char* refDes)
    {
        auto* part = new CPartBlock(m_table.get());
        part->Id = ++m_ids;
        part->RefDes = refDes;
        m_table->RegisterBlock(part);
    }
    // Returns null when the export added no component list, which is how a test sees that no clash
    // was found. Lists without a name are passed over before their name is read.
    static CAnalysisErrorList* ComponentList()
    {
        for (CAnalysisErrorList* list : AnalysisResults().lists)
            if (list->name && std::string(list->GetName()) == "IPC Export Component Errors")
                return list;
        return nullptr;
    }
    // Needs the whole text to be equal, so a changed wording in the log makes the test fail.
    static bool Logged(const std::string& text)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }

    // A part of a new footprint whose pins carry the names.
    const CFootPrint& AddPartOf(const char* refDes, const std::vector<std::string>& pinNames)
    {
        auto fp = std::make_unique<CFootPrint>(&GetFootPrintLibrary(*m_table));
        fp->name = std::string("FP_") + refDes;
        std::vector<CPin> pins(pinNames.size());
        for (std::size_t i = 0; i < pins.size(); ++i)
            pins[i].name = StringId(pinNames[i]);
        fp->SetPins(std::move(pins));
        // The footprint has been moved into the library, so from here on it is reached through the
        // returned pointer, which also carries its number.
        const CFootPrint* added = GetFootPrintLibrary(*m_table).AddFootPrint(std::move(fp));
        AddPart(refDes);
        // AddPart has just registered the part, so it is the last block. It is tied to its
        // footprint by number.
        m_table->GetPartBlocks().back()->FootPrintId = static_cast<uint32_t>(added->number);
        return *added;
    }

    tagNETLIST_SETTINGS m_settings;
    int m_ids = 0;
};

TEST_F(Ipc356ExportCommandTest, UniqueNamesAddNoListAndExport)
{
    AddPart("R1");
    // Seven characters long and cut to "RESIST", but no other part shares that cut, so being
    // shortened alone is no error.
    AddPart("RESIST1");
    EXPECT_TRUE(ExportIPC356(m_settings, 1745));
    EXPECT_EQ(ComponentList(), nullptr);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_TRUE(std::filesystem::exists(m_settings.OutFile));
}

TEST_F(Ipc356ExportCommandTest, CutReferenceDesignatorsGoToTheAnalysisTreeBeforeTheQuestion)
{
    AddPart("RESIST10");
    // Stands between the RESIST parts, so the clashes are found only if parts with equal cuts are
    // first brought together.
    AddPart("C1");
    AddPart("RESIST2");
    AddPart("RESIST1");
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(ExportIPC356(m_settings, 1745));
    EXPECT_FALSE(std::filesystem::exists(m_settings.OutFile)) << "No ends the export";
    EXPECT_TRUE(Logged("When truncated to 6 characters for export component reference designators are not unique."));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
              "When reference designators are truncated for export they are not unique.\nErrors have been added to "
              "the analysis tree.\n\nContinue with export?.");
    CAnalysisErrorList* list = ComponentList();
    ASSERT_NE(list, nullptr);
    // Three parts agree in "RESIST": two neighbouring pairs.
    ASSERT_EQ(list->GetCount(), 2);
    for (int i = 0; i < list->GetCount(); ++i) {
        // The pairs are RESIST10 with RESIST2 and RESIST2 with RESIST1. The first and the last
        // part are not paired, which is why there are two entries and not three.
        auto* e = dynamic_cast<CUniqueRefDesAnalysisError*>(list->GetAt(i));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->characters, 6);
        EXPECT_NE(e->firstPart, e->secondPart);
    }
    // Sorted by the cut text, equal cuts in the order the parts were made.
    EXPECT_EQ(list->GetAt(0)->GetDescription(0),
              "Reference Designators not unique in first 6 characters:\n\n  RESIST10\n  RESIST2\n");
    EXPECT_GE(list->stopTime, list->startTime);
    // In a macro nothing is asked and the export goes on.
    RemoveErrorList(AnalysisResults(), list);
    // Drops the first run's message, so the empty check below speaks for the macro run alone. No
    // answer is queued, because no question may come.
    HeadlessUiPort().Clear();
    GetDesignEnv().MacroRunning = 1;
    EXPECT_TRUE(ExportIPC356(m_settings, 1745));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    ASSERT_NE(ComponentList(), nullptr);
    EXPECT_EQ(ComponentList()->GetCount(), 2);
}

// Every pair of pins whose names agree in four characters is listed, not only the pairs with the
// first pin of each cut name.
TEST_F(Ipc356ExportCommandTest, CutPinNamesListEveryPairOfTheirFootprint)
{
    // Cut to four characters the names are GND1, VCC, GND1 and GND1, so pins 0, 2 and 3 agree.
    const CFootPrint& fp = AddPartOf("U1", {"GND1", "VCC", "GND12", "GND13"});
    // GND1 and GND2 still differ in four characters. GND1 also occurs in U1, but pins are compared
    // within their own footprint, so U2 adds no entry.
    AddPartOf("U2", {"GND1", "GND2"});
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(ExportIPC356(m_settings, 1745));
    EXPECT_TRUE(Logged("When truncated to 4 characters for export component pin names are not unique."));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
              "When pin names are truncated for export they are not unique.\nErrors have been added to the analysis "
              "tree.\n\nContinue with export?.");
    CAnalysisErrorList* list = ComponentList();
    ASSERT_NE(list, nullptr);
    // One entry holds all the pairs of a footprint, unlike the reference designators, where each
    // pair has an entry of its own.
    ASSERT_EQ(list->GetCount(), 1);
    auto* e = dynamic_cast<CFPUniquePinNameError*>(list->GetAt(0));
    ASSERT_NE(e, nullptr);
    // The data gives the footprint's number, the length of the cut and the pairs of pin indices,
    // counted from 0.
    EXPECT_EQ(e->FormatData(false), std::to_string(fp.number) + ", 4 (0, 2) (0, 3) (2, 3)");
    EXPECT_EQ(e->GetDescription(0),
              "Footprint FP_U1: Pin names not unique in first 4 characters:\n\n"
              "  GND1 -> GND12\n  GND1 -> GND13\n  GND12 -> GND13\n");
}

}  // namespace
