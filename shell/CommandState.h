// The one interactive command: the slot every interactive command of the program runs in, the
// view input that reaches its handler as event records, and the design state the dispatcher,
// the document and the macro executor ask about.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/ViewCoords.h"

// ---- The active-command slot -------------------------------------------------------------------

// An end callback receives its end argument, or the end reason when that argument is 0
// (0 cancelled or superseded, 1 a finished step).
using CommandEndCallback = void (*)(std::intptr_t argument);
// A restart callback begins the next cycle of the command after a finished step.
using CommandRestartCallback = int (*)(std::intptr_t argument);

constexpr int kEndCancelled = 0;
constexpr int kEndStepFinished = 1;

// Fills the slot (depth 1); a command already there is replaced without being called.
void SetActiveCommand(CommandEndCallback end, std::intptr_t endArgument, CommandRestartCallback restart,
                      std::intptr_t restartArgument);
// EndCommand(0) and EndCommand(1).
int EndActiveCommand();
int FinishCommandStep();
// Empties the slot and calls the end callback; after a finished step the restart callback runs
// and its result is returned. With no command in the slot nothing is called and 0 is returned.
int EndCommand(int reason);
// Empties the slot without a call; returns the new depth.
int DropActiveCommand();
// The depth: 1 while a command is in the slot.
int IsCommandActive();
bool ActiveCommandRestarts();
// The slot's end callback (meaningful while a command is active): the macro executor wraps a
// running command by setting its own end callback with this one as the end argument.
CommandEndCallback GetActiveEndCallback();
// The end callback of the view commands (pan, zoom in, zoom out): prompt cleared, no current
// command, the default view-input handler back, typed coordinates off, the pick box off and the
// layers' stale grids rebuilt.
void StandardEndCallback(std::intptr_t argument);

// ---- View input ------------------------------------------------------------------------------

// Messages of the drawing window; key down (256), left and right button down (513, 516) and the
// typed point (1084, a typed coordinate waits in the environment record) come from the abort
// check and the view coordinates.
enum ViewMessage : int {
    kMsgKeyUp = 257,
    kMsgChar = 258,
    kMsgMouseMove = 512,
    kMsgLButtonUp = 514,
    kMsgLButtonDblClk = 515,
    kMsgRButtonUp = 517,
    kMsgRButtonDblClk = 518,
    kMsgMButtonDown = 519,
    kMsgMButtonUp = 520,
    kMsgResumeMacro = 1104,  // a macro waiting for the interactive command goes on
};

// Modifier keys and mouse buttons held with an event.
enum ViewModifier : unsigned {
    kModShift = 0x1,
    kModCtrl = 0x2,
    kModAlt = 0x4,
    kModLButton = 0x10,
    kModRButton = 0x20,
    kModMButton = 0x40,
};

// One message of the drawing window: the key's virtual-key code (key and character messages) or
// the character, the modifiers, and the pixel position (mouse messages).
struct tagVIEWEVENT {
    int message = 0;
    int key = 0;
    unsigned modifiers = 0;
    int x = 0, y = 0;
    int repeat = 1;  // key messages
};

// Whether a message is one the forwarders take.
bool IsViewMessage(int message);

// The handler of the drawing window's input: the default handler of the view, or the one an
// interactive command installed. Returns what the message's sender gets back.
using ViewInputHandler = int (*)(const tagVIEWEVENT& event);
// An interactive command installs its handler; Restore puts the default back (closing the
// recorded macro line and waking a macro that waits for the command). Null installs the default.
void SetDrawingWndProc(ViewInputHandler handler);
void RestoreDrawingWndProc();
ViewInputHandler CurrentViewInputHandler();
// The view's own handler, used whenever no command installed one; without it messages are taken
// and nothing happens.
void SetDefaultViewInputHandler(ViewInputHandler handler);

// Hands an event to the current handler. Without a drawing window or a loaded design nothing
// happens (0); a character is also sent without a design, and without a drawing window it comes
// back as the result; a typed coordinate returns the handler's result (0 without a design).
int ForwardViewInput(const tagVIEWEVENT& event);

// ---- Design state ----------------------------------------------------------------------------

// Every layer (and its redline layer), the tool tables, the aperture list and the record's
// Modified field forget their changes.
void ClearDesignChanged();
// A design is loaded and a layer, the aperture list or the record reports a change.
bool IsDesignChanged();
bool IsDesignOpen();
bool IsAppClosing();
void SetAppClosing();
int IsFileOperationActive();
void SetFileOperationActive(int on);
// DesignName takes the path; FilesPath and MapPath its folder (the current folder without one).
void SetDesignPath(std::string_view path);
// Deletes the temporary files of the text and aperture-report settings and forgets their paths.
void DeleteDesignTempFiles();

// ---- File Open and File Save As ------------------------------------------------------------

// Another part of the program names the design file that File Open opens next (an importer that
// converted a design, the CAM350 import); taken by the next ChooseFileToOpen.
void SetFileToOpen(std::string_view path);
// The named file, else the file dialog "Open" in the open design's folder (the current folder
// without one) with the design file filter; nothing when cancelled.
std::optional<std::string> ChooseFileToOpen();
// The name Save As proposes for a design path: its file name when it has the design extension,
// else its base name with the design extension ("top.gbr" gives "top.prdx").
std::string ProposedDesignFileName(std::string_view path);
// The file dialog "Save As" for a "prdx" file, starting in the design's folder with the proposed
// name. It does not ask before replacing a file: the caller does (AskSavePath).
std::optional<std::string> ChooseFileToSaveAs();

// ---- Run Macro dialog ------------------------------------------------------------------------

// The dialog's list and choice. Names of the loaded macros (of one file while the macro
// developer runs a file), those beginning with a letter first, then by byte value.
struct tagRUNMACRODIALOG {
    std::vector<std::string> names;
    int selected = -1;  // index into names, -1 none
    bool closeAtOnce = false;  // a file restriction with exactly one macro: OK without showing
};
constexpr std::size_t kRunMacroChoiceMax = 32;
tagRUNMACRODIALOG OpenRunMacroDialog(const char* macroFile);
// OK: remembers the choice (cut to 32 characters) and runs the macro when it is still loaded;
// true when one ran.
bool AcceptRunMacroDialog(const std::string& choice);
// The remembered choice of the last OK.
std::string RememberedMacroChoice();
// The whole dialog (command 2030 and the Run Macro hot key), its answer through the UI port:
// the chosen name typed, or Cancel.
bool RunMacroDialog();
// Macro > Load... (command 2020): the "Load Macro File" dialog in the macro folder, then every
// macro of the chosen file loaded; Cancel loads nothing. False when no file was chosen.
bool LoadMacroFileDialog();
// File > Properties' list: texts of a name, a line break and a value, the program and its version
// first, then the design's own properties in their order.
std::vector<std::string> ListDesignProperties();
// The macro file the macro developer is running, whose macros alone the dialog lists; "" none.
void SetMacroDialogFile(std::string_view file);
std::string GetMacroDialogFile();
