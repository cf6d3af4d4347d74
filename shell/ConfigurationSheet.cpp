/*
 * Holds the Configure sheet's settings while they are edited and writes them back on OK. The sheet
 * starts from the current settings, Visit notes which pages were shown, and Apply writes just
 * those pages, so an unseen page cannot overwrite a setting. A caller must end each sheet with
 * either Apply or Cancel, because some pages have changes to take back. The registered commands
 * and hot keys choose the starting page and decide whether to save and redraw afterwards.
 */
#include "shell/ConfigurationSheet.h"

#include <array>

#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "io/convert/AcrConverterList.h"
#include "layers/LayerTable.h"
#include "model/Dimensions.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/HoleChartCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdConfigure = 2070;
constexpr int kCmdNcDisplaySettings = 2430;
constexpr int kCmdNcShowPath = 2360;
constexpr int kCmdConfigureUnits = 2090;
constexpr int kActionChangeGrid = 3;
constexpr int kActionUnits = 4;

// Indexed by page number, so the order must follow the sheet's page constants. An entry left off
// the end becomes 0, while one too many does not compile.
constexpr std::array<int, CConfigurationSheet::kPageCount> kPageHelp{3699, 3700, 3701, 3702, 3703, 3705, 3704,
                                                                     373,  822,  22,   0,    0,    0};

// Kept between openings of the Configure command.
int& LastPage()
{
    // Only the Configure command writes this value, and only after OK; commands that open a fixed
    // page leave it alone.
    static CSessionValue<int> page(SessionTier::Shell, "shell.lastConfigurationPage", 0);
    return *page;
}

int ValidPage(int page) { return page >= 0 && page < CConfigurationSheet::kPageCount ? page : 0; }

// The page's range check in the words of the standard integer validation.
std::string OutOfRange(const IntegerField& field)
{
    return std::string("Please enter an integer between ") + std::to_string(field.low) + " and " +
        std::to_string(field.high) + ".";
}

}  // namespace

// Numbers are held as text so that whatever is typed can be kept until it is checked. The snap
// angle is stored in radians and shown in whole degrees, the fraction dropped: 22.5 degrees shows
// as 22.
CGeneralPageModel::CGeneralPageModel()
    : ignoreExt(Options().general.Text("Ignore Ext")), suppressImportWarnings(GetDesignEnv().ImportWarnings != 0),
      convertCustoms(AppSettings().GetInt("General", "Convert Customs", 1) != 0),
      borderText(Options().general.Text("Border Text")), textEditor(Options().general.Text("Text Editor")),
      maxLayers(std::to_string(GetMaxLayersNextStart())), chordAngle(std::to_string(GetChordAngle())),
      lineSnapAngle(std::to_string(static_cast<int>(GetDesignEnv().Ortho.SnapAngle * 180 / 3.14159265358979))),
      fileMruSize(std::to_string(AppSettings().GetInt("General", "File MRU Size", 4))),
      flags(FormatFlagsText(GetEnvironment().Flags)), undo(GetDesignEnv().Undo != 0),
      fileLocking(GetEnvironment().UsingLockFilesSetting)
{}

// Gives the message for the first field that fails, or nothing when all are acceptable. It changes
// no setting, so it can be called repeatedly while the page is open.
std::optional<std::string> CGeneralPageModel::Refusal() const
{
    if (ignoreExt.size() > kIgnoreExtMax)
        return "The list of extensions is longer than " + std::to_string(kIgnoreExtMax) + " characters.";
    if (textEditor.size() > kTextEditorMax)
        return "The text editor's name is longer than " + std::to_string(kTextEditorMax) + " characters.";
    for (const auto& [field, text] :
         {std::pair{kMaxLayersField, &maxLayers}, std::pair{kChordAngleField, &chordAngle},
          std::pair{kLineSnapAngleField, &lineSnapAngle}, std::pair{kFileMruSizeField, &fileMruSize}})
        if (!ParseIntegerField(field, *text))
            return OutOfRange(field);
    if (!ParseFlagsText(flags))
        return std::string("Please enter a number (decimal, 0x hexadecimal or 0 octal) for Flags.");
    return std::nullopt;
}

// Parses every number again and skips any that does not parse, leaving that setting as it was; a
// failed field does not stop the others.
void CGeneralPageModel::Apply() const
{
    tagDESIGNENV& env = GetDesignEnv();
    Options().general.SetText("Ignore Ext", ignoreExt);
    env.ImportWarnings = suppressImportWarnings ? 1 : 0;
    AppSettings().PutInt("General", "Convert Customs", convertCustoms ? 1 : 0);
    Options().general.SetText("Border Text", borderText);
    Options().general.SetText("Text Editor", textEditor);
    if (const auto layers = ParseIntegerField(kMaxLayersField, maxLayers))
        SetMaxLayersNextStart(*layers, true);
    if (const auto chord = ParseIntegerField(kChordAngleField, chordAngle))
        SetChordAngle(*chord);
    if (const auto snap = ParseIntegerField(kLineSnapAngleField, lineSnapAngle)) {
        // The environment holds radians while SetLineSnapAngle takes the degrees as typed: 45 is
        // stored here as about 0.785.
        env.Ortho.SnapAngle = *snap * 3.14159265358979 / 180;
        SetLineSnapAngle(*snap);
    }
    if (const auto mru = ParseIntegerField(kFileMruSizeField, fileMruSize))
        AppSettings().PutInt("General", "File MRU Size", *mru);
    if (const auto word = ParseFlagsText(flags)) {
        // The option keeps the text as typed while the environment gets its value, so "0x10" stays
        // hexadecimal in the options and Flags becomes 16.
        SetOptionWordText(flags);
        GetEnvironment().Flags = *word;
    }
    // Called only on a real change, so pressing OK with the box untouched does not switch undo
    // again.
    if (undo != (env.Undo != 0))
        SetUndoEnabled(undo);
    CEnvironment& process = GetEnvironment();
    // The note appears only when the choice differs from the stored one; storing it afterwards
    // keeps the next OK from repeating the note.
    if (fileLocking != process.UsingLockFilesSetting) {
        ShowMessage(MsgOk | MsgIconInformation, "Note",
                    std::string("File locking will not be ") + (fileLocking ? "enabled" : "disabled") +
                        " until you restart Pradelix.");
        process.UsingLockFilesSetting = fileLocking;
    }
}

// The opening page counts as visited from the start, after an invalid number has been replaced by
// page 0.
CConfigurationSheet::CConfigurationSheet(int startPage)
    : page(ValidPage(startPage)), units(GetDesignEnv()), hotKeys(ProgramHotKeys(), GetDesignEnv()), nc(GetDesignEnv()),
      parts(CommandSettingsRecords().Parts), m_visited{page}
{}

void CConfigurationSheet::Visit(int shown) { m_visited.insert(ValidPage(shown)); }

void CConfigurationSheet::Apply()
{
    // The page in front at OK is added here in case it was changed without a call to Visit.
    m_visited.insert(page);
    if (m_visited.count(kGeneralPage) != 0)
        general.Apply();
    if (m_visited.count(kDisplayPage) != 0)
        display.Apply();
    if (m_visited.count(kUnitsPage) != 0) {
        // The new units must be in the environment before the steps below, which rebuild texts
        // that depend on them.
        units.Apply(GetDesignEnv());
        // Lengths shown in the design's units follow.
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            Dimensions().RegenerateDimensions(design);
        // So do the hole charts' size texts.
        RefreshDesignHoleCharts();
        LayerBarChanged();
    }
    if (m_visited.count(kHotKeysPage) != 0)
        hotKeys.Ok(GetDesignEnv());
    if (m_visited.count(kNcSettingsPage) != 0)
        nc.Apply(GetDesignEnv());
    if (m_visited.count(kMacroFilesPage) != 0)
        macroFiles.Ok();
    if (m_visited.count(kUserMenuPage) != 0)
        userMenu.Ok();
    if (m_visited.count(kApConvPage) != 0) {
        // The list is accepted first, then its files are saved.
        apConv.Ok();
        SaveApConverterFiles();
    }
    if (m_visited.count(kPartSettingsPage) != 0)
        parts.Apply(CommandSettingsRecords().Parts);
    // Without an open design the stencil page still gets its OK, but with a null table.
    if (m_visited.count(kStencilsPage) != 0)
        stencils.OnOK(IsDesignOpen() ? GetLayerTable() : nullptr);
    if (m_visited.count(kCrossProbePage) != 0)
        crossProbe.Apply();
}

// These three pages are told of the cancel whether or not they were visited. The general page
// needs no call, since its edits stay in its own members until Apply.
void CConfigurationSheet::Cancel()
{
    hotKeys.Cancel();
    apConv.Cancel();
    // The folder took effect as it was typed: the one the sheet opened with comes back.
    macroFiles.Cancel();
}

// An invalid page gets the help number of page 0.
int ConfigurationHelpContext(int page) { return kPageHelp[static_cast<size_t>(ValidPage(page))]; }

int LastConfigurationPage() { return LastPage(); }

bool OpenConfiguration(int page)
{
    CConfigurationSheet sheet(page);
    IWindowDialogs* dialogs = WindowDialogs();
    // With no dialog port the sheet is cancelled too, so both ways out without OK undo the same
    // things.
    if (!dialogs || !dialogs->ShowConfiguration(sheet)) {
        sheet.Cancel();
        return false;
    }
    sheet.Apply();
    // Saving comes after Apply so that the new values are the ones written.
    SaveConfiguration();
    return true;
}

bool ShowGridDialog()
{
    CGridModel grid(GetDesignEnv());
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowGrid(grid))
        return false;
    // The grid goes into the design environment only; unlike the sheet, this dialog does not call
    // SaveConfiguration.
    grid.Apply(GetDesignEnv());
    return true;
}

void RegisterConfigurationCommands()
{
    RegisterCommandOperation(kCmdConfigure, [](int) {
        // Builds the sheet here instead of calling OpenConfiguration because the page the user
        // ended on is needed after OK.
        CConfigurationSheet sheet(LastPage());
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowConfiguration(sheet)) {
            sheet.Cancel();
            return;
        }
        sheet.Apply();
        LastPage() = sheet.page;
        SaveConfiguration();
        AutoRedraw();
    });
    RegisterCommandOperation(kCmdConfigureUnits, [](int) { OpenConfiguration(CConfigurationSheet::kUnitsPage); });
    // Both commands open the same page, and the view is redrawn only after OK.
    for (const int command : {kCmdNcDisplaySettings, kCmdNcShowPath})
        RegisterCommandOperation(command, [](int) {
            if (OpenConfiguration(CConfigurationSheet::kNcSettingsPage))
                AutoRedraw();
        });
    // Hot key operations report 1 for OK and 0 for Cancel or a missing dialog port.
    RegisterHotKeyOperation(kActionChangeGrid, [] { return ShowGridDialog() ? 1 : 0; });
    RegisterHotKeyOperation(kActionUnits, [] { return OpenConfiguration(CConfigurationSheet::kUnitsPage) ? 1 : 0; });
}
