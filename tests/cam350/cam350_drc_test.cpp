// CAM350 DRC records: the rule settings taken into the design's analysis setup, the DRC entries
// with their objects, the fabrication and compare blocks, and the analysis errors they become.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Cam350Fixture.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"

namespace {

// Loads CAM350 texts with DRC blocks and checks what they leave in two shared objects,
// AnalysisSetup() for the rule settings and AnalysisResults() for the errors. The reader collects
// entries with their objects, and a successful load turns them into typed errors in an imported
// pass or, for kinds without one, into generic errors in a separate list. Errors refer to items in
// m_table by layer, slot and id, so the tests load the items along with the entries. PadObj,
// LineObj, Entry and Errors build the nested text from the inside out, and ImportedPass and List
// find the results.
class Cam350Drc : public Cam350Test {
protected:
    // Setup and results outlive a single test, so both are emptied here; otherwise the passes and
    // runs of one test would be found by the next.
    void SetUp() override
    {
        Cam350Test::SetUp();
        AnalysisSetup().Clear();
        ResetResults(AnalysisResults());
    }
    // 0 Top, 1 Bottom, 2 Mask Top, 3 Border, 4 NC
    static std::string Layers(bool maskTop = true)
    {
        return std::string("*LAYERSWID\n0 top 0 1 2 0\n1 bot 3 1 2 0\n") + (maskTop ? "2 mtop 11 1 2 0\n" : "") +
               "3 border 6 1 2 0\n4 drill 9 1 2 0\n*END_LAYERS\n";
    }
    static std::string PadObj(int layer, const char* at, int ap = 1)
    {
        return "*DRC_ERROBJ\nDRC_OBJ_LYR " + std::to_string(layer) + "\nDRC_OBJ_TYPE 6\n*DRC_ERROBJ_PTR1\n" + at +
               " 0 " + std::to_string(ap) + "\n*END_DRC_ERROBJ_PTR1\n*END_DRC_ERROBJ\n";
    }
    static std::string LineObj(int layer, const char* ends)
    {
        return "*DRC_ERROBJ\nDRC_OBJ_LYR " + std::to_string(layer) + "\nDRC_OBJ_TYPE 1\n*DRC_ERROBJ_PTR1\nAPERID 1\nLINE 2 " +
               ends + "\n*END_DRC_ERROBJ_PTR1\n*END_DRC_ERROBJ\n";
    }
    // After scaling, this fixed part gives point 1 as (0, 0), point 2 as (100, 0), a tolerance of
    // 200 and a distance of 100. The objects are numbered in the order in which they are given.
    static std::string Entry(int type, const std::string& objects)
    {
        return "*DRC_ERROR\nDRC_POINT1 0 0\nDRC_POINT2 500 0\nDRC_TOL 1000\nDRC_DIST 500\nDRC_TYPE " +
               std::to_string(type) + "\nDRC_PASSID 0\n" + objects + "*END_DRC_ERROR\n";
    }
    static std::string Errors(const std::string& entries) { return "*DRC_ERRORS\n" + entries + "*END_DRC_ERRORS\n"; }

    CAnalysisPass* ImportedPass()
    {
        for (CAnalysisErrorRun* run : AnalysisResults().runs)
            if (std::string(run->GetName()) == "Imported From Cam350" && !run->Passes().empty())
                return run->Passes()[0];
        return nullptr;
    }
    static CAnalysisErrorList* List(const char* name) { return FindErrorList(AnalysisResults(), name); }
    CDbItem* Item(int layer, int slot) { return m_table->GetLayer(layer)->GetItem(slot); }
};

TEST_F(Cam350Drc, TypeBitsGiveKinds)
{
    // A type is a single bit and its kind is the bit's position counted from 1, so 2048, which is
    // bit 11, has kind 12. 4096 has no kind, and 8192 takes 13 rather than 14. Several bits
    // together, such as 3, give 0.
    const std::pair<int, int> cases[] = {{1, 1},   {2, 2},   {4, 3},    {8, 4},    {16, 5}, {32, 6},
                                         {64, 7},  {128, 8}, {256, 9},  {512, 10}, {1024, 11},
                                         {2048, 12}, {8192, 13}, {4096, 0}, {3, 0}, {0, 0}};
    for (const auto& [value, kind] : cases)
        EXPECT_EQ(cam350::DrcKindOfType(value), kind) << value;
}

TEST_F(Cam350Drc, RulesSetThePassesChecks)
{
    // The replace takes out the 15 characters of the Mask Top record but leaves its newline, so
    // the layer block has an empty line that the reader must pass over.
    ASSERT_TRUE(Read(Header() + Layers(true).replace(Layers(true).find("2 mtop"), 15, "") + "*DRC_RULES1\n"
                     "DRC_PASS \"DEFAULT\"\nDRC_TRK2TRK 1 1000\nDRC_PAD_MASK 1 500\n"
                     "DRC_PASS \"Second\" more words\nDRC_MINPAD 1 250 x\nDRC_DRILLS2COPPER 1 100\n"
                     "DRC_UPLDRILLS2COPPER 0 200\nDRC_LYRLIST_LYR 0 1 3 -1\nDRC_PAD_WO_DRILL 1 4 0\n"
                     "DRC_DRILL2PAD_DRILL_LYR 0\nODDWORD 5\nDRC_REDUNDANTPAD 1 1\n*END_DRC_RULES\n"));
    CAnalysisSetup& setup = AnalysisSetup();
    // A spacing rule belongs to the DRC_PASS before it: DRC_MINPAD turns check 36 on in the second
    // pass and leaves it off in the first. Extra words after the quoted name or the values do no
    // harm.
    ASSERT_EQ(setup.GetPassCount(), 2);
    CAnalysisPass* first = setup.GetPass(0);
    CAnalysisPass* second = setup.GetPass(1);
    EXPECT_STREQ(second->GetName(), "Second");
    auto drc = [](CAnalysisPass* p, int type) { return dynamic_cast<CDrcCheck*>(p->FindCheck(type)); };
    ASSERT_NE(drc(first, 34), nullptr);
    EXPECT_EQ(CheckTypeName(34), "Trace/Trace");
    EXPECT_EQ(drc(first, 34)->selected, 1);
    EXPECT_EQ(drc(first, 34)->spacing, 200);
    // no Mask Top layer without the record: neither mask check is on, both take the value
    EXPECT_EQ(drc(first, 49)->selected, 0);
    EXPECT_EQ(drc(first, 49)->spacing, 100);
    EXPECT_EQ(drc(second, 36)->selected, 1);
    EXPECT_EQ(drc(second, 36)->spacing, 50);
    EXPECT_EQ(drc(first, 36)->selected, 0);
    auto* copper = dynamic_cast<CDrcDrillToCopperCheck*>(second->FindCheck(42));
    ASSERT_NE(copper, nullptr);
    // Two records feed this one check: DRC_DRILLS2COPPER gives 100 / 5 = 20 and
    // DRC_UPLDRILLS2COPPER gives 200 / 5 = 40. Both write the same selected flag, so the second,
    // with 0, turns the check off.
    EXPECT_EQ(copper->spacing, 20);
    EXPECT_EQ(copper->nonPlatedSpacing, 40);
    EXPECT_EQ(copper->selected, 0);  // the last record's flag
    EXPECT_EQ(second->layers, (std::vector<int>{0, 1}));  // copper layers only
    EXPECT_EQ(first->FindCheck(45)->selected, 1);
    for (CAnalysisPass* p : setup.Passes())
        EXPECT_EQ(p->drillLayer, 4);  // the first drill layer read stays
    EXPECT_TRUE(Logged("Unknown Format, Id 13, Buffer: ODDWORD"));
}

TEST_F(Cam350Drc, PadMaskTakesOnlyTheMaskLayersThereAre)
{
    // One record sets two checks, one for each mask side. Both take the spacing, 500 / 5 = 100 for
    // the pads, but a side without its mask layer stays off, as 50 and 54 do here.
    ASSERT_TRUE(Read(Header() + Layers(true) + "*DRC_RULES1\nDRC_PASS \"DEFAULT\"\nDRC_PAD_MASK 1 500\n"
                     "DRC_DRILL2MASK 1 300\nDRC_DRILL2MASK_MASK_LYR 2\n*END_DRC_RULES\n"));
    CAnalysisPass* first = AnalysisSetup().GetPass(0);
    auto drc = [&](int type) { return dynamic_cast<CDrcCheck*>(first->FindCheck(type)); };
    EXPECT_EQ(CheckTypeName(49), "Pad/Top Mask");
    EXPECT_EQ(drc(49)->selected, 1);
    EXPECT_EQ(drc(49)->spacing, 100);
    EXPECT_EQ(drc(50)->selected, 0);
    EXPECT_EQ(drc(50)->spacing, 100);
    EXPECT_EQ(drc(53)->selected, 1);
    EXPECT_EQ(drc(53)->spacing, 60);
    EXPECT_EQ(drc(54)->selected, 0);
}

TEST_F(Cam350Drc, EntriesKeepTheirObjectsWithTheOtherPoint)
{
    // the load fails at the last record, so the entries are still there to look at
    ASSERT_FALSE(Read(Header() + Layers() +
                      Errors(Entry(1, PadObj(0, "0 0") + PadObj(0, "500 0")) + Entry(4096, PadObj(0, "0 0")) +
                             Entry(2, LineObj(1, "0 0 500 0") + PadObj(1, "0 0", 2))) +
                      "*PADS x\n"));
    // The entry of type 4096 has no kind and is not kept, so the third entry in the file is the
    // second one here.
    const auto& entries = m_reader->DrcEntries();
    ASSERT_EQ(entries.size(), 2u);
    const cam350::CDRC& e = *entries[0];
    EXPECT_EQ(e.GetKind(), 1);
    EXPECT_EQ(e.tolerance, 200);
    EXPECT_EQ(e.distance, 100);
    ASSERT_NE(e.object1, nullptr);
    ASSERT_NE(e.object2, nullptr);
    // The points are crossed: object 1 keeps point 2 and object 2 keeps point 1, while GetLocation
    // still gives the pad's own place.
    EXPECT_EQ(e.object1->reference, TPt<int>(100, 0));  // point 2
    EXPECT_EQ(e.object2->reference, TPt<int>(0, 0));  // point 1
    EXPECT_EQ(e.object2->GetLocation(), TPt<int>(100, 0));
    EXPECT_EQ(entries[1]->GetKind(), 2);
    EXPECT_EQ(entries[1]->object1->GetObjKind(), 0);
    EXPECT_EQ(entries[1]->object1->GetDcode(), 11);
    EXPECT_EQ(entries[1]->object2->GetDcode(), 12);
}

TEST_F(Cam350Drc, SpacingEntriesNameTheirItems)
{
    // Entries are matched to items by layer and place, so the pads and the line must be in the
    // same text. In the third entry 900 0 scales to (180, 0), where there is no pad.
    ASSERT_TRUE(Read(Header() + Layers() + "*PADS 3\n0 0 0 1 0\n500 0 0 1 0\n0 0 1 2 0\n" + "LAYER 1\nAPERID 1\nLINE 2 0 0 500 0 0\n" +
                     Errors(Entry(1, PadObj(0, "0 0") + PadObj(0, "500 0")) +
                            Entry(2, LineObj(1, "0 0 500 0") + PadObj(1, "0 0", 2)) +
                            Entry(1, PadObj(0, "0 0") + PadObj(0, "900 0")) + Entry(5, ""))));
    CAnalysisPass* pass = ImportedPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_STREQ(pass->GetName(), "All Errors");
    ASSERT_EQ(pass->GetErrorCount(), 3);  // the entry without objects is dropped
    auto* pads = dynamic_cast<CDrcPadToPadError*>(pass->Errors().GetAt(0));
    ASSERT_NE(pads, nullptr);
    EXPECT_EQ(pads->required, 200);
    EXPECT_EQ(pads->actual, 100);
    EXPECT_EQ(pads->item.itemIndex, 0);
    EXPECT_EQ(pads->item2.itemIndex, 1);
    EXPECT_EQ(static_cast<uint32_t>(pads->item.itemId), Item(0, 0)->GetUniqueId());
    EXPECT_NE(pads->item.itemId, 0);
    EXPECT_NE(pads->item.itemId, pads->item2.itemId);
    // the pad was read second, and still comes first
    auto* padTrace = dynamic_cast<CDrcPadToTraceError*>(pass->Errors().GetAt(1));
    ASSERT_NE(padTrace, nullptr);
    EXPECT_EQ(padTrace->item.layerIndex, 1);
    EXPECT_EQ(Item(1, padTrace->item.itemIndex)->GetType(), ITEM_FLASH);
    EXPECT_EQ(Item(1, padTrace->item2.itemIndex)->GetType(), ITEM_DRAW);
    // no pad at the second place: that side names its layer alone
    auto* half = dynamic_cast<CDrcSpacingError*>(pass->Errors().GetAt(2));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->item2.itemIndex, -1);
    EXPECT_EQ(half->item2.itemId, 0);
    EXPECT_EQ(half->item2.layerIndex, 0);
    EXPECT_EQ(List("Cam350 Unsupported Errors"), nullptr);
}

TEST_F(Cam350Drc, OutlineEntriesSetTheBorderLayers)
{
    // The border line comes first in the entry, yet the error puts the copper item first and the
    // border item second. The border layer found this way, 3, is also stored in the setup and in
    // the run.
    ASSERT_TRUE(Read(Header() + Layers() + "LAYER 0\nAPERID 1\nLINE 2 0 0 500 0 0\nLAYER 3\nLINE 2 0 900 500 900 0\n" +
                     Errors(Entry(8, LineObj(3, "0 900 500 900") + LineObj(0, "0 0 500 0")))));
    CAnalysisPass* pass = ImportedPass();
    ASSERT_NE(pass, nullptr);
    ASSERT_EQ(pass->GetErrorCount(), 1);
    auto* e = dynamic_cast<CDrcSpacingError*>(pass->Errors().GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetType(), 55);
    EXPECT_EQ(e->item.layerIndex, 0);
    EXPECT_EQ(e->item2.layerIndex, 3);
    EXPECT_EQ(AnalysisSetup().borderLayer, 3);
    EXPECT_EQ(AnalysisResults().runs.back()->borderLayer, 3);
}

TEST_F(Cam350Drc, UnsupportedEntriesBecomeGenericErrors)
{
    // Types 64 and 1024 become generic errors with a message and an extent. The drill at (200,
    // 200) with size 40 reaches 20 to each side, which gives 180 to 220. Aperture 77 is not
    // defined, so the pad's extent shrinks to its point, (100, 100).
    ASSERT_TRUE(Read(Header() + Layers() + "*PADS 1\n500 500 0 77 0\n" +
                     Errors(Entry(64, PadObj(0, "500 500", 77)) +
                            Entry(1024, "*DRC_ERROBJ\nDRC_OBJ_LYR 4\nDRC_OBJ_TYPE 46\n*DRC_ERROBJ_PTR1\n*DRC_DRL\n"
                                        "DRC_DRL_LOC 1000 1000\nDRC_DRL_SIZE 200 x\n*END_DRC_DRL\n"
                                        "*END_DRC_ERROBJ_PTR1\n*END_DRC_ERROBJ\n"))));
    CAnalysisErrorList* list = List("Cam350 Unsupported Errors");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    auto* redundant = dynamic_cast<CGenericError*>(list->GetAt(0));
    ASSERT_NE(redundant, nullptr);
    EXPECT_EQ(redundant->message, "Redundant Pad");
    EXPECT_EQ(redundant->StoredExtents(), TRct<int>(100, 100, 100, 100));  // D-code not defined
    auto* drill = dynamic_cast<CGenericError*>(list->GetAt(1));
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->message, "Drill without Pad");
    EXPECT_EQ(drill->layer1.index, 4);
    EXPECT_EQ(drill->StoredExtents(), TRct<int>(180, 180, 220, 220));
    EXPECT_EQ(ImportedPass(), nullptr);  // nothing went to the pass: no set-up
}

TEST_F(Cam350Drc, BlockErrorsTakeTheParameterReadLast)
{
    // The second number of an error line looks up a parameter record of the matching kind.
    // LYR_COMPARE_ERROR defines 7 twice, and the later record gives the other layer, 3 instead of
    // 1. The part-to-part and sliver lines have no parameter record here and must still be
    // converted.
    ASSERT_TRUE(Read(Header() + Layers() +
                     "*LYR_COMPARE_ERROR\nLYR_COMPARE_ERROR 7 1 50\nLYR_COMPARE_ERROR 7 3 50\n*LYR_COMPARE_ERROR_END\n"
                     "*ACID_TRAP_ERROR\nACID_TRAP_ERROR 2 500 45000 x\nODD 1\n*ACID_TRAP_ERROR_END\n"
                     "*LYR_COMPARE1\nLYR_COMPARE 0 7 0 0 0 0 500 500 0 0\nODD 2\n*END_LYR_COMPARE\n"
                     "*ACID_TRAPS2\nACID_TRAP 0 2 0 0 0 0 0 0 50 50\n*END_ACID_TRAPS\n"
                     "*PART2PART_ERRORS\nPART2PART_ERROR 1 0 0 0 0 0 0 0 5 5\n*END_PART2PART_ERRORS\n"
                     "*SLIVERS2\nSLIVER 2 0 0 0 0 0 0 0 5 5\n*END_SLIVERS\n"
                     "*LYR_COMPARE1\nLYR_COMPARE 40 7 0 0 0 0 500 500 0 0\n*END_LYR_COMPARE\n"));
    EXPECT_TRUE(Logged("Unknown Format, Id 26, Buffer: ODD"));
    EXPECT_TRUE(Logged("Unknown Format, Id 20, Buffer: ODD"));
    CAnalysisErrorList* compare = List("Cam350 Layer Compare Errors");
    ASSERT_NE(compare, nullptr);
    ASSERT_EQ(compare->GetCount(), 1);  // the one on a layer the design lacks is dropped
    EXPECT_TRUE(Logged("names a layer the design does not have"));
    auto* lc = dynamic_cast<CMiscLyrCompare*>(compare->GetAt(0));
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->layer1.index, 0);
    EXPECT_EQ(lc->layer2.index, 3);
    // The 50 in the parameter record scales to 10, and the tolerance expected is twice that.
    EXPECT_EQ(lc->tolerance, 20);
    EXPECT_EQ(lc->StoredExtents(), TRct<int>(0, 0, 100, 100));
    CAnalysisPass* pass = ImportedPass();
    ASSERT_NE(pass, nullptr);
    ASSERT_EQ(pass->GetErrorCount(), 2);
    auto* acid = dynamic_cast<CDFFAcidTrapError*>(pass->Errors().GetAt(0));
    ASSERT_NE(acid, nullptr);
    EXPECT_EQ(acid->size, 100);
    // The angle is not a length, so 45000 stays as read, while the size of 500 is scaled to 100.
    EXPECT_EQ(acid->angle, 45000);
    EXPECT_EQ(pass->Errors().GetAt(1)->GetType(), 82);  // a sliver on the mask layer
    ASSERT_NE(List("Cam350 Unsupported Errors"), nullptr);
    EXPECT_EQ(dynamic_cast<CGenericError*>(List("Cam350 Unsupported Errors")->GetAt(0))->message, "Part to Part");
}

TEST_F(Cam350Drc, ParametersByKindAndId)
{
    cam350::CCam350Reader reader(*m_table);
    // Kind and id together are the key. The same id 7 under kind 0 is another parameter, and the
    // second record for kind 3 and id 7 takes the place of the first in a lookup.
    reader.AddDrcParameter({3, 7, 1, 10});
    reader.AddDrcParameter({0, 7, 5, 6});
    reader.AddDrcParameter({3, 7, 3, 10});
    ASSERT_NE(reader.FindDrcParameter(3, 7), nullptr);
    EXPECT_EQ(reader.FindDrcParameter(3, 7)->value, 3);
    EXPECT_EQ(reader.FindDrcParameter(0, 7)->value, 5);
    EXPECT_EQ(reader.FindDrcParameter(1, 7), nullptr);
    reader.ClearDrcParameters();
    EXPECT_EQ(reader.FindDrcParameter(3, 7), nullptr);
}

TEST_F(Cam350Drc, EmptyErrorsMakeNothing)
{
    // A block without entries must create neither a run nor a list, so an import with no errors
    // leaves the results empty.
    ASSERT_TRUE(Read(Header() + Layers() + "*DRC_ERRORS\nODD 1\n*END_DRC_ERRORS\n"));
    EXPECT_TRUE(AnalysisResults().runs.empty());
    EXPECT_TRUE(AnalysisResults().lists.empty());
    EXPECT_TRUE(Logged("Unknown Format, Id 25, Buffer: ODD"));
}

TEST_F(Cam350Drc, ImportedErrorsSaveAndReopen)
{
    AnalysisSetup().AddPass("DEFAULT");
    ASSERT_TRUE(Read(Header() + Layers() + "*PADS 2\n0 0 0 1 0\n500 0 0 1 0\n" +
                     "*LYR_COMPARE_ERROR\nLYR_COMPARE_ERROR 7 1 50\n*LYR_COMPARE_ERROR_END\n" +
                     Errors(Entry(1, PadObj(0, "0 0") + PadObj(0, "500 0"))) +
                     "*LYR_COMPARE1\nLYR_COMPARE 0 7 0 0 0 0 500 500 0 0\n*END_LYR_COMPARE\n"));
    const std::string a = m_folder / "a.prdx", b = m_folder / "b.prdx";
    ASSERT_TRUE(SaveDesignFile(NewContext(*m_table), a));
    // Clearing the results and changing to a new table makes sure that what is found next comes
    // from the file. The new table is made current before the read, since ResolveItemReference
    // below is given no table.
    ResetResults(AnalysisResults());
    CLayerTable& table = NewTable();
    SetCurrentLayerTable(&table);
    CDesignFileContext& ctx = NewContext(table);
    ASSERT_EQ(ReadDesignFile(ctx, a), 1);
    CAnalysisPass* pass = ImportedPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_STREQ(pass->GetName(), "All Errors");
    ASSERT_EQ(pass->GetErrorCount(), 1);
    auto* pads = dynamic_cast<CDrcPadToPadError*>(pass->Errors().GetAt(0));
    ASSERT_NE(pads, nullptr);
    EXPECT_EQ(pads->actual, 100);
    EXPECT_NE(ResolveItemReference(pads->item), nullptr);
    ASSERT_NE(List("Cam350 Layer Compare Errors"), nullptr);
    EXPECT_EQ(List("Cam350 Layer Compare Errors")->GetCount(), 1);
    ASSERT_TRUE(SaveDesignFile(ctx, b));
    // The Created field is cut out of both texts because it may differ from one save to the next.
    // Binary mode keeps the line ends as written, and a text without the field is compared whole.
    auto text = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string t = s.str();
        const std::size_t at = t.find("\tCreated\t");
        return at == std::string::npos ? t : t.erase(at, t.find('\n', at) - at);
    };
    EXPECT_EQ(text(b), text(a));
}

TEST_F(Cam350Drc, UnknownWordsNameTheirBlock)
{
    // The number in each W word is the id the log must show: 24 for the entry, 23 for the object,
    // 21 for its contents and 22 for the drill. The object type 99 and the tail after the line
    // must not stop the load.
    ASSERT_TRUE(Read(Header() + Layers() +
                     Errors("*DRC_ERROR\nW24 1\nDRC_TYPE 1\n*DRC_ERROBJ\nW23 1\nDRC_OBJ_TYPE 1\n*DRC_ERROBJ_PTR1\nW21 1\n"
                            "LINE 2 0 0 5 5 tail\n*END_DRC_ERROBJ_PTR1\n*END_DRC_ERROBJ\n"
                            "*DRC_ERROBJ\nDRC_OBJ_TYPE 46\n*DRC_ERROBJ_PTR1\n*DRC_DRL\nW22 1\n*END_DRC_DRL\n"
                            "*END_DRC_ERROBJ_PTR1\n*END_DRC_ERROBJ\n"
                            "*DRC_ERROBJ\nDRC_OBJ_TYPE 99\n*DRC_ERROBJ_PTR1\n*END_DRC_ERROBJ_PTR1\n*END_DRC_ERROBJ\n"
                            "*END_DRC_ERROR\n")));
    for (int context : {21, 22, 23, 24})
        EXPECT_TRUE(Logged("Unknown Format, Id " + std::to_string(context) + ", Buffer: W" + std::to_string(context)))
            << context;
}

TEST_F(Cam350Drc, CutOrBadBlocksFailTheLoad)
{
    // Some cases end in the middle of a record or block. Others have a bad value: a word for a
    // number, a pass name without quotes, a polygon with 0 points, or 2147483648, one more than a
    // signed 32-bit int holds.
    const char* cases[] = {
        "*DRC_RULES\nDRC_PASS \"A\" 0 1",
        "*DRC_RULES\nDRC_TRK2TRK 1 x\n",
        "*DRC_RULES1\nDRC_PASS A\n",
        "*DRC_ERRORS\n*DRC_ERROR\nDRC_TYPE 1\n*DRC_ERROBJ\nDRC_OBJ_TYPE 6\n*DRC_ERROBJ_PTR1\n0 0",
        "*DRC_ERRORS\n*DRC_ERROR\n*DRC_ERROBJ\nDRC_OBJ_TYPE 1\n*DRC_ERROBJ_PTR1\nPOLYGON 0\n",
        "*DRC_ERRORS\n*DRC_ERROR\n*DRC_ERROBJ\nDRC_OBJ_TYPE 46\n*DRC_ERROBJ_PTR1\nDRC_DRL_LOC 5\n",
        "*DRC_ERRORS\n*DRC_ERROR\nDRC_TOL",
        "*ACID_TRAPS2\nACID_TRAP 0 1 2 3\n",
        "*BRIDGE_ERROR\nBRIDGE_ERROR 1 2147483648 5\n",
        "*SLIVER_ERROR\n",
    };
    for (const char* c : cases) {
        ResetResults(AnalysisResults());
        EXPECT_FALSE(Read(Header() + Layers() + c)) << c;
        // A failed load must leave no run behind, even when entries were read before the failure.
        // The results are cleared before each case, so a run found here could come from this load
        // alone.
        EXPECT_TRUE(AnalysisResults().runs.empty()) << c;
    }
}

}  // namespace
