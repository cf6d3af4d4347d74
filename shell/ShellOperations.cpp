/*
 * Holds the tables that connect command numbers, view operations and hot-key actions to the code
 * that carries them out, together with the selection port and the macro recording helpers.
 * Registering fills a table, running looks the entry up, copies it and calls the copy, and a miss
 * becomes a warning in the log and a false or 0 result. The recording helpers first ask whether
 * the recorder is active, then turn the keyword's text into its id and pass that to the recorder.
 */
#include "shell/ShellOperations.h"

#include <array>
#include <cstdio>
#include <map>
#include <string>

#include "analysis/passives/PassiveGeometry.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Log.h"
#include "core/Port.h"
#include "layers/LayerTable.h"
#include "macro/Keywords.h"
#include "macro/MacroRecorder.h"

namespace {

// The map is a local static, so it is built on first use and a registration works whatever order
// the program's other statics are built in. The view and hot-key tables follow the same pattern.
std::map<int, CommandOperation>& CommandOperations()
{
    static std::map<int, CommandOperation> operations;
    return operations;
}

std::map<ViewOp, ViewOperation>& ViewOperations()
{
    static std::map<ViewOp, ViewOperation> operations;
    return operations;
}

std::map<int, HotKeyOperation>& HotKeyOperations()
{
    static std::map<int, HotKeyOperation> operations;
    return operations;
}

void LogUnavailable(const std::string& text) { AddLogLine(text, LOG_WARNING); }

// Stands in while no selection commands are installed, so that callers need no null test. The
// filter answers false, which a caller reads as not confirmed and so makes no selection.
class CNoSelectionCommands final : public ISelectionCommands {
public:
    bool ShowSelectFilter(const tagSELECTREQUEST& request) override
    {
        LogUnavailable("The selection filter \"" + request.title + "\" is not available.");
        return false;
    }
    void ClearSelectGroup() override { LogUnavailable("Clearing the select group is not available."); }
    void AddSelectionToGroup() override { LogUnavailable("Adding to the select group is not available."); }
    void RemoveSelectionFromGroup() override { LogUnavailable("Removing from the select group is not available."); }
};
constinit TPort<ISelectionCommands, CNoSelectionCommands> selectionCommandsPort;

// Names of the hot-key actions 1-92 as the key schemes list them.
constexpr std::array<const char*, 93> kActionNames = {
    "",
    "Cancel",
    "Edit System Flags",
    "Change Grid",
    "Units",
    "Abs Coords",
    "Cursor Abs Coords",
    "Rel Coords",
    "Cross Probe",
    "Next Dcode",
    "Prev Dcode",
    "End Key Substitute",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "Grid Snap",
    "Next Layer",
    "Prev Layer",
    "Run Macro",
    "Screen Print",
    "Program Exit",
    "Redo",
    "Cursor grow",
    "Cursor shrink",
    "Set D-Code",
    "Layers Off",
    "Layers On",
    "Toggle Ortho",
    "Setup Apertures",
    "Setup Drill Layer Sets",
    "Setup Layers",
    "Layer Sets",
    "Setup NC Tools",
    "Snap To Item",
    "Snap To Item Abs Coords",
    "Undo",
    "Undo All",
    "View All",
    "All Layers On",
    "Auto Pan",
    "View Backside",
    "Composites View",
    "View Fill Mode",
    "Grid View",
    "Highlights",
    "Clear Highlights",
    "View Layer 1",
    "View Layer 2",
    "View Layer 3",
    "View Layer 4",
    "View Layer 5",
    "View Layer 6",
    "View Layer 7",
    "View Layer 8",
    "View Layer 9",
    "View Layer 10",
    "View Layer 11",
    "View Layer 12",
    "View Layer 13",
    "View Layer 14",
    "View Layer 15",
    "View Layer 16",
    "View Layer 17",
    "View Layer 18",
    "View Layer 19",
    "Mill View",
    "Negative View",
    "All Layers Off",
    "View Overlay",
    "View Page Down",
    "View Page Left",
    "View Page Right",
    "View Page Up",
    "Pan",
    "View Previous",
    "Redraw",
    "View Redraw Mode",
    "Selection Filter",
    "Virtual Panels View",
    "Zoom In",
    "Zoom In Close",
    "Zoom Out",
    "",
    "View Film box",
};

}  // namespace

// A number the command table lacks is refused before the map is touched. Registering a number
// again replaces its operation, and an empty operation erases the entry, so the map holds no empty
// functions and a found entry can be called.
bool RegisterCommandOperation(int number, CommandOperation operation)
{
    if (!FindCommandNumber(number))
        return false;
    if (operation)
        CommandOperations()[number] = std::move(operation);
    else
        CommandOperations().erase(number);
    return true;
}

bool HasCommandOperation(int number) { return CommandOperations().count(number) != 0; }

CommandOperation CommandOperationOf(int number)
{
    auto it = CommandOperations().find(number);
    return it == CommandOperations().end() ? CommandOperation() : it->second;
}

bool RunCommandOperation(int number, int argument)
{
    auto it = CommandOperations().find(number);
    if (it == CommandOperations().end()) {
        const tagCOMMANDNUMBER* entry = FindCommandNumber(number);
        // The label and owner come from the command table; snprintf cuts a longer text to 255
        // characters and the closing zero.
        char text[256];
        std::snprintf(text, sizeof text, "Command %d \"%s\" (%s) is not available.", number, entry ? entry->label : "",
                      entry ? entry->owner : "unknown");
        LogUnavailable(text);
        return false;
    }
    // A copy: the operation may register or remove operations while it runs.
    CommandOperation op = it->second;
    op(argument);
    return true;
}

void RegisterViewOperation(ViewOp op, ViewOperation operation)
{
    // None stands for no operation, so nothing can be registered under it and running it ends in
    // the log line.
    if (op == ViewOp::None)
        return;
    if (operation)
        ViewOperations()[op] = std::move(operation);
    else
        ViewOperations().erase(op);
}

bool HasViewOperation(ViewOp op) { return ViewOperations().count(op) != 0; }

bool RunViewOperation(ViewOp op)
{
    auto it = ViewOperations().find(op);
    if (it == ViewOperations().end()) {
        LogUnavailable(std::string("View operation \"") + ViewOpName(op) + "\" is not available.");
        return false;
    }
    // Copied for the same reason as a command operation: a call that replaces or erases its own
    // entry would otherwise destroy the function while it runs.
    ViewOperation fn = it->second;
    fn();
    return true;
}

// The designator counter is reset even when "Minimize Redraws" holds the redraw back, so commands
// should call this after changing the design rather than test the switch themselves.
void AutoRedraw()
{
    // The automatic designators count on from the highest number the design holds now.
    ResetRefDesCounter(GetLayerTable());
    if (!GetDesignEnv().MinimizeRedraws)
        RunViewOperation(ViewOp::Redraw);
}

// Takes the old operation out of the map before storing the new one, and hands it back so that the
// caller can register it again later. The result is empty when the action had none. Unlike command
// numbers, the action number is not checked against a table.
HotKeyOperation RegisterHotKeyOperation(int action, HotKeyOperation operation)
{
    HotKeyOperation previous;
    auto it = HotKeyOperations().find(action);
    if (it != HotKeyOperations().end()) {
        previous = std::move(it->second);
        HotKeyOperations().erase(it);
    }
    if (operation)
        HotKeyOperations()[action] = std::move(operation);
    return previous;
}

bool HasHotKeyOperation(int action) { return HotKeyOperations().count(action) != 0; }

int RunHotKeyOperation(int action)
{
    auto it = HotKeyOperations().find(action);
    if (it == HotKeyOperations().end()) {
        char text[160];
        std::snprintf(text, sizeof text, "Hot-key action %d \"%s\" is not available.", action,
                      HotKeyActionName(action));
        LogUnavailable(text);
        return 0;
    }
    HotKeyOperation fn = it->second;
    return fn();
}

const char* HotKeyActionName(int action)
{
    // The range test comes before the cast to an unsigned index. Action 1 gives "Cancel" and 92
    // gives "View Film box", while -1 and 93 lie outside the 93 entries and give "". Actions 0 and
    // 91 are in range but have an empty name.
    return action >= 0 && action < static_cast<int>(kActionNames.size()) ? kActionNames[static_cast<size_t>(action)]
                                                                         : "";
}

bool IsMacroRecordingOn() { return MacroRecorderState().recording; }

namespace {

// The keyword's id: a top-level keyword first, else the first block keyword of that text.
int RecordedKeywordId(std::string_view keyword)
{
    int index = FindKeywordIndexByName(keyword, true);
    if (index < 0)
        index = FindKeywordIndexByName(keyword, false);
    if (index < 0) {
        // A keyword found in neither search is logged and answered with -1, which the callers take
        // as the sign to leave the line out.
        TRELIS_LOG_ASSUME();
        return -1;
    }
    return MacroKeywordAt(index).id;
}

}  // namespace

// Empty arguments leave the keyword's line open for what follows. With arguments, any line still
// open is ended first, so that the new text does not land inside the earlier command.
void RecordMacroLine(std::string_view keyword, std::string_view arguments)
{
    if (!IsMacroRecordingActive())
        return;
    const int id = RecordedKeywordId(keyword);
    if (id < 0)
        return;
    if (arguments.empty()) {
        RecordMacroCommandNoSettings(id);
        return;
    }
    EndMacroRecordCommand();
    RecordMacroTextLine(id, arguments);
}

void RecordMacroLine(std::string_view keyword, int value)
{
    if (!IsMacroRecordingActive())
        return;
    const int id = RecordedKeywordId(keyword);
    if (id >= 0)
        RecordMacroCommandValue(id, value);
}

void RecordMacroFormatBlock(std::string_view kindName, tagFILEFORMAT& format, std::string_view keyword)
{
    if (!IsMacroRecordingActive())
        return;
    const int id = RecordedKeywordId(keyword);
    if (id < 0)
        return;
    // The recorder takes the settings from the selected record, so the record has to be selected
    // before the block is written and stay so until the block has ended.
    SelectFormatRecord(&format);
    // A string_view need not end in a zero, so the name is copied into a string before c_str() is
    // passed on.
    const std::string name(kindName);
    RecordMacroCommandName(id, name.c_str());
    EndMacroRecordCommand();
    // The record may be a layer's: the recorder keeps no reference past the block.
    SelectFormatRecord(nullptr);
}

void RecordMacroFileLayer(std::string_view keyword, const std::string& path, int layer)
{
    if (!IsMacroRecordingActive())
        return;
    const int id = RecordedKeywordId(keyword);
    if (id >= 0)
        RecordMacroCommandNameValue(id, path.c_str(), layer);
    EndMacroRecordCommand();
}

// The port keeps a pointer, so the installed object must outlive its use here or be uninstalled
// with null first.
void SetSelectionCommands(ISelectionCommands* commands) { selectionCommandsPort.Install(commands); }
ISelectionCommands& SelectionCommands() { return selectionCommandsPort.Get(); }
