// The footprint window on real designs: every footprint of the imported library previewed on the
// recording canvas, and OK without an edit leaving the saved design as it was, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "io/FormatReader.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/odb/read/OdbImport.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "parts/ImportHost.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/StringTable.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "stencil/dialogs/FootPrintPreview.h"
#include "stencil/dialogs/PasteFootPrintList.h"
#include "stencil/dialogs/PasteShapeSets.h"
#include "stencil/dialogs/PastePinInfo.h"
#include "stencil/dialogs/PasteShapePanel.h"
#include "stencil/dialogs/PastePage.h"
#include "stencil/dialogs/StepPage.h"
#include "stencil/dialogs/ImportStep.h"
#include "assembly/parts/PartRecord.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"
#include "assembly/footprints/StepArea.h"
#include "view/RecordingDrawPort.h"

namespace {

// One design the tests run on. The reader is kept as a factory, not as an object, so each import
// works with a reader of its own and carries nothing over from the design before.
struct RealDesign {
    const char* path;  // under the shared test data
    std::function<std::unique_ptr<IFormatReader>()> reader;
};

// One ODB++ archive and one IPC-2581 file, so the footprints come from two different importers.
// Every test loops over this table and skips a design whose file is absent; a new entry is picked
// up by all of them.
const RealDesign kDesigns[] = {
    {"odb/allegro-parallella-buddy/buddy_odb_rev1.zip", MakeOdbFormatReader},
    {"ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml", MakeIpc2581FormatReader},
};

// Binary mode keeps the bytes as they are on disk, without line-end translation. A file that can't
// be opened gives an empty string, not an error, so a caller has to check for empty before it
// trusts a comparison.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Shows one footprint after the other.
class CShowOne final : public IFootPrintPreviewOwner {
public:
    // The index is ignored: whatever the test last stored in shown is the current footprint. It
    // has to be set before the preview is rebuilt.
    CFootPrint* GetCurrentFootPrint(int) override { return shown; }
    CFootPrint* shown = nullptr;
};

class FootPrintWindowRealTest : public partstest::CadImportTest {
protected:
    FootPrintWindowRealTest() : CadImportTest("footprint-window-real") {}
    // False when the file is not there (the shared data is optional).
    bool Import(const RealDesign& d)
    {
        const std::string source = std::string(PRADELIX_SHARED_TESTDATA) + "/" + d.path;
        if (!std::filesystem::exists(source))
            return false;
        // The reader gets a copy in the test's own folder, so nothing it does there touches the
        // shared data. Overwriting is allowed because the same name may be copied in again.
        const std::string copy = m_folder / std::filesystem::path(source).filename().string();
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
        FileProbe probe;
        probe.path = copy;
        // An EXPECT, because the ASSERT macros of googletest only work in functions that return
        // void. A failed read is therefore recorded, yet true is returned and the calling test
        // goes on with whatever was read.
        EXPECT_TRUE(d.reader()->Read(probe, *m_table));
        return true;
    }
};

// Goes through each imported footprint twice: first in a preview of its own with a stand-alone
// owner, then through the window model, which has to accept each footprint's number as a
// selection.
TEST_F(FootPrintWindowRealTest, EveryFootPrintIsPreviewedWithoutFault)
{
    for (const RealDesign& d : kDesigns) {
        SCOPED_TRACE(d.path);
        // Both designs go through the same table, so it is reset and its layers set up again
        // before each import. Without this the second design would be read on top of the first.
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        if (!Import(d))
            continue;
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        // Stops the test here, since the loops below would pass without checking anything on an
        // empty library.
        ASSERT_GT(library.GetCount(), 0u);
        CShowOne owner;
        CFootPrintPreview preview(owner, library, *m_table);
        CRecordingDrawPort port(160, 120, 0);
        size_t drawn = 0;
        for (const auto& fp : library.footprints) {
            // The preview asks its owner for the footprint, so the owner is switched first and the
            // rebuild follows. In the other order the preview would still hold the previous
            // footprint.
            owner.shown = fp.get();
            preview.Rebuild(true);
            // One electrical item is expected for each pin, so a footprint of 8 pins must give 8
            // items and one without pins none.
            EXPECT_EQ(preview.ElectricalItems().size(), static_cast<size_t>(fp->GetPinCount())) << fp->name;
            // The box must have a real width and height even for a footprint without pins, as an
            // empty one could not be scaled to a canvas.
            const TRct<int> e = preview.Extents();
            EXPECT_LT(e.x1, e.x2) << fp->name;
            EXPECT_LT(e.y1, e.y2) << fp->name;
            EXPECT_TRUE(preview.Paint(port)) << fp->name;
            // Counts the footprints after whose painting the canvas holds at least one pixel other
            // than 0. Only the total is checked, so a single footprint that leaves no mark does
            // not fail the test.
            drawn += port.CountOtherPixels(0) > 0 ? 1 : 0;
        }
        EXPECT_GT(drawn, 0u);
        // The window model opens on each footprint as well.
        CFootPrintLibraryWindow window(*m_table, kFootPrintPage);
        window.Open();
        for (const auto& fp : library.footprints)
            EXPECT_TRUE(window.SelectFootPrintById(fp->number)) << fp->name;
        EXPECT_TRUE(window.Cancel(false));
        window.Close();
    }
}

// Saves the table, opens the window and confirms it untouched, then saves again. Any value the
// window normalises, reorders or adds on OK shows up as a difference between the two files.
TEST_F(FootPrintWindowRealTest, OkWithoutAnEditLeavesTheSavedDesignByteIdentical)
{
    int compared = 0;
    for (const RealDesign& d : kDesigns) {
        SCOPED_TRACE(d.path);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        if (!Import(d))
            continue;
        const std::string before = m_folder / "before.prdx";
        const std::string after = m_folder / "after.prdx";
        ASSERT_TRUE(SaveDesignFile(NewContext(*m_table), before));
        {
            // The window lives in a block of its own, so it is closed and destroyed before the
            // second save, and that save sees the table as the window left it.
            CFootPrintLibraryWindow window(*m_table, kFootPrintPage);
            window.Open();
            ASSERT_TRUE(window.Ok());
            window.Close();
        }
        ASSERT_TRUE(SaveDesignFile(NewContext(*m_table), after));
        const std::string a = ReadAll(before), b = ReadAll(after);
        // Two unreadable files would both come back as empty strings and compare equal, so the
        // first must have content before the comparison means anything.
        ASSERT_FALSE(a.empty());
        // Compared with == inside EXPECT_TRUE so that a failure prints the short message rather
        // than the content of two whole design files.
        EXPECT_TRUE(a == b) << "the saved designs differ";
        ++compared;
    }
    // A run in which neither design file was found has compared nothing, and it fails here instead
    // of passing silently.
    EXPECT_GT(compared, 0);
}

// Works through the paste list's filters in turn. The list only shows a changed shape set or
// filter after Fill(), so each setter here is followed by one before the rows are read.
TEST_F(FootPrintWindowRealTest, ThePastePageListsEveryFootPrintAndOneShapeGoesToAllOfThem)
{
    for (const RealDesign& d : kDesigns) {
        SCOPED_TRACE(d.path);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        if (!Import(d))
            continue;
        // The sort order is reset through a static call, not on one list, so an order left by an
        // earlier test or design can't reach this one.
        CPasteFootPrintList::ResetSort();
        HeadlessUiPort().Clear();
        CFootPrintLibraryWindow window(*m_table, kPastePage);
        window.Open();
        ASSERT_NE(window.PastePage(), nullptr);
        CPasteFootPrintList& list = window.PastePage()->List();
        // The edits below go to the window's working library. The test ends in Cancel and never
        // confirms them.
        CFootPrintLibrary& working = window.Working();
        // Counted straight from the library, leaving out deleted footprints, to have numbers that
        // don't depend on the list under test.
        size_t footprints = 0;
        size_t withPins = 0;
        for (const auto& fp : working.footprints)
            if (!fp->deleted) {
                ++footprints;
                withPins += fp->GetPinCount() > 0 ? 1 : 0;
            }
        ASSERT_GT(footprints, 0u);
        list.Fill();
        // The list mixes footprint rows and device rows. Only the former are counted here, to be
        // held against the library's own count.
        size_t footprintRows = 0;
        for (const PasteListRow& r : list.Rows())
            footprintRows += r.IsDeviceRow() ? 0 : 1;
        EXPECT_EQ(footprintRows, footprints) << "every footprint listed";
        // The first number counts all rows, device rows included, the second the footprints. With
        // 3 footprints, one of which has 2 device rows under it, the header reads "Footprint
        // (5/3)".
        EXPECT_EQ(list.Header(kPasteColFootPrint),
                  "Footprint (" + std::to_string(list.Rows().size()) + "/" + std::to_string(footprints) + ")");

        // A shape set made on the page, one shape given to every footprint row.
        auto set = std::make_unique<CStencilShapeSet>(std::string("Real"));
        auto shape = std::make_unique<CStencilShape>();
        shape->name = StringId("All");
        shape->SetKindDefaults(kShapeRectangle, true, true, true);
        // The shape now belongs to the set, and a line later the set to the library. Both local
        // pointers are null after their moves, so the set is reached through working.shapeSets
        // from here on.
        set->shapes.push_back(std::move(shape));
        working.shapeSets.push_back(std::move(set));
        const STRID setId = StringId("Real");
        list.SetShapeSet(setId);
        list.SetWithoutShapes(true);
        list.Fill();
        // No pin has a shape in the new set yet, so the filter must keep something whenever any
        // footprint has pins, and nothing when none has.
        EXPECT_EQ(list.Rows().empty(), withPins == 0) << "footprints with pins lack shapes";
        // The rows are copied out with the filter off. The copies stay usable when later calls to
        // Fill() build the list's own rows anew.
        std::vector<PasteListRow> rows;
        list.SetWithoutShapes(false);
        list.Fill();
        for (const PasteListRow& r : list.Rows())
            if (!r.IsDeviceRow())
                rows.push_back(r);
        AssignShapeToRows(rows, setId, StringId("All"));
        list.SetWithoutShapes(true);
        list.Fill();
        EXPECT_TRUE(list.Rows().empty()) << "every pin has a shape now";
        list.SetWithoutShapes(false);
        // Now the opposite filter: only rows that use the shape "All" should stay. Together with
        // the empty list above this shows that the assignment reached the footprints.
        list.SetShapeFilter(StringId("All"));
        list.Fill();
        footprintRows = 0;
        for (const PasteListRow& r : list.Rows())
            footprintRows += r.IsDeviceRow() ? 0 : 1;
        // Footprints whose pins all lack a pad get no paste rather than the shape.
        EXPECT_LE(footprintRows, withPins);
        EXPECT_GT(footprintRows, 0u);
        const ShapeChooser chooser = BuildShapeChooser(working, working.shapeSets.front().get(), StringId("All"));
        // rfind with position 0 can only match at the start, so this asks whether the selected
        // entry begins with "All (". What follows the bracket is left open.
        EXPECT_EQ(chooser.items[static_cast<size_t>(chooser.selected)].rfind("All (", 0), 0u);

        // The set saved as a file and read into a fresh list of sets reads back the same.
        const std::string path = m_folder / "real.shp";
        // The file question is answered in advance, so the path has to be pushed before the call
        // that asks. Saving itself is only given the folder.
        HeadlessUiPort().PushFileAnswer(path);
        ASSERT_TRUE(SaveShapeSetFile(*working.shapeSets.front(), m_folder.Path()));
        StencilShapeSets loaded;
        ASSERT_TRUE(LoadShapeSetFile(loaded, path, false, 0));
        ASSERT_EQ(loaded.size(), 1u);
        // The two sets are compared by their written text, which covers everything Write puts out
        // without naming the fields one by one.
        EXPECT_EQ(loaded[0]->Write("", false, true), working.shapeSets.front()->Write("", false, true));
        ASSERT_TRUE(window.Cancel(false));
        window.Close();
    }
}

// Each footprint's assignments in the set, pin by pin, by footprint name.
std::vector<std::string> Assignments(const CFootPrintLibrary& library, STRID set)
{
    std::vector<std::string> out;
    for (const auto& fp : library.footprints) {
        if (fp->deleted)
            continue;
        // Builds one line for each footprint, such as "R0402: All -" for two pins of which only
        // the first has a shape. Names are used instead of ids, so lines taken before a reset of
        // the table can be compared with lines taken after reading the design back.
        std::string line = fp->name + ":";
        for (int i = 0; i < fp->GetPinCount(); ++i) {
            // A zero id means the pin has no shape in this set. The dash keeps its place in the
            // line, so a shape that moved to another pin is noticed too.
            const STRID s = LookupPinShape(fp->pasteShapes, i, set);
            line += " " + std::string(s ? StringPtr(s) : "-");
        }
        out.push_back(line);
    }
    return out;
}

// Follows one shape set along its whole way: made through the panel, written to a shape file and
// read into another library, confirmed into the table, saved with the design and read back after a
// reset.
TEST_F(FootPrintWindowRealTest, APanelMadeShapeOnEveryFootPrintSurvivesOkSaveAndReopen)
{
    int designs = 0;
    for (const RealDesign& d : kDesigns) {
        SCOPED_TRACE(d.path);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        if (!Import(d))
            continue;
        CPasteFootPrintList::ResetSort();
        ResetShapeQuestions();
        HeadlessUiPort().Clear();
        // Both are declared outside the window's block because they are compared after the window
        // is gone and the table has been read anew.
        std::vector<std::string> assigned;
        std::string setText;
        {
            CFootPrintLibraryWindow window(*m_table, kPastePage);
            window.Open();
            CPastePage& page = *window.PastePage();
            CPasteShapePanel& panel = page.Panel();
            // Choosing "<New>" asks for a name, so the answer must be waiting before the call.
            HeadlessUiPort().PushStringAnswer(std::string("Real"));
            ASSERT_TRUE(panel.ChooseShapeSetItem("<New>"));
            page.List().Fill();
            bool made = false;
            int measured = 0;
            // The footprints are collected before any is edited, so the loop below does not walk
            // the list's rows while the page and the panel are changing things.
            std::vector<CFootPrint*> shown;
            for (const PasteListRow& r : page.List().Rows())
                if (!r.IsDeviceRow())
                    shown.push_back(r.footprint);
            for (CFootPrint* fp : shown) {
                ASSERT_TRUE(page.SelectFootPrintById(fp->number));
                for (CPin& pin : fp->pins)
                    pin.SetSelected(true);
                // The pins were selected directly on the footprint, which tells the panel nothing.
                // It is given the footprint first and then told that the selection has changed.
                panel.SetCurrent(fp, nullptr);
                panel.OnPinSelectionChanged();
                // With every pin selected just above, a count of zero means a footprint without
                // pins, and there is nothing to give a shape to.
                if (fp->CountSelectedPins() == 0)
                    continue;
                // The first footprint with pins creates the shape and edits it. All later ones
                // pick it by name, so a single shape with a single set of values is shared by all
                // of them.
                if (!made) {
                    HeadlessUiPort().PushStringAnswer(std::string("All"));
                    ASSERT_TRUE(panel.ChooseShapeItem(1));
                    made = true;
                    // The new shape edited on the panel: a Rectangle 90 percent of the pad.
                    panel.ChooseKind(kShapeRectangle);
                    // The value is a change against the pad, not a size: -10 leaves 100 - 10 = 90
                    // percent. The check of the height further down reads the same -10 back as a
                    // percentage.
                    panel.EditRow(0, "-10");
                    panel.EditRow(1, "-10");
                } else {
                    ASSERT_TRUE(panel.ChooseShape(StringId("All")));
                }
                EXPECT_EQ(panel.Shown(), PasteShown::One) << fp->name;
                // There is no event loop in this test, so idle work is run by hand before the
                // information line is read.
                window.OnIdle();
                if (!PasteInfoLine4(panel).empty())
                    ++measured;
            }
            ASSERT_TRUE(made);
            // The fourth line may stay empty for some footprints; at least one must have filled
            // it.
            EXPECT_GT(measured, 0);
            const CStencilShape* all = panel.WorkingSet()->FindShape(StringId("All"));
            ASSERT_NE(all, nullptr);
            EXPECT_EQ(all->kind, kShapeRectangle);
            EXPECT_DOUBLE_EQ(all->Mod(kModHeight).percent, -10.0);

            // The set saved and read into a fresh library reads back the same.
            const std::string shp = m_folder / "panel.shp";
            // Both designs use the same folder, so the second round would otherwise meet the file
            // of the first. Removing a file that isn't there is no error.
            std::filesystem::remove(shp);
            HeadlessUiPort().PushFileAnswer(shp);
            ASSERT_TRUE(panel.SaveShapeSet());
            // A new library with a panel of its own shares no shape sets with the window, so what
            // it shows after loading can only come from the file.
            CFootPrintLibrary fresh(m_table);
            CPasteShapePanel other(fresh);
            HeadlessUiPort().PushFileAnswer(shp);
            ASSERT_TRUE(other.LoadShapeSet());
            EXPECT_EQ(fresh.shapeSets.front()->Write("", false, true), panel.WorkingSet()->Write("", false, true));

            ASSERT_TRUE(window.Ok());
            window.Close();
            // Read from the table's own library after OK, no longer from the working one, to see
            // what the window really handed over.
            assigned = Assignments(GetFootPrintLibrary(*m_table), StringId("Real"));
            // The blank before the name matters: it matches a pin's entry in the line, not a
            // footprint whose own name starts with "All".
            EXPECT_TRUE(std::any_of(assigned.begin(), assigned.end(),
                                    [](const std::string& l) { return l.find(" All") != std::string::npos; }));
            setText = FindShapeSet(GetFootPrintLibrary(*m_table).shapeSets, StringId("Real"))->Write("", false, true);
        }
        // Saved and read back: the same set and the same assignments.
        const std::string path = m_folder / "assigned.prdx";
        ASSERT_TRUE(SaveDesignFile(NewContext(*m_table), path));
        // The table is emptied before reading, so the set and the assignments found afterwards
        // must have come out of the saved file.
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        ASSERT_EQ(ReadDesignFile(NewContext(*m_table), path), 1);
        const CStencilShapeSet* back = FindShapeSet(GetFootPrintLibrary(*m_table).shapeSets, StringId("Real"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Write("", false, true), setText);
        EXPECT_EQ(Assignments(GetFootPrintLibrary(*m_table), StringId("Real")), assigned);
        ++designs;
    }
    EXPECT_GT(designs, 0);
}

// Gives every pin a shape on the paste page, generates a step area for each footprint on the step
// page, and after OK looks for the results in the table's library.
TEST_F(FootPrintWindowRealTest, TheStepPageGeneratesAPasteStepAreaForEveryFootPrintAndOkKeepsThem)
{
    for (const RealDesign& d : kDesigns) {
        SCOPED_TRACE(d.path);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        if (!Import(d))
            continue;
        CPasteFootPrintList::ResetSort();
        HeadlessUiPort().Clear();
        // Held by pointer so that the test can destroy the window before it looks at the live
        // library.
        auto window = std::make_unique<CFootPrintLibraryWindow>(*m_table, kPastePage);
        window->Open();
        window->OnIdle();
        CFootPrintLibrary& working = window->Working();
        auto set = std::make_unique<CStencilShapeSet>(std::string("Real"));
        auto shape = std::make_unique<CStencilShape>();
        shape->name = StringId("All");
        shape->SetKindDefaults(kShapeRectangle, true, true, true);
        set->shapes.push_back(std::move(shape));
        working.shapeSets.push_back(std::move(set));
        const STRID setId = StringId("Real");
        CPasteFootPrintList& list = window->PastePage()->List();
        list.SetShapeSet(setId);
        list.Fill();
        std::vector<PasteListRow> rows;
        for (const PasteListRow& r : list.Rows())
            if (!r.IsDeviceRow())
                rows.push_back(r);
        AssignShapeToRows(rows, setId, StringId("All"));
        // The shapes were assigned through a free function, past the window, so the window is told
        // of the change before the page is switched.
        window->OnTreeChanged();

        window->SelectPage(kStepPage);
        CStepPage& page = *window->StepPage();
        // The set was chosen on the paste page's list and never given to the step page here; the
        // page must have taken it up by itself.
        ASSERT_EQ(page.PageRecord().shapeSet, setId);
        std::vector<std::string> generated;
        size_t withPads = 0;
        for (const auto& fp : working.footprints) {
            if (fp->deleted || fp->GetPinCount() == 0)
                continue;
            ++withPads;
            // Selecting may report false when the footprint is already the current one, so either
            // result is accepted as long as the page ends up on this footprint, which the next
            // line insists on.
            ASSERT_TRUE(window->SelectFootPrintById(fp->number) || page.CurrentFootPrint() == fp.get());
            ASSERT_EQ(page.CurrentFootPrint(), fp.get());
            window->Preview().Rebuild(true);
            EXPECT_TRUE(page.Option(kStepOptPaste).enabled) << fp->name;
            // Emptied right before Apply, so that any message found below belongs to this
            // footprint.
            HeadlessUiPort().Clear();
            if (page.Apply())
                generated.push_back(fp->name);
            const CStepData* r = FindStepData(fp->stepData, setId);
            ASSERT_NE(r, nullptr) << fp->name;
            // Exactly one of two outcomes is allowed: polygons without a message, or a message
            // without polygons. A silent failure and a complaint about a success both fail here.
            EXPECT_EQ(r->polygons.empty(), !HeadlessUiPort().Messages().empty()) << fp->name;
        }
        EXPECT_GT(withPads, 0u);
        EXPECT_EQ(generated.size(), withPads) << "a paste step area for every footprint with pads";
        ASSERT_TRUE(window->Ok());
        window->Close();
        window.reset();
        for (const std::string& name : generated) {
            // Looked up by name, because the working library and its footprint pointers went away
            // with the window.
            const CFootPrint* live = GetFootPrintLibrary(*m_table).FindFootPrintByName(name);
            ASSERT_NE(live, nullptr) << name;
            const CStepData* r = FindStepData(live->stepData, setId);
            ASSERT_NE(r, nullptr) << name;
            EXPECT_FALSE(r->polygons.empty()) << name;
        }
    }
}

// The dialog answered with the first listed part of the chosen layer.
class CFirstPartImport final : public IImportStepWindow {
public:
    bool Run(CImportStepDlg& dialog) override
    {
        // The layer entries are counted from 1 here while table layers count from 0, so layer 4 is
        // picked as entry 5. OK then takes the entry the dialog stands on.
        dialog.PickLayer(layer + 1);
        return dialog.Ok();
    }
    // Has to be set before each import; the test stores the layer it has just probed.
    int layer = -1;
};

// Has three parts that build on each other: the list's cells and headers, the filters with and
// without step data, and the import of an area from a placed part.
TEST_F(FootPrintWindowRealTest, TheStepPagesOwnListReadsRightItsFiltersSplitItAndAPartsAreaImports)
{
    for (const RealDesign& d : kDesigns) {
        SCOPED_TRACE(d.path);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        if (!Import(d))
            continue;
        CPasteFootPrintList::ResetSort();
        HeadlessUiPort().Clear();
        auto window = std::make_unique<CFootPrintLibraryWindow>(*m_table, kStepPage);
        window->Open();
        window->OnIdle();
        CFootPrintLibrary& working = window->Working();
        auto set = std::make_unique<CStencilShapeSet>(std::string("Real"));
        auto shape = std::make_unique<CStencilShape>();
        shape->name = StringId("All");
        shape->SetKindDefaults(kShapeRectangle, true, true, true);
        set->shapes.push_back(std::move(shape));
        working.shapeSets.push_back(std::move(set));
        const STRID setId = StringId("Real");
        for (const auto& fp : working.footprints)
            for (int pin = 0; pin < fp->GetPinCount(); ++pin)
                SetFootPrintPinShape(*fp, pin, setId, StringId("All"));
        CStepPage& page = *window->StepPage();
        // The set and the pin shapes were written straight into the library, so the page has to
        // fill its list again before it can know of them.
        page.FillList();
        ASSERT_EQ(page.PageRecord().shapeSet, setId);
        CPasteFootPrintList& list = page.List();

        // Every footprint listed once, its devices under it when it has two or more, the pin
        // count alone in the Pins cell.
        size_t footprints = 0, deviceRows = 0, devices = 0;
        for (const auto& fp : working.footprints) {
            if (fp->deleted)
                continue;
            ++footprints;
            const int row = list.FindFootPrintRow(fp.get());
            ASSERT_GE(row, 0) << fp->name;
            EXPECT_EQ(list.Cell(static_cast<size_t>(row), kPasteColPins), std::to_string(fp->GetPinCount())) << fp->name;
            EXPECT_EQ(list.Cell(static_cast<size_t>(row), kPasteColFootPrint), fp->name);
            const size_t live = static_cast<size_t>(fp->CountDevices());
            devices += live;
            // A single device adds no row of its own. Footprints with 1, 3 and 0 devices give 3 +
            // 3 = 6 rows and 4 devices, so the headers read "Footprint (6/3)" and "Device (6/4)".
            if (live >= 2)
                deviceRows += live;
        }
        ASSERT_GT(footprints, 0u);
        EXPECT_EQ(list.Rows().size(), footprints + deviceRows);
        EXPECT_EQ(list.Header(kPasteColFootPrint),
                  "Footprint (" + std::to_string(footprints + deviceRows) + "/" + std::to_string(footprints) + ")");
        EXPECT_EQ(list.Header(kPasteColDevice),
                  "Device (" + std::to_string(footprints + deviceRows) + "/" + std::to_string(devices) + ")");

        // Step areas for every other footprint with pads: the two filters split the list.
        std::vector<std::string> stepped, plain;
        bool odd = false;
        for (const auto& fp : working.footprints) {
            if (fp->deleted)
                continue;
            // Turns over for each footprint that isn't deleted, so the first, third and fifth are
            // tried. A footprint without pins uses up its turn. Which group a footprint joins is
            // decided by the data it has afterwards, not by its turn.
            odd = !odd;
            if (odd && fp->GetPinCount() > 0 && window->SelectFootPrintById(fp->number)) {
                window->Preview().Rebuild(true);
                page.Apply();
            }
            (HasStepData(*fp, setId, true) ? stepped : plain).push_back(fp->name);
        }
        // Both groups need a member, or a filter that showed all or nothing could pass for a
        // working one.
        ASSERT_FALSE(stepped.empty());
        ASSERT_FALSE(plain.empty());
        // Reads the list anew at each call. The names are sorted because the rows follow the
        // list's own order and the two groups that of the library.
        auto listed = [&list] {
            std::vector<std::string> names;
            for (const PasteListRow& r : list.Rows())
                if (!r.IsDeviceRow())
                    names.push_back(r.footprint->name);
            std::sort(names.begin(), names.end());
            return names;
        };
        std::sort(stepped.begin(), stepped.end());
        std::sort(plain.begin(), plain.end());
        // Three commands in a row: 40000 leaves the footprints without step data, 40009 changes
        // over to those with it, and 40009 once more switches its filter off, which brings back
        // the full list.
        ASSERT_TRUE(list.RunMenuCommand(40000, 0, {0}));
        EXPECT_EQ(listed(), plain);
        ASSERT_TRUE(list.RunMenuCommand(40009, 0, {0}));
        EXPECT_EQ(listed(), stepped);
        ASSERT_TRUE(list.RunMenuCommand(40009, 0, {0}));
        EXPECT_EQ(listed().size(), footprints);

        // A placed part whose box holds filled polygons on a source layer: its area imports
        // into its footprint's record and, placed back, lies where the part's polygons lie.
        CFirstPartImport importer;
        // From here on ImportStep is answered by this local object instead of a window. The
        // pointer is taken back after the loop, as the object ends with this round.
        SetImportStepWindow(&importer);
        bool imported = false;
        for (CPartBlock* part : m_table->GetPartBlocks()) {
            if (imported || !part)
                break;
            CFootPrint* fp = working.FindFootPrintById(static_cast<int>(part->FootPrintId));
            // Parts are passed over unless their footprint is in the working library, has pins and
            // already holds a step record for the set.
            if (!fp || fp->deleted || fp->GetPinCount() == 0 || !HasStepData(*fp, setId, false))
                continue;
            for (int layer = 0; layer < m_table->GetCount() && !imported; ++layer) {
                std::vector<CDbPoly*> found;
                if (!IsStepSourceLayer(*m_table, layer) || !CollectPartPolygons(*m_table, *part, layer, found))
                    continue;
                // The importer confirms the first part listed for the layer. Another part with the
                // same footprint could stand there, and its polygons would then be compared with
                // those of this one, so a trial dialog first makes sure that this part leads the
                // list.
                CImportStepDlg probe(*m_table, *fp, nullptr);
                probe.PickLayer(layer + 1);
                if (probe.Entries().empty() || probe.Entries().front().part != part)
                    continue;
                ASSERT_TRUE(window->SelectFootPrintById(fp->number));
                importer.layer = layer;
                ASSERT_TRUE(page.ImportStep()) << fp->name;
                const CStepData* r = FindStepData(fp->stepData, setId);
                ASSERT_NE(r, nullptr);
                EXPECT_TRUE(r->flags & CStepData::IMPORTED_POLYGONS);
                ASSERT_EQ(r->polygons.size(), found.size());
                TPt<int> pad;
                // The import is aligned on the first pin's pad, which may lie a little off the
                // spot where the placement puts that pin. With the pin placed at x 1000 and its
                // pad at 1020, a corner placed at 5000 is expected at 5020. Without a known pad
                // the offset is zero.
                const TPt<int> placedPin = PlaceFootprintPoint(*part, fp->pins.front().GetLocation(true));
                if (!PartPinPadLocation(*part, 0, pad))
                    pad = placedPin;
                for (size_t k = 0; k < found.size(); ++k) {
                    const CPolygon* back = r->polygons[k]->GetOutline();
                    const CPolygon* source = found[k]->GetOutline();
                    ASSERT_NE(source, nullptr);
                    ASSERT_NE(back, nullptr);
                    ASSERT_EQ(back->GetCount(), source->GetCount());
                    for (int c = 0; c < back->GetCount(); ++c) {
                        const TPt<int> placed = PlaceFootprintPoint(*part, back->GetCrn(c).Loc());
                        // Coordinates are whole numbers, and a corner has gone into the
                        // footprint's frame and back, so up to 3 units of rounding are allowed.
                        EXPECT_NEAR(placed.x + pad.x - placedPin.x, source->GetCrn(c).Loc().x, 3) << fp->name;
                        EXPECT_NEAR(placed.y + pad.y - placedPin.y, source->GetCrn(c).Loc().y, 3) << fp->name;
                    }
                }
                imported = true;
            }
        }
        SetImportStepWindow(nullptr);
        // Whether a part was imported is printed, not checked, since a design need not contain one
        // that suits.
        std::printf("%s: %zu footprints, %zu with steps, a part's area imported: %s\n", d.path, footprints,
                    stepped.size(), imported ? "yes" : "no");
        window->Cancel(false);
        window->Close();
    }
}

}  // namespace
