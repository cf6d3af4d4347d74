// The footprint library model: numbers, name order, lookups and the small operations on
// footprints, devices, pins, paste-shape tables, step data and fixed gaps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Every test runs in a fresh session with its own aperture list installed as the design's list, so
// the footprint and device counters start again and the numbers a test expects do not depend on
// which tests ran before it. Tests build small libraries through NewFootPrint, SetPins and
// NewDevice, change fields directly where the model allows it, and then check the lookups,
// comparisons and copies. Pads come from Hidden, whose D-codes mean something only in this
// fixture's list, and PinAt places them on pins.
class FootPrintModelTest : public ::testing::Test {
protected:
    // The aperture list is installed after the session has been started, so it is the one in force
    // when the test body begins.
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_apertures);
    }
    // The clock pointer goes first: a CFixedClock local to a test body is already destroyed here,
    // and nothing later may read the time through it. The list pointer is cleared while
    // m_apertures still exists, since members are destroyed only after TearDown returns.
    void TearDown() override
    {
        SetClock(nullptr);
        SetDesignApertureList(nullptr);
        ResetSession();
    }

    // A hidden D-code of the shape.
    int Hidden(const CAperture& ap) { return m_apertures.FindOrAddHidden(ap, true, false); }

    // Sets both aperture fields to the same D-code, because pins carry the two separately. The
    // default of -1 gives a pin without a pad.
    static CPin PinAt(int x, int y, int aperture = -1)
    {
        CPin p;
        p.location = TPt<int>(x, y);
        p.aperture = aperture;
        p.placedAperture = aperture;
        return p;
    }

    pxtest::TempFolder m_folder{"fpmodel"};
    CApertureList m_apertures;
};

// Reads the list itself and not the lookups, so the names come out in stored order and footprints
// marked as deleted would be included.
std::vector<std::string> LibraryNames(const CFootPrintLibrary& library)
{
    std::vector<std::string> out;
    for (const auto& fp : library.footprints)
        out.push_back(fp->name);
    return out;
}

// ---------------------------------------------------------------------------------------
// numbers

// After a session reset the first footprint is FP_1 with number 1 and the default tolerance;
// numbers only grow, across libraries.
TEST_F(FootPrintModelTest, NumbersStartAtOneAfterAResetAndOnlyGrow)
{
    CFootPrintLibrary library;
    CFootPrint* first = library.NewFootPrint();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "FP_1");
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(first->tolerance, 2540);
    EXPECT_EQ(first->library, &library);
    EXPECT_EQ(first->kind, FP_KIND_FOOTPRINT);

    // A second library carries on from the first: number 1 is taken, so its first footprint gets
    // 2.
    CFootPrintLibrary other;
    EXPECT_EQ(other.NewFootPrint()->number, 2) << "the counter is the session's, not the library's";
    EXPECT_EQ(HighestFootPrintNumber(), 2);

    // The tagged constructor leaves the counter alone and gives number 0 and an empty name, while
    // the default tolerance is still filled in.
    const CFootPrint unnumbered(&library, CFootPrint::NoNumberTag{});
    EXPECT_EQ(unnumbered.number, 0);
    EXPECT_EQ(unnumbered.name, "");
    EXPECT_EQ(unnumbered.tolerance, 2540);
    EXPECT_EQ(HighestFootPrintNumber(), 2) << "no number taken";

    // The reset restarts the counter although footprints 1 and 2 still exist in the two libraries
    // above. Numbers are therefore unique within one session only.
    ResetSession();
    CFootPrintLibrary again;
    EXPECT_EQ(again.NewFootPrint()->name, "FP_1");
}

// Created and modified times come from the platform clock.
TEST_F(FootPrintModelTest, TimesComeFromThePlatformClock)
{
    CFixedClock fixed(1234567890);
    // The clock is handed over as a pointer to a local, so it has to stay alive as long as
    // footprints are being created here.
    SetClock(&fixed);
    CFootPrintLibrary library;
    const CFootPrint* fp = library.NewFootPrint();
    EXPECT_EQ(fp->createdTime, 1234567890);
    EXPECT_EQ(fp->modifiedTime, 1234567890);
    const CFootPrint unnumbered(&library, CFootPrint::NoNumberTag{});
    EXPECT_EQ(unnumbered.createdTime, 1234567890);
}

// Readers raise the counters to what they read, never lower them.
TEST_F(FootPrintModelTest, ReadNumbersRaiseTheCounters)
{
    CFootPrintLibrary library;
    RaiseFootPrintNumber(40);
    EXPECT_EQ(library.NewFootPrint()->number, 41);
    // The counter stands at 41 after the call above. Raising it to 10 must leave 41, so the next
    // footprint is 42; lowering it would hand out numbers that are already in use.
    RaiseFootPrintNumber(10);
    EXPECT_EQ(library.NewFootPrint()->number, 42) << "a lower number read changes nothing";

    // Devices count separately from footprints. The footprint counter is past 40 by now, yet
    // raising the device counter to 7 makes the next device 8, and the raise to 3 leaves it at 8,
    // so the one after is 9.
    RaiseDeviceNumber(7);
    CFootPrint* fp = library.NewFootPrint();
    EXPECT_EQ(fp->NewDevice("D")->number, 8);
    RaiseDeviceNumber(3);
    EXPECT_EQ(fp->NewDevice("E")->number, 9);
    EXPECT_EQ(HighestDeviceNumber(), 9);
}

// ---------------------------------------------------------------------------------------
// order and lookups

TEST_F(FootPrintModelTest, FootPrintsAndDevicesKeepNaturalNameOrder)
{
    struct Case {
        const char* what;
        std::vector<std::string> added;
        std::vector<std::string> kept;
    };
    // The first row tells natural order from plain text order: by characters R10 and R100 would
    // both come before R9, by value the order is 9, 10, 100. The last row does the same after an
    // underscore and also puts a name before the longer names that begin with it.
    const Case cases[] = {
        {"runs of digits by value", {"R10", "R9", "R100"}, {"R9", "R10", "R100"}},
        {"an equal name goes after its twin", {"C1", "A", "C1"}, {"A", "C1", "C1"}},
        {"prefix before longer names", {"SOIC8_12", "SOIC8", "SOIC8_1"}, {"SOIC8", "SOIC8_1", "SOIC8_12"}},
    };
    for (const Case& c : cases) {
        CFootPrintLibrary library;
        CFootPrint* holder = nullptr;
        for (const std::string& n : c.added) {
            // NewFootPrint files the footprint under its generated name, so after the name is
            // changed Resort has to move it to its new place. NewDevice takes the name as an
            // argument and needs no such second step.
            CFootPrint* fp = library.NewFootPrint();
            fp->name = n;
            library.Resort(fp);
            // The first footprint made also receives the devices. The pointer stays good while
            // later footprints are sorted in around it, because the list holds pointers and not
            // the footprints themselves.
            if (!holder)
                holder = fp;
        }
        EXPECT_EQ(LibraryNames(library), c.kept) << c.what;

        for (const std::string& n : c.added)
            holder->NewDevice(n);
        std::vector<std::string> devices;
        for (const auto& d : holder->devices) {
            devices.push_back(d->name);
            EXPECT_EQ(d->footprint, holder);
        }
        EXPECT_EQ(devices, c.kept) << c.what << " (devices)";
    }
}

TEST_F(FootPrintModelTest, LookupsAreExactAndSkipDeletedFootPrints)
{
    CFootPrintLibrary library;
    CFootPrint* r9 = library.NewFootPrint();
    r9->name = "R9";
    library.Resort(r9);
    CFootPrint* gone = library.NewFootPrint();
    gone->name = "GONE";
    library.Resort(gone);
    // Marking leaves the footprint in the list, so both lookups have to check the mark and pass
    // over it.
    gone->SetDeleted(true);

    EXPECT_EQ(library.FindFootPrintByName("R9"), r9);
    EXPECT_EQ(library.FindFootPrintByName("r9"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(library.FindFootPrintByName("GONE"), nullptr);
    EXPECT_EQ(library.FindFootPrintById(r9->number), r9);
    EXPECT_EQ(library.FindFootPrintById(gone->number), nullptr);
    // Neither number belongs to a listed footprint: one above the highest has not been handed out
    // yet, and 0 is what an unnumbered footprint carries.
    EXPECT_EQ(library.FindFootPrintById(HighestFootPrintNumber() + 1), nullptr);
    EXPECT_EQ(library.FindFootPrintById(0), nullptr);
}

// Lookups by number stay right while the list, the numbers and the marks change under them.
TEST_F(FootPrintModelTest, LookupByNumberFollowsChangesToTheList)
{
    CFootPrintLibrary library;
    CFootPrint* m = library.NewFootPrint();
    m->name = "M";
    library.Resort(m);
    const int id = m->number;
    EXPECT_EQ(library.FindFootPrintById(id), m);

    // M is the only entry at first and stands at index 3 after A, B and C are sorted in. A
    // position remembered from the lookup above would now point at A.
    for (const char* name : {"A", "B", "C"}) {
        CFootPrint* fp = library.NewFootPrint();
        fp->name = name;
        library.Resort(fp);  // each goes before M
    }
    EXPECT_EQ(library.FindFootPrintById(id), m) << "moved three places on";
    // The mark is written straight to the field, so the library gets no notice of it. The lookup
    // has to read the mark at the time it is asked, and again after the mark is taken back.
    m->deleted = 1;
    EXPECT_EQ(library.FindFootPrintById(id), nullptr);
    m->deleted = 0;
    EXPECT_EQ(library.FindFootPrintById(id), m) << "restored";
    // The counter is raised before 90 is assigned by hand; otherwise a later NewFootPrint could
    // reach the same number. The old number must stop matching as soon as the field changes,
    // although the library is not told.
    RaiseFootPrintNumber(90);
    m->number = 90;
    EXPECT_EQ(library.FindFootPrintById(id), nullptr);
    EXPECT_EQ(library.FindFootPrintById(90), m);
    // This deletes the footprint, so m must not be used afterwards.
    library.RemoveFootPrint(m);
    EXPECT_EQ(library.FindFootPrintById(90), nullptr);
    library.footprints.clear();
    EXPECT_EQ(library.FindFootPrintById(1), nullptr) << "the list emptied by hand";
}

// SetDeleted carries the mark to the devices in both directions. Code that must keep a footprint
// and its devices in step has to go through it and not write the deleted field alone.
TEST_F(FootPrintModelTest, DeletingAFootPrintMarksItsDevices)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    fp->NewDevice("A");
    fp->NewDevice("B");
    fp->SetDeleted(true);
    for (const auto& d : fp->devices)
        EXPECT_EQ(d->deleted, 1);
    fp->SetDeleted(false);
    for (const auto& d : fp->devices)
        EXPECT_EQ(d->deleted, 0);
}

// A footprint handed to RemoveFootPrint is deleted whether or not it was in the list (the
// sanitizer build sees a leak or a double delete).
TEST_F(FootPrintModelTest, RemoveFootPrintDeletesListedAndUnlistedFootPrints)
{
    CFootPrintLibrary library;
    CFootPrint* listed = library.NewFootPrint();
    library.RemoveFootPrint(listed);
    EXPECT_EQ(library.GetCount(), 0u);
    // Constructing a footprint with a library does not list it there, so the count stays 0. The
    // call still takes ownership of the pointer and the caller must not delete it.
    library.RemoveFootPrint(new CFootPrint(&library));
    EXPECT_EQ(library.GetCount(), 0u);
    library.RemoveFootPrint(nullptr);
}

// ---------------------------------------------------------------------------------------
// devices and paste shapes

TEST_F(FootPrintModelTest, NewDeviceTakesTheDefaults)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    // The pins are set before the device is made, which is why its paste-shape table starts with
    // three pins.
    fp->SetPins({PinAt(0, 0), PinAt(1000, 0), PinAt(2000, 0)});
    CDevice* d = fp->NewDevice();
    EXPECT_EQ(d->kind, FP_KIND_DEVICE);
    EXPECT_EQ(d->number, 1);
    EXPECT_EQ(d->refDesPrefix, "RD");
    EXPECT_EQ(d->pasteShapes.pinCount, 3);
    // The parent link is what lets a device show its footprint's shapes for pins it has no shape
    // of its own for.
    EXPECT_EQ(d->pasteShapes.parent, &fp->pasteShapes);
    EXPECT_EQ(d->replacement, -1);
    CDevice* given = fp->NewDevice("X", "PN", "U", 77);
    EXPECT_EQ(given->refDesPrefix, "U");
    EXPECT_EQ(given->colour, 77) << "a colour given is kept";

    // This constructor takes only the footprint and leaves the number at -1, where NewDevice hands
    // out the next number of the session. The default prefix is set either way.
    CDevice reading(fp);
    EXPECT_EQ(reading.number, -1) << "the reader sets the number";
    EXPECT_EQ(reading.refDesPrefix, "RD");
}

// A device copied into another footprint keeps its number, texts, colour, shapes and steps,
// takes the new footprint's table as parent, and starts undeleted without category or class.
TEST_F(FootPrintModelTest, DeviceCopiesForTheSameAndAnotherFootPrint)
{
    CFootPrintLibrary library;
    CFootPrint* from = library.NewFootPrint();
    CFootPrint* to = library.NewFootPrint();
    from->SetPins({PinAt(0, 0), PinAt(1, 0)});
    to->SetPins({PinAt(0, 0), PinAt(1, 0)});
    // The arguments are name, part number, prefix, colour, description, value and tolerance, in
    // that order. All the texts are plain strings, so swapped ones would compile; the expectations
    // on the moved copy pin the order down.
    CDevice* d = from->NewDevice("D", "PN-1", "U", 42, "desc", "10k", "5%");
    // Category, class and the deleted mark get values other than their defaults, so that the copy
    // which keeps them and the copy which drops them can be told apart.
    d->category = StringId("Cat");
    d->deviceClass = StringId("Cls");
    d->deleted = 1;
    d->pasteShapes.SetShape(1, StringId("S"), StringId("A"));
    d->stepData.push_back(std::make_unique<CStepData>(StringId("S")));

    // The plain copy stays with the same footprint and takes everything, the deleted mark
    // included.
    const CDevice full(*d);
    EXPECT_EQ(full.number, d->number);
    EXPECT_EQ(full.footprint, from);
    EXPECT_EQ(full.category, d->category);
    EXPECT_EQ(full.deleted, 1);
    EXPECT_EQ(full.pasteShapes.GetOwnShape(1, StringId("S")), StringId("A"));
    EXPECT_EQ(full.stepData.size(), 1u);

    const CDevice moved(to, *d);
    EXPECT_EQ(moved.number, d->number);
    EXPECT_EQ(moved.footprint, to);
    EXPECT_EQ(moved.partNumber, "PN-1");
    EXPECT_EQ(moved.refDesPrefix, "U");
    EXPECT_EQ(moved.value, "10k");
    EXPECT_EQ(moved.tolerance, "5%");
    EXPECT_EQ(moved.description, "desc");
    EXPECT_EQ(moved.colour, 42);
    EXPECT_EQ(moved.deleted, 0);
    EXPECT_EQ(moved.category, 0u);
    EXPECT_EQ(moved.deviceClass, 0u);
    // The parent must be the new footprint's table. With the old one, pins without a shape of
    // their own would show the shapes of a footprint this device no longer belongs to, and the
    // pointer would outlive that footprint if it were removed.
    EXPECT_EQ(moved.pasteShapes.parent, &to->pasteShapes);
    EXPECT_EQ(moved.pasteShapes.GetOwnShape(1, StringId("S")), StringId("A"));
    ASSERT_EQ(moved.stepData.size(), 1u);
    // Each device owns its step records through unique_ptr, so the copy needs a record of its own
    // with the same content.
    EXPECT_NE(moved.stepData[0].get(), d->stepData[0].get());
}

// What a device's content is: every text but name and prefix, class, category, shapes and the
// step records it has.
TEST_F(FootPrintModelTest, DeviceContentEquality)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins({PinAt(0, 0)});
    CDevice* base = fp->NewDevice("A", "PN", "U", 5, "d", "v", "t");
    // Each row changes one thing in a copy and says whether the base still counts it as equal. The
    // last row is true because the comparison is one-sided: it looks for the base's step records
    // in the other device and does not notice extra ones there.
    const struct {
        const char* what;
        void (*change)(CDevice&);
        bool equal;
    } cases[] = {
        {"unchanged", [](CDevice&) {}, true},
        {"name", [](CDevice& d) { d.name = "B"; }, true},
        {"prefix", [](CDevice& d) { d.refDesPrefix = "R"; }, true},
        {"colour", [](CDevice& d) { d.colour = 9; }, true},
        {"part number", [](CDevice& d) { d.partNumber = "X"; }, false},
        {"value", [](CDevice& d) { d.value = "X"; }, false},
        {"tolerance", [](CDevice& d) { d.tolerance = "X"; }, false},
        {"description", [](CDevice& d) { d.description = "X"; }, false},
        {"class", [](CDevice& d) { d.deviceClass = StringId("C"); }, false},
        {"category", [](CDevice& d) { d.category = StringId("C"); }, false},
        {"a step record the other has", [](CDevice& d) { d.stepData.push_back(std::make_unique<CStepData>(StringId("S"))); }, true},
    };
    for (const auto& c : cases) {
        // A new copy for each row keeps the changes from adding up, so a false result can come
        // only from the row's own change.
        CDevice other(*base);
        c.change(other);
        EXPECT_EQ(base->ContentEquals(other), c.equal) << c.what;
    }
    // The same pair as in the last row, asked the other way round. The device with the extra
    // record now does the asking, finds no partner for it and answers false, so it matters which
    // device ContentEquals is called on.
    CDevice withStep(*base);
    withStep.stepData.push_back(std::make_unique<CStepData>(StringId("S")));
    EXPECT_FALSE(withStep.ContentEquals(*base)) << "a step record the other lacks";
}

// ClearMarks and Clear divide the work: the first resets working marks and leaves the content
// alone, the second drops pins, devices, gaps, outline, shapes and step data. Everything is filled
// first so that no check passes just because a container was empty from the start.
TEST_F(FootPrintModelTest, ClearingAFootPrintEmptiesWhatItOwns)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins({PinAt(0, 0), PinAt(1, 0)});
    fp->NewDevice("D");
    fp->SetFixedGap(StringId("S"), 100, 0, 1);
    fp->outline.AddCrn(TPt<int>(0, 0));
    fp->outline.AddCrn(TPt<int>(5, 5));
    fp->pasteShapes.SetShape(0, StringId("S"), StringId("A"));
    fp->stepData.push_back(std::make_unique<CStepData>(StringId("S")));
    fp->selected = fp->originMoved = fp->deferTwoPin = fp->mirrored = fp->merged = fp->deleted = 1;
    fp->stopSearch = 1;
    fp->expanded = fp->used = 1;

    fp->ClearMarks();
    EXPECT_EQ(fp->selected + fp->originMoved + fp->deferTwoPin + fp->mirrored + fp->merged + fp->deleted, 0);
    EXPECT_EQ(fp->stopSearch, 0u);
    EXPECT_EQ(fp->expanded, 1) << "the dialogs' own marks stay";
    EXPECT_EQ(fp->used, 1);

    fp->Clear();
    EXPECT_TRUE(fp->pins.empty());
    EXPECT_TRUE(fp->devices.empty());
    EXPECT_TRUE(fp->fixedGaps.empty());
    EXPECT_TRUE(fp->outline.IsEmpty());
    // The table loses its per-pin lists altogether and is not left with empty ones. Table equality
    // treats these two states differently.
    EXPECT_FALSE(fp->pasteShapes.HasLists());
    EXPECT_TRUE(fp->stepData.empty());

    library.ClearMergedFlags();
    fp->merged = 1;
    library.ClearMergedFlags();
    EXPECT_EQ(fp->merged, 0);
}

// A device without its own assignment for pin 3 in a set shows the footprint's.
TEST_F(FootPrintModelTest, ADeviceFallsBackToItsFootPrintsShapes)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins({PinAt(0, 0), PinAt(1, 0), PinAt(2, 0), PinAt(3, 0)});
    const STRID set = StringId("Set1"), other = StringId("Set2");
    const STRID fpShape = StringId("Home"), devShape = StringId("Oblong");
    ASSERT_TRUE(fp->pasteShapes.SetShape(3, set, fpShape));
    CDevice* d = fp->NewDevice("D");
    // GetShape looks at the device's own table first and then at the parent's, while GetOwnShape
    // stops at the first and returns 0. After the device gets its own shape for pin 3, that one
    // hides the footprint's.
    EXPECT_EQ(d->pasteShapes.GetShape(3, set), fpShape);
    EXPECT_EQ(d->pasteShapes.GetOwnShape(3, set), 0u);
    ASSERT_TRUE(d->pasteShapes.SetShape(3, set, devShape));
    EXPECT_EQ(d->pasteShapes.GetShape(3, set), devShape);
    EXPECT_EQ(d->pasteShapes.GetShape(3, other), 0u);
    // The four pins have indices 0 to 3, so 4 is the first one past the end. SetShape refuses it
    // and -1 by returning false and does not grow the table.
    EXPECT_FALSE(d->pasteShapes.SetShape(4, set, devShape)) << "pin outside the table";
    EXPECT_FALSE(d->pasteShapes.SetShape(-1, set, devShape));
}

// The parent pointer is set before the child is resized, because the resize passes the count on:
// the parent goes from 2 to 5 along with the child. Device and footprint tables must agree on the
// count, or a pin valid in one would be out of range in the other.
TEST_F(FootPrintModelTest, PasteShapeTablesResizeCopyAndClear)
{
    CPasteShapeTable parent, child;
    parent.Resize(2);
    child.parent = &parent;
    child.Resize(5);
    EXPECT_EQ(parent.pinCount, 5) << "a parent of another count follows";
    const STRID set = StringId("S"), shape = StringId("A");
    child.SetShape(4, set, shape);
    // Set by hand to a value other than 0, so that the copy below shows whether cached values are
    // carried over.
    child.lists[4][0].cached = 9;

    CPasteShapeTable copy;
    copy.CopyFrom(child);
    EXPECT_EQ(copy.pinCount, 5);
    // The copy points to the same parent as its source; the parent table itself is not duplicated
    // and has to outlive both.
    EXPECT_EQ(copy.parent, &parent);
    ASSERT_EQ(copy.lists[4].size(), 1u);
    EXPECT_EQ(copy.lists[4][0].shape, shape);
    EXPECT_EQ(copy.lists[4][0].cached, 0) << "cached values start at 0";

    copy.Clear();
    EXPECT_FALSE(copy.HasLists());
    EXPECT_EQ(copy.GetOwnShape(4, set), 0u);
    // SetShape refuses pins outside the table, so accepting pin 4 shows that the pin count
    // outlives Clear and that the lists are made again when needed.
    EXPECT_TRUE(copy.SetShape(4, set, shape)) << "a cleared table takes assignments again";
}

// Equality is asked of x and goes through the entries of x only, so it is not symmetric: x without
// entries equals y with one, but y asked about x would find its entry missing.
TEST_F(FootPrintModelTest, PasteShapeTableEquality)
{
    const STRID set = StringId("S"), a = StringId("A"), b = StringId("B");
    struct Case {
        const char* what;
        int countA, countB;
        std::vector<std::pair<int, STRID>> entriesA, entriesB;
        bool listsA, listsB;
        bool equal;
    };
    // The last two rows cover a table whose lists are gone. It equals a table with empty lists but
    // not one holding an entry, whereas a table with empty lists does equal such a table, as the
    // row above them shows.
    const Case cases[] = {
        {"different pin counts", 2, 3, {}, {}, true, true, false},
        {"same entries", 2, 2, {{1, a}}, {{1, a}}, true, true, true},
        {"other shape", 2, 2, {{1, a}}, {{1, b}}, true, true, false},
        {"entries only the other has are not looked at", 2, 2, {}, {{0, a}}, true, true, true},
        {"no lists against empty lists", 2, 2, {}, {}, false, true, true},
        {"no lists against an entry", 2, 2, {}, {{0, a}}, false, true, false},
    };
    for (const Case& c : cases) {
        // Resize has to come before SetShape, since a pin outside the table is refused, and Clear
        // comes last because an assignment after it would make the lists again.
        CPasteShapeTable x, y;
        x.Resize(c.countA);
        y.Resize(c.countB);
        for (const auto& [pin, shape] : c.entriesA)
            x.SetShape(pin, set, shape);
        for (const auto& [pin, shape] : c.entriesB)
            y.SetShape(pin, set, shape);
        if (!c.listsA)
            x.Clear();
        if (!c.listsB)
            y.Clear();
        EXPECT_EQ(x.Equals(y), c.equal) << c.what;
    }
}

// ---------------------------------------------------------------------------------------
// pins

TEST_F(FootPrintModelTest, CopyingAPinLeavesCachesAndMarksBehind)
{
    // Every field that a copy drops gets a value other than its reset value, so that a copy which
    // took it over by mistake would show up.
    CPin p = PinAt(5, 6, 10010);
    p.name = StringId("A1");
    p.side = PIN_SIDE_LEFT;
    p.extents = TRct<int>(1, 2, 3, 4);
    p.exportDCode = 55;
    p.selected = 1;
    p.gridRow = 3;
    p.gridColumn = 4;
    p.pasteCacheSet = StringId("S");
    p.pasteCacheShape = StringId("X");
    p.pasteCacheDCode = 10200;
    p.numberPart = 1;
    p.letterPart = "A";

    // A copy takes what describes the pin, such as place, pad, name, side and the split name
    // parts. What was worked out for the original or marked on it starts again: extents at zero,
    // the export and cached D-codes at -1, and selection, grid place and cached ids at 0.
    const CPin copy(p);
    EXPECT_EQ(copy.location, p.location);
    EXPECT_EQ(copy.aperture, 10010);
    EXPECT_EQ(copy.name, p.name);
    EXPECT_EQ(copy.side, PIN_SIDE_LEFT);
    EXPECT_EQ(copy.letterPart, "A");
    EXPECT_EQ(copy.numberPart, 1);
    EXPECT_EQ(copy.extents, TRct<int>(0, 0, 0, 0));
    EXPECT_EQ(copy.exportDCode, -1);
    EXPECT_EQ(copy.selected, 0);
    EXPECT_EQ(copy.gridRow, 0);
    EXPECT_EQ(copy.pasteCacheSet, 0u);
    EXPECT_EQ(copy.pasteCacheShape, 0u);
    EXPECT_EQ(copy.pasteCacheDCode, -1);

    CPin assigned;
    // Assignment differs from copying here. The target keeps its own 12, where copy construction
    // would have set -1, and 55 from the source does not arrive. The cached 10200 of the source
    // does not come across either.
    assigned.exportDCode = 12;
    assigned = p;
    EXPECT_EQ(assigned.name, p.name);
    EXPECT_EQ(assigned.exportDCode, 12) << "assignment keeps what a copy leaves out";
    EXPECT_EQ(assigned.pasteCacheDCode, -1);
}

// Growing or shrinking the pin array moves pins whole: marks and caches stay with their pin.
TEST_F(FootPrintModelTest, ThePinArrayMovesPinsWhole)
{
    // A vector moves its elements on reallocation only if the move constructor cannot throw; for a
    // copyable type it copies otherwise. A CPin copy drops marks and caches, so they survive
    // growth only while that constructor exists and stays noexcept.
    std::vector<CPin> pins;
    for (int i = 0; i < 3; ++i) {
        pins.push_back(PinAt(i, 0, 10010));
        pins.back().selected = static_cast<std::uint8_t>(i == 2);
        pins.back().exportDCode = 100 + i;
    }
    for (int i = 3; i < 40; ++i)
        pins.push_back(PinAt(i, 0));  // reallocates
    EXPECT_EQ(pins[2].selected, 1);
    EXPECT_EQ(pins[1].exportDCode, 101);
    // Erasing uses move assignment to shift the rest down by one. The old pin 2 arrives at index 1
    // with its selected mark and export D-code 102, although copy assignment leaves the export
    // D-code behind.
    pins.erase(pins.begin());
    EXPECT_EQ(pins[1].selected, 1) << "the selected pin moved down with its mark";
    EXPECT_EQ(pins[0].selected, 0);
    EXPECT_EQ(pins[1].exportDCode, 102);
}

// Pads are compared by shape and size through the aperture list and not by D-code, while location,
// drill, paste settings, side, transform and mount type must agree.
TEST_F(FootPrintModelTest, PinEqualityComparesEveryPlacementField)
{
    const int pad = Hidden(CApRectangle(100000, 200000));
    const int samePad = Hidden(CApRectangle(100010, 200020));  // within 20
    const int turned = Hidden(CApRectangle(200000, 100000));
    // The two pads differ by 10 in one side and 20 in the other, and the list still gives them
    // separate D-codes. Were they merged into one, the row about an equal pad under another D-code
    // would pass without testing anything.
    ASSERT_NE(pad, samePad);
    const CPin base = PinAt(1000, 2000, pad);

    struct Case {
        const char* what;
        void (*change)(CPin&, int, int);
        bool equal;
    };
    // The change functions receive the D-codes of the near-equal pad and the turned pad as
    // arguments. A lambda with captures could not be stored in a plain function pointer.
    const Case cases[] = {
        {"itself", [](CPin&, int, int) {}, true},
        {"an equal pad under another D-code", [](CPin& p, int same, int) { p.aperture = p.placedAperture = same; }, true},
        {"the pad turned is not the same pad", [](CPin& p, int, int t) { p.aperture = p.placedAperture = t; }, false},
        {"no pad", [](CPin& p, int, int) { p.aperture = p.placedAperture = -1; }, false},
        {"location", [](CPin& p, int, int) { p.location.x += 1; }, false},
        {"drill", [](CPin& p, int, int) { p.drillSize = 100; }, false},
        {"paste justification", [](CPin& p, int, int) { p.pasteJustification = 2; }, false},
        {"paste offset", [](CPin& p, int, int) { p.pasteOffset = TPt<int>(1, 0); }, false},
        {"side", [](CPin& p, int, int) { p.side = PIN_SIDE_TOP; }, false},
        {"transform", [](CPin& p, int, int) { p.transform.SetAngle(90000); }, false},
        {"mount type", [](CPin& p, int, int) { p.mountType = PIN_MOUNT_SURFACE; }, false},
        {"the name is not compared", [](CPin& p, int, int) { p.name = StringId("Z9"); }, true},
    };
    for (const Case& c : cases) {
        CPin other = base;
        c.change(other, samePad, turned);
        EXPECT_EQ(base.Equals(other, m_apertures), c.equal) << c.what;
    }
    const CPin none = PinAt(0, 0);
    EXPECT_TRUE(none.Equals(PinAt(0, 0), m_apertures)) << "two pins without pad at one place";
}

// Shifted as a whole, footprints are equal under the shifted comparison only.
TEST_F(FootPrintModelTest, ShiftedFootPrintsCompareEqualOnlyWhenShifted)
{
    const int pad = Hidden(CApRound(50000));
    CFootPrintLibrary library;
    CFootPrint* a = library.NewFootPrint();
    CFootPrint* b = library.NewFootPrint();
    a->SetPins({PinAt(0, 0, pad), PinAt(100000, 0, pad), PinAt(100000, 50000, pad)});
    // These are the pins of a, each moved by (7000, -3000): 0 becomes 7000, 100000 becomes 107000,
    // and 50000 becomes 47000 in y.
    b->SetPins({PinAt(7000, -3000, pad), PinAt(107000, -3000, pad), PinAt(107000, 47000, pad)});
    EXPECT_TRUE(a->PinsEqualShifted(*b));
    EXPECT_FALSE(a->PinsEqual(*b));
    // One unit is enough to break the match. The tolerance that pad sizes get does not extend to
    // places.
    b->pins[2].location.x += 1;
    EXPECT_FALSE(a->PinsEqualShifted(*b)) << "shifted locations must agree exactly";

    CFootPrint* c = library.NewFootPrint();
    c->SetPins({PinAt(0, 0, pad)});
    EXPECT_FALSE(a->PinsEqualShifted(*c)) << "pin counts differ";
    // With no pins there is none to take a shift from, yet both comparisons have to answer equal.
    CFootPrint* e1 = library.NewFootPrint();
    CFootPrint* e2 = library.NewFootPrint();
    EXPECT_TRUE(e1->PinsEqualShifted(*e2));
    EXPECT_TRUE(e1->PinsEqual(*e2));
}

// Under the shifted comparison a pin without pad equals any pin at the same place whose drill
// agrees or is 0; the plain equality never takes a pin without pad for one with a pad.
TEST_F(FootPrintModelTest, APinWithoutPadUnderBothComparisons)
{
    const int pad = Hidden(CApRound(50000));
    struct Case {
        const char* what;
        int drillA, drillB;
        bool shifted;
    };
    const Case cases[] = {
        {"equal drills", 300, 300, true},
        {"one drill 0", 0, 300, true},
        {"the other drill 0", 300, 0, true},
        {"different drills", 300, 400, false},
    };
    for (const Case& c : cases) {
        CPin none = PinAt(10, 10);
        none.drillSize = c.drillA;
        CPin padded = PinAt(10, 10, pad);
        padded.drillSize = c.drillB;
        // The offset is (0, 0) and both pins are at one place, so only pad and drill can decide.
        // The pin without a pad does the asking: drills 300 and 300 match, 0 matches either way
        // round, and 300 against 400 does not.
        EXPECT_EQ(none.EqualsShifted(padded, TPt<int>(0, 0), m_apertures), c.shifted) << c.what;
        // Even with equal drills the plain comparison says no, because a missing pad is a
        // difference there.
        EXPECT_FALSE(none.Equals(padded, m_apertures)) << c.what;
    }
}

// Two footprints built alike are equal although their numbers and generated names already differ.
// The table then changes one part at a time to show that each of them is compared.
TEST_F(FootPrintModelTest, FootPrintEqualityComparesTheRecordAndItsPins)
{
    const int pad = Hidden(CApRound(50000));
    CFootPrintLibrary library;
    CFootPrint* a = library.NewFootPrint();
    CFootPrint* b = library.NewFootPrint();
    for (CFootPrint* fp : {a, b}) {
        fp->SetPins({PinAt(0, 0, pad), PinAt(100000, 0, pad)});
        fp->centroid = TPt<int>(50000, 0);
    }
    EXPECT_TRUE(a->Equals(*b));
    b->name = "Other";
    EXPECT_TRUE(a->Equals(*b)) << "names and numbers are not compared";

    // The paste-shape comparison looks only at the entries of the table it is asked on, so the
    // changed copy is asked there.
    const struct {
        const char* what;
        void (*change)(CFootPrint&);
        bool askCopy = false;
    } changes[] = {
        {"centroid", [](CFootPrint& f) { f.centroid.x += 1; }},
        {"insertion point", [](CFootPrint& f) { f.insertionPoint = TPt<int>(1, 1); }},
        {"reference place", [](CFootPrint& f) { f.refDesLocation = TPt<int>(1, 1); }},
        {"outline", [](CFootPrint& f) { f.outline.AddCrn(TPt<int>(5, 5)); }},
        {"origin moved", [](CFootPrint& f) { f.originMoved = 1; }},
        {"symmetry", [](CFootPrint& f) { f.symmetryAngle = 180000; }},
        {"outline offset", [](CFootPrint& f) { f.outlineOffset = 10; }},
        {"a pin", [](CFootPrint& f) { f.pins[1].location.y = 5; }},
        {"step data", [](CFootPrint& f) { f.stepData.push_back(std::make_unique<CStepData>(StringId("S"))); }},
        {"paste shapes", [](CFootPrint& f) { f.pasteShapes.SetShape(0, StringId("S"), StringId("A")); }, true},
    };
    for (const auto& c : changes) {
        // The copy is made unlisted and belongs to the unique_ptr, so it is freed at the end of
        // each round. It must not be given to RemoveFootPrint, which would delete it a second
        // time.
        std::unique_ptr<CFootPrint> copy = std::make_unique<CFootPrint>(&library);
        copy->SetPins(a->pins);
        copy->centroid = a->centroid;
        // Checked before the change, so that the inequality below can be put down to the row's
        // change and not to an incomplete copy.
        ASSERT_TRUE(a->Equals(*copy)) << c.what;
        c.change(*copy);
        EXPECT_FALSE(c.askCopy ? copy->Equals(*a) : a->Equals(*copy)) << c.what;
    }
}

// Resetting forgets the pad and what depends on it, meaning drill, paste settings, transform
// origin, marks and caches. Name, side, row code and location identify the pin and stay, and so do
// the angle and mirroring of the transform.
TEST_F(FootPrintModelTest, ResetPinStatesKeepsNamesSidesAndRows)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    CPin p = PinAt(3, 4, 10010);
    p.name = StringId("7");
    p.side = PIN_SIDE_BOTTOM;
    p.rowCode = 4;
    p.drillSize = 200;
    p.transform = CTransform(10, 20, 90000, true, false);
    p.pasteJustification = 3;
    p.pasteOffset = TPt<int>(5, 5);
    p.noPasteMarker = 10300;
    fp->SetPins({p});
    // These three are set on the stored pin because p is copied on its way in, and a copy starts
    // with them reset. Set on p earlier, they would be gone before ResetPinStates ran.
    fp->pins[0].selected = 1;
    fp->pins[0].exportDCode = 33;
    fp->pins[0].pasteCacheDCode = 10500;
    fp->ResetPinStates();

    const CPin& r = fp->pins[0];
    EXPECT_EQ(r.aperture, -1);
    EXPECT_EQ(r.placedAperture, -1);
    EXPECT_EQ(r.drillSize, 0);
    EXPECT_EQ(r.transform.GetOrigin(), TPt<int>(0, 0));
    EXPECT_EQ(r.transform.GetAngle(), 90000) << "angle and mirror stay";
    EXPECT_TRUE(r.transform.GetMirrorX());
    EXPECT_EQ(r.pasteJustification, 0);
    EXPECT_EQ(r.pasteOffset, TPt<int>(0, 0));
    EXPECT_EQ(r.noPasteMarker, -1);
    // ResetPinStates leaves 0 here, while ResetExportDCodes below sets -1, the value a copied pin
    // starts with. Code that tests this field must tell the two apart.
    EXPECT_EQ(r.exportDCode, 0);
    EXPECT_EQ(r.selected, 0);
    EXPECT_EQ(r.pasteCacheDCode, -1);
    EXPECT_EQ(r.name, StringId("7"));
    EXPECT_EQ(r.side, PIN_SIDE_BOTTOM);
    EXPECT_EQ(r.rowCode, 4);
    EXPECT_EQ(r.location, TPt<int>(3, 4));

    fp->ResetExportDCodes();
    EXPECT_EQ(fp->pins[0].exportDCode, -1);
}

// The rectangle is in footprint coordinates: pin location plus transform origin plus the pad's own
// extents.
TEST_F(FootPrintModelTest, PinExtentsComeFromThePadOrAStandInSquare)
{
    const int pad = Hidden(CApRectangle(40000, 20000));
    CPin p = PinAt(100000, 50000, pad);
    p.transform.SetOrigin(1000, 0);
    // The pad's centre is x = 100000 + 1000 = 101000 and y = 50000. Half of 40000 by 20000 on each
    // side gives 81000 to 121000 and 40000 to 60000.
    EXPECT_EQ(p.GetExtents(m_apertures), TRct<int>(81000, 40000, 121000, 60000));
    EXPECT_EQ(p.PadWidth(m_apertures), 40000);
    EXPECT_EQ(p.GetHeight(m_apertures), 20000);

    // D-code 10999 is not in the list, so the pin gets a square of 12700 on each side of its
    // location. A pin with no D-code gets the same square, and at (10, 10) it runs from -12690 to
    // 12710.
    CPin undefined = PinAt(0, 0, 10999);
    EXPECT_EQ(undefined.GetExtents(m_apertures), TRct<int>(-12700, -12700, 12700, 12700));
    CPin none = PinAt(10, 10);
    EXPECT_EQ(none.GetExtents(m_apertures), TRct<int>(-12690, -12690, 12710, 12710));
}

// Only the D-code on the pin counts here. 10010 is not defined in the list, but being other than
// -1 is enough, and neither call takes an aperture list.
TEST_F(FootPrintModelTest, ASelectedPinNeedsAPad)
{
    CPin padded = PinAt(0, 0, 10010);
    padded.SetSelected(true);
    EXPECT_TRUE(padded.IsSelected());
    CPin none = PinAt(0, 0);
    none.SetSelected(true);
    EXPECT_FALSE(none.IsSelected());
    // Writing the mark past SetSelected shows that IsSelected checks the pad as well, so a pin
    // that loses its pad stops counting even if its mark is left set.
    none.selected = 1;
    EXPECT_FALSE(none.IsSelected()) << "a pin without pad never counts as selected";
}

// ---------------------------------------------------------------------------------------
// paste caches

TEST_F(FootPrintModelTest, PasteCachesAreResetAndInvalidated)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    const STRID set = StringId("S"), shape = StringId("A"), other = StringId("B");
    const STRID noPaste = StringId("NoPaste");
    fp->SetPins({PinAt(0, 0, 10010), PinAt(1, 0, 10010), PinAt(2, 0), PinAt(3, 0)});
    // Fills the three cache fields of a pin already in the footprint. Filling them before SetPins
    // would not work, since copied pins start with empty caches.
    const auto cache = [&](CPin& p, STRID s, STRID sh, int d) {
        p.pasteCacheSet = s;
        p.pasteCacheShape = sh;
        p.pasteCacheDCode = d;
    };
    cache(fp->pins[0], set, shape, 10100);
    cache(fp->pins[1], set, other, 10101);
    cache(fp->pins[2], set, noPaste, 10102);
    cache(fp->pins[3], set, shape, 10103);
    fp->pasteAssignedCount = 4;
    fp->pasteAssignedSet = set;

    // A pin with a pad loses its D-code if both set and shape name match. A pin without a pad is
    // matched on the name NoPaste whatever shape is passed, so pin 2 is cleared and pin 3, which
    // holds the passed shape, is not.
    library.InvalidatePasteCache(set, shape);
    EXPECT_EQ(fp->pins[0].pasteCacheDCode, -1);
    EXPECT_EQ(fp->pins[1].pasteCacheDCode, 10101) << "another shape";
    EXPECT_EQ(fp->pins[2].pasteCacheDCode, -1) << "a pin without pad caches the no-paste marker";
    EXPECT_EQ(fp->pins[3].pasteCacheDCode, 10103) << "a pin without pad and the shape's name";
    EXPECT_EQ(fp->pins[0].pasteCacheShape, shape) << "only the D-code is forgotten";
    // The stored count and its set are dropped together with the D-codes. The count becomes -2 and
    // not 0, which keeps a forgotten count apart from a count of no pins.
    EXPECT_EQ(fp->pasteAssignedCount, -2);
    EXPECT_EQ(fp->pasteAssignedSet, 0u);

    // The full reset also clears the set and shape ids, which invalidating leaves in place, and it
    // does so for every pin whatever it had cached.
    library.ResetPasteCaches();
    for (const CPin& p : fp->pins) {
        EXPECT_EQ(p.pasteCacheSet, 0u);
        EXPECT_EQ(p.pasteCacheShape, 0u);
        EXPECT_EQ(p.pasteCacheDCode, -1);
    }
}

// ---------------------------------------------------------------------------------------
// step data and fixed gaps

TEST_F(FootPrintModelTest, StepDataListsCopyRemoveAndCompare)
{
    const STRID s1 = StringId("S1"), s2 = StringId("S2");
    StepDataList source;
    source.push_back(std::make_unique<CStepData>(s1));
    source.push_back(std::make_unique<CStepData>(s2));
    source[1]->thicknessId = 4;
    source[1]->flags = CStepData::IMPORTED_POLYGONS | CStepData::ROUND_CORNERS;
    source[1]->polygons.push_back(std::make_unique<CDbPoly>(0, 0, 100000, 100000));

    StepDataList copy;
    // The target already holds a record for s2. The size of 2 after copying shows that the old
    // content is replaced; appending would give 3.
    copy.push_back(std::make_unique<CStepData>(s2));
    CopyStepDataList(copy, source);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1]->thicknessId, 4);
    ASSERT_EQ(copy[1]->polygons.size(), 1u);
    EXPECT_NE(copy[1]->polygons[0].get(), source[1]->polygons[0].get()) << "polygons are copied";
    EXPECT_TRUE(CompareStepLists(source, copy));

    // The collected pointers are borrowed and the record still owns the polygons, so the vector
    // must not be used after ClearPolygons below.
    std::vector<CDbPoly*> collected;
    copy[1]->CollectPolygons(collected);
    EXPECT_EQ(collected.size(), 1u);

    copy[1]->ClearPolygons();
    EXPECT_TRUE(copy[1]->polygons.empty());
    EXPECT_EQ(copy[1]->flags, CStepData::ROUND_CORNERS) << "the imported bit goes with the polygons";
    EXPECT_FALSE(CompareStepLists(source, copy));

    StepDataList swapped;
    swapped.push_back(std::make_unique<CStepData>(*source[1]));
    swapped.push_back(std::make_unique<CStepData>(*source[0]));
    EXPECT_TRUE(CompareStepLists(source, swapped)) << "records are found by key";

    // Two records for s1 have the right length, but s2 from the source finds no partner. Comparing
    // lengths alone would call these lists equal.
    StepDataList lacking;
    lacking.push_back(std::make_unique<CStepData>(s1));
    lacking.push_back(std::make_unique<CStepData>(s1));
    EXPECT_FALSE(CompareStepLists(source, lacking)) << "equal length, one key missing";

    // The result tells whether a record with that key was there, so removing the same key a second
    // time gives false and changes nothing.
    EXPECT_TRUE(RemoveStepData(copy, s1));
    EXPECT_FALSE(RemoveStepData(copy, s1));
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0]->shapeSet, s2);
    ClearStepDataList(copy);
    EXPECT_TRUE(copy.empty());
}

// Imported step areas compare within 30 units; generated ones are not compared.
TEST_F(FootPrintModelTest, ImportedStepAreasCompareWithinThirtyUnits)
{
    // Builds a rectangle that is wider by grow on one side only, so two records differ by one
    // strip of that width. The unique_ptr temporaries in the calls live to the end of the full
    // expression, long enough for the comparison.
    const auto record = [](int grow, bool imported) {
        auto r = std::make_unique<CStepData>(StringId("S"));
        if (imported)
            r->flags |= CStepData::IMPORTED_POLYGONS;
        r->polygons.push_back(std::make_unique<CDbPoly>(0, 0, 100000 + grow, 100000));
        return r;
    };
    // The polygon library's equality within 30 takes slivers a little wider than 30 (45 is still
    // equal); 60 is well outside.
    EXPECT_TRUE(record(0, true)->IsSameAs(*record(20, true)));
    EXPECT_FALSE(record(0, true)->IsSameAs(*record(60, true)));
    // A strip of 40000 is far beyond the tolerance and still equal, because without the imported
    // bit the areas are left out of the comparison.
    EXPECT_TRUE(record(0, false)->IsSameAs(*record(40000, false)));
}

// SetFixedGap takes the shape set, the gap and the two pin indices. Within one set a pin can
// belong to one gap only, while different sets do not affect each other.
TEST_F(FootPrintModelTest, FixedGapsOnePerPinAndShapeSet)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    const STRID s = StringId("S"), t = StringId("T");
    fp->SetFixedGap(s, 1000, 0, 1);
    fp->SetFixedGap(t, 2000, 0, 1);
    // This gap shares pin 1 with the first gap of the set, so that one is dropped and the new one
    // goes to the end. The list is then the gap of t followed by 3000 for pins 1 and 2.
    fp->SetFixedGap(s, 3000, 1, 2);
    ASSERT_EQ(fp->fixedGaps.size(), 2u) << "the set's gap touching pin 1 is replaced";
    EXPECT_EQ(fp->fixedGaps[0].shapeSet, t);
    EXPECT_EQ(fp->fixedGaps[1].gap, 3000);
    // Pin 0 lost its gap in this set through the replacement, so there is nothing to remove.
    // Either pin of a pair is enough to find it, as pin 2 shows on the next line.
    EXPECT_FALSE(fp->RemoveFixedGap(s, 0));
    EXPECT_TRUE(fp->RemoveFixedGap(s, 2));
    EXPECT_EQ(fp->fixedGaps.size(), 1u);
}

// Two paste flashes 0.2 mm apart edge to edge are moved apart to the set's fixed gap of 0.4 mm.
TEST_F(FootPrintModelTest, ApplyFixedGapsMovesThePastePair)
{
    CLayerTable design(&m_apertures);
    SetCurrentLayerTable(&design);
    const int pad = 12;
    m_apertures.SetAperture(pad, new CApRound(100000));
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins({PinAt(0, 0, pad), PinAt(120000, 0, pad)});
    const STRID s = StringId("S");
    fp->SetFixedGap(s, 40000, 0, 1);

    // Electrical and paste flashes are separate objects at the same places, so moving the paste
    // leaves the pads where they are. The pin items hold plain pointers to these locals.
    CDbFlash e0(TPt<int>(0, 0), pad, 0), e1(TPt<int>(120000, 0), pad, 0);
    CDbFlash p0(TPt<int>(0, 0), pad, 0), p1(TPt<int>(120000, 0), pad, 0);
    const std::vector<CPinItem> electrical = {{0, &e0}, {1, &e1}};
    std::vector<CPinItem> paste = {{0, &p0}, {1, &p1}};
    fp->ApplyFixedGaps(electrical, paste, StringId("Other"));
    EXPECT_EQ(p0.GetLocation(), TPt<int>(0, 0)) << "another shape set";
    // Both pins of a gap need an electrical entry. With only pin 0 given the pair is skipped as a
    // whole, and pin 0 is not moved on its own.
    fp->ApplyFixedGaps({{0, &e0}}, paste, s);
    EXPECT_EQ(p0.GetLocation(), TPt<int>(0, 0)) << "pin 1 has no electrical entry";

    // Flashes 100000 wide with centres 120000 apart leave a gap of 20000. The set asks for 40000,
    // so the missing 20000 is split and each flash moves 10000 outwards, to -10000 and 130000. The
    // centres are then 140000 apart and the gap is 40000.
    fp->ApplyFixedGaps(electrical, paste, s);
    EXPECT_EQ(p0.GetLocation(), TPt<int>(-10000, 0));
    EXPECT_EQ(p1.GetLocation(), TPt<int>(130000, 0));
    // The layer table is a local of this test and TearDown does not clear the pointer to it, so it
    // has to be taken back here before the table is destroyed.
    SetCurrentLayerTable(nullptr);
}

// ---------------------------------------------------------------------------------------
// drawings and markings

TEST_F(FootPrintModelTest, DrawingsCopyTheirPolygonsAndMarkings)
{
    // Drawings and markings own their polygons through unique_ptr, which has no copy of its own,
    // so copying has to make new polygons. The checks want equal content at different addresses.
    CFootPrintDrawing d;
    auto poly = std::make_unique<CPolygon>();
    poly->AddCrn(TPt<int>(0, 0));
    poly->AddCrn(TPt<int>(10, 0));
    d.outlines.push_back(std::move(poly));
    CPackageMarking m;
    m.usage = PMU_PIN_ONE;
    m.outline = std::make_unique<CPolygon>();
    m.outline->AddCrn(TPt<int>(1, 1));
    d.markings.push_back(std::move(m));

    const CFootPrintDrawing copy(d);
    ASSERT_EQ(copy.outlines.size(), 1u);
    EXPECT_NE(copy.outlines[0].get(), d.outlines[0].get());
    EXPECT_EQ(*copy.outlines[0], *d.outlines[0]);
    ASSERT_EQ(copy.markings.size(), 1u);
    EXPECT_EQ(copy.markings[0].usage, PMU_PIN_ONE);
    EXPECT_EQ(copy.markings[0].aperture, -1);
    ASSERT_NE(copy.markings[0].outline, nullptr);
    EXPECT_NE(copy.markings[0].outline.get(), d.markings[0].outline.get());

    // Clearing the original frees its polygons. The copy staying filled shows that nothing was
    // shared between the two.
    d.Clear();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_FALSE(copy.IsEmpty());
}

// Each word is taken to its code and back, so both directions must be kept in step when a usage is
// added. An unknown word gives 0, the same as NONE, and a caller cannot tell them apart. A code
// outside 0 to 6 gives an empty string and not a null pointer.
TEST_F(FootPrintModelTest, MarkingUsageWords)
{
    const struct {
        const char* word;
        int code;
    } cases[] = {{"NONE", 0},     {"REFDES", 1},           {"PARTNAME", 2}, {"TARGET", 3},
                 {"POLARITY_MARKING", 4}, {"ATTRIBUTE_GRAPHICS", 5}, {"PIN_ONE", 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetMarkingUsageCode(c.word), c.code) << c.word;
        EXPECT_STREQ(GetMarkingUsageName(c.code), c.word);
    }
    EXPECT_EQ(GetMarkingUsageCode("pin_one"), 0) << "case-sensitive";
    EXPECT_EQ(GetMarkingUsageCode("BOGUS"), 0);
    EXPECT_STREQ(GetMarkingUsageName(7), "");
    EXPECT_STREQ(GetMarkingUsageName(-1), "");
}

// ---------------------------------------------------------------------------------------
// the design's library

TEST_F(FootPrintModelTest, TheDesignsLibraryIsMadeOnFirstUseAndEmptiedWithTheDesign)
{
    // Held by pointer so that the design can be destroyed inside the test while the aperture list
    // it refers to still exists.
    auto design = std::make_unique<CLayerTable>(&m_apertures);
    // Finding does not create a library, so it returns null until GetFootPrintLibrary has been
    // called once for this design. After that both give the same object.
    EXPECT_EQ(FindFootPrintLibrary(*design), nullptr);
    CFootPrintLibrary& library = GetFootPrintLibrary(*design);
    EXPECT_EQ(library.owner, design.get());
    EXPECT_EQ(&GetFootPrintLibrary(*design), &library);
    EXPECT_EQ(FindFootPrintLibrary(*design), &library);
    EXPECT_EQ(&library.GetApertures(), &m_apertures);

    CFootPrint* fp = library.NewFootPrint();
    fp->NewDevice("D");
    library.shapeSets.push_back(std::make_unique<CStencilShapeSet>(std::string("Set")));
    EXPECT_EQ(&fp->GetApertures(), &m_apertures);

    // The reset empties the library but keeps the object, so references to it stay good. The
    // footprint and device made above do not survive it, and fp must not be used from here on.
    design->Reset(0);
    EXPECT_EQ(FindFootPrintLibrary(*design), &library) << "the same library, emptied";
    EXPECT_EQ(library.GetCount(), 0u);
    EXPECT_TRUE(library.shapeSets.empty());
    design.reset();  // frees the library (the sanitizer build sees a leak otherwise)
}

}  // namespace
