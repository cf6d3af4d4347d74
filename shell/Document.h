// The document: opening a file through the open chain (a design file replaces the design; a Gerber
// file starts a new design, or adds a layer to the loaded one and keeps its path), the refusal of
// files no format takes, the unique design name of an imported file, the untitled name, and the
// check of layer extents after a load.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CLayerTable;
class IFormatReader;

enum class DocumentOpen {
    Opened,  // the file is the design now
    AddedLayer,  // a Gerber file became a layer of the loaded design; its path stays
    Refused,  // no format takes the file: warning shown, error logged, design untouched
    Failed,  // a reader took the file and could not read it (it reported why)
};

// The refusal of a file no format takes; the path follows in double quotes.
inline constexpr const char* kDocumentRefusal =
    "Not a valid design, 274-X, DPF, IPC-2581, ODB++, ODB++(X) or CAM350 file type: ";

// beforeFill: what the reader runs once it has the file's data, just before it fills the design.
// reader: the one reader that reads it (an import command's); none: the open chain.
DocumentOpen OpenDocument(const std::string& path, CLayerTable& design, std::function<void()> beforeFill = {},
                          IFormatReader* reader = nullptr);

// File Open of a chosen path: a design file replaces the design after the save question (Cancel
// opens nothing); another file goes through the open chain, a Gerber file into a loaded design
// without that question, but one a layer was read from asks before it is added again (No opens
// nothing). A file that became the design ends like every load (AfterDesignLoaded).
DocumentOpen OpenDocumentFile(const std::string& path, CLayerTable& design, IFormatReader* reader = nullptr);
// Whether the first reader of the open chain that takes the file is the design file's own.
bool IsNativeDesignFile(const std::string& path);
// Files dropped on the window, opened in turn; unless one is a design file there is no save
// question (Gerber files join the loaded design). The view then shows the whole design. The
// number of files opened.
int OpenDroppedFiles(const std::vector<std::string>& paths, CLayerTable& design);
// The filter of File Open: the design entries, the Gerber files of the Gerber extension setting,
// then all files.
std::string OpenFileFilter();
// File Open: asks for a file ("Open", starting in the design's folder, else the current folder)
// and opens it; the view then shows the whole design. Nothing when the dialog is cancelled.
void FileOpenCommand(CLayerTable& design);
// File > Import > CAM350: a CAM350 database chosen in the file dialog goes to the open chain.
void ImportCam350Command(CLayerTable& design);

// "<folder>/<name>.<ext>", else "<folder>/<name>(2).<ext>", (3) ... : the first that names no
// existing file; ext is the design extension up to its first separator.
std::string MakeUniqueDesignPath(const std::string& path);

// True when the design path, lower-cased, holds "untitled.<ext>"; a design without a path is not.
bool IsUntitledDesign();
// An empty name becomes "untitled"; a file name without a point gets the design extension.
void SetDesignName(const std::string& name);

// Warns once when the first non-empty layer is wider or higher than 36 inches; skipped while a
// macro runs and with the option bit 0x20000. True when it warned.
bool CheckLayerExtents(CLayerTable& design);

// The design extension: the first entry of the extension list.
std::string DesignExtension();

// The window's title for the design: its file name ("Untitled" without one), followed by
// " (Read Only)" while it is open read-only, then " - Pradelix".
std::string DocumentWindowTitle(CLayerTable& design);

// ---- Saving, closing and new designs ----------------------------------------------------------

enum class DocumentSave {
    Saved,
    Cancelled,  // the user gave no path: nothing was written, and the caller must not go on as if it was
    Failed,  // the writer failed (it reported why) or the locked design's own path was chosen
};

// Whether a write of the design failed in this run (the writer said why); a batch run then ends
// with kExitSaveFailed.
bool AnySaveFailed();

// Whether a save may write the design over the file at the path. A missing file may be written; a
// design file of the program after "... already exists." is answered Yes when it was chosen in
// the dialog, unasked when a macro named it; any other file only after a question that names its
// kind ("... is a Gerber file, not a Pradelix design."), and never without a window (logged).
bool MayReplaceWithDesign(const std::string& path, bool chosenInDialog);

// The warning of a Save As onto the path of a design another run holds; the path follows in quotes.
inline constexpr const char* kLockedFileWarning = "Can't overwrite locked/read-only file: ";

// File Save: a locked design, one from a CAM350 file, an untitled one, one whose file is missing
// or not writable, or whose path is not a design file's goes through Save As; otherwise the design is written to its
// path and the macro "OnSave" runs.
DocumentSave SaveDocument(CLayerTable& design);
// File Save As: asks for the path; the locked design's own path is refused with a warning. A new
// path moves the lock; the macro "OnSaveAs" runs after a save.
DocumentSave SaveDocumentAs(CLayerTable& design);
// The save of a close that asked "save changes?": the design's own file when it may be written,
// else Save As until a path other than the locked design's own is given, asked at most
// kMaxSaveAsAsks times (then Failed).
DocumentSave DoFileSave(CLayerTable& design);
inline constexpr int kMaxSaveAsAsks = 3;
// The macro language's SAVEAS: an empty path asks (Cancelled when no path is given); on success
// the path is the design's; on failure the current folder is as it was before.
DocumentSave SaveDesignAs(CLayerTable& design, const std::string& path);
// A save nobody can be asked about (EXITAPP's): under the design's path, or, when that names a file
// of another kind (a Gerber file opened as a design), under MakeUniqueDesignPath of it.
bool SaveDesignUnasked(CLayerTable& design);

// Asks "Save changes to ...?" when the design has changes. Saved means the caller may go on: the
// design was saved (Yes), its changes are to be discarded (No) or there was nothing to ask;
// Cancelled stops the caller: Cancel, or Yes with a save that was cancelled or failed.
DocumentSave SaveModifiedDocument(CLayerTable& design);
// While false, closing and New do not ask to save (a drop of files that hold no design).
void SetSavePrompt(bool on);
bool SavePrompt();

// File Close: after the save question, the design's view tabs are saved (a named design only), its
// extra tabs closed and the design cleared, as before any open that replaces it: layers, tool
// tables, apertures, properties, the queried item and the environment's per-design state, as at
// start-up. False when the question was cancelled (the design stays).
bool CloseDocument(CLayerTable& design);
// File New: after the save question, an empty "untitled" design in the current folder; false when
// the question was cancelled.
bool NewDocument(CLayerTable& design);
// The File New command: NewDocument, then, with "Load Default View Tabs" on, the tabs of the
// defaults.ini of the site folder, else of the application data folder.
bool FileNewCommand(CLayerTable& design);
// Writes the design's view-tab file (the current view captured first) when a design with a name of
// its own is loaded; false when there is none or the file could not be written. Run when a design
// closes and at the end of the run.
bool SaveDesignViewTabs(CLayerTable& design);
// The end of the run when the window closes: the named design's view tabs, the design's temporary
// files removed, then the options kept only from run to run (view switches, remembered folders,
// per-command sections) written.
void ShutdownDesign();

// The tail of every new or loaded design: the current layer and D-code brought to valid values,
// the layer extents checked, the navigator and the colour and layer bars made again for it, and the
// macro "OnNew" (new) or "loaded" (with its note) else "OnOpen".
bool AfterDesignLoaded(CLayerTable& design, bool newDesign);
// The note shown after a macro "loaded" ran.
inline constexpr const char* kLoadedMacroNote =
    "For compatability with future releases of Brindlex\nplease rename your \"loaded\" Macro to \"OnOpen\".";

// The File menu's Save, Save As, Export Brindlex Design, New and Open, and Options > Import
// Settings, with the dispatcher.
void RegisterDocumentCommands();
