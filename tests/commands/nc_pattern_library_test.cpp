// A custom aperture loaded from a library file for an NC tool's pattern: the file dialog in the
// folder of its own entry, one definition chosen, read into the design's list (a clashing name
// renamed), its index found by that name; every other way out loads nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "commands/edit/CustomApLibrary.h"
#include "commands/edit/CustomApPicker.h"
#include "layers/LayerFixture.h"
#include "layers/NavigatorUpdates.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/TempFolder.h"

namespace {

// Each run selects the row given and ends with OK; -1 cancels.
class CPatternPicker final : public ICustomApPickerView {
public:
    // Notes the title and the rows before it decides, so a cancelled run is recorded as well and
    // the number of titles equals the number of runs.
    bool Run(COpenCustomApDialog& dialog) override
    {
        titles.push_back(dialog.Title());
        std::vector<std::string> names;
        for (const auto& r : dialog.Rows())
            names.push_back(r.name);
        offered.push_back(names);
        if (row < 0)
            return false;
        dialog.SetSelected(row, true);
        return dialog.Ok();
    }
    int row = -1;
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> offered;
};

// Counts the refreshes of the custom aperture list, which should happen once for a load and not at
// all when nothing is loaded.
class CCountedNavigator final : public INavigatorUpdates {
public:
    void UpdateCustomApertures() override { ++customUpdates; }
    int customUpdates = 0;
};

// Two circles of 0.1 and 0.2 inch.
const char* const kLibrary = "$CustomApertureData\n"
                             "PAD 3e030 3e030 1 0\n"
                             "1\n"
                             "14 1 3e030 0 0 0\n"
                             "RING 7c060 7c060 1 0\n"
                             "1\n"
                             "14 1 7c060 0 0 0\n"
                             "$End\n";

// The load is driven without a user: the headless port supplies the file name, the picker supplies
// the row, and both record what they were asked. These hooks point at members of the fixture, so
// they must be cleared before it goes.
class NcPatternLibraryTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetDesignApertureList(&Apertures());
        SetCustomApPickerView(&m_picker);
        SetNavigatorUpdates(&m_navigator);
        // The port is shared between tests, so queued answers and recorded dialogs from an earlier
        // one are dropped.
        HeadlessUiPort().Clear();
        m_library = m_folder.Path() + "/lib.pxlb";
        std::FILE* f = std::fopen(m_library.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(kLibrary, f);
        // Closing flushes the text to disk; the loader opens the file by name later on.
        std::fclose(f);
    }
    void TearDown() override
    {
        // The hooks are removed in the reverse order of SetUp, and before the base teardown.
        SetNavigatorUpdates(nullptr);
        SetCustomApPickerView(nullptr);
        SetDesignApertureList(nullptr);
        LayerTest::TearDown();
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        // Entries may be null or marked as free; both are passed over, so the names are those of
        // definitions in use.
        for (int i = 0; i < Apertures().GetCustomApCount(); ++i)
            if (const CCustomAp* d = Apertures().GetCustomApAt(i); d && !d->IsFree())
                out.push_back(d->name);
        return out;
    }
    static std::string Folder(const char* entry) { return AppSettings().GetString("Paths", entry); }

    pxtest::TempFolder m_folder{"nc-pattern-lib"};
    std::string m_library;
    CPatternPicker m_picker;
    CCountedNavigator m_navigator;
};

}  // namespace

TEST_F(NcPatternLibraryTest, TheChosenDefinitionIsLoadedAndFoundByItsName)
{
    // The entry is filled beforehand to show that the dialog starts in this folder, and that a
    // load then overwrites it.
    AppSettings().PutString("Paths", "NC Custom Aperture Libraries", "/nowhere");
    HeadlessUiPort().PushFileAnswer(m_library);
    // Rows count from 0 in file order, so 1 selects RING.
    m_picker.row = 1;
    const int index = LoadNcPatternFromLibrary(Apertures());
    ASSERT_GE(index, 0);
    EXPECT_EQ(Apertures().GetCustomApAt(index)->name, "RING");
    // RING's size is written in hex in the library: 7c060 is 508000, the 0.2 inch circle.
    EXPECT_EQ(Apertures().GetCustomApAt(index)->GetWidth(), 508000);
    EXPECT_EQ(Names(), (std::vector<std::string>{"RING"}));
    EXPECT_EQ(m_navigator.customUpdates, 1);

    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    const FileDialogRequest dialog = HeadlessUiPort().FileDialogs()[0];
    EXPECT_EQ(dialog.title, "Open Custom Aperture Library");
    EXPECT_EQ(dialog.folder, "/nowhere");
    EXPECT_NE(dialog.filter.find("Custom Aperture Libraries(*.pxlb;*.bxd)"), std::string::npos);
    EXPECT_NE(dialog.filter.find("All Files"), std::string::npos);
    // One definition is chosen; the folder goes back to the pattern loads' own entry.
    EXPECT_EQ(m_picker.titles, (std::vector<std::string>{"Select Custom Aperture to Load"}));
    EXPECT_EQ(m_picker.offered.back(), (std::vector<std::string>{"PAD", "RING"}));
    // The folder of the chosen file is remembered under the NC entry, while the general library
    // entry stays untouched.
    EXPECT_EQ(Folder("NC Custom Aperture Libraries"), m_folder.Path());
    EXPECT_EQ(Folder("Custom Aperture Libraries"), "");

    // The same definition again clashes: it is renamed and the renamed one is the result.
    HeadlessUiPort().PushFileAnswer(m_library);
    // The picker still selects row 1, so RING is loaded a second time. The first definition keeps
    // its name and the new one gets "N1" appended; the index returned must be that of the new one.
    const int again = LoadNcPatternFromLibrary(Apertures());
    ASSERT_GE(again, 0);
    EXPECT_NE(again, index);
    EXPECT_EQ(Apertures().GetCustomApAt(again)->name, "RINGN1");
}

TEST_F(NcPatternLibraryTest, EveryOtherWayOutLoadsNothing)
{
    const std::string empty = m_folder.Path() + "/empty.pxlb";
    std::FILE* f = std::fopen(empty.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // A well-formed library with no definitions, so the load ends before the picker is shown.
    std::fputs("$CustomApertureData\n$End\n", f);
    std::fclose(f);
    // A file of nullopt cancels the file dialog, a row of -1 cancels the picker, and a null
    // warning means no message may appear. Where the picker should stay closed, row is 0, so
    // opening it by mistake would not pass as a cancel.
    struct Case {
        const char* what;
        std::optional<std::string> file;
        int row;
        const char* warning;
        size_t pickerRuns;
    } const cases[] = {
        {"file dialog cancelled", std::nullopt, 0, nullptr, 0},
        {"picker cancelled", m_library, -1, nullptr, 1},
        {"no definition in the file", empty, 0, nullptr, 0},
        {"file not readable", m_folder.Path() + "/missing.pxlb", 0, "Can't open ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUiPort().Clear();
        // Cleared so that the number of titles counts the runs of this case alone.
        m_picker.titles.clear();
        m_picker.row = c.row;
        HeadlessUiPort().PushFileAnswer(c.file);
        EXPECT_EQ(LoadNcPatternFromLibrary(Apertures()), -1);
        EXPECT_TRUE(Names().empty());
        EXPECT_EQ(m_picker.titles.size(), c.pickerRuns);
        // Not reset between cases: an update in any of them would also fail the later ones.
        EXPECT_EQ(m_navigator.customUpdates, 0);
        const auto messages = HeadlessUiPort().Messages();
        if (c.warning) {
            ASSERT_EQ(messages.size(), 1u);
            // Reading the file name is valid here because the one case with a warning also has a
            // file.
            EXPECT_EQ(messages[0].request.text, std::string(c.warning) + *c.file);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}
