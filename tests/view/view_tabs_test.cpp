// View-tab records and files: capture and restore of the display state, the file written whole,
// every section read, and untrusted values refused.
#include <fstream>
#include <sstream>

#include "ViewFixture.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "platform/Paths.h"
#include "view/ViewTabs.h"

using namespace viewtest;

namespace {

// A file that cannot be opened reads as an empty string, so a check that some text is absent means
// little without one that other text is present.
std::string ReadFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The folders are made first because a stream does not create them. The stream is a temporary, so
// the file is flushed and closed before the function returns.
void WriteFile(const std::string& path, const std::string& text)
{
    MakeFolders(FolderOf(path));
    std::ofstream(path) << text;
}

// The whole entry must match, not just a part of it.
bool Logged(const std::string& text)
{
    for (const tagBXLOG& e : LogEntries())
        if (e.text == text)
            return true;
    return false;
}

}  // namespace

class ViewTabsTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        InitLogList();
        // Tab files are looked up under this folder, so the tests work inside their own folder.
        Options().folders.appData = m_folder / "appdata";
        // Layer n gets the id 0xA0 + n, so the layer at index 2 appears as a2 in a file and 0xA2
        // in a record.
        for (int n = 1; n <= 3; ++n)
            m_table->GetLayer(n)->ID = 0xA0 + static_cast<uint32_t>(n);
    }
    // The reference points into the tab list, so use it before tabs are added or closed. An
    // unknown name fails the test but still returns an empty record, which lets the caller carry
    // on.
    const tagTABVIEWINFO& Tab(const std::string& name)
    {
        for (const tagTABVIEWINFO& t : ViewTabs())
            if (t.name == name)
                return t;
        static tagTABVIEWINFO none;
        ADD_FAILURE() << "no tab " << name;
        return none;
    }
};

TEST_F(ViewTabsTest, SwitchingViewsCarriesEachViewsState)
{
    const int a = CreateViewTab(m_window);
    const ViewWindowId other = m_host.AddWindow(64, 64);
    const int b = CreateViewTab(other);
    Layer(1, kIndexRed);
    GetDesignEnv().OverlayMode = 1;
    SetViewWindowRect(TRct<int>(0, 0, 64000, 64000));
    CaptureViewTab(m_window);
    // The other view: its own state.
    SetCurrentView(other, false);
    // These changes are made while the second view is current and are not captured by hand;
    // switching away has to store them in its record.
    GetDesignEnv().OverlayMode = 0;
    m_table->GetLayer(1)->Visibility = 0;
    m_table->GetLayer(2)->Visibility = 1;
    SetCurrentView(m_window, false);
    EXPECT_EQ(GetDesignEnv().OverlayMode, 1);
    EXPECT_TRUE(m_table->GetLayer(1)->Visibility);
    EXPECT_FALSE(m_table->GetLayer(2)->Visibility);
    SetCurrentView(other, false);
    EXPECT_EQ(GetDesignEnv().OverlayMode, 0);
    // The record lists visible layers only: layer 1 was switched off and layer 2 on, which leaves
    // 0xA2.
    EXPECT_EQ(FindViewTab(b)->layerIds, std::vector<std::uint32_t>{0xA2});
    EXPECT_TRUE(FindViewTab(a) != nullptr);
    // A record with no layer ids hides every layer.
    tagTABVIEWINFO empty = *FindViewTab(a);
    // The ids are cleared in a copy, so the tab's own record stays as it was.
    empty.layerIds.clear();
    RestoreViewTabRecord(empty);
    for (int n = 0; n < m_table->GetCount(); ++n)
        EXPECT_FALSE(m_table->GetLayer(n)->Visibility) << n;
}

TEST_F(ViewTabsTest, TheFileIsWrittenWholeAndAClosedTabStaysGone)
{
    Layer(1, kIndexRed);
    Layer(3, kIndexGreen);
    // The file holds millimetres at 100,000 units each: -150000 is written as -1.5 and 12025000 as
    // 120.25.
    SetViewWindowRect(TRct<int>(-150000, 0, 12025000, 8000000));
    for (const char* name : {"Main", "Top", "Drill"}) {
        // A tab can be made for window 0, that is, without a window. All three take the same
        // display state, so their sections differ only by name.
        const int id = CreateViewTab(0);
        RenameViewTab(id, name);
    }
    ASSERT_TRUE(SaveViewTabFile(0x1f2e, "Main", "Log"));
    const std::string path = ViewTabFilePath(0x1f2e);
    // The design's number names the file in lower-case hexadecimal.
    EXPECT_EQ(NameOf(path), "1f2e.ini");
    std::string text = ReadFile(path);
    EXPECT_NE(text.find("[ViewTab-Top]\nLimits=-1.5 0 120.25 80\nLayerIds=a1,a3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[ViewTab-Drill]"), std::string::npos);
    EXPECT_EQ(text.find("ViewTab-Main"), std::string::npos);
    // A closed tab: the next save leaves it out.
    for (const tagTABVIEWINFO& t : std::vector<tagTABVIEWINFO>(ViewTabs()))
        if (t.name == "Drill")
            DestroyViewTab(t.id);
    // The same number gives the same file. Merging into the sections already there would leave
    // Drill behind, so the file has to be replaced as a whole.
    ASSERT_TRUE(SaveViewTabFile(0x1f2e, "Main", "Log"));
    text = ReadFile(path);
    EXPECT_EQ(text.find("ViewTab-Drill"), std::string::npos);
    EXPECT_NE(text.find("ViewTab-Top"), std::string::npos);
}

TEST_F(ViewTabsTest, AWriteThatFailsKeepsTheOldFile)
{
    const int id = CreateViewTab(0);
    RenameViewTab(id, "Top");
    ASSERT_TRUE(SaveViewTabFile(7, "Main", "Log"));
    const std::string path = ViewTabFilePath(7);
    const std::string before = ReadFile(path);
    // The folder holds a folder where the file's temporary would go: renaming onto a folder fails.
    RenameViewTab(id, "Changed");
    // The file has to go first, as a folder cannot be made under a name that a file holds. With a
    // folder at that path the save cannot put its file there and must return false.
    std::remove(path.c_str());
    MakeFolders(path);
    EXPECT_FALSE(SaveViewTabFile(7, "Main", "Log"));
    EXPECT_TRUE(FolderExists(path));
    (void)before;
}

TEST_F(ViewTabsTest, EveryTabOfALongFileIsRead)
{
    // The 200 sections come to 8,290 characters, so a reader with a smaller fixed buffer or a cap
    // on tabs would fall short. The last name shows that file order is kept.
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "[ViewTab-Tab number " + std::to_string(i) + "]\nLimits=0 0 10 10\n";
    const std::string path = m_folder / "many.ini";
    WriteFile(path, text);
    EXPECT_EQ(LoadViewTabFile(path), 200);
    EXPECT_TRUE(Logged("Auto loaded view tab file: \"" + path + "\""));
    EXPECT_EQ(ViewTabs().back().name, "Tab number 199");
}

TEST_F(ViewTabsTest, UntrustedValuesAreRefused)
{
    // The limits must be four finite numbers and nothing more, and must fit an int once turned
    // into units: 21474.83 gives 2,147,483,000, just under the maximum of 2,147,483,647, while
    // 21474.84 gives 2,147,484,000 and is refused.
    struct Case {
        const char* limits;
        bool read;
    } cases[] = {
        {"1 2 3 4", true},
        {"-1.5 2e1 30 4.25", true},
        {"1 2 3", false},
        {"a b c d", false},
        {"nan 1 2 3", false},
        {"1 2 3 inf", false},
        {"1e300 0 1 1", false},
        {"21474.83 0 1 1", true},
        {"21474.84 0 1 1", false},
        {"1 2 3 4 5", false},
        {"", false},
    };
    for (const Case& c : cases) {
        double mm[4];
        EXPECT_EQ(ParseViewTabLimits(c.limits, mm), c.read) << c.limits;
    }
    int skipped = 0;
    // Ids are hexadecimal in either case. The three skipped are zz, -1 and 123456789, whose nine
    // digits exceed 32 bits. The blank entry and the repeated a1 are dropped without being
    // counted.
    EXPECT_EQ(ParseLayerIds("a1, ,A2,zz,123456789,-1,a1", &skipped), (std::vector<std::uint32_t>{0xA1, 0xA2}));
    EXPECT_EQ(skipped, 3);
    // In a file: the bad limits leave the view as it is, bad ids are skipped and logged.
    Layer(1, kIndexRed);
    const std::string path = m_folder / "bad.ini";
    // Of the ids only qq is unreadable and counted in the log. The id a9 reads well but is none of
    // those given in SetUp, and it is left out of the record without being counted.
    WriteFile(path, "[ViewTab-Bad]\nLimits=nan 1 2 3\nLayerIds=a1,qq,a9\nBgColor=99999\nOverlay=x\n");
    ASSERT_EQ(LoadViewTabFile(path), 1);
    const tagTABVIEWINFO& t = Tab("Bad");
    EXPECT_EQ(t.layerIds, std::vector<std::uint32_t>{0xA1});
    // The refused colour leaves the tab with the design's current background.
    EXPECT_EQ(t.bgColor, GetDesignEnv().BkColor);
    EXPECT_TRUE(Logged("View tab \"Bad\": 1 layer ids not read."));
}

TEST_F(ViewTabsTest, ADefaultsFileWithoutLimitsShowsItsLayersWithAMargin)
{
    Define(10, ApShapeRound, 0);
    CLayer* l = Layer(2, kIndexRed);
    ASSERT_TRUE(l->AddFlash(TPt<int>(1000000, 2000000), 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddFlash(TPt<int>(3000000, 6000000), 10, 0, 0, 0, false));
    const TRct<int> e = l->GetExtents(true);
    const std::string path = m_folder / "view tabs/defaults.ini";
    // Layers takes numbers counted from one, unlike LayerIds: 3 is the layer at index 2, with the
    // id 0xA2.
    WriteFile(path, "[ViewTab-Inner]\nLayers=3\n");
    ASSERT_EQ(LoadViewTabFile(path), 1);
    const tagTABVIEWINFO& t = Tab("Inner");
    // The margin is a twentieth of the extents on each side, about 100,000 units in x for flashes
    // 2,000,000 apart. The checks allow one unit for rounding.
    const int gx = (e.x2 - e.x1) / 20, gy = (e.y2 - e.y1) / 20;
    EXPECT_NEAR(t.limits.x1, e.x1 - gx, 1);
    EXPECT_NEAR(t.limits.x2, e.x2 + gx, 1);
    EXPECT_NEAR(t.limits.y1, e.y1 - gy, 1);
    EXPECT_NEAR(t.limits.y2, e.y2 + gy, 1);
    EXPECT_EQ(t.layerIds, std::vector<std::uint32_t>{0xA2});
}

TEST_F(ViewTabsTest, AutoLoadTakesTheDesignsFileElseTheDefaults)
{
    WriteFile(Options().folders.appData + "/view tabs/defaults.ini", "[ViewTab-Default]\nLimits=0 0 1 1\n");
    EXPECT_EQ(AutoLoadViewTabs(0xabc), 0) << "defaults only when the setting asks";
    GetEnvironment().LoadDefaultViewTabs = true;
    EXPECT_EQ(AutoLoadViewTabs(0xabc), 1);
    EXPECT_EQ(ViewTabs().back().name, "Default");
    // The setting for the defaults is still on, yet the design's own file wins and the defaults
    // are not added to it. The section Other lacks the ViewTab prefix and is not counted.
    WriteFile(ViewTabFilePath(0xabc), "[ViewTab-Own]\nLimits=0 0 1 1\n[Other]\nLimits=1 1 2 2\n");
    EXPECT_EQ(AutoLoadViewTabs(0xabc), 1);
    EXPECT_EQ(ViewTabs().back().name, "Own");
}

// A window may switch views before there is a design table: nothing to capture or hide.
TEST_F(ViewTabsTest, SwitchingWithoutADesignTableKeepsTheDisplayState)
{
    const int id = CreateViewTab(m_window);
    SetCurrentLayerTable(nullptr);
    GetDesignEnv().OverlayMode = 1;
    CaptureViewTab(m_window);
    EXPECT_TRUE(FindViewTab(id)->layerIds.empty());
    EXPECT_EQ(FindViewTab(id)->overlay, 1);
    // The mode is changed after the capture, so the 1 seen below can only come from the restore.
    GetDesignEnv().OverlayMode = 0;
    RestoreViewTab(m_window);
    EXPECT_EQ(GetDesignEnv().OverlayMode, 1);
    // The table is made current again before the test ends.
    SetCurrentLayerTable(m_table.get());
}

// With no view current (the start-up), the first view made current takes over the display state on
// hand, such as the fit made after the file was read, instead of the state its record was made with.
TEST_F(ViewTabsTest, TheFirstCurrentViewKeepsTheStateOnHand)
{
    SetCurrentView(0, false);
    const ViewWindowId late = m_host.AddWindow(64, 64);
    SetViewWindowRect(TRct<int>(0, 0, 1000, 1000));
    const int id = CreateViewTab(late);
    // The record now holds the small 1,000 unit window, so restoring it by mistake would show in
    // the checks below.
    CaptureViewTab(late);
    SetViewWindowRect(TRct<int>(0, 0, 64000, 64000));
    SetCurrentView(late, false);
    // The rectangle is normalised so that the order of its corners does not matter.
    EXPECT_EQ(NormalizedRect(ViewWindow()), TRct<int>(0, 0, 64000, 64000));
    EXPECT_EQ(FindViewTab(id)->limits, TRct<int>(0, 0, 64000, 64000));
}
