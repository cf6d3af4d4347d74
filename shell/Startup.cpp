#include "shell/Startup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Dimension.h"
#include "fab/CopperArea.h"
#include "commands/edit/DimensionDialogs.h"
#include "appsvc/MachineSettings.h"
#include "appsvc/Messages.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StrokeFont.h"
#include "shell/ViewSwitches.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/gerber/FileFormat.h"
#include "layers/LayerTable.h"
#include "libs/odb/Quenby.h"
#include "libs/polygon/ZandroThreads.h"
#include "model/Browse.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace {

std::vector<IProgramStartListener*>& StartListeners()
{
    static std::vector<IProgramStartListener*> listeners;  // wiring: never reset
    return listeners;
}

void TellListeners(StartStep step)
{
    for (IProgramStartListener* l : std::vector<IProgramStartListener*>(StartListeners()))
        l->ProgramStarting(step);
}

constexpr int kInch = 2540000;

std::string PathSetting(const char* key)
{
    const COptionTable& paths = Options().paths;
    return paths.Has(key) ? paths.Text(key) : ProfileGetString("Paths", key);
}

}  // namespace

void AddProgramStartListener(IProgramStartListener* listener)
{
    auto& l = StartListeners();
    if (listener && std::find(l.begin(), l.end(), listener) == l.end())
        l.push_back(listener);
}

void RemoveProgramStartListener(IProgramStartListener* listener)
{
    auto& l = StartListeners();
    l.erase(std::remove(l.begin(), l.end(), listener), l.end());
}

tagSTARTUPVALUES& StartupValues()
{
    static CSessionValue<tagSTARTUPVALUES> values(SessionTier::Shell, "shell.startup");
    return *values;
}

bool IsProgramInitialized() { return StartupValues().initialized; }

bool InitializeProgram()
{
    tagSTARTUPVALUES& v = StartupValues();
    ProgramOptions& o = Options();
    CEnvironment& env = GetEnvironment();

    // An installation's own settings become the user's on the first start of this version.
    CopyMachineSettings();

    // What killed runs left in the session folder: the temporaries of their saves and the folders
    // their ODB++ imports unpacked into. Live runs' own hold locks and stay.
    RemoveKilledSaveTemporaries(SessionFolder());
    RemoveKilledOdbFolders();

    // 1-2. Empty tables; grid presets.
    o.userMenu.clear();
    v.gridPresets = {kInch, kInch / 4, kInch / 10, kInch / 40, kInch / 1000};

    // 3. The standing Gerber and NC formats.
    EnvFormats().SetStartupDefaults();

    // 4. A small length and the view of the default film box.
    v.smallLength = 40640;  // 0.016 inch
    const tagFILMBOX& box = env.DefaultFilmBox;
    v.viewWindow = TRct<int>(0, 0, box.Width, box.Height);

    // 5. Subsystems with start-up records of their own.
    TellListeners(StartStep::CommandRecords);

    // 6. The macro language's tables, the user's settings, a new design, an empty aperture list
    // and the layer table.
    TellListeners(StartStep::LanguageTables);
    LoadOptions(true);
    LoadPageSetup(PrintSettingsInForce());
    StartNewDesign();
    // The dimension properties and template of "Dimensioning".
    InitDimensions();
    LoadDimensionSettings();
    LoadCopperAreaSettings(GetDesignEnv().CopperArea);
    try {
        GetDesignApertureList()->Clear(true);
        // The configured number of layers, so that the first file read finds a free one.
        if (CLayerTable* table = GetLayerTable(); table->GetCount() == 0)
            table->Reset(0);
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        return false;
    }

    // 7. Drawing tools; the metric switch follows the unit code.
    TellListeners(StartStep::DrawingTools);
    SyncMetricFromUnits();
    tagDESIGNENV& d = env.Design();

    // 8. Reserved item-property names.
    StringId("$$UID");
    StringId("$$UD");
    StringId("$$PEData");

    // 9. The default item kinds: flash, draw, arc, polygon, text, drill, slot, instance, drilled
    // circle, drilled text, mill path and mill circle; the filters take every kind.
    v.defaultItemKinds.assign(255, 0);
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16})
        v.defaultItemKinds[static_cast<std::size_t>(kind)] = 1;
    CurrentSelectFilter().SetKinds({-1});
    GroupSelectFilter().SetKinds({-1});

    // 10. The working folder.
    for (const char* key : {"Startup", "Last", "Samples"}) {
        const std::string folder = PathSetting(key);
        if (!folder.empty()) {
            SetCurrentFolder(ToDiskPath(folder));
            break;
        }
    }

    // 11. Degrees per radian; the file-dialog filters.
    v.degreesPerRadian = 1.0 / (4.0 * std::atan(1.0) / 180.0);
    BuildFileFilters();

    // 12-13. Stroke fonts of the application data folder (the program's own when it has none).
    std::string appData = PathSetting("AppDataFolder");
    if (appData.empty())
        appData = ApplicationDataFolder();
    if (LoadStrokeFonts(ToDiskPath(appData)) == 0 && !ApplicationFolder().empty())
        LoadStrokeFonts(ApplicationFolder());
    if (!env.SelectStrokeFont(0)) {
        const std::vector<STRID> fonts = env.GetStrokeFontNames();
        if (!fonts.empty())
            env.SelectStrokeFont(fonts.front());
        else
            ReportError("No stroke fonts loaded.", -3);
    }

    // 14. The old aperture-list folder variable, unless the settings fix the folder.
    if (!d.MapPathFixed) {
        if (const char* map = std::getenv("BXMAPDIR")) {
            ReportError("Detected BXMAPDIR environment variable.\nPlease use Options/Configure command instead.", -3);
            d.MapPath = std::string(map).substr(0, kPathMax);
            d.MapPathFixed = 1;
        }
    }

    // 15-17.
    WindowSide().CloseSplash();
    v.viewSectors = ProfileGetInt("Display", "ShowViewSectors", 0);
    // Threads of the polygon library's merges and sizings: 0 for one per core.
    ZandroSetThreadLimit(ProfileGetInt("Settings", "Polygon Threads", 0));
    v.japaneseKeyboard =
        ProfileGetInt("Settings", "DisableJapaneseKeyboardLayoutCheck", 0) == 0 && UserInput().JapaneseKeyboard();
    v.initialized = true;
    return true;
}
