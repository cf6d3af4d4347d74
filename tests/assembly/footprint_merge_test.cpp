// Loading library files and merging them into a library: header checks, the version, name clashes
// on both sides, matched footprints and devices under each conflict answer.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMatchIndex.h"
#include "assembly/footprints/FootPrintMerge.h"
#include "platform/Clock.h"

namespace {

// Checks reading footprint library files and merging one library into another. Most merge tests
// build two libraries in memory and call the merge directly, while the load tests write text files
// into the test folder and go through the loader. A matched footprint is marked as merged and is
// passed over by later matching, so tests that merge twice into one library clear the marks in
// between. The match index is compared with the library's own scan, and the later fixtures reuse
// the same helpers for saved board libraries and for the altered paste shape report.
constexpr int kMergeMm = 100000;

class FootPrintMergeTest : public assemblytest::DesignAperturesTest {
protected:
    FootPrintMergeTest() : DesignAperturesTest("fpmerge") {}
    // The texts compared are written at different times: their "Created" header must not tell
    // them apart (a slow run crossed a second between them).
    void SetUp() override
    {
        DesignAperturesTest::SetUp();
        SetClock(&m_clock);
    }
    void TearDown() override
    {
        // The clock was installed by address and lives in this fixture, so it is taken out before
        // the fixture is destroyed. Otherwise later code could read a clock that is gone.
        SetClock(nullptr);
        DesignAperturesTest::TearDown();
    }
    int Rect(int w, int h) { return m_apertures.FindOrAddHidden(CApRectangle(w, h), true, false); }
    // Two pads a pitch apart: equal pitches match, others do not.
    CFootPrint* Add(CFootPrintLibrary& library, const std::string& name, int pitch)
    {
        const int d = Rect(kMergeMm / 2, kMergeMm);
        CFootPrint* fp = library.NewFootPrint();
        fp->name = name;
        fp->SetPins({Pin(0, 0, d), Pin(pitch, 0, d)});
        // The name was set after the footprint joined the library, so it is sorted in again.
        // Names() and the tie rules of the matching depend on name order.
        library.Resort(fp);
        return fp;
    }
    std::string WriteText(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk when the path is returned. The folder in the path must already exist.
        std::ofstream(path) << text;
        return path;
    }
    std::string LibraryText(CFootPrintLibrary& library)
    {
        std::string out;
        WriteFootPrintLibrary(library, out, true);
        return out;
    }
    // Gives the names in library order and leaves out footprints marked as deleted, which stay in
    // the vector.
    static std::vector<std::string> Names(const CFootPrintLibrary& library)
    {
        std::vector<std::string> names;
        for (const auto& fp : library.footprints)
            if (!fp->deleted)
                names.push_back(fp->name);
        return names;
    }

    CFixedClock m_clock{CFixedClock::MakeTime(2027, 1, 4, 9, 30)};
};

TEST_F(FootPrintMergeTest, HeaderVersionAndBadFiles)
{
    CFootPrintLibrary source;
    Add(source, "SOT", 2 * kMergeMm);
    const std::string text = LibraryText(source);
    // Everything before this marker is the header. Cutting it off lets each case put its own first
    // lines before the same valid body.
    const size_t body = text.find("$FootPrintLibrary");
    ASSERT_NE(body, std::string::npos);
    struct Case {
        std::string text;
        bool ok;
        const char* message;
        // Compared for files that load; in the failing rows the value has no effect.
        int minor;
    };
    // The third text has a valid body and fails for its missing first line alone. The fourth has
    // the line and no section, the fifth a section with a broken footprint, and those two give the
    // general load error.
    const Case cases[] = {
        {"FOOTPRINT LIBRARY: x\n" + text.substr(body), true, "", 9},       // case ignored, no version: 16.9
        {"Foot Print Library: x\nVersion 16.8\n" + text.substr(body), true, "", 8},
        {text.substr(body), false, "Not a recognized Footprint Library file!", 9},
        {"Footprint Library: x\nno section\n", false, "Unable to load footprint library.", 9},
        {"Footprint Library: x\n$FootPrintLibrary\n$FootPrint\nbroken\n", false, "Unable to load footprint library.", 9},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = WriteText("case" + std::to_string(n++) + ".fpl", c.text);
        CFootPrintLibrary into;
        // A new version object per case, so the 16.8 read by the second case cannot carry over
        // into one without a version line.
        FootPrintFileVersion version;
        std::string message;
        EXPECT_EQ(LoadFootPrintLibraryFile(into, path, version, message), c.ok) << c.text;
        // Compares as many characters as the expected text has, so an expected message may be just
        // the beginning. An empty one matches whatever was returned.
        EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message);
        if (c.ok) {
            EXPECT_EQ(version.major, 16);
            EXPECT_EQ(version.minor, c.minor);
            // The limit lies at 16.9: minor 8 counts as before the rounded panes, minor 9 does
            // not.
            EXPECT_EQ(version.IsBeforeRoundedPanes(), c.minor < 9);
            EXPECT_EQ(Names(into), std::vector<std::string>{"SOT"});
        }
    }
    CFootPrintLibrary into;
    FootPrintFileVersion version;
    std::string message;
    const std::string missing = m_folder / "Missing.FPL";
    EXPECT_FALSE(LoadFootPrintLibraryFile(into, missing, version, message));
    EXPECT_EQ(message, "Can't open " + missing);  // the path as given
}

// The header is valid and the failure comes inside the first footprint, after reading has begun.
// Even so the library must keep KEEP and gain nothing from the part already read.
TEST_F(FootPrintMergeTest, FailedLoadLeavesTheLibraryAsItWas)
{
    CFootPrintLibrary library;
    Add(library, "KEEP", kMergeMm);
    const std::string path = WriteText("bad.fpl", "Footprint Library: x\n$FootPrintLibrary\n$FootPrint\nbroken\n");
    std::string error;
    EXPECT_FALSE(LoadFootPrintLibraryInto(library, path, false, true, 0, error));
    EXPECT_EQ(Names(library), std::vector<std::string>{"KEEP"});
}

TEST_F(FootPrintMergeTest, IntoAnEmptyLibraryEverythingIsKeptWithNewNumbers)
{
    CFootPrintLibrary incoming;
    CFootPrint* a = Add(incoming, "A", kMergeMm);
    CFootPrint* b = Add(incoming, "B", 2 * kMergeMm);
    a->NewDevice("DA", "1");
    b->NewDevice("DB", "2");
    // Taken before the merge, because the merge moves the footprints out of the incoming library
    // and gives them new numbers.
    const int oldA = a->number, oldDevice = a->devices[0]->number;
    CFootPrintLibrary target;
    std::string error;
    ASSERT_TRUE(MergeFootPrintLibrary(target, incoming, false, 0, error)) << error;
    // The merge takes over the incoming contents, so a caller cannot use that library as a source
    // a second time.
    EXPECT_TRUE(incoming.footprints.empty());
    EXPECT_EQ(Names(target), (std::vector<std::string>{"A", "B"}));
    // Moved parts are numbered anew, above the numbers they had, so they cannot keep one that the
    // target has given to another part.
    EXPECT_GT(target.FindFootPrintByName("A")->number, oldA);
    ASSERT_NE(target.FindDeviceByName("DA"), nullptr);
    EXPECT_GT(target.FindDeviceByName("DA")->number, oldDevice);
    EXPECT_NE(target.FindDeviceByName("DB"), nullptr);
}

// Overwriting takes the incoming data field by field: the matched footprint's pins stay where
// they are, and the incoming centroid and outline keep their place against them.
TEST_F(FootPrintMergeTest, OverwriteKeepsThePinsPlacesAndMovesTheIncomingPlacesOntoThem)
{
    CFootPrintLibrary target;
    CFootPrint* a = Add(target, "A", kMergeMm);
    a->centroid = TPt<int>(kMergeMm / 2, 0);
    CFootPrintLibrary incoming;
    CFootPrint* moved = Add(incoming, "A2", kMergeMm);
    // Shifting both pins by the same amount leaves their distance at 100000, so the footprint
    // still matches A although none of its pins lies where A's do.
    for (CPin& p : moved->pins)
        p.location = TPt<int>(p.location.x + 7000, p.location.y + 3000);
    // The incoming centroid is (57000, 3100) and its first pin (7000, 3000). Taken relative to
    // that pin it is (50000, 100), which is the place expected on A, whose first pin is at the
    // origin.
    moved->centroid = TPt<int>(kMergeMm / 2 + 7000, 3000 + 100);
    moved->tolerance = 500;
    std::string error;
    ASSERT_TRUE(MergeFootPrintLibrary(target, incoming, true, 0, error)) << error;
    // The overwrite works on the existing object, so the pointer taken before the merge is still
    // good and shows the new name.
    EXPECT_EQ(a->name, "A2");
    EXPECT_EQ(a->pins[0].location, TPt<int>(0, 0));
    EXPECT_EQ(a->pins[1].location, TPt<int>(kMergeMm, 0));
    EXPECT_EQ(a->centroid, TPt<int>(kMergeMm / 2, 100));
    EXPECT_EQ(a->tolerance, 500);
}

TEST_F(FootPrintMergeTest, OverwriteRenamesTheFootPrintWhoseNameTheIncomingTakes)
{
    CFootPrintLibrary target;
    CFootPrint* a = Add(target, "A", kMergeMm);
    CFootPrint* b = Add(target, "B", 3 * kMergeMm);
    const int numberA = a->number;
    CFootPrintLibrary incoming;
    // Pins decide before names: the pitch picks A although the target has a B. That B must give up
    // its name first, or two footprints would end up with the same one.
    Add(incoming, "B", kMergeMm);  // matches A by its pins, named like B
    std::string error;
    ASSERT_TRUE(MergeFootPrintLibrary(target, incoming, true, 0, error)) << error;
    EXPECT_EQ(b->name, "B_1");
    EXPECT_EQ(a->name, "B");
    // The name changes hands but the number stays with the object, so whatever refers to the
    // footprint by number still finds the same one.
    EXPECT_EQ(a->number, numberA);
    EXPECT_TRUE(a->merged);
    EXPECT_EQ(Names(target), (std::vector<std::string>{"B", "B_1"}));

    // Ignoring instead: nothing is renamed, the match keeps its own name. (A load clears the marks
    // first: a footprint merged once is matched no more.)
    target.ClearMergedFlags();
    CFootPrintLibrary again;
    // Matches the footprint now called B by its pitch, while its name belongs to the other one.
    // With overwriting off the name clash needs no answer, and the target's names stay as they
    // are.
    Add(again, "B_1", kMergeMm);
    ASSERT_TRUE(MergeFootPrintLibrary(target, again, false, 0, error)) << error;
    EXPECT_EQ(Names(target), (std::vector<std::string>{"B", "B_1"}));
}

// The footprints match and stay as they are, so the outcome depends on the device mode alone. Each
// side has a device D with its own part number, and checking which number D has afterwards tells
// who kept the name.
TEST_F(FootPrintMergeTest, DevicesUnderEachConflictAnswer)
{
    struct Case {
        int mode;
        std::vector<std::string> names;  // the matched footprint's devices afterwards
        const char* partNumberOfD;
    };
    // When both devices survive, the loser gets "_1". Renaming the existing one leaves the name D
    // to the incoming NEW, renaming the incoming one leaves it with OLD.
    const Case cases[] = {
        {DEVICE_OVERWRITE_EXISTING, {"D"}, "NEW"},
        {DEVICE_IGNORE_INCOMING, {"D"}, "OLD"},
        {DEVICE_RENAME_EXISTING, {"D", "D_1"}, "NEW"},
        {DEVICE_RENAME_INCOMING, {"D", "D_1"}, "OLD"},
    };
    for (const Case& c : cases) {
        CFootPrintLibrary target;
        CFootPrint* m = Add(target, "M", kMergeMm);
        m->NewDevice("D", "OLD");
        CFootPrintLibrary incoming;
        Add(incoming, "M", kMergeMm)->NewDevice("D", "NEW");
        std::string error;
        ASSERT_TRUE(MergeFootPrintLibrary(target, incoming, false, c.mode, error)) << error;
        std::vector<std::string> names;
        for (const auto& d : m->devices)
            names.push_back(d->name);
        EXPECT_EQ(names, c.names) << c.mode;
        ASSERT_NE(m->FindDeviceByName("D"), nullptr);
        EXPECT_EQ(m->FindDeviceByName("D")->partNumber, c.partNumberOfD) << c.mode;
    }
}

// Before the conflict mode applies, a device that contradicts nothing is merged into the existing
// one. Here name and part number agree and the existing value is empty, so it takes "10u" and no
// CAP_1 is made, although the mode asks for renaming.
TEST_F(FootPrintMergeTest, AnExistingDeviceWithAnEmptyValueAbsorbsTheIncoming)
{
    CFootPrintLibrary target;
    Add(target, "M", kMergeMm);  // the incoming footprint's match
    // The existing CAP sits on another footprint than the incoming one's match, so device names
    // are looked up across the whole library and not just within the matched footprint.
    CFootPrint* other = Add(target, "OTHER", 5 * kMergeMm);
    CDevice* existing = other->NewDevice("CAP", "100");
    CFootPrintLibrary incoming;
    CDevice* v = Add(incoming, "M", kMergeMm)->NewDevice("CAP", "100");
    v->value = "10u";
    std::string error;
    ASSERT_TRUE(MergeFootPrintLibrary(target, incoming, false, DEVICE_RENAME_INCOMING, error)) << error;
    EXPECT_EQ(existing->value, "10u");
    EXPECT_EQ(target.FindFootPrintByName("M")->CountDevices(), 0) << "absorbed, not copied";

    // Two different values contradict: the incoming is kept under a new name.
    CFootPrintLibrary second;
    Add(second, "M", kMergeMm)->NewDevice("CAP", "100")->value = "22u";
    // M was marked by the first merge. Without clearing the mark, the second incoming M would find
    // no match.
    target.ClearMergedFlags();
    ASSERT_TRUE(MergeFootPrintLibrary(target, second, false, DEVICE_RENAME_INCOMING, error)) << error;
    EXPECT_EQ(existing->value, "10u");
    ASSERT_NE(target.FindDeviceByName("CAP_1"), nullptr);
    EXPECT_EQ(target.FindDeviceByName("CAP_1")->value, "22u");
}

// The first device is the one that absorbs. Its empty value could take "5", but the descriptions
// differ, so the call returns false and must leave the value empty: the fields are to be compared
// before one is written. Once the descriptions agree, the same call succeeds.
TEST_F(FootPrintMergeTest, AbsorbingChangesNothingOnAContradiction)
{
    CFootPrint fp;
    CDevice* x = fp.NewDevice("X", "1");
    CDevice* v = fp.NewDevice("V", "1");
    x->description = "mine";
    v->description = "theirs";
    v->value = "5";
    EXPECT_FALSE(AbsorbDevice(*x, *v));
    EXPECT_EQ(x->value, "");
    v->description = "mine";
    EXPECT_TRUE(AbsorbDevice(*x, *v));
    EXPECT_EQ(x->value, "5");
}

// The pitches of 1, 2 and 9 mm differ, so nothing matches and both footprints are added. The
// second SAME clashes with the first, which the same merge has just added, so names must be
// checked against the growing target and not against its state at the start.
TEST_F(FootPrintMergeTest, TwoUnmatchedIncomingOfOneNameEndUnderTwoNames)
{
    CFootPrintLibrary target;
    Add(target, "OTHER", 9 * kMergeMm);
    CFootPrintLibrary incoming;
    Add(incoming, "SAME", kMergeMm);
    Add(incoming, "SAME", 2 * kMergeMm);
    std::string error;
    ASSERT_TRUE(MergeFootPrintLibrary(target, incoming, false, 0, error)) << error;
    EXPECT_EQ(Names(target), (std::vector<std::string>{"OTHER", "SAME", "SAME_1"}));
}

// The merge's index answers as the library's own scan does, looking only at footprints of the same
// pin count and first-pin vector.
TEST_F(FootPrintMergeTest, MatchIndexFindsWhatTheLibraryScanFinds)
{
    CFootPrintLibrary library;
    Add(library, "R0805", kMergeMm);
    Add(library, "R0805A", kMergeMm);
    Add(library, "C0603", kMergeMm);
    Add(library, "D0805", 2 * kMergeMm);
    // The deleted footprint stays in the library with a pitch of its own. A probe of that pitch
    // has no other candidate, so finding none proves that it was skipped.
    Add(library, "GONE", 3 * kMergeMm)->deleted = 1;
    CFootPrint* pinless = library.NewFootPrint();
    pinless->name = "FIDUCIAL";
    library.Resort(pinless);
    CFootPrint* three = Add(library, "SOT23", kMergeMm);
    // Its second pin lies as far from the first as in the two-pin footprints, so the pin count has
    // to keep it out of their candidates.
    three->SetPins({Pin(0, 0, Rect(100, 100)), Pin(kMergeMm, 0, Rect(100, 100)), Pin(0, kMergeMm, Rect(100, 100))});

    struct Case {
        const char* name;
        int pitch;  // 0: no pins
        const char* found;  // null: none
    };
    const std::vector<Case> cases = {
        {"r0805", kMergeMm, "R0805"},  // the name without case first
        {"R0805B", kMergeMm, "R0805"},  // the longest common beginning, the first on a tie
        {"C06", kMergeMm, "C0603"},
        {"Q1", kMergeMm, "C0603"},  // nothing in common: the first in name order
        {"D0805", kMergeMm, "C0603"},  // a name elsewhere does not count
        {"X", 2 * kMergeMm, "D0805"},
        {"GONE", 3 * kMergeMm, nullptr},  // deleted
        {"X", 4 * kMergeMm, nullptr},
        {"fiducial", 0, "FIDUCIAL"},
        {"OTHER", 0, nullptr},  // pinless ones match by name alone
    };
    // Made once and kept through the changes below. It must therefore read marks, names and order
    // from the library at each query instead of relying on what it saw when it was built.
    const CFootPrintMatchIndex index(library);
    for (const Case& c : cases) {
        CFootPrintLibrary probes;
        // A probe lives in its own library, so it cannot be found as its own match. Pinless ones
        // get their name on the next line.
        CFootPrint* probe = c.pitch ? Add(probes, c.name, c.pitch) : probes.NewFootPrint();
        probe->name = c.name;
        CFootPrint* scanned = library.FindMatchingFootPrint(*probe, false);
        CFootPrint* indexed = index.Find(*probe, false);
        // Compares the pointers, so two different footprints with the same name would not pass as
        // equal. The next check then ties both answers to the name in the table.
        EXPECT_EQ(indexed, scanned) << c.name;
        EXPECT_EQ(indexed ? indexed->name : std::string("-"), c.found ? c.found : "-") << c.name;
    }

    // Merged ones are passed over; a rename after the index was made reorders the candidates.
    CFootPrintLibrary probes;
    CFootPrint* probe = Add(probes, "Q1", kMergeMm);
    // Q1 has no beginning in common with a candidate, so the first in name order wins. With C0603
    // marked as merged that is R0805, and after the rename below it is A0805.
    library.FindFootPrintByName("C0603")->merged = 1;
    EXPECT_EQ(index.Find(*probe, false)->name, "R0805");
    library.FindFootPrintByName("R0805A")->Rename("A0805");
    // Rename does not move the footprint by itself here, so Resort has to follow before name order
    // can be relied on again.
    library.Resort(library.FindFootPrintByName("A0805"));
    EXPECT_EQ(index.Find(*probe, false)->name, "A0805");
    EXPECT_EQ(index.Find(*probe, false), library.FindMatchingFootPrint(*probe, false));
}

}  // namespace

namespace {

// The libraries the importers made of real boards (odb/allegro-parallella-buddy and -meta-carrier,
// ipc2581 testcase3), as the fuzz corpus keeps them.
class RealLibraryRoundTrip : public FootPrintMergeTest, public ::testing::WithParamInterface<const char*> {
protected:
    static std::string Corpus(const char* name)
    {
        return std::string(PRADELIX_TEST_DATA) + "/../../fuzz/corpus/footprint_library/" + name;
    }
    // The parts of a footprint that must survive saving and merging. Numbers are left out because
    // a merge into another library gives new ones.
    struct Shape {
        std::string name;
        int pins;
        std::vector<std::string> devices;
        bool operator==(const Shape&) const = default;
    };
    static std::vector<Shape> Shapes(const CFootPrintLibrary& library)
    {
        std::vector<Shape> out;
        for (const auto& fp : library.footprints) {
            if (fp->deleted)
                continue;
            Shape s{fp->name, fp->GetPinCount(), {}};
            for (const auto& d : fp->devices)
                s.devices.push_back(d->name);
            out.push_back(s);
        }
        return out;
    }
};

// Loads a corpus library, saves it and loads the saved file twice. Merged into the library it came
// from, each footprint must find its match and the written text must not change. Loaded into an
// empty library, it must give the same footprints, pin counts and device names.
TEST_P(RealLibraryRoundTrip, SavedAndLoadedBackMatchesAllOrFillsAnEmptyLibraryAlike)
{
    std::ifstream in(Corpus(GetParam()));
    ASSERT_TRUE(in) << Corpus(GetParam());
    std::stringstream body;
    body << in.rdbuf();
    // The corpus text is given a first line here, since the loader refuses a file without the
    // library header.
    const std::string source = WriteText("source.fpl", "Footprint Library: real\n" + body.str());
    CFootPrintLibrary design;
    FootPrintFileVersion version;
    std::string error;
    ASSERT_TRUE(LoadFootPrintLibraryFile(design, source, version, error)) << error;
    // Without this check an empty library would pass the comparisons below while testing nothing.
    ASSERT_GT(design.GetCount(), 0u);
    const std::string saved = m_folder / "saved.fpl";
    ASSERT_TRUE(WriteFootPrintLibraryFile(design, saved, &error)) << error;
    const std::vector<Shape> before = Shapes(design);
    // Taken before the load, to be compared with the text written after it. The fixed clock keeps
    // the creation line from making the two differ.
    const std::string textBefore = LibraryText(design);

    ASSERT_TRUE(LoadFootPrintLibraryInto(design, saved, true, true, DEVICE_OVERWRITE_EXISTING, error)) << error;
    EXPECT_EQ(Shapes(design), before) << "merged onto itself: none added, none renamed";
    // Equal shapes alone would not show how they came about; the mark shows that a footprint was
    // matched and not merely left alone.
    for (const auto& fp : design.footprints)
        EXPECT_TRUE(fp->merged) << fp->name << " was not matched";
    design.ClearMergedFlags();
    EXPECT_EQ(LibraryText(design), textBefore);

    CFootPrintLibrary empty;
    ASSERT_TRUE(LoadFootPrintLibraryInto(empty, saved, true, false, DEVICE_OVERWRITE_EXISTING, error)) << error;
    EXPECT_EQ(Shapes(empty), before);
}

// Each name is a file in the corpus folder, and a further board is tested by adding its file and
// its name here.
INSTANTIATE_TEST_SUITE_P(Boards, RealLibraryRoundTrip,
                         ::testing::Values("import-buddy-odb-rev1", "import-meta-carrier-odb-rev1",
                                           "import-testcase3-revc-full"));

}  // namespace

#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

// Writes library files that differ in version line and in whether a pin uses the paned, rounded
// shape, and finds the report that loading may leave beside them.
class AlteredPasteShapeReportTest : public FootPrintMergeTest {
protected:
    // A library whose shape set holds a window-paned shape with a corner radius; the footprint's
    // first pin uses it when asked.
    std::string File(const std::string& name, const char* version, bool used)
    {
        CFootPrintLibrary library;
        auto set = std::make_unique<CStencilShapeSet>(std::string("SET"));
        CStencilShape shape;
        shape.name = StringId("PANED");
        shape.kind = kShapeRectangle;
        shape.windowPane = true;
        shape.Mod(kModCornerRadius).method = kModAbsolute;
        shape.Mod(kModCornerRadius).absolute = 2540;
        set->FindOrAddShape(shape, true);
        library.shapeSets.push_back(std::move(set));
        CFootPrint* fp = Add(library, "QFP", kMergeMm);
        // When not used, the shape is still defined in the file's set but no pin refers to it,
        // which separates holding such a shape from using it.
        if (used) {
            EXPECT_TRUE(fp->pasteShapes.SetShape(0, StringId("SET"), StringId("PANED")));
        }
        const std::string text = LibraryText(library);
        // A null version leaves the line out, and the loader then takes the file as 16.9.
        const std::string head = std::string("Footprint Library: x\n") + (version ? std::string("Version ") + version + "\n" : "");
        const std::string folder = m_folder / name;
        // The report has a fixed name beside the library, so each file gets its own folder and one
        // case cannot find another's report. The folder has to be made first, because opening an
        // output stream does not create it.
        std::filesystem::create_directories(folder);
        return WriteText(name + "/lib.fpl", head + text.substr(text.find("$FootPrintLibrary")));
    }
    static std::string Report(const std::string& libraryPath)
    {
        return (std::filesystem::path(libraryPath).parent_path() / "AlteredPasteShapes.rpt").string();
    }
};

TEST_F(AlteredPasteShapeReportTest, AnOlderFileUsingAPanedRoundedShapeGetsItsReport)
{
    const std::string path = File("old", "16.8", true);
    {
        // Reads the file on its own first, to show that window pane and corner radius come through
        // the file. A report missing further down is then not due to a lost shape.
        CFootPrintLibrary read;
        FootPrintFileVersion version;
        std::string message;
        ASSERT_TRUE(LoadFootPrintLibraryFile(read, path, version, message)) << message;
        ASSERT_EQ(read.shapeSets.size(), 1u);
        const CStencilShape* shape = read.shapeSets[0]->FindShape(StringId("PANED"));
        ASSERT_NE(shape, nullptr);
        EXPECT_TRUE(shape->windowPane);
        EXPECT_EQ(shape->Mod(kModCornerRadius).method, kModAbsolute);
        EXPECT_EQ(shape->Mod(kModCornerRadius).absolute, 2540);
        EXPECT_EQ(shape->corners, 255u);
    }
    CFootPrintLibrary target;
    std::string error;
    // The last argument asks for the report; together with the 16.8 version line and the pin using
    // the shape, it meets the conditions for one.
    ASSERT_TRUE(LoadFootPrintLibraryInto(target, path, true, true, 0, error, true)) << error;
    std::ifstream in(Report(path));
    ASSERT_TRUE(in) << "no report beside " << path << "\n" << [&] { std::ifstream f(path); std::stringstream t; t << f.rdbuf(); return t.str(); }();
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    // rfind with position 0 can match at the start alone, so this tests that the text begins with
    // the header. What follows the dash is left open because it holds the time.
    EXPECT_EQ(text.rfind("# Altered Paste Shape Report: " + path + "\n# Created: Pradelix 16.9 - ", 0), 0u) << text;
    EXPECT_NE(text.find("\tFootprint: \"QFP\" Shape Set: \"SET\" Shape: \"PANED\"\n"), std::string::npos) << text;
}

// Each case takes away one condition for the report: the shape is not used, the version is not
// older than 16.9, whether implied or written, or the caller does not ask for it. The load itself
// must succeed in each of them.
TEST_F(AlteredPasteShapeReportTest, NoUseNoOlderVersionOrAMacroLoadLeaveNoReport)
{
    struct Case {
        const char* folder;
        const char* version;
        bool used;
        bool withReport;
    };
    const Case cases[] = {
        {"unused", "16.8", false, true},
        {"current", nullptr, true, true},  // no "Version": 16.9
        {"same", "16.9", true, true},
        {"macro", "16.8", true, false},
    };
    for (const Case& c : cases) {
        const std::string path = File(c.folder, c.version, c.used);
        CFootPrintLibrary target;
        std::string error;
        ASSERT_TRUE(LoadFootPrintLibraryInto(target, path, true, true, 0, error, c.withReport)) << error;
        EXPECT_FALSE(std::filesystem::exists(Report(path))) << c.folder;
    }
}

}  // namespace
