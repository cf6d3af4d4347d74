// Devices made for footprints: from centroid and silkscreen entries, the device information
// dialog and its refusals, bill-of-materials entries, default names, and part numbers after an
// imported job.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"
#include "AssociationDesign.h"

#include <string>
#include <vector>

#include "appsvc/Color.h"
#include "assembly/devices/DeviceCreation.h"
#include "assembly/devices/DeviceInfoDlg.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"

namespace {

constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kCancel = 2;

// Each test starts with one footprint named SOIC8 and no devices, in a library of its own. Device
// numbers come from a counter outside this fixture, so the tests read HighestDeviceNumber instead
// of assuming a start value.
class DeviceCreationTest : public assemblytest::DesignAperturesTest {
protected:
    DeviceCreationTest() : DesignAperturesTest("devices") {}
    void SetUp() override
    {
        DesignAperturesTest::SetUp();
        HeadlessUiPort().Clear();
        m_fp = m_library.NewFootPrint();
        m_fp->name = "SOIC8";
        // The name is written straight into a footprint the library already holds, so the library
        // has to put it in its place again.
        m_library.Resort(m_fp);
    }
    void TearDown() override
    {
        // The tests install a window that lives on their own stack. It is gone once the test body
        // returns, so the pointer must be dropped here.
        SetDeviceInfoWindow(nullptr);
        HeadlessUiPort().Clear();
        DesignAperturesTest::TearDown();
    }
    // Counts every message since the last Clear, refusals of the dialog as well as yes/no
    // questions.
    size_t Questions() const { return HeadlessUiPort().Messages().size(); }
    std::vector<std::string> DeviceNames() const
    {
        std::vector<std::string> out;
        for (const auto& d : m_fp->devices)
            out.push_back(d->name);
        return out;
    }

    CFootPrintLibrary m_library;
    // Points into m_library and is not deleted here.
    CFootPrint* m_fp = nullptr;
};

// A window that answers with the dialog as it opened, after an edit, or Cancel.
class ScriptedInfoWindow : public IDeviceInfoWindow {
public:
    bool ShowDeviceInfo(CDeviceInfoDlg& dialog) override
    {
        // Noted before the edit runs, so the entry holds what the dialog proposed, not what the
        // test typed.
        seen.push_back(dialog.name + "|" + dialog.partNumber + "|" + dialog.prefix);
        if (edit)
            edit(dialog);
        // With ok false OnOK is not even called, so a Cancel shows no refusal. With ok true a
        // refused dialog still counts as not taken.
        return ok && dialog.OnOK();
    }
    std::vector<std::string> seen;
    std::function<void(CDeviceInfoDlg&)> edit;
    bool ok = true;
};

TEST_F(DeviceCreationTest, CentroidEntryWithOnlyARefDesAsksAboutTheSamePrefixAndNoMakesDeviceN)
{
    CDevice* u = m_fp->NewDevice("LM358", "", "U");
    ASSERT_NE(u, nullptr);
    ScriptedInfoWindow window;
    SetDeviceInfoWindow(&window);

    // The answer is queued before the call, because the question is asked and answered inside it.
    HeadlessUiPort().PushAnswer(kNo, false);
    // Read after LM358 was made and before the call: with the counter at 4 here, the proposed name
    // is Device_5.
    const int counter = HighestDeviceNumber();
    CDevice* made = DeviceFromCentroidEntry(*m_fp, {"U12", "", ""}, false, false);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(Questions(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Found device LM358 with same prefix, use it?");
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Footprint Identification");
    const std::string expected = "Device_" + std::to_string(counter + 1);
    // One dialog only, opened after the No. Its part number is empty and its prefix is U12 without
    // the digits.
    EXPECT_EQ(window.seen, std::vector<std::string>{expected + "||U"});
    EXPECT_EQ(made->name, expected);
    EXPECT_EQ(made->refDesPrefix, "U");
    EXPECT_NE(made, u);
    EXPECT_FALSE(SamePrefixAnswer());

    // The first device of the prefix in name order is the candidate now.
    u = m_fp->FindDeviceByPrefix("U");
    // The second argument is the state of the question's box. Ticked, it keeps the Yes, and the
    // next entry with this prefix gets the same device without a question.
    HeadlessUiPort().PushAnswer(kYes, true);
    EXPECT_EQ(DeviceFromCentroidEntry(*m_fp, {"U3", "", ""}, false, false), u) << "Yes re-uses the device";
    EXPECT_TRUE(SamePrefixAnswer());
    EXPECT_TRUE(SamePrefixShiftOnly());
    const size_t asked = Questions();
    EXPECT_EQ(DeviceFromCentroidEntry(*m_fp, {"U4", "", ""}, false, false), u) << "remembered, not asked";
    EXPECT_EQ(Questions(), asked);
    // Shift overrides the kept answer. This time the box is left clear, and that replaces the
    // earlier tick.
    HeadlessUiPort().PushAnswer(kNo, false);
    EXPECT_NE(DeviceFromCentroidEntry(*m_fp, {"U5", "", ""}, true, true), u) << "Shift held: asked again";
    EXPECT_EQ(Questions(), asked + 1);
    EXPECT_FALSE(SamePrefixShiftOnly());
}

TEST_F(DeviceCreationTest, CentroidEntryReusesByNameThenPartNumberElseMakesOne)
{
    CDevice* a = m_fp->NewDevice("A", "100", "R");
    struct Case {
        CentroidDeviceEntry entry;
        bool reused;
        std::string name, number, prefix;
    };
    // The rows run in order against one footprint, and a device made by one row is still there for
    // the next. C1 finds A by part number 100 although A has prefix R, so the prefix plays no part
    // in that match.
    const std::vector<Case> cases = {
        {{"R1", "A", ""}, true, "A", "100", "R"},
        {{"C1", "", "100"}, true, "A", "100", "R"},
        {{"1X", "B", "200"}, false, "B", "200", ""},  // a designator without a leading letter: no prefix
        {{"C7", "", "300"}, false, "300", "300", "C"},  // only a part number: it is the name too
    };
    for (const Case& c : cases) {
        CDevice* d = DeviceFromCentroidEntry(*m_fp, c.entry, true, false);
        ASSERT_NE(d, nullptr) << c.entry.refDes;
        EXPECT_EQ(d == a, c.reused) << c.entry.refDes;
        EXPECT_EQ(d->name, c.name);
        EXPECT_EQ(d->partNumber, c.number);
        EXPECT_EQ(d->refDesPrefix, c.prefix);
    }
    // The question about the same prefix is for entries with a designator only. Even R1, whose
    // prefix A shares, goes by its name without one.
    EXPECT_EQ(Questions(), 0u);
}

TEST_F(DeviceCreationTest, DialogCancelGivesNoDeviceAndShiftOnlySkipsIt)
{
    ScriptedInfoWindow window;
    window.ok = false;
    SetDeviceInfoWindow(&window);
    EXPECT_EQ(DeviceFromCentroidEntry(*m_fp, {"Q1", "", ""}, false, false), nullptr);
    EXPECT_EQ(DeviceFromSilkEntry(*m_fp, "J", false, false), nullptr);
    EXPECT_EQ(DeviceFromDialog(*m_fp, false, false), nullptr);
    // A cancelled dialog must leave no half-made device behind in any of the three ways.
    EXPECT_TRUE(m_fp->devices.empty());

    window.ok = true;
    // The box is ticked inside the dialog and kept when it closes with OK, so it first takes
    // effect on the call after this one.
    window.edit = [](CDeviceInfoDlg& d) { d.shiftOnly = true; };
    ASSERT_NE(DeviceFromDialog(*m_fp, false, false), nullptr);
    EXPECT_TRUE(DeviceDialogShiftOnly(DeviceDialogUse::Plain));
    EXPECT_FALSE(DeviceDialogShiftOnly(DeviceDialogUse::Centroid)) << "each use remembers its own box";
    // Compared with later counts to tell whether a call opened the dialog, as a device comes back
    // either way.
    const size_t shown = window.seen.size();
    ASSERT_NE(DeviceFromDialog(*m_fp, false, false), nullptr) << "skipped: all defaults";
    EXPECT_EQ(window.seen.size(), shown);
    ASSERT_NE(DeviceFromDialog(*m_fp, false, true), nullptr) << "Shift held: shown";
    EXPECT_EQ(window.seen.size(), shown + 1);
}

TEST_F(DeviceCreationTest, SilkEntryReusesThePrefixElseNamesDeviceTextN)
{
    // The silkscreen text goes into the name between Device and the number: with the counter at 4,
    // J gives Device_J_5.
    const int counter = HighestDeviceNumber();
    CDevice* j = DeviceFromSilkEntry(*m_fp, "J", true, false);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->name, "Device_J_" + std::to_string(counter + 1));
    EXPECT_EQ(j->refDesPrefix, "J");
    EXPECT_TRUE(j->partNumber.empty());
    // A device with prefix J exists now, so the same text finds it and no second one is made.
    EXPECT_EQ(DeviceFromSilkEntry(*m_fp, "J", true, false), j);

    ScriptedInfoWindow window;
    SetDeviceInfoWindow(&window);
    // Read afresh, since the devices made above have moved the counter on.
    const int next = HighestDeviceNumber() + 1;
    CDevice* p = DeviceFromSilkEntry(*m_fp, "P", false, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(window.seen, std::vector<std::string>{"Device_P_" + std::to_string(next) + "||P"});
}

TEST_F(DeviceCreationTest, TheInfoDialogRefusesEmptyAndDuplicateNamesAndNumbers)
{
    m_fp->NewDevice("CAP", "100");
    struct Case {
        std::string name, number, refusal;
    };
    // Each row is checked against CAP with number 100. One of name and number is enough, and
    // either one given must be new. The last row passes because case counts and 1000 is not 100.
    const std::vector<Case> cases = {
        {"", "", "Device name or number must be specified."},
        {"CAP", "", "Device name already exists, the name must be unique."},
        {"NEW", "100", "Device number already exists, the number must be unique."},
        {"NEW", "", ""},
        {"", "200", ""},
        {"cap", "1000", ""},  // exact comparisons
    };
    for (const Case& c : cases) {
        // These dialogs are only checked, never turned into devices, which is why NEW can be
        // accepted after another row used it.
        CDeviceInfoDlg dialog(&m_library, c.name, c.number, "RD");
        EXPECT_EQ(dialog.Refusal(), c.refusal) << c.name << "/" << c.number;
        // Cleared for each row, so the count below is for this dialog alone.
        HeadlessUiPort().Clear();
        // Refusal only returns the text, while OnOK also shows it as a message.
        EXPECT_EQ(dialog.OnOK(), c.refusal.empty());
        EXPECT_EQ(Questions(), c.refusal.empty() ? 0u : 1u) << "a refusal is shown";
    }

    // With nothing but a library the dialog fills in a free name and the prefix RD. An empty
    // prefix that is passed in, as for the next dialog, stays empty.
    CDeviceInfoDlg fresh(&m_library);
    EXPECT_EQ(fresh.name, "Device_1");
    EXPECT_TRUE(fresh.partNumber.empty());
    EXPECT_EQ(fresh.prefix, "RD");
    EXPECT_TRUE(fresh.value.empty() && fresh.tolerance.empty() && fresh.description.empty());
    // Each dialog built takes a number for its colour, so the counter is read right before the one
    // under test.
    const int before = HighestDeviceNumber();
    CDeviceInfoDlg coloured(&m_library, "X", "", "");
    EXPECT_EQ(HighestDeviceNumber(), before + 1) << "the colour takes the counter's next value";
    // The palette has 32 slots and the number wraps around: with the counter at 40, the colour is
    // slot 41 % 32 = 9.
    EXPECT_EQ(coloured.colour, GetPaletteColor((before + 1) % 32, true));

    coloured.value = "10k";
    coloured.tolerance = "5%";
    coloured.description = "resistor";
    CDevice* made = NewDeviceFromInfoDialog(*m_fp, coloured);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "X");
    EXPECT_EQ(made->refDesPrefix, "");
    EXPECT_EQ(made->colour, coloured.colour);
    EXPECT_EQ(made->value + made->tolerance + made->description, "10k5%resistor");

    // Unlike a centroid entry, where a lone part number also becomes the name, the dialog's device
    // is named from its prefix and footprint.
    CDeviceInfoDlg numberOnly(&m_library, "", "300", "C");
    CDevice* byNumber = NewDeviceFromInfoDialog(*m_fp, numberOnly);
    ASSERT_NE(byNumber, nullptr);
    EXPECT_EQ(byNumber->name, "C_SOIC8") << "no name: the default one";
    EXPECT_EQ(byNumber->partNumber, "300");
}

TEST_F(DeviceCreationTest, BomEntriesMatchNumberedNamesAndExactTexts)
{
    // All three carry part number 100, so only the form of the name decides which one fits.
    CDevice* plain = m_fp->NewDevice("CAP", "100");
    CDevice* numbered = m_fp->NewDevice("CAP_2", "100");
    CDevice* lettered = m_fp->NewDevice("CAP_2A", "100");
    const BomDeviceEntry entry{"C1", "CAP", "100", "", "", ""};
    // The plain name does not match: an entry's name has to be followed by an underscore and
    // digits, as in CAP_2.
    EXPECT_FALSE(MatchesBomEntry(*plain, entry));
    EXPECT_TRUE(MatchesBomEntry(*numbered, entry));
    EXPECT_FALSE(MatchesBomEntry(*lettered, entry));
    EXPECT_EQ(FindOrAddDevice(*m_fp, entry), numbered);

    struct Case {
        BomDeviceEntry entry;
        bool matches;
    };
    // The entries below list designator, name, part number, description, value and tolerance. An
    // empty field is not compared, so the first row matches anything; the others compare exactly,
    // case included.
    numbered->value = "1u";
    numbered->tolerance = "10%";
    numbered->description = "ceramic";
    const std::vector<Case> cases = {
        {{"", "", "", "", "", ""}, true},
        {{"", "CAP", "", "", "", ""}, true},
        {{"", "CA", "", "", "", ""}, false},
        {{"", "", "101", "", "", ""}, false},
        {{"", "", "", "Ceramic", "", ""}, false},
        {{"", "", "", "ceramic", "1u", "10%"}, true},
        {{"", "", "", "", "1U", ""}, false},
        {{"", "", "", "", "", "5%"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesBomEntry(*numbered, c.entry), c.matches)
            << c.entry.deviceName << "/" << c.entry.partNumber << "/" << c.entry.description;

    struct NameCase {
        std::string name, text;
        bool numberedName;
    };
    // What follows the text must be one underscore and then digits only. CAP_12 leaves _12 and
    // passes; CAP_ has no digit, CAPX_1 goes on with X, and CAP_1_2 has a second underscore.
    const std::vector<NameCase> names = {
        {"CAP_1", "CAP", true}, {"CAP_", "CAP", false}, {"CAP", "CAP", false},
        {"CAP_12", "CAP", true}, {"CAPX_1", "CAP", false}, {"CAP_1_2", "CAP", false},
    };
    for (const NameCase& c : names) {
        CDevice d(nullptr);
        d.name = c.name;
        EXPECT_EQ(HasNumberedName(d, c.text), c.numberedName) << c.name;
    }
}

TEST_F(DeviceCreationTest, DeviceFromABomEntryTakesTheFirstFreeNumber)
{
    CDevice* made = NewDeviceFromBomEntry(*m_fp, {"C12", "CAP", "100", "ceramic", "1u", "10%"});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "CAP_1");
    EXPECT_EQ(made->refDesPrefix, "C");
    EXPECT_EQ(made->partNumber, "100");
    EXPECT_EQ(made->description + made->value + made->tolerance, "ceramic1u10%");
    // CAP_1 fits by name, but its part number is 100 and not 200, so a new device is made with the
    // next free number.
    CDevice* again = FindOrAddDevice(*m_fp, {"", "CAP", "200", "", "", ""});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name, "CAP_2");
    // Without a name the word Device takes its place, and the designator 9 has no leading letter
    // to give a prefix.
    CDevice* unnamed = NewDeviceFromBomEntry(*m_fp, {"9", "", "", "", "", ""});
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->name, "Device_1");
    EXPECT_EQ(unnamed->refDesPrefix, "");
}

TEST_F(DeviceCreationTest, DefaultNamesComeFromThePrefixAndFootprintOrNumber)
{
    // With no footprint to name it after, the device's own number is used: RD and 7 give RD_7. An
    // empty prefix is replaced by Device.
    CDevice loose(nullptr);
    loose.refDesPrefix = "RD";
    loose.number = 7;
    EXPECT_EQ(DefaultDeviceName(loose), "RD_7");
    loose.refDesPrefix.clear();
    EXPECT_EQ(DefaultDeviceName(loose), "Device_7");

    // No prefix is set here, so the RD in the name is what a new device starts with.
    CDevice probe(m_fp);
    EXPECT_EQ(DefaultDeviceName(probe), "RD_SOIC8");
    CDevice* first = DeviceFromDialog(*m_fp, true, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "RD_SOIC8");
    // RD_SOIC8 is taken by the first device, so a number is added until the name is free.
    EXPECT_EQ(DeviceFromDialog(*m_fp, true, false)->name, "RD_SOIC8_1") << "unique in the library";
    probe.refDesPrefix = "U";
    EXPECT_EQ(DefaultDeviceName(probe), "U_SOIC8");
    CFootPrint alone;
    alone.name = "X";
    CDevice outside(&alone);
    EXPECT_EQ(DefaultDeviceName(outside), "RD_X") << "a footprint outside a library";
}

TEST_F(DeviceCreationTest, DeviceFromPrefixAsksForThePrefix)
{
    HeadlessUiPort().PushStringAnswer(std::string("TP"));
    CDevice* d = DeviceFromPrefix(*m_fp);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->refDesPrefix, "TP");
    EXPECT_EQ(d->name, "TP_SOIC8");
    // No string means the prompt was cancelled: no device is made, and the list still holds just
    // TP_SOIC8.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    EXPECT_EQ(DeviceFromPrefix(*m_fp), nullptr);
    EXPECT_EQ(m_fp->devices.size(), 1u);
    // An empty string is an answer, not a Cancel. Device stands in for the prefix in the name
    // only.
    HeadlessUiPort().PushStringAnswer(std::string(""));
    CDevice* bare = DeviceFromPrefix(*m_fp);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->refDesPrefix, "") << "an empty prefix stays empty";
    EXPECT_EQ(bare->name, "Device_SOIC8");
}

class DevicesFromPartNumbersTest : public assemblytest::AssociationDesignTest {
protected:
    DevicesFromPartNumbersTest() : AssociationDesignTest("partnumbers") {}
};

TEST_F(DevicesFromPartNumbersTest, PartNumbersBecomeDevicesAndOthersNameTheFootprint)
{
    CFootPrint* fp = Footprint();
    CDevice* first = fp->NewDevice("R0805_Device");
    first->value = "10k";
    // The text after the IPC2581Part marker is the part number, here A. The third part's text says
    // there is none.
    CPartBlock* a = Part(1, fp->number, "IPC2581Part A");
    CPartBlock* b = Part(2, fp->number, "IPC2581Part B");
    CPartBlock* c = Part(3, fp->number, "IPC2581Part <no BOM entry>");
    // All three parts share one device at first, so the pass has to split them.
    a->DeviceId = b->DeviceId = c->DeviceId = static_cast<std::uint32_t>(first->number);
    
    

    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    // True means that something was changed.
    EXPECT_TRUE(DevicesFromPartNumbers(library, *m_table));
    // A took the first device (no part number yet); B got a copy of it; C renamed it back.
    std::vector<std::string> names;
    for (const auto& d : fp->devices)
        names.push_back(d->name + "/" + d->partNumber);
    // In name order. The first device has no part number again, because the part without one was
    // handled last.
    EXPECT_EQ(names, (std::vector<std::string>{"B/B", "R0805_Device/"}));
    const CDevice* da = PartDevice(*a);
    const CDevice* db = PartDevice(*b);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->name, "B");
    EXPECT_EQ(db->value, "10k") << "copied from the first device";
    EXPECT_NE(db->number, first->number);
    // The part keeps pointing to the first device, even though that device no longer carries the
    // name A.
    EXPECT_EQ(da, first);
    EXPECT_EQ(PartDevice(*c), first);
}

TEST_F(DevicesFromPartNumbersTest, TwoPartNumbersOfOneFootprintEndAsTwoDevices)
{
    CFootPrint* fp = Footprint();
    CDevice* first = fp->NewDevice("R0805_Device");
    CPartBlock* a = Part(1, fp->number, "IPC2581Part A");
    CPartBlock* b = Part(2, fp->number, "IPC2581Part B");
    a->DeviceId = b->DeviceId = static_cast<std::uint32_t>(first->number);
    // With no third part to rename it, the first device keeps A as name and number, and B gets the
    // copy.
    DevicesFromPartNumbers(GetFootPrintLibrary(*m_table), *m_table);
    ASSERT_NE(PartDevice(*a), nullptr);
    ASSERT_NE(PartDevice(*b), nullptr);
    EXPECT_EQ(PartDevice(*a)->name, "A");
    EXPECT_EQ(PartDevice(*b)->name, "B");
    EXPECT_EQ(PartDevice(*a)->partNumber, "A");
    EXPECT_EQ(fp->devices.size(), 2u);
    // Both devices already carry their part numbers, so there is nothing to rename or copy.
    EXPECT_FALSE(DevicesFromPartNumbers(GetFootPrintLibrary(*m_table), *m_table)) << "a second run changes nothing";
}

}  // namespace
