// What the dispatcher and the hot keys run that other subsystems carry out. Each subsystem
// registers its operations when it is built (the program's registrations are made once at
// start-up, from the composition root); a number, view operation or hot-key action without a
// registered operation logs a line naming it and does nothing more. Registrations are wiring: a
// session reset leaves them alone. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/CommandTable.h"

struct tagFILEFORMAT;

// ---- Command operations ---------------------------------------------------------------------

// The argument is the command number or the current command number for the numbers that take
// one (CommandArgumentOf), else 0.
using CommandOperation = std::function<void(int argument)>;
// Registers the operation of a number the dispatcher knows (false for any other number); an
// empty operation removes the registration.
bool RegisterCommandOperation(int number, CommandOperation operation);
bool HasCommandOperation(int number);
// The registered operation (empty without one), so that whoever replaces it can put it back.
CommandOperation CommandOperationOf(int number);
// Runs the registered operation; without one, logs "Command %d \"%s\" (%s) is not available."
// and returns false.
bool RunCommandOperation(int number, int argument);

// ---- View operations (zoom, pan, redraw, view all, film box, previous view, page moves) -------

using ViewOperation = std::function<void()>;
void RegisterViewOperation(ViewOp op, ViewOperation operation);
bool HasViewOperation(ViewOp op);
// Runs it; without one, logs "View operation \"%s\" is not available." and returns false.
bool RunViewOperation(ViewOp op);
// Redraws the view unless "Minimize Redraws" is on.
void AutoRedraw();

// ---- Hot-key actions of other subsystems (dialogs, undo, snapping, cross-probing ...) ----------

// Returns 1 when the action's dialog was confirmed (or the action acted), else 0.
using HotKeyOperation = std::function<int()>;
// A null operation removes the action's; the operation it replaces is returned.
HotKeyOperation RegisterHotKeyOperation(int action, HotKeyOperation operation);
bool HasHotKeyOperation(int action);
// Runs it; without one, logs "Hot-key action %d \"%s\" is not available." and returns 0.
int RunHotKeyOperation(int action);
// The name of a hot-key action ("Cancel", "Next Dcode" ...); "" for a command number.
const char* HotKeyActionName(int action);

// ---- The macro recorder ------------------------------------------------------------------------

// The shell's commands write straight to the macro language's recorder (macro/MacroRecorder.h),
// which lies below the shell. These helpers take the keyword by its text.
// The Record command has switched recording on.
bool IsMacroRecordingOn();
// A recorded line while the recorder records: with arguments (typed as given) the line is
// written whole; without, the keyword's line stays open for points until the next recorded line
// or EndMacroRecordCommand. A keyword the macro language does not know records nothing.
void RecordMacroLine(std::string_view keyword, std::string_view arguments = {});
void RecordMacroLine(std::string_view keyword, int value);
// A format block: FORMAT (or the keyword given, EXPORTFORMAT) "<kind>" with every setting of the
// format record, then END.
void RecordMacroFormatBlock(std::string_view kindName, tagFILEFORMAT& format, std::string_view keyword = "FORMAT");
// A file command with its quoted path and the 1-based layer number: IMPORTNC "a.drl", 2.
void RecordMacroFileLayer(std::string_view keyword, const std::string& path, int layer);

// ---- Selection: the selection filter dialog and the select group (edit commands) --------------

// What the dispatcher asks the selection filter dialog to show.
struct tagSELECTREQUEST {
    bool groupFilter = false;  // the environment's group filter, else its selection filter
    std::string title;
    int mode = 0;
    std::vector<int> kinds;
    unsigned layerMask = 0;
    bool recordingOnly = false;
    // Select-mode bits the filter clears before it shows (Group 8 and Layer 16 for Delete and
    // Transcode, which must not act on a whole group or layer left from an earlier command).
    unsigned clearModeBits = 0;
};

class ISelectionCommands {
public:
    virtual ~ISelectionCommands() = default;
    // Shows the filter; true when confirmed (the selection is then made).
    virtual bool ShowSelectFilter(const tagSELECTREQUEST& request) = 0;
    // Empties the select group in one undo frame "Select Group Clear".
    virtual void ClearSelectGroup() = 0;
    virtual void AddSelectionToGroup() = 0;
    virtual void RemoveSelectionFromGroup() = 0;
};
// Null uninstalls; without one each call logs that the selection commands are not available.
void SetSelectionCommands(ISelectionCommands* commands);
ISelectionCommands& SelectionCommands();
