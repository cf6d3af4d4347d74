// Real CAD jobs, once associated, keep every pin's pads through a save and reopen, and a design
// merged into itself brings its parts with Ids of their own, bound to the merged pads.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "platform/UiPort.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/DesignMerge.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"
#include "shell/Document.h"

namespace {

// A test job: file is appended to the root of the shared test data, hence its leading slash, and
// parts is the number of parts expected after opening.
struct tagJOB {
    const char* file;
    size_t parts;  // 0: not checked
};

// The tests below pick rows by index (0, 3 and 4), so a new job belongs at the end. Row 4 must
// keep its four parts, since the footprint test writes that number into its expected log lines.
const tagJOB kJobs[] = {
    {"/odb/allegro-parallella-buddy/buddy_odb_rev1.zip", 231},
    {"/odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", 468},
    {"/ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml", 0},
    {"/gencad/kicad-via-kibot-tests/gencad-kicad5_1_7.cad", 0},
    {"/gencad/kicad-via-kibot-tests/gencad-kicad8_0_0.cad", 0},
    {"/gencad/kicad-via-kibot-tests/gencad-kicad9_0_1.cad", 0},
};

// Each bound slot of the parts from the index on: reference, pin, slot, the pad's layer and
// centre (less the shift), and whether the pad carries the part's mark.
std::vector<std::string> BoundPads(CLayerTable& design, size_t from = 0, TPt<int> shift = {})
{
    // Lines come out in the order of parts, pins and slots and contain no pointers or Ids. Two
    // lists can therefore be compared directly, even after the design was reopened or when the
    // parts got new Ids.
    std::vector<std::string> out;
    const std::vector<CPartBlock*> parts = design.GetPartBlocks();
    // With from set to the number of parts before a merge, only the parts that the merge appended
    // are listed.
    for (size_t p = from; p < parts.size(); ++p) {
        CPartBlock* part = parts[p];
        std::vector<tagPARTPIN>& pins = part->MutablePins();
        for (size_t i = 0; i < pins.size(); ++i)
            for (int slot = 0; slot < kPartPinSlots; ++slot) {
                // A zero uid marks a slot without a pad and gives no line. A uid that leads to no
                // item gives a "missing" line instead, so a lost binding shows up as a difference.
                if (!pins[i].uid[static_cast<size_t>(slot)])
                    continue;
                CLayer* layer = LayerOfSlot(&design, static_cast<uint32_t>(part->DrlLyr), slot);
                const CDbItem* item = FindPinItem(pins[i], layer, slot);
                std::string line = part->RefDes + " " + std::to_string(i) + " " + std::to_string(slot) + " ";
                if (!item) {
                    out.push_back(line + "missing");
                    continue;
                }
                // The position written is x1 and y1 of the pad's extents less the shift. With a
                // shift of 25400000, a merged pad whose x1 is 25410000 is written as 10000, the
                // same as the pad it was copied from.
                const TRct<int> box = item->GetExtents();
                line += std::to_string(item->GetLayerNumber()) + " " + std::to_string(box.x1 - shift.x) + "," +
                    std::to_string(box.y1 - shift.y) + (ItemPartMark(*item) == part->Id ? " marked" : " unmarked");
                out.push_back(line);
            }
    }
    return out;
}

// Counts the footprints in use: empty entries and those flagged deleted are left out, and a design
// without a library counts as 0.
size_t LiveFootprints(const CLayerTable& design)
{
    size_t n = 0;
    if (const CFootPrintLibrary* library = FindFootPrintLibrary(design))
        for (const auto& fp : library->footprints)
            n += fp && !fp->deleted ? 1 : 0;
    return n;
}

class PartMergeReopenTest : public shelltest::ProgramTest {
protected:
    PartMergeReopenTest() : shelltest::ProgramTest("partmergereopen") {}

    // Opens the job (false: not in the shared test data) with the save question off.
    bool OpenJob(const tagJOB& job)
    {
        const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + job.file;
        if (!std::filesystem::exists(path))
            return false;
        SetSavePrompt(false);
        EXPECT_EQ(OpenDocumentFile(path, *GetLayerTable()), DocumentOpen::Opened);
        return true;
    }
    // Compares whole texts, not parts of them, and looks at every entry in the log. Tests reset
    // the log before a merge so that an earlier line can't match.
    static bool Logged(const std::string& text)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }
};

TEST_F(PartMergeReopenTest, JobsReopenedAfterASaveHaveTheSamePadsBound)
{
    for (const tagJOB& job : kJobs) {
        SCOPED_TRACE(job.file);
        // The skip leaves the whole test, so the first job that is not found also ends the run for
        // the jobs after it.
        if (!OpenJob(job))
            GTEST_SKIP() << job.file << " is not in the shared test data";
        CLayerTable& design = *GetLayerTable();
        const std::vector<std::string> before = BoundPads(design);
        // Two empty lists would compare equal below, so a job without any bound pad must fail
        // here.
        ASSERT_FALSE(before.empty());
        if (job.parts) {
            EXPECT_EQ(design.GetPartBlocks().size(), job.parts);
        }
        const std::string saved = Path("reopened.prdx");
        ASSERT_EQ(SaveDesignAs(design, saved), DocumentSave::Saved);
        // The saved file is opened into the same design object, replacing what it held. The list
        // taken before is plain text and stays valid; pointers to parts or pads would not.
        ASSERT_EQ(OpenDocumentFile(saved, design), DocumentOpen::Opened);
        EXPECT_EQ(BoundPads(design), before);
        for (const CPartBlock* part : design.GetPartBlocks())
            EXPECT_FALSE(part->Unassociated) << part->RefDes;
    }
}

TEST_F(PartMergeReopenTest, ADesignMergedIntoItselfKeepsDistinctPartIds)
{
    // The merged copy is moved in x only; the same shift is later taken off its pads to compare
    // them with the originals.
    const TPt<int> shift(25'400'000, 0);
    for (const tagJOB& job : {kJobs[0], kJobs[3]}) {
        SCOPED_TRACE(job.file);
        if (!OpenJob(job))
            GTEST_SKIP() << job.file << " is not in the shared test data";
        CLayerTable& design = *GetLayerTable();
        const std::string saved = Path("self.prdx");
        ASSERT_EQ(SaveDesignAs(design, saved), DocumentSave::Saved);
        // Taken before the merge, this list is the reference for both halves of the merged design:
        // the parts already there and their copies.
        const std::vector<std::string> held = BoundPads(design);
        const size_t count = design.GetPartBlocks().size();

        ResetLogList();
        CDesignFileContext ctx(&design);
        TRct<int> extents;
        // The prepare step and the merge use the same context and the same path, and the prepare
        // step has to succeed before the merge is tried.
        ASSERT_TRUE(PrepareMergeDesign(ctx, saved, false, extents));
        SetMergeAnchorCenter(false);
        ASSERT_TRUE(MergeDesignFile(ctx, saved, shift));

        const std::vector<CPartBlock*> parts = design.GetPartBlocks();
        // This has to stop the test on failure, because the loops below index up to parts[2 *
        // count - 1].
        ASSERT_EQ(parts.size(), 2 * count);
        std::set<int32_t> ids;
        for (size_t i = 0; i < parts.size(); ++i) {
            // The insert reports false for an Id seen before. The lookup on the next line checks
            // the other direction: an Id must lead back to this very part and not to its twin from
            // the merge.
            EXPECT_TRUE(ids.insert(parts[i]->Id).second) << parts[i]->RefDes << " Id " << parts[i]->Id;
            EXPECT_EQ(design.FindPartBlock(parts[i]->Id), parts[i]);
        }
        // Merged parts are appended in their original order, so the copy of parts[i] is
        // parts[count + i]. With the 231 parts of the first job, parts[231] is the copy of
        // parts[0].
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(parts[count + i]->RefDes, parts[i]->RefDes);
            EXPECT_EQ(parts[count + i]->Location, parts[i]->Location + shift);
            EXPECT_EQ(parts[count + i]->FootPrintId, parts[i]->FootPrintId);
            EXPECT_EQ(parts[count + i]->DeviceId, parts[i]->DeviceId);
        }
        // The design's own parts keep their pads; the merged ones hold the merged pads, moved.
        std::vector<std::string> own = BoundPads(design);
        // The list holds the lines of the design's own parts first and those of the merged parts
        // after them; cutting it to the old length leaves the own ones.
        own.resize(held.size());
        EXPECT_EQ(own, held);
        // The lines also say whether a pad carries its part's mark. They can only match if the
        // merged pads were marked with the new Ids instead of the ones in the file.
        EXPECT_EQ(BoundPads(design, count, shift), held);
        // Every incoming footprint equals one the design has, so none is added. For the first job
        // the line starts "Merged 231 part(s), 231 with a new Id".
        EXPECT_TRUE(Logged("Merged " + std::to_string(count) + " part(s), " + std::to_string(count) +
                           " with a new Id; footprints: 0 added, " +
                           std::to_string(LiveFootprints(design)) + " already in the design."));
    }
}

// The text with the first line that starts with `from` after `anchor` replaced by `to`.
std::string Changed(std::string text, const std::string& anchor, const std::string& from, const std::string& to)
{
    // A missing anchor, or no match after it, returns the text as it came. The replacement runs
    // from the match up to the line's end and keeps the newline: with anchor "A", from "B" and to
    // "B 2", "A\nB 1\n" becomes "A\nB 2\n".
    const size_t at = text.find(anchor);
    const size_t where = at == std::string::npos ? at : text.find(from, at);
    if (where != std::string::npos)
        text.replace(where, text.find('\n', where) - where, to);
    return text;
}

TEST_F(PartMergeReopenTest, MergedPartsReachTheFootprintsTheyCameWith)
{
    struct Case {
        const char* name;
        // Turns the text of the saved design into the text of the file that is merged; the open
        // design itself is not touched.
        std::function<std::string(const std::string&)> change;
        bool merged;
        int added;
        const char* log;  // a further line the merge logs
    };
    // The last case's lambda captures this string by reference, so it must live as long as the
    // table.
    const std::string lib = "$FootPrintLibrary";
    const Case cases[] = {
        {"unchanged", [](const std::string& t) { return t; }, true, 0, nullptr},
        {"a footprint of a held name with a pin moved",
         // Pin 1 sits on the origin since the open ordered the pins: it moves away from it.
         [](const std::string& t) { return Changed(t, "Name\t\"C1\"", "\t\t\tLocation\t", "\t\t\tLocation\t186a0 186a0"); },
         true, 1, nullptr},
        {"a library that does not read",
         [&lib](const std::string& t) { return Changed(t, lib, lib, lib + "\n\tBogus"); }, false, 0,
         "4 part(s) of incoming.prdx are not merged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens the job afresh, since the merge of the case before has changed the
        // design.
        if (!OpenJob(kJobs[4]))
            GTEST_SKIP() << kJobs[4].file << " is not in the shared test data";
        CLayerTable& design = *GetLayerTable();
        const std::string saved = Path("base.prdx");
        ASSERT_EQ(SaveDesignAs(design, saved), DocumentSave::Saved);
        const std::string incoming = File("incoming.prdx", c.change(Read(saved)));
        const size_t count = design.GetPartBlocks().size();
        ASSERT_EQ(count, 4u);
        const size_t footprints = LiveFootprints(design);

        ResetLogList();
        HeadlessUiPort().Clear();
        CDesignFileContext ctx(&design);
        TRct<int> extents;
        ASSERT_TRUE(PrepareMergeDesign(ctx, incoming, false, extents));
        // The merge succeeds in all three cases, also when the library can't be read. Then only
        // the parts stay out, which shows in the part count and the extra log line.
        ASSERT_TRUE(MergeDesignFile(ctx, incoming, TPt<int>(0, 2'540'000)));
        const std::vector<CPartBlock*> parts = design.GetPartBlocks();
        ASSERT_EQ(parts.size(), c.merged ? 2 * count : count);
        EXPECT_EQ(LiveFootprints(design), footprints + static_cast<size_t>(c.added));
        if (c.log) {
            EXPECT_TRUE(Logged(c.log));
        }
        if (!c.merged)
            continue;
        // A footprint that was added is not counted as already present: with 3 footprints before
        // the merge and 1 added, the line reports 2 already in the design.
        EXPECT_TRUE(Logged("Merged 4 part(s), 4 with a new Id; footprints: " + std::to_string(c.added) + " added, " +
                           std::to_string(footprints - static_cast<size_t>(c.added)) + " already in the design."));
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(parts[i]->RefDes);
            const CFootPrint* held = PartFootprint(*parts[i]);
            const CFootPrint* came = PartFootprint(*parts[count + i]);
            ASSERT_NE(held, nullptr);
            ASSERT_NE(came, nullptr);
            // True only for a part on footprint C1 in the case that moved its pin; the other parts
            // of that case still share the design's footprints.
            const bool moved = c.added && held->name == "C1";
            // Pointers are compared because an equal footprint must be reused, not copied. A
            // different one under the same name comes in as "C1_1", and its part gets a DeviceId
            // of its own too.
            EXPECT_EQ(came == held, !moved);
            EXPECT_EQ(came->name, moved ? "C1_1" : held->name);
            EXPECT_EQ(parts[count + i]->DeviceId == parts[i]->DeviceId, !moved);
            EXPECT_FALSE(parts[count + i]->Unassociated);
        }
    }
}

TEST_F(PartMergeReopenTest, APasteBringsThePartsOfThePadsItHolds)
{
    if (!OpenJob(kJobs[4]))
        GTEST_SKIP() << kJobs[4].file << " is not in the shared test data";
    CLayerTable& design = *GetLayerTable();
    const size_t count = design.GetPartBlocks().size();
    CPartBlock* r1 = design.FindPartBlockByName("R1");
    ASSERT_NE(r1, nullptr);
    // R1's pads are the select group.
    constexpr uint32_t kGroup = 0x4;
    std::vector<CDbItem*> pads;
    // Collects the pads through R1's bound slots; a slot without a uid or without an item is
    // passed over, and the check below insists on exactly two pads.
    for (tagPARTPIN& pin : r1->MutablePins())
        for (int slot = 0; slot < kPartPinSlots; ++slot)
            if (pin.uid[static_cast<size_t>(slot)])
                if (CDbItem* pad = FindPinItem(pin, LayerOfSlot(&design, static_cast<uint32_t>(r1->DrlLyr), slot), slot))
                    pads.push_back(pad);
    ASSERT_EQ(pads.size(), 2u);
    for (CDbItem* pad : pads)
        pad->SetFlag(kGroup);
    CDesignFileContext copy(&design);
    // The clipboard text is taken while the two pads carry the group flag, and is written to a
    // file because the merge reads from a path. The name clip.prdx returns in the log line checked
    // at the end.
    const std::string clip = File("clip.prdx", DesignClipboardText(copy, kGroup));
    // The flag is only needed while the text is made; clearing it puts the pads back as they were
    // before the merge.
    for (CDbItem* pad : pads)
        pad->ClearFlag(kGroup);
    const std::vector<std::string> held = BoundPads(design);

    ResetLogList();
    const TPt<int> shift(2'540'000, 0);
    CDesignFileContext ctx(&design);
    TRct<int> extents;
    // The third argument is true for clipboard text; the tests that merge a whole saved file pass
    // false.
    ASSERT_TRUE(PrepareMergeDesign(ctx, clip, true, extents));
    SetMergeAnchorCenter(false);
    ASSERT_TRUE(MergeDesignFile(ctx, clip, shift));
    const std::vector<CPartBlock*> parts = design.GetPartBlocks();
    ASSERT_EQ(parts.size(), count + 1);
    CPartBlock* pasted = parts.back();
    // The pasted part keeps its designator, so the design now has two parts named R1 and only the
    // Id tells them apart.
    EXPECT_EQ(pasted->RefDes, "R1");
    EXPECT_NE(pasted->Id, r1->Id);
    EXPECT_EQ(pasted->Location, r1->Location + shift);
    std::vector<std::string> own = BoundPads(design);
    own.resize(held.size());
    EXPECT_EQ(own, held);
    std::vector<std::string> r1Pads;
    // The blank after the name is part of the match; without it the lines of an R10 would count as
    // R1's.
    for (const std::string& line : held)
        if (line.rfind("R1 ", 0) == 0)
            r1Pads.push_back(line);
    EXPECT_EQ(BoundPads(design, count, shift), r1Pads);
    // The clipboard names all parts of the design, but only R1's pads came along. With four parts,
    // three are left out.
    EXPECT_TRUE(Logged(std::to_string(count - 1) + " part(s) of clip.prdx are left out: none of their pads came with them."));
    EXPECT_TRUE(Logged("Merged 1 part(s), 1 with a new Id; footprints: 0 added, 1 already in the design."));
}

}  // namespace
