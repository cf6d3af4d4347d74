// The "Configuration" property sheet and the stand-alone "Grid" dialog: the models the window's
// pages edit, the page the sheet opens at, and what OK gives the design environment and the
// settings. Without a window both count as cancelled.
#pragma once

#include "appsvc/ConfigurationPages.h"
#include "appsvc/HotKeysPage.h"
#include "appsvc/NcSettingsPage.h"
#include "appsvc/PartSettingsPage.h"
#include "assembly/parts/CrossProbeSettingsPage.h"
#include "io/convert/ApConvPage.h"
#include "stencil/generation/StencilGenerationDialog.h"
#include "shell/MacroFilesPage.h"
#include "shell/UserMenuPage.h"
#include "view/DisplayPage.h"

#include <optional>
#include <set>
#include <string>

// The "General" page: its fields as the user typed them, read from the settings and the design
// environment when the sheet is built.
class CGeneralPageModel {
public:
    static constexpr size_t kIgnoreExtMax = 512;
    static constexpr size_t kTextEditorMax = 260;

    CGeneralPageModel();
    std::string ignoreExt;
    bool suppressImportWarnings = false;
    bool convertCustoms = true;
    std::string borderText;
    std::string textEditor;
    std::string maxLayers, chordAngle, lineSnapAngle, fileMruSize;
    std::string flags;
    bool undo = false;
    bool fileLocking = true;

    // The message that keeps the page open (the first refused field), or nothing.
    std::optional<std::string> Refusal() const;
    // OK after Refusal gave nothing: the fields go to the settings and the environment.
    void Apply() const;
};

class CConfigurationSheet {
public:
    // Page indexes callers pass (the sheet's order of pages).
    static constexpr int kGeneralPage = 0;
    static constexpr int kDisplayPage = 1;
    static constexpr int kApConvPage = 3;
    static constexpr int kUserMenuPage = 5;
    static constexpr int kMacroFilesPage = 6;
    static constexpr int kUnitsPage = 7;
    static constexpr int kHotKeysPage = 8;
    static constexpr int kNcSettingsPage = 9;
    static constexpr int kPartSettingsPage = 10;
    static constexpr int kStencilsPage = 11;
    static constexpr int kCrossProbePage = 12;
    static constexpr int kPageCount = 13;

    // The pages read their start values from the design environment.
    explicit CConfigurationSheet(int page);
    // The active page: the one it opens at, and the one active when OK was pressed.
    int page = 0;
    CGeneralPageModel general;
    CCfgDisplayPage display;
    CUnitsPageModel units;
    CHotKeysPageModel hotKeys;
    CNcSettingsPageModel nc;
    CCfgApConvPage apConv;
    CPartSettingsPageModel parts;
    CCfgStencilSettingsPage stencils;
    CCfgCrossProbePage crossProbe;
    CMacroFilesPageModel macroFiles;
    CUserMenuPageModel userMenu;
    // A page the user turned to; only the pages shown write back on OK.
    void Visit(int shown);
    bool Visited(int shown) const { return shown == page || m_visited.count(shown) != 0; }
    // OK: the pages shown (and the active one) write back into the environment.
    void Apply();
    // Cancel: the pages that changed the program while open put it back.
    void Cancel();

private:
    std::set<int> m_visited;
};

// The help context of a page, 0 for a page without one.
int ConfigurationHelpContext(int page);
// The page the Configure command opens at (the one active at its last OK).
int LastConfigurationPage();

// Shows the sheet at the page; true for OK, after the pages have written back and the settings
// were saved.
bool OpenConfiguration(int page);
// The "Grid" dialog over the environment's grid; true for OK, after it was written back.
bool ShowGridDialog();

// Commands 2070 and 2090, the NC display commands 2430 and 2360 (the sheet at the NC page) and
// the hot-key actions 3 "Change Grid" and 4 "Units", registered once by the composition root.
void RegisterConfigurationCommands();
