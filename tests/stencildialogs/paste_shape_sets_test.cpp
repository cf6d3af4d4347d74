// The Paste page's shape sets and assignment headless: the choosers without and with sets, the
// use counts, proposed names, the Keep/Overwrite question before a footprint-level assignment,
// no paste on several rows, the shared-shape warning and saving a set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/StringTable.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/PasteFootPrintList.h"
#include "stencil/dialogs/PasteShapeSets.h"

namespace {

// Drives the paste shape assignment, the shape choosers and the shape set files directly, without
// a window. The fixture builds footprints, devices and shape sets in one in-memory library, and
// the tests hand these to free functions such as AssignFootPrintShape and SaveShapeSetFile.
// Questions and file windows go through HeadlessUiPort(): a test queues the answer before the call
// and reads the recorded messages after it. That port and the question state outlive a single
// test, so both are reset before and after each one.
class PasteShapeSetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShapeQuestions();
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        ResetShapeQuestions();
        HeadlessUiPort().Clear();
    }
    // The pins lie 50000 units apart on the X axis and share one aperture, so they differ only by
    // index and place. The library owns the result; tests keep the pointer while they add further
    // footprints.
    CFootPrint* Add(const std::string& name, int pins, std::vector<std::string> devices = {})
    {
        CFootPrint* fp = m_library.NewFootPrint();
        std::vector<CPin> list(static_cast<size_t>(pins));
        for (int i = 0; i < pins; ++i) {
            list[static_cast<size_t>(i)].location = TPt<int>(i * 50000, 0);
            list[static_cast<size_t>(i)].aperture = 10;
        }
        fp->SetPins(std::move(list));
        fp->Rename(name);
        // The footprint entered the library before it had its name, so its place is settled again
        // once Rename has run.
        m_library.Resort(fp);
        for (const std::string& d : devices)
            fp->NewDevice(d);
        return fp;
    }
    // The set moves into the library, and the reference returned is to the object held there. It
    // stays good when more sets are added, because a growing list moves the pointers and not the
    // sets.
    CStencilShapeSet& MakeSet(const std::string& name, std::vector<std::string> shapes)
    {
        auto set = std::make_unique<CStencilShapeSet>(name);
        for (const std::string& s : shapes) {
            auto shape = std::make_unique<CStencilShape>();
            shape->name = StringId(s);
            // Every shape made here starts as a rectangle; the restore and file tests below
            // compare against that kind.
            shape->SetKindDefaults(kShapeRectangle, true, true, true);
            set->shapes.push_back(std::move(shape));
        }
        m_library.shapeSets.push_back(std::move(set));
        return *m_library.shapeSets.back();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }

    // Assignments are keyed by the set's name id, not by a set object, so tests can assign under
    // "SET" without ever making such a set. Id 0 stands for no shape.
    const STRID m_set = StringId("SET");
    const STRID m_a = StringId("A");
    const STRID m_b = StringId("B");
    const STRID m_c = StringId("C");
    CFootPrintLibrary m_library;
};

TEST_F(PasteShapeSetsTest, WithoutShapeSetsTheChoosersOfferNoneAndNew)
{
    Add("F", 2, {"D1"});
    EXPECT_EQ(ShapeSetChooserItems(m_library), (std::vector<std::string>{"<None>", "<New>"}));
    EXPECT_FALSE(ShapeSetButtonsEnabled(m_library));
    // Without a current set there is nothing to choose, so the list holds a single entry and is
    // disabled.
    const ShapeChooser none = BuildShapeChooser(m_library, nullptr, 0);
    EXPECT_EQ(none.items, (std::vector<std::string>{"<None>"}));
    EXPECT_FALSE(none.enabled);

    MakeSet("SET", {"Shape_10", "Shape_9"});
    // "OTHER" would sort before "SET", yet it is expected last: sets are listed in the order they
    // were added. Once a set exists, <None> gives way to <New> and <Copy>.
    MakeSet("OTHER", {});
    EXPECT_EQ(ShapeSetChooserItems(m_library), (std::vector<std::string>{"<New>", "<Copy>", "SET", "OTHER"}));
    EXPECT_TRUE(ShapeSetButtonsEnabled(m_library));
}

TEST_F(PasteShapeSetsTest, TheShapeChooserCountsTheDevicesUsingEachShape)
{
    // The names are given out of order on purpose. A9 must come before A10, which a plain text
    // comparison would reverse, so the number in a name is compared as a number.
    CStencilShapeSet& set = MakeSet("SET", {"B", "A10", "A9"});
    CFootPrint* f = Add("F", 2, {"F1", "F2"});
    CFootPrint* g = Add("G", 2, {"G1"});
    Add("H", 2, {"H1"});
    // The counts are of devices, not pins. F1 has B on both pins and F2 on pin 0, giving B (2);
    // F2's own entry on pin 1 gives A9 (1); G1 has A10 on both pins but counts once; H1 uses no
    // shape.
    SetFootPrintPinShape(*f, 0, m_set, m_b);
    SetFootPrintPinShape(*f, 1, m_set, m_b);
    f->FindDeviceByName("F2")->pasteShapes.SetShape(1, m_set, StringId("A9"));
    SetFootPrintPinShape(*g, 0, m_set, StringId("A10"));
    SetFootPrintPinShape(*g, 1, m_set, StringId("A10"));
    const ShapeChooser c = BuildShapeChooser(m_library, &set, StringId("A9"));
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.items, (std::vector<std::string>{"<None>", "<New>", "<No Paste>", "A9 (1)", "A10 (1)", "B (2)",
                                                 "<Multiple>"}));
    // Three fixed entries come first, so A9 sits at index 3. The shapes list runs parallel to the
    // items, which is why index 2 holds the no-paste id.
    EXPECT_EQ(c.selected, 3);
    EXPECT_EQ(c.shapes[2], NoPasteShapeId());
    EXPECT_EQ(BuildShapeChooser(m_library, &set, StringId("Q")).selected, 0) << "an unknown shape: <None>";
}

TEST_F(PasteShapeSetsTest, NewNamesTakeTheNextFreeNumber)
{
    CStencilShapeSet& set = MakeSet("SET", {});
    EXPECT_EQ(ProposeShapeName(set, "Shape_"), "Shape_1");
    MakeSet("OTHER", {"Shape_1"});  // another set's shape does not count
    EXPECT_EQ(ProposeShapeName(set, "Shape_"), "Shape_1");
    auto taken = std::make_unique<CStencilShape>();
    taken->name = StringId("Shape_1");
    set.shapes.push_back(std::move(taken));
    // Now the set itself holds Shape_1, so the number moves on to 2.
    EXPECT_EQ(ProposeShapeName(set, "Shape_"), "Shape_2");
    EXPECT_EQ(ProposeShapeSetName(m_library, "SET"), "SET1");

    // The box repeats on an empty or taken name; Cancel gives none.
    HeadlessUiPort().PushStringAnswer(std::string());
    HeadlessUiPort().PushStringAnswer(std::string("Shape_1"));
    HeadlessUiPort().PushStringAnswer(std::string("Mine"));
    EXPECT_EQ(AskNewShapeName(set, "Shape_"), std::optional<std::string>("Mine"));
    // One box for the empty name and one for the taken one, in that order; the third answer is
    // accepted without a box.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A Shape name must be provided.", "The Shape name must be unique."}));
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    EXPECT_EQ(AskNewShapeName(set, "Shape_"), std::nullopt);
}

TEST_F(PasteShapeSetsTest, AFootPrintLevelChangeAsksKeepOrOverwriteForOverridingDevices)
{
    // deviceShows is what D1 ends up with on pin 0, footprintShows what the footprint's own table
    // holds there.
    struct Case {
        const char* what;
        int answer;  // Keep IdYes, Overwrite IdNo, Cancel IdCancel
        STRID deviceShows;
        STRID footprintShows;
    };
    // The footprint starts with A, D1 with B, and C is assigned. Keep changes the footprint alone,
    // Overwrite gives C to both, and Cancel must leave A and B as they were.
    const Case cases[] = {
        {"keep", IdYes, m_b, m_c},
        {"overwrite", IdNo, m_c, m_c},
        {"cancel", IdCancel, m_b, m_a},
    };
    for (const Case& c : cases) {
        CFootPrintLibrary library;
        CFootPrint* fp = library.NewFootPrint();
        std::vector<CPin> pins(2);
        for (CPin& p : pins)
            p.aperture = 10;
        fp->SetPins(std::move(pins));
        fp->Rename("F");
        // A second device is needed, because a footprint with a single device never asks. D2 has
        // no shape of its own, so the question names D1 alone.
        CDevice* d1 = fp->NewDevice("D1");
        fp->NewDevice("D2");
        // The footprint's shape has to be set before the device's. On a pin without any shape the
        // device's assignment would go to the footprint, and there would be no override to ask
        // about.
        SetFootPrintPinShape(*fp, 0, m_set, m_a);
        SetDevicePinShape(*d1, 0, m_set, m_b);
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(AssignFootPrintShape(*fp, {0}, m_set, m_a, m_c), c.answer != IdCancel) << c.what;
        ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u) << c.what;
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
                  "The device D1 has other shape(s) assigned to one or more of the selected pins. Keep the existing "
                  "device shape assignment(s) or overwrite with this shape?");
        EXPECT_EQ(GetDevicePinShape(*d1, 0, m_set), c.deviceShows) << c.what;
        EXPECT_EQ(LookupPinShape(fp->pasteShapes, 0, m_set), c.footprintShows) << c.what;
        // Question state left by this round must not reach the next one, which has to ask again.
        ResetShapeQuestions();
    }
    // The plural form: commas between the names, "and" before the last, and "have" for "has".
    EXPECT_EQ(OverrideQuestion({"X", "Y", "Z"}).substr(0, 30), "The devices X, Y and Z have ot");
}

TEST_F(PasteShapeSetsTest, AnEqualDeviceAssignmentGoesSilently)
{
    CFootPrint* fp = Add("F", 2, {"D1", "D2"});
    CDevice* d1 = fp->FindDeviceByName("D1");
    SetFootPrintPinShape(*fp, 0, m_set, m_a);
    // SetShape writes the device's table directly, so the entry exists although it repeats the
    // footprint's shape.
    d1->pasteShapes.SetShape(0, m_set, m_a);  // an own entry equal to the footprint's
    for (bool overwrite : {false, true}) {
        (void)overwrite;
        EXPECT_TRUE(AssignFootPrintShape(*fp, {0}, m_set, m_a, m_c));
        EXPECT_TRUE(HeadlessUiPort().Messages().empty());
        // D1's A matched the footprint's old shape, so it is no override: the entry is dropped and
        // D1 follows the footprint to C.
        EXPECT_EQ(d1->pasteShapes.GetOwnShape(0, m_set), 0u);
        EXPECT_EQ(GetDevicePinShape(*d1, 0, m_set), m_c);
        // Brings back the starting state for the next round: the footprint at A and D1 with its
        // own equal entry.
        d1->pasteShapes.SetShape(0, m_set, m_c);
        SetFootPrintPinShape(*fp, 0, m_set, m_a);
        d1->pasteShapes.SetShape(0, m_set, m_a);
    }
    // A single device: no question, its own entries are not looked at.
    CFootPrint* single = Add("S", 1, {"S1"});
    // B differs from the footprint level, so with a second device present it would count as an
    // override.
    single->FindDeviceByName("S1")->pasteShapes.SetShape(0, m_set, m_b);
    EXPECT_TRUE(OverridingDevices(*single, {0}, m_set, m_a).empty());
}

TEST_F(PasteShapeSetsTest, NoPasteOnSelectedRowsMarksEveryPin)
{
    CFootPrint* f = Add("F", 3);
    CFootPrint* g = Add("G", 2, {"G1", "G2"});
    // G's own shapes first: a device's assignment of a pin nobody has goes to the footprint.
    SetFootPrintPinShape(*g, 0, m_set, m_a);
    SetFootPrintPinShape(*g, 1, m_set, m_a);
    Add("H", 2);
    CPasteFootPrintList list(m_library);
    list.Fill();
    // Rows: F, G, G/G1, G/G2, H; F and G/G2 selected.
    std::vector<PasteListRow> rows = {list.Rows()[0], list.Rows()[3]};
    // The row index depends on the list's order; if that changes, the test stops here instead of
    // marking another device.
    ASSERT_EQ(rows[1].device->name, "G2");
    AssignShapeToRows(rows, m_set, NoPasteShapeId());
    // A null device asks about the footprint itself. The row of F carries no device, so all three
    // of its pins are marked.
    for (int pin = 0; pin < 3; ++pin)
        EXPECT_TRUE(PinHasNoPaste(*f, pin, m_set, nullptr)) << pin;
    for (int pin = 0; pin < 2; ++pin) {
        EXPECT_TRUE(PinHasNoPaste(*g, pin, m_set, g->FindDeviceByName("G2"))) << pin;
        // A device row marks that device alone: G1 shares the pins but keeps the footprint's shape
        // A.
        EXPECT_FALSE(PinHasNoPaste(*g, pin, m_set, g->FindDeviceByName("G1"))) << pin;
    }
    EXPECT_FALSE(PinHasNoPaste(*m_library.FindFootPrintByName("H"), 0, m_set, nullptr));
}

TEST_F(PasteShapeSetsTest, ASharedShapeChangeAsksOnceAndNoRestoresTheShape)
{
    // The count passed in includes the device being edited, so 3 users mean 2 others, and 2 users
    // give the singular form.
    EXPECT_EQ(SharedShapeQuestion("S", 3), "Apply changes to \"S\"? The changes will affect 2 other devices.");
    EXPECT_EQ(SharedShapeQuestion("S", 2), "Apply changes to \"S\"? The changes will affect 1 other device.");
    CStencilShapeSet& set = MakeSet("SET", {"S"});
    // The copy must be taken before the change, since it is what No puts back.
    CStencilShape before = *set.shapes[0];
    CStencilShape changed = before;
    changed.kind = kShapeRound;
    // The change goes into the set first and is confirmed afterwards; refusing it therefore means
    // undoing it.
    set.AddOrUpdateShape(changed, true);
    bool shared = true;
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(ConfirmSharedShapeChange(set, before, 3, shared));
    EXPECT_EQ(set.shapes[0]->kind, kShapeRectangle) << "No restores the shape";
    // The flag is read and written: asking clears it, and while it is false later changes go
    // through without a box.
    EXPECT_FALSE(shared);
    // A second change without a new selection does not ask.
    set.AddOrUpdateShape(changed, true);
    EXPECT_TRUE(ConfirmSharedShapeChange(set, before, 3, shared));
    EXPECT_EQ(set.shapes[0]->kind, kShapeRound);
    // One device only: no question.
    shared = true;
    EXPECT_TRUE(ConfirmSharedShapeChange(set, before, 1, shared));
    // Still the one box from the first call, so neither of the two later calls asked.
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
}

TEST_F(PasteShapeSetsTest, SavingASetWritesItWholeAndAnEmptySetOpensNoFileWindow)
{
    // The process id in the folder name keeps test runs at the same time from sharing files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pasteshapesets-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    CStencilShapeSet& empty = MakeSet("EMPTY", {});
    // An empty set is refused before a file name is asked for, hence the message and no file
    // window.
    EXPECT_FALSE(SaveShapeSetFile(empty, folder.string()));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"No shapes defined in current shape set, nothing to save."}));
    EXPECT_TRUE(HeadlessUiPort().FileDialogs().empty());

    CStencilShapeSet& set = MakeSet("SET", {"S1", "S2"});
    const std::string path = (folder / "set.shp").string();
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(SaveShapeSetFile(set, folder.string()));
    StencilShapeSets loaded;
    ASSERT_TRUE(LoadShapeSetFile(loaded, path, false, 0));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->name, "SET");
    ASSERT_EQ(loaded[0]->shapes.size(), 2u);
    EXPECT_EQ(loaded[0]->shapes[0]->name, StringId("S1"));
    EXPECT_EQ(loaded[0]->shapes[1]->name, StringId("S2"));
    EXPECT_EQ(loaded[0]->shapes[1]->kind, kShapeRectangle);
    // Comparing the written text of both sets also covers the fields not checked one by one above.
    EXPECT_EQ(loaded[0]->Write("", false, true), set.Write("", false, true));

    // A file that cannot be written: the box, and the old file stays.
    std::ifstream in(path);
    // The extra parentheses round the first iterator keep the line from being read as a function
    // declaration.
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The folder "missing" is never created, so opening a file in it fails.
    const std::string bad = (folder / "missing" / "set.shp").string();
    HeadlessUiPort().PushFileAnswer(bad);
    EXPECT_FALSE(SaveShapeSetFile(set, folder.string()));
    // The message about the empty set is still recorded, so the newest one has to be taken from
    // the end.
    EXPECT_EQ(Texts().back(), "Can't open " + bad);
    std::ifstream again(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), old);
    std::filesystem::remove_all(folder);
}

}  // namespace
