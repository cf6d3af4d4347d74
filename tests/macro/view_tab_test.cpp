// The view tab keywords against a shell that keeps its tabs in a list: the ADDVIEWTAB block's
// name, layer list and window, and the tabs found, removed and selected by name in any case.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "core/AsciiText.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "macro/MacroShell.h"

namespace {

// Holds the added tabs in a list and the selected name beside it. Main and Log are fixed: they can
// be selected but are never in the list, so they are neither counted nor removed.
class CTabShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    // The old tab of that name is removed first, in any case, which keeps names unique in the
    // list; the new tab goes to the end and becomes the selected one.
    bool AddViewTab(const tagMACVIEWTAB& tab) override
    {
        RemoveViewTab(tab.name);
        tabs.push_back(tab);
        selected = tab.name;
        return true;
    }
    std::vector<std::string> ViewTabNames() override
    {
        std::vector<std::string> names;
        for (const auto& t : tabs)
            names.push_back(t.name);
        return names;
    }
    // Returns straight after the erase, since the iterator is no longer valid then; one match is
    // enough because AddViewTab keeps no second one. The selected name is left as it is.
    bool RemoveViewTab(const std::string& name) override
    {
        for (auto it = tabs.begin(); it != tabs.end(); ++it)
            if (SameNoCase(it->name, name)) {
                tabs.erase(it);
                return true;
            }
        return false;
    }
    void RemoveAllViewTabs() override { tabs.clear(); }
    // The fixed tabs are tried before the list, and the tab's own spelling is stored, not the
    // caller's: "log" selects "Log". An unknown name leaves the selection alone.
    bool SelectViewTab(const std::string& name) override
    {
        for (const char* fixed : {"Main", "Log"})
            if (SameNoCase(name, fixed)) {
                selected = fixed;
                return true;
            }
        for (const auto& t : tabs)
            if (SameNoCase(t.name, name)) {
                selected = t.name;
                return true;
            }
        return false;
    }
    void SelectViewTabAt(int position) override { selected = position == 0 ? "Main" : "Log"; }
    std::vector<tagMACVIEWTAB> tabs;
    std::string selected;
};

class ViewTabTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        // Taken back while the shell still exists, as it goes away with the fixture.
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CTabShell shell;
};

}  // namespace

TEST_F(ViewTabTest, TheBlockBuildsTheTabAndGoAddsIt)
{
    // Indexes 1 and 4 are layers 2 and 5 in the macro's count, the two that LAYERTYPE $$LTBOTTOM
    // has to find.
    GetLayerTable()->GetLayer(1)->Type = LT_BOTTOM;
    GetLayerTable()->GetLayer(4)->Type = LT_BOTTOM;
    Run(Wrap("ADDVIEWTAB\nTABNAME \"Bottom\"\nLAYER 1, 3:5\nLAYER 7\nLAYERTYPE $$LTBOTTOM\nWINDOW 2, 1, 0, 0\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.tabs.size(), 1u);
    const tagMACVIEWTAB& t = shell.tabs.front();
    EXPECT_EQ(t.name, "Bottom");
    // The LAYER lines add up, ranges stay as written, and the layers found by type follow. Layer 5
    // is in 3:5 already and is still added again.
    EXPECT_EQ(t.layers, "1,3:5,7,2,5");
    // Corners in order, in millimetres.
    EXPECT_DOUBLE_EQ(t.lowX, 0);
    EXPECT_DOUBLE_EQ(t.lowY, 0);
    // 2 inches * 25.4 = 50.8 mm; the larger corner was written first in the macro and still ends
    // up as the high one.
    EXPECT_DOUBLE_EQ(t.highX, 50.8);
    EXPECT_DOUBLE_EQ(t.highY, 25.4);
    EXPECT_EQ(shell.selected, "Bottom");

    // The same name in another case replaces it; LAYER 0 is every layer.
    Run(Wrap("ADDVIEWTAB\nTABNAME \"BOTTOM\"\nLAYER 2, 0, 4\nGO 0, 0, 1, 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.tabs.size(), 1u);
    EXPECT_EQ(shell.tabs.front().name, "BOTTOM");
    // A 0 anywhere in the list replaces the whole list, so 2, 0, 4 becomes just 0. This GO brings
    // its own window and needs no WINDOW line.
    EXPECT_EQ(shell.tabs.front().layers, "0");
}

TEST_F(ViewTabTest, BadLinesStopWithTheirText)
{
    struct Case {
        const char* lines;
        const char* stop;
    };
    // Reserved names are refused in any case, and the message shows the fixed spelling: "main" is
    // reported as "Main". The GO without values fails because no WINDOW line came before it.
    for (const Case& c :
         {Case{"TABNAME \"Log\"", "View tab name \"Log\" is reserved"},
          Case{"TABNAME \"main\"", "View tab name \"Main\" is reserved"},
          Case{"LAYER 1, \"two\"", "Invalid LAYER parameter"}, Case{"LAYER 1,,x", "Invalid LAYER parameter"},
          Case{"LAYERTYPE 21", "Invalid LAYERTYPE parameter"}, Case{"WINDOW 1, 2, 3", "Coordinates not specified correctly"},
          Case{"WINDOW 1, 2, 3, 4, 5", "Coordinates not specified correctly"},
          Case{"TABNAME \"A\"\nGO", "View window not specified, use\n\tWINDOW <lx, ly, ux, uy>\nor\n\tGO <lx, ly, ux, uy>"},
          Case{"GO 1, 2", "Coordinates not specified correctly"}}) {
        SCOPED_TRACE(c.lines);
        // Each row starts from a fresh session, so no tab name or window of the row before can
        // help it along.
        Restart();
        UseDesign();
        Run(Wrap(std::string("ADDVIEWTAB\n") + c.lines + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        const std::string message = LastMacroErrorMessage();
        EXPECT_NE(message.find(c.stop), std::string::npos) << message;
        EXPECT_TRUE(shell.tabs.empty());
    }
}

TEST_F(ViewTabTest, TabsAreCountedRemovedAndSelectedByName)
{
    // The tabs are put straight into the shell, so this test does not depend on the ADDVIEWTAB
    // block.
    shell.tabs = {{"Top", "1", 0, 0, 1, 1}, {"Drill", "3", 0, 0, 1, 1}, {"Inner", "2", 0, 0, 1, 1}};
    Run(Wrap("SETGLOBAL $n = -1\nSETGLOBAL $sel = -1\nSETGLOBAL $none = -1\nSTRARRAY $names(3)\nGETVIEWTABS $names\n"
             "SET $n = $$STATUS\nSELECTVIEWTAB \"log\"\nSET $sel = $$STATUS\nSELECTVIEWTAB \"nothing\"\n"
             "SET $none = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // GETVIEWTABS reports the number of tabs; the array of 3 is just large enough.
    EXPECT_EQ(Number("n"), 3);
    EXPECT_EQ(Number("sel"), 1);
    // A name that is not found gives status 0 and does not stop the macro, and the selection stays
    // on Log.
    EXPECT_EQ(Number("none"), 0);
    EXPECT_EQ(shell.selected, "Log");

    // Two places for three tabs: the macro stops instead of filling in only part of the names.
    Run(Wrap("STRARRAY $names(2)\nGETVIEWTABS $names\n"));
    EXPECT_EQ(LastMacroError(), kMacroMessage);
    EXPECT_NE(LastMacroErrorMessage().find("Array variable size too small"), std::string::npos);
    // STRCPY makes a plain string variable, which is refused because it is no array.
    Run(Wrap("STRCPY $one, \"\"\nGETVIEWTABS $one\n"));
    EXPECT_NE(LastMacroErrorMessage().find("Expected array variable"), std::string::npos);

    Run(Wrap("SETGLOBAL $d = -1\nDELETEVIEWTABS \"drill\"\nSET $d = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("d"), 1);
    EXPECT_EQ(shell.tabs.size(), 2u);
    // Without a name the line removes every tab left.
    Run(Wrap("DELETEVIEWTABS\n"));
    EXPECT_TRUE(shell.tabs.empty());
}
