// The library merge on working copies: rows paired from two libraries, the shape-set renames of an
// import, the row actions and their numbers, the commit and what Cancel leaves.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMergeList.h"
#include "assembly/footprints/FootPrintMergeRows.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "core/StringTable.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

// Checks the library merge by building two small libraries in memory, one for the design and one
// for the import, and handing them to a merge session. The session pairs footprints and devices
// into records, and the row actions take an index into those records. Results are read back
// through the session's base, its copy of the import and the record texts, while the design
// library changes at Commit. A design library is filled before its session is made, since the
// session works on its own copy. The later tests drive the list that shows the records, which
// holds row indices, sort column and direction, and last the measuring state.
constexpr int kMm = 100000;

// Fixture with a design and an import library per test, plus helpers to fill them. Footprints
// built here share one pad size and differ in name, pin count and pitch, so a test decides what
// pairs up through those three values.
class MergeSessionTest : public assemblytest::DesignAperturesTest {
protected:
    MergeSessionTest() : DesignAperturesTest("merge_session") {}

    // A row of pins named "1", "2", ... a pitch apart; other pitches do not match.
    CFootPrint* Add(CFootPrintLibrary& library, const std::string& name, int pins, int pitch = 2 * kMm)
    {
        // Half a millimetre by one, the same pad for every pin. Two footprints with equal pin
        // count and pitch therefore have equal geometry whatever library they are in.
        const int d = Hidden(CApRectangle(kMm / 2, kMm));
        CFootPrint* fp = library.NewFootPrint();
        fp->name = name;
        std::vector<CPin> list;
        // Pins run along x from the origin: 3 pins at a pitch of kMm lie at 0, 100000 and 200000.
        // With pins = 0 the loop does not run and the footprint is left pinless, which the
        // name-matching test needs.
        for (int i = 0; i < pins; ++i) {
            CPin p = Pin(i * pitch, 0, d);
            // Names count from 1 while pin indices count from 0, so index 1 is the pin that a
            // record text calls "2".
            p.name = StringId(std::to_string(i + 1));
            list.push_back(p);
        }
        fp->SetPins(list);
        // NewFootPrint put the footprint into the library before it had its name, so it has to be
        // sorted in again here. The expected rows rely on name order, not on the order of the Add
        // calls.
        library.Resort(fp);
        return fp;
    }
    // Returns the set of that name, or appends an empty one. The library holds the sets through
    // unique_ptr, so a reference returned earlier stays good when a later call makes the vector
    // grow.
    static CStencilShapeSet& Set(CFootPrintLibrary& library, const std::string& name)
    {
        if (CStencilShapeSet* s = FindShapeSet(library.shapeSets, StringId(name)))
            return *s;
        library.shapeSets.push_back(std::make_unique<CStencilShapeSet>(name));
        return *library.shapeSets.back();
    }
    // Shapes told apart by their area share alone.
    static void AddShape(CStencilShapeSet& set, const std::string& name, int percent)
    {
        // The shape's kind and other fields keep their defaults, so two shapes with the same
        // percentage have the same definition even under different names. The rename test depends
        // on this for its HP and HP2 case.
        auto shape = std::make_unique<CStencilShape>();
        shape->name = StringId(name);
        shape->useAreaPercentage = true;
        shape->areaPercentage = percent;
        set.shapes.push_back(std::move(shape));
    }
    // Sets the shape on the footprint, not on its devices. A device with no assignment of its own
    // then takes the footprint's, which is how a footprint assignment can show up as a device
    // difference.
    static void Assign(CFootPrint& fp, const std::string& set, const std::string& shape)
    {
        for (int i = 0; i < fp.GetPinCount(); ++i)
            fp.pasteShapes.SetShape(i, StringId(set), StringId(shape));
    }
    // An id of zero means no shape assigned and becomes an empty string, so a missing assignment
    // can be compared as plain text.
    static std::string Name(STRID id) { return id ? StringPtr(id) : ""; }
    static std::vector<std::string> ShapeNames(const CStencilShapeSet& set)
    {
        std::vector<std::string> names;
        for (const auto& s : set.shapes)
            names.push_back(Name(s->name));
        return names;
    }
    // Precondition: the session's base holds a set of this name, because the lookup result is
    // dereferenced directly. The reference points into the session and must not outlive it.
    static const CStencilShapeSet& BaseSet(const CFootPrintMergeSession& s, const char* name)
    {
        return *FindShapeSet(s.Base().shapeSets, StringId(name));
    }

    CFootPrintLibrary m_design;
    CFootPrintLibrary m_import;
};

// Covers the three kinds of row: a single row for a footprint with at most one device a side, a
// header, and the device rows beneath it. Rows for base footprints come first in name order and
// import-only footprints follow, which is why DIP8 stands last although its name sorts before
// QFN8.
TEST_F(MergeSessionTest, RowsPairFootprintsAndDevices)
{
    Set(m_design, "Top");
    Set(m_import, "Top");
    // Equal geometry, names equal but for case: matched at once.
    Add(m_design, "R0603_A", 2)->NewDevice("RES");
    Add(m_import, "r0603_a", 2)->NewDevice("RES");
    // Two devices on each side by the same names: a header and two device rows; the extra
    // imported device gets a row of its own.
    CFootPrint* sot = Add(m_design, "SOT23", 3, kMm);
    sot->NewDevice("BC847");
    sot->NewDevice("BC857");
    CFootPrint* sotIn = Add(m_import, "SOT23", 3, kMm);
    sotIn->NewDevice("BC847");
    sotIn->NewDevice("BC857");
    // BC807 sorts before BC847 but is expected after both pairs: import-only devices follow the
    // base devices within a footprint, as import-only footprints follow the base footprints.
    sotIn->NewDevice("BC807");
    // Only on one side each.
    Add(m_design, "QFN8", 8, kMm / 2);
    Add(m_import, "DIP8", 8, 3 * kMm);

    CFootPrintMergeSession session(m_design);
    session.Import(m_import);
    // A record flattened to names, with "" for a null pointer, so the expected table can be
    // written as literals and a failure prints text instead of addresses.
    struct Row {
        std::string baseFp, baseDev, importFp, importDev;
        bool header, deviceRow;
        int code;
    };
    std::vector<Row> rows;
    for (const CMergeRecord& r : session.Records())
        rows.push_back({r.baseFootPrint ? r.baseFootPrint->name : "", r.baseDevice ? r.baseDevice->name : "",
                        r.importFootPrint ? r.importFootPrint->name : "", r.importDevice ? r.importDevice->name : "",
                        r.header, r.deviceRow, r.code});
    const std::vector<Row> expected = {
        {"QFN8", "", "", "", false, false, MERGE_FOOTPRINT_MISSING},
        {"R0603_A", "RES", "r0603_a", "RES", false, false, MERGE_NO_DIFFERENCE},
        {"SOT23", "", "SOT23", "", true, false, MERGE_NO_DIFFERENCE},
        {"SOT23", "BC847", "SOT23", "BC847", false, true, MERGE_NO_DIFFERENCE},
        {"SOT23", "BC857", "SOT23", "BC857", false, true, MERGE_NO_DIFFERENCE},
        {"SOT23", "", "SOT23", "BC807", false, true, MERGE_DEVICE_MISSING},
        {"", "", "DIP8", "", false, false, MERGE_FOOTPRINT_MISSING},
    };
    // An assertion rather than an expectation: with fewer expected rows than actual ones the loop
    // below would read past the end of the table.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].baseFp, expected[i].baseFp);
        EXPECT_EQ(rows[i].baseDev, expected[i].baseDev);
        EXPECT_EQ(rows[i].importFp, expected[i].importFp);
        EXPECT_EQ(rows[i].importDev, expected[i].importDev);
        EXPECT_EQ(rows[i].header, expected[i].header);
        EXPECT_EQ(rows[i].deviceRow, expected[i].deviceRow);
        EXPECT_EQ(rows[i].code, expected[i].code);
    }
    // Index 5 is the BC807 row, where the footprint pair exists and the device is missing from the
    // base. Index 6 is DIP8, where the footprint itself is missing, so the message names the
    // footprint instead.
    EXPECT_EQ(session.Records()[5].text, "Base device does not exist.\r\n");
    EXPECT_EQ(session.Records()[6].text, "Base footprint does not exist.\r\n");
    // A collapsed header takes its worst device row: the missing device's colour.
    EXPECT_EQ(MergeRowColourEntry(MergeRowStates(session.Records()), 2), 2);
}

TEST_F(MergeSessionTest, BaseLibraryAloneAndPinlessFootprints)
{
    Set(m_design, "Top");
    Add(m_design, "BARE", 2);
    Add(m_design, "MARK", 0);
    // No import yet, and still each base footprint has its row. The two differ in having pins or
    // not, which makes no difference while there is nothing to match against.
    CFootPrintMergeSession session(m_design);
    ASSERT_EQ(session.Records().size(), 2u);
    for (const CMergeRecord& r : session.Records()) {
        EXPECT_FALSE(r.header);
        EXPECT_EQ(r.baseDevice, nullptr);
        EXPECT_EQ(r.text, "Import footprint does not exist.\r\n");
    }
    // Pinless footprints match by name alone: the same name pairs, another does not.
    Add(m_import, "mark", 0);
    Add(m_import, "LOGO", 0);
    // The import library is read at this call, so footprints added to it after the session was
    // made take part. BARE has two pins and finds no partner among the pinless imports, while MARK
    // pairs with "mark" because names are compared without case.
    session.Import(m_import);
    std::vector<std::string> pairs;
    for (const CMergeRecord& r : session.Records())
        pairs.push_back((r.baseFootPrint ? r.baseFootPrint->name : "-") + "/" +
                        (r.importFootPrint ? r.importFootPrint->name : "-"));
    EXPECT_EQ(pairs, (std::vector<std::string>{"BARE/-", "MARK/mark", "-/LOGO"}));
}

TEST_F(MergeSessionTest, PinShapeDifferencesOnRows)
{
    CStencilShapeSet& top = Set(m_design, "Top");
    AddShape(top, "A", 60);
    AddShape(top, "B", 70);
    CStencilShapeSet& topIn = Set(m_import, "Top");
    // Both libraries define A and B with the same percentages, so the import renames nothing and
    // the names in the record text are the ones assigned below.
    AddShape(topIn, "A", 60);
    AddShape(topIn, "B", 70);
    CFootPrint* base = Add(m_design, "SO4", 4);
    Assign(*base, "Top", "A");
    base->NewDevice("U");
    CFootPrint* in = Add(m_import, "SO4", 4);
    Assign(*in, "Top", "B");
    // Index 1, the pin named "2", gets shape A on both sides and so drops out of the difference.
    // Pins 1, 3 and 4 share the same pair of shapes and are gathered into one line.
    in->pasteShapes.SetShape(1, StringId("Top"), StringId("A"));
    in->NewDevice("U");
    CFootPrintMergeSession session(m_design);
    session.Import(m_import);
    // One device on each side needs no header, so footprint and device share a single row. The
    // shapes were assigned to the footprints, yet the difference is reported under "Device:",
    // since the devices inherit them.
    ASSERT_EQ(session.Records().size(), 1u);
    EXPECT_EQ(session.Records()[0].code, MERGE_DEVICE_SHAPES);
    EXPECT_EQ(session.Records()[0].text,
              "Device:\r\nPins 1, 3, 4:\r\n\tBase shape is \"A\",\r\n\tImport shape is \"B\".\r\n");
    // Another set where neither side assigns anything: no difference, rows kept.
    Set(m_design, "Bottom");
    // The first session copied the design before Bottom existed, so a new session is needed to see
    // the set. Bottom is absent from the import, and selecting it still keeps the row.
    CFootPrintMergeSession other(m_design);
    other.Import(m_import);
    other.SetCurrentShapeSet(StringId("Bottom"));
    ASSERT_EQ(other.Records().size(), 1u);
    EXPECT_EQ(other.Records()[0].code, MERGE_NO_DIFFERENCE);
}

// An imported shape whose name is taken by a different definition must get another name, and the
// imported pins must follow it. With HP at 60 in the base and 80 in the import, a base shape that
// already has 80 is reused. Otherwise the first free "HP Import" name is taken, A before B.
TEST_F(MergeSessionTest, ImportedShapesClashingByNameAreRenamed)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> baseShapes;
        int importedHp;
        std::string pinsTakeName;
        std::vector<std::string> baseAfter;
    };
    const std::vector<Case> cases = {
        {"differs from the base HP", {{"HP", 60}}, 80, "HP Import A", {"HP", "HP Import A"}},
        {"base holds HP Import A too", {{"HP", 60}, {"HP Import A", 70}}, 80, "HP Import B",
         {"HP", "HP Import A", "HP Import B"}},
        {"equal to the base HP2", {{"HP", 60}, {"HP2", 80}}, 80, "HP2", {"HP", "HP2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh libraries for each case, so shapes left by one case cannot take names or match
        // definitions in the next.
        CFootPrintLibrary design;
        CFootPrintLibrary imported;
        CStencilShapeSet& top = Set(design, "Top");
        for (const auto& [name, percent] : c.baseShapes)
            AddShape(top, name, percent);
        Add(design, "R1", 2);
        AddShape(Set(imported, "Top"), "HP", c.importedHp);
        // The pitch of 5 mm keeps C1 from matching R1 at 2 mm. C1 stays an import-only footprint,
        // and its shape names are checked in the session's copy of the import.
        CFootPrint* in = Add(imported, "C1", 2, 5 * kMm);
        Assign(*in, "Top", "HP");
        // Pin 0 of the device gets an assignment of its own besides the footprint's, so the rename
        // has to reach both levels. The checks at the end read pin 1 of the footprint and pin 0 of
        // the device.
        in->NewDevice("CAP")->pasteShapes.SetShape(0, StringId("Top"), StringId("HP"));

        CFootPrintMergeSession session(design);
        const MergeShapeReport report = session.Import(imported);
        // The count is of clashes resolved, not of shapes added: in the third case the pins move
        // to the existing HP2, the base set keeps its two shapes and the count is still 1.
        EXPECT_EQ(report.renamed, 1);
        EXPECT_TRUE(report.leftOut.empty());
        EXPECT_NE(report.Message().find("There were 1 shapes with the same name but different definitions in the "
                                        "imported shape sets."),
                  std::string::npos);
        EXPECT_EQ(ShapeNames(BaseSet(session, "Top")), c.baseAfter);
        const CFootPrint& pins = *session.Imported().FindFootPrintByName("C1");
        EXPECT_EQ(Name(pins.pasteShapes.GetShape(1, StringId("Top"))), c.pinsTakeName);
        EXPECT_EQ(Name(pins.devices.front()->pasteShapes.GetOwnShape(0, StringId("Top"))), c.pinsTakeName);
    }
}

// A base name has 104 import names: 52 letters, with upper and lower case counted apart, and the
// numbers 0 to 51. When they are used up the shape is left out of the base and listed in the
// report, and the import still goes on.
TEST_F(MergeSessionTest, NoFreeImportNameIsReportedAndPinsKeepTheirShape)
{
    CStencilShapeSet& top = Set(m_design, "Top");
    AddShape(top, "HP", 60);
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (char c : letters)
        AddShape(top, std::string("HP Import ") + c, 61);
    // Fills 0 to 50, which is 51 names. Together with the 52 letters 103 are taken, leaving
    // exactly one.
    for (int n = 0; n < 51; ++n)
        AddShape(top, "HP Import " + std::to_string(n), 61);
    // One name still free: the last of the 104.
    EXPECT_EQ(MergeImportName(top, "HP"), "HP Import 51");
    AddShape(top, "HP Import 51", 61);
    // The empty string is the answer for no free name, so a caller has to test for it before using
    // the result as a name.
    EXPECT_EQ(MergeImportName(top, "HP"), "");

    Add(m_design, "R1", 2);
    // 90 differs from the base HP at 60 and from the 104 fillers at 61, so no existing definition
    // can be reused and a new name is really needed.
    AddShape(Set(m_import, "Top"), "HP", 90);
    Assign(*Add(m_import, "C1", 2, 5 * kMm), "Top", "HP");
    CFootPrintMergeSession session(m_design);
    const std::size_t before = BaseSet(session, "Top").shapes.size();
    const MergeShapeReport report = session.Import(m_import);
    EXPECT_EQ(report.renamed, 0);
    // Left-out shapes are listed as set name, colon, shape name, so equal shape names from
    // different sets can be told apart.
    EXPECT_EQ(report.leftOut, (std::vector<std::string>{"Top: HP"}));
    EXPECT_NE(report.Message().find("Top: HP"), std::string::npos);
    EXPECT_EQ(BaseSet(session, "Top").shapes.size(), before);
    EXPECT_EQ(Name(session.Imported().FindFootPrintByName("C1")->pasteShapes.GetShape(0, StringId("Top"))), "HP");
}

// A set that exists in the import alone is appended after the base's own sets and does not become
// the current one. The design library receives it through Commit.
TEST_F(MergeSessionTest, ImportedOnlyShapeSetJoinsTheBase)
{
    Set(m_design, "Top");
    Add(m_design, "R1", 2);
    AddShape(Set(m_import, "Paste2"), "X", 50);
    Add(m_import, "R1", 2);
    CFootPrintMergeSession session(m_design);
    session.Import(m_import);
    EXPECT_EQ(session.ShapeSetNames(), (std::vector<std::string>{"Top", "Paste2"}));
    EXPECT_EQ(Name(session.CurrentShapeSet()), "Top");
    session.Commit(m_design);
    EXPECT_NE(FindShapeSet(m_design.shapeSets, StringId("Paste2")), nullptr);
}

TEST_F(MergeSessionTest, EmptyBaseTakesTheFirstImport)
{
    AddShape(Set(m_import, "Top"), "X", 50);
    Add(m_import, "R1", 2);
    CFootPrintMergeSession session(m_design);
    EXPECT_TRUE(session.Records().empty());
    session.Import(m_import);
    // With nothing in the base to compare against, the imported library becomes the base itself
    // and the import side stays empty. That is why the row then says that the import footprint
    // does not exist.
    EXPECT_FALSE(session.HasImport());
    EXPECT_EQ(session.Base().GetCount(), 1u);
    ASSERT_EQ(session.Records().size(), 1u);
    EXPECT_EQ(session.Records()[0].text, "Import footprint does not exist.\r\n");
}

// Runs the actions one after another in a single session and checks numbers at the end. Copied
// parts must get numbers used in neither library, while overwritten parts keep the base's number.
TEST_F(MergeSessionTest, ActionsKeepPartNumbersApart)
{
    Set(m_design, "Top");
    Set(m_import, "Top");
    CFootPrint* base = Add(m_design, "SOT23", 3, kMm);
    base->NewDevice("BC847");
    const int baseNumber = base->number;
    const int baseDevice = base->devices.front()->number;
    CFootPrint* in = Add(m_import, "SOT23", 3, kMm);
    in->NewDevice("BC847");
    in->NewDevice("BC857");
    Add(m_import, "DIP8", 8, 3 * kMm)->NewDevice("NE555");

    CFootPrintMergeSession session(m_design);
    session.Import(m_import);
    // Header, BC847 pair, BC857 import only, DIP8 import only.
    ASSERT_EQ(session.Records().size(), 4u);
    // Row 2 is BC857, present in the import alone. Row 0 is the header, which has no device to
    // add, so the same action refuses it and returns false.
    EXPECT_TRUE(session.AddDevice(2));
    EXPECT_FALSE(session.AddDevice(0));
    EXPECT_EQ(session.AddAllMissingFootPrints(), 1);
    // The first call added DIP8, the one missing footprint. Its row is now paired, so a second
    // call finds nothing and adds no duplicate.
    EXPECT_EQ(session.AddAllMissingFootPrints(), 0);
    EXPECT_TRUE(session.OverwriteFootPrint(0));
    // The index one past the last row is refused with false instead of being read.
    EXPECT_FALSE(session.OverwriteFootPrint(session.Records().size()));

    const CFootPrint* merged = session.Base().FindFootPrintByName("SOT23");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->number, baseNumber);
    ASSERT_EQ(merged->devices.size(), 2u);
    EXPECT_EQ(merged->FindDeviceByName("BC847")->number, baseDevice);
    std::set<int> footprintNumbers;
    std::set<int> deviceNumbers;
    for (const auto& fp : session.Base().footprints) {
        // insert().second is false when the number is already in the set, so each line fails on
        // the first duplicate. The sets are kept for the comparison with the import that follows.
        EXPECT_TRUE(footprintNumbers.insert(fp->number).second) << fp->name;
        for (const auto& d : fp->devices) {
            EXPECT_TRUE(deviceNumbers.insert(d->number).second) << d->name;
            // Devices point back to their footprint, and a copied or overwritten device must point
            // to the one that now owns it, not to the imported original.
            EXPECT_EQ(d->footprint, fp.get());
        }
    }
    for (const auto& fp : m_import.footprints) {
        EXPECT_FALSE(footprintNumbers.count(fp->number)) << fp->name;
        for (const auto& d : fp->devices)
            EXPECT_FALSE(deviceNumbers.count(d->number)) << d->name;
    }
    // After adding the device, adding the footprint and overwriting, both sides agree in each row.
    // NE555 needed no action of its own because it came along with DIP8.
    for (const CMergeRecord& r : session.Records())
        EXPECT_EQ(r.code, MERGE_NO_DIFFERENCE) << r.text;
}

TEST_F(MergeSessionTest, OverwriteDeviceKeepsItsNumberAndRow)
{
    Set(m_design, "Top");
    Set(m_import, "Top");
    CFootPrint* base = Add(m_design, "SOT23", 3, kMm);
    CDevice* d = base->NewDevice("BC847");
    d->description = "old";
    base->NewDevice("BC857");
    const int number = d->number;
    CFootPrint* in = Add(m_import, "SOT23", 3, kMm);
    in->NewDevice("BC847")->description = "new";
    in->NewDevice("BC857");
    CFootPrintMergeSession session(m_design);
    session.Import(m_import);
    ASSERT_EQ(session.Records().size(), 3u);
    EXPECT_FALSE(session.OverwriteDevice(0));
    EXPECT_TRUE(session.OverwriteDevice(1));
    ASSERT_EQ(session.Records().size(), 3u);
    // Read from the record and not through d, which points into m_design and still says "old". The
    // session's own device is the one that was overwritten.
    const CDevice* now = session.Records()[1].baseDevice;
    EXPECT_EQ(now->description, "new");
    EXPECT_EQ(now->number, number);
    // The device's paste shapes must hang from the base footprint in the same row. With the parent
    // still on the import side, pins without their own shape would take the imported footprint's
    // shapes.
    EXPECT_EQ(now->pasteShapes.parent, &session.Records()[1].baseFootPrint->pasteShapes);
}

TEST_F(MergeSessionTest, CancelLeavesTheDesignLibraryAndCommitReplacesIt)
{
    Set(m_design, "Top");
    Add(m_design, "R1", 2);
    Add(m_import, "DIP8", 8, 3 * kMm);
    {
        // Cancel is modelled by letting the session go out of scope without Commit, after an
        // action has changed its copy.
        CFootPrintMergeSession cancelled(m_design);
        cancelled.Import(m_import);
        EXPECT_EQ(cancelled.AddAllMissingFootPrints(), 1);
    }
    ASSERT_EQ(m_design.GetCount(), 1u);
    EXPECT_EQ(m_design.GetAt(0)->name, "R1");

    CFootPrintMergeSession confirmed(m_design);
    confirmed.Import(m_import);
    confirmed.AddAllMissingFootPrints();
    confirmed.Commit(m_design);
    ASSERT_EQ(m_design.GetCount(), 2u);
    // The committed footprints came from the session's library, which goes away with the session.
    // Their back pointers have to be moved to m_design, or they would dangle.
    for (const auto& fp : m_design.footprints)
        EXPECT_EQ(fp->library, &m_design);
}

// Two footprints with two devices each, one of them with a differing device, and a single row.
class MergeListTest : public MergeSessionTest {
protected:
    // Devices are added B before A so that sorted output cannot come from insertion order. The
    // differing pitches keep SOT23 and SOT223 from matching each other by geometry.
    void SetUp() override
    {
        MergeSessionTest::SetUp();
        Set(m_design, "Top");
        Set(m_import, "Top");
        for (const char* name : {"SOT23", "SOT223"}) {
            const int pitch = std::string(name) == "SOT23" ? kMm : 2 * kMm;
            CFootPrint* fp = Add(m_design, name, 3, pitch);
            fp->NewDevice(std::string(name) + "-B");
            fp->NewDevice(std::string(name) + "-A");
            CFootPrint* in = Add(m_import, name, 3, pitch);
            in->NewDevice(std::string(name) + "-B");
            in->NewDevice(std::string(name) + "-A");
        }
        // Neither Top set contains a shape X. Naming it on one pin of one imported device is
        // enough to make that device row, and with it the SOT223 header, count as a difference.
        m_import.FindFootPrintByName("SOT223")->devices.front()->pasteShapes.SetShape(0, StringId("Top"),
                                                                                     StringId("X"));
        Add(m_design, "R1", 2, 7 * kMm)->NewDevice("RES");
        Add(m_import, "R1", 2, 7 * kMm)->NewDevice("RES");
    }
    std::vector<std::string> Shown(const CFootPrintMergeList& list, const MergeRecords& records) const
    {
        std::vector<std::string> out;
        // The list stores indices into the records in display order, so the records stay where
        // they are when it sorts or hides rows. A header is written "+NAME" or "-NAME", other rows
        // as footprint/device.
        for (std::size_t i : list.Rows()) {
            const CMergeRecord& r = records[i];
            out.push_back(r.header ? (r.expanded ? "+" : "-") + r.baseFootPrint->name
                                   : (r.baseFootPrint ? r.baseFootPrint->name : "") + "/" +
                                         (r.baseDevice ? r.baseDevice->name : ""));
        }
        return out;
    }
};

TEST_F(MergeListTest, SortingByBaseDeviceExpandsEveryHeader)
{
    CFootPrintMergeSession session(m_design);
    session.Import(m_import);
    MergeRecords& records = session.Records();
    CFootPrintMergeList list;
    // Headers start collapsed, hiding their device rows. SOT23 comes before SOT223, which a
    // character by character comparison would reverse, so digits in names are ordered by their
    // numeric value.
    list.Fill(records);
    EXPECT_EQ(Shown(list, records), (std::vector<std::string>{"R1/RES", "-SOT23", "-SOT223"}));
    // Nothing imported: the imported columns do not sort.
    CFootPrintMergeSession alone(m_design);
    CFootPrintMergeList aloneList;
    aloneList.Fill(alone.Records());
    const std::vector<std::size_t> before = aloneList.Rows();
    aloneList.ClickHeader(alone.Records(), 3, true, false);
    EXPECT_EQ(aloneList.Rows(), before);
    EXPECT_EQ(aloneList.SortColumn(), 1);

    // Column 2 is the base device. Sorting by it mixes device rows of different footprints, so the
    // headers are opened first and, having no device, gather at the end.
    list.ClickHeader(records, 2, true, true);
    EXPECT_EQ(Shown(list, records),
              (std::vector<std::string>{"R1/RES", "SOT23/SOT23-A", "SOT23/SOT23-B", "SOT223/SOT223-A",
                                        "SOT223/SOT223-B", "+SOT23", "+SOT223"}));
    list.ClickHeader(records, 2, true, true);
    EXPECT_TRUE(list.Descending());
    // Descending swaps the comparison: the headers, without a device, now come first.
    EXPECT_EQ(Shown(list, records),
              (std::vector<std::string>{"+SOT23", "+SOT223", "SOT223/SOT223-B", "SOT223/SOT223-A",
                                        "SOT23/SOT23-B", "SOT23/SOT23-A", "R1/RES"}));
    // Back to the footprint column: device rows follow their headers.
    list.ClickHeader(records, 1, true, true);
    list.Fill(records);
    EXPECT_EQ(Shown(list, records),
              (std::vector<std::string>{"R1/RES", "+SOT23", "SOT23/SOT23-A", "SOT23/SOT23-B", "+SOT223",
                                        "SOT223/SOT223-A", "SOT223/SOT223-B"}));
    list.CollapseAll(records);
    EXPECT_EQ(Shown(list, records), (std::vector<std::string>{"R1/RES", "-SOT23", "-SOT223"}));
}

TEST_F(MergeListTest, OnlyDifferencesKeepsAHeaderWithADifferingDevice)
{
    CFootPrintMergeSession session(m_design);
    session.Import(m_import);
    CFootPrintMergeList list;
    list.SetShowOnlyDifferences(session.Records(), true);
    EXPECT_EQ(Shown(list, session.Records()), (std::vector<std::string>{"-SOT223"}));
    // Expanding lists every device row of the header, the agreeing one too.
    list.Expand(session.Records(), 0);
    EXPECT_EQ(Shown(list, session.Records()),
              (std::vector<std::string>{"+SOT223", "SOT223/SOT223-A", "SOT223/SOT223-B"}));
}

TEST(MergeMeasureState, EscapeWhileMeasuringEndsTheMeasuringOnly)
{
    // Mode 0 means not measuring. The argument of Cancel is true for the Escape key and false for
    // the button, and the result tells the caller whether to close the window.
    CMergeMeasureState state;
    state.ToggleMode(2);
    EXPECT_EQ(state.Mode(), 2);
    EXPECT_FALSE(state.Cancel(true)) << "measuring ends, the window stays";
    EXPECT_EQ(state.Mode(), 0);
    EXPECT_FALSE(state.Cancel(true)) << "Escape again does nothing";
    EXPECT_TRUE(state.Cancel(false)) << "the Cancel button closes";
    // Toggling the mode that is already on switches it off, so two equal calls end at 0.
    state.ToggleMode(3);
    state.ToggleMode(3);
    EXPECT_EQ(state.Mode(), 0);
}

}  // namespace
