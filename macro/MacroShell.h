#pragma once
// What the macro language needs from the program shell above it: the open design, saving it,
// closing the program, the views to bring up to date after a run, the picks on the drawing, and
// the desktop (printers, an image popup, the clipboard). The shell installs the provider; without
// one a run changes nothing outside the interpreter, lists no printers and cancels every pick.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "macro/CoordinateList.h"
#include "core/TRct.h"

class CNcExportRequest;
// A view tab as ADDVIEWTAB describes it: the name, the layer list ("1,3:5", "0" for all layers)
// and the view window in millimetres.
struct tagNETLIST_SETTINGS;

// The settings of an ADDHOLECHART block (lengths in database units, layers from 0).
struct tagMACHOLECHART {
    int ncLayer = -1;
    int drawingLayer = -1;  // -1: a free layer becomes the chart's drawing layer
    std::string title;
    int textHeight = 254000, textWidth = 254000;
    int rotation = 0, slant = 0;
    double lineSpacing = 1.0, charSpacing = 1.0;
    bool symbolProportional = false;
    int symbolSize = 116840, symbolLineWidth = 10160, symbolMinSize = 50800;
    double symbolPercentage = 75.0;
    int platedSizeChange = 0;
    int justification = 0;  // 0 centre, 1 upper left, 2 upper right, 3 lower left, 4 lower right
};

// A placed chart: its size and the drawing layer it went on (from 0).
struct tagMACHOLECHARTPLACED {
    int width = 0, height = 0;
    int drawingLayer = -1;
};

struct tagMACVIEWTAB {
    std::string name;
    std::string layers;
    double lowX = 0, lowY = 0, highX = 0, highY = 0;
};

// How a Save As ended.
enum class MacroSaveAs { Saved, Cancelled, Failed };
// How OPEN ended.
enum class MacroOpen { Opened, Cancelled, Failed };

constexpr int kMacroImportIpc356 = 2;
// MERGEIPCD356: read as IMPORTIPCD356 is.
constexpr int kMacroImportIpc356Merge = 356;
// IMPORTSTACKUP: an IPC-2581 file's stack-up into the open design.
constexpr int kMacroImportStackup = 3;
// IMPORTHPGL / MERGEHPGL: an HP-GL plot merged with the design's HPGL import settings.
constexpr int kMacroImportHpgl = 4;
// IMPORTDPF / MERGEDPF: a BARCO DPF file.
constexpr int kMacroImportDpf = 5;

// The view keywords' changes of the view window.
enum class MacroViewAction { All, FilmBox, Redraw, Previous };

// The edit commands' settings that the TRANSCODE, POLARITY and JOIN lines set: the new D-code,
// clear (1) or dark (0), the join's mode as the macro numbers it (0 normal, 1 chamfer, 2
// fillet), its trim-second switch and its size (database units).
enum class MacroEditSetting { TranscodeDcode, PolarityClear, JoinMode, JoinTrimSecond, JoinSize };

// What an EXPORTIPC2581 block prepared for its GO.
struct tagIPC2581MACROEXPORT {
    std::string file;
    bool metric = true;
    std::string formatVersion;
    std::string functionMode;
    int functionLevel = 0;
    std::array<uint8_t, 19> sections{};
    std::string comment;
};

class IMacroShell {
public:
    virtual ~IMacroShell();
    // The full path of the open design ("" without one).
    virtual std::string DesignPath() = 0;
    // Saves the open design under its path; false when it could not be saved.
    virtual bool SaveDesign() = 0;
    // SAVEAS: saves the open design under the path (an empty one asks for it), which becomes
    // the design's path. Without a shell there is no design to save.
    virtual MacroSaveAs SaveDesignAs(const std::string& path);
    // OPEN: the file opened as File Open opens it (an empty path asks for one); Cancelled when the
    // dialog or the save question was cancelled. NEW: File New, with discard the open design's
    // changes dropped first so that no save question comes; false when nothing new was made.
    // Without a shell nothing is opened or made.
    virtual MacroOpen OpenDesign(const std::string& path);
    virtual bool NewDesign(bool discard);
    // EXITAPP reached the outermost macro: the program closes.
    virtual void CloseApplication() = 0;
    // A run ended: layer table, views, colour bar and navigator catch up.
    virtual void RefreshAfterRun() = 0;

    // A point picked on the drawing (database units, absolute); nothing when the user cancelled.
    virtual std::optional<TPt<int>> PickPoint(const std::string& prompt);
    // Two corners picked on the drawing; nothing when the user cancelled.
    virtual std::optional<TRct<int>> PickWindow(const std::string& prompt);
    // The names of the local and connected printers; nothing when the system could not list them.
    virtual std::optional<std::vector<std::string>> PrinterNames();
    // Shows the image over the main window for the given seconds and closes it; false when it
    // could not be loaded.
    virtual bool DisplayImage(const std::string& path, double seconds);
    // Copies the drawing window as a bitmap to the clipboard; false when the clipboard could not
    // be opened or emptied.
    virtual bool CopyViewToClipboard();
    // PRINT's GO: prints the design with the print settings in force, without the print dialog;
    // false when nothing was printed (no printer, nothing to print, no window to print from).
    virtual bool PrintDesign();
    // IMPORTGERBER and IMPORTNC: the file (empty: the user picks one) read into the 1-based layer
    // (0: the active one) as a Gerber merge (kind 0), an NC program (kind 1) or an HP-GL plot
    // (kind kMacroImportHpgl) or a BARCO DPF file (kMacroImportDpf); IMPORTIPCD356 and
    // MERGEIPCD356 (kind kMacroImportIpc356) as the design's external nets; false when nothing
    // was read. Without a shell nothing is.
    virtual bool ImportFile(int kind, const std::string& path, int layer);
    // IMPORTIPC2581's GO: the file opened as the design, the step named (empty: the site's rule
    // or the reader's choice); false when no design was opened. Without a shell nothing is.
    virtual bool ImportIpc2581(const std::string& path, const std::string& step);
    // The IPC-D-356 export's GO: the export run with the settings record and the command number;
    // false when no file was written. Without a shell nothing is.
    virtual bool ExportIpc356(tagNETLIST_SETTINGS& settings, int command);
    // The step names of an IPC-2581 file in file order (a panel's with " [panel]"); without a
    // shell none.
    virtual std::vector<std::string> Ipc2581Steps(const std::string& path);
    // APREPORT's GO: the aperture use report of the design's report settings written; false when
    // nothing was written. Without a shell nothing is.
    virtual bool WriteApertureReport();
    // NCREPORT's, DRILLREPORT's and MILLREPORT's GO: the tool usage report of the type (0 NC,
    // 1 drill, 2 mill) written; false when nothing was. Without a shell nothing is.
    virtual bool WriteToolUseReport(int reportType);
    // SCALELAYERS' GO: the layers of the design's scale settings scaled and moved in one undo
    // step; false when there was nothing to do. Without a shell nothing is.
    virtual bool ScaleLayers();
    // UNSEGMENTARCS' GO: the runs of segments of the design's unsegment settings turned into arcs
    // without the command's questions; false when it did not run to its end. Without a shell
    // nothing is.
    virtual bool UnsegmentArcs();
    // IMPORTDXF's GO: the design's DXF import settings run, their layer-mapping mode applied to
    // the file's layers and, asked for, the file's blocks mapped by name first; false when the
    // import did not succeed. Without a shell nothing is imported.
    virtual bool ImportDxf();
    // SELECTGROUP's GO: mode 0 clears the select group and 3 inverts it (true when done); 1 and 2
    // start adding to or removing from it in the group filter's selection mode (true when the
    // pick waits for points). Without a shell there is no group.
    virtual bool SelectGroupCommand(int mode);
    // IMPORTODB: the job folder of a path (the folder itself, or a folder of the session into
    // which an archive was unpacked, named in unpacked; empty when it is the folder given); empty
    // when it is no job. OdbSteps lists a job folder's steps. ImportOdb opens the job as the
    // design (data level 0 CADnet netlist, 1 EDA data, 2 graphics only); false when no design was
    // opened. DeleteOdbFolder removes a folder the unpacking made, and no other. Without a shell
    // there is no job.
    virtual std::string ResolveOdbJob(const std::string& path, std::string& unpacked);
    virtual std::vector<std::string> OdbSteps(const std::string& jobFolder);
    virtual bool ImportOdb(const std::string& jobFolder, const std::string& step, int dataLevel, bool assignNets);
    virtual void DeleteOdbFolder(const std::string& folder);
    // EXPORTIPCD350: the open design's IPC-D-350 file; EXPORTBITMAP's GO: the bitmap export with
    // the settings of section "Export Bitmap". False when nothing was written; without a shell
    // nothing is.
    virtual bool ExportIpcD350(const std::string& path);
    // IMPORTAP's GO: the list file read into the design's aperture list with the converter
    // (kApListOwnFormat, kApListFindConverter or an entry of the converter list); 1 when read, else
    // 0. Without a shell the list is read straight into the current design's list.
    virtual int ImportApertureList(const std::string& path, int converter);
    // EXPORTIPC2581's GO: the prepared IPC-2581 export (one byte 0 or 1 per optional section).
    virtual bool ExportIpc2581(const tagIPC2581MACROEXPORT& prepared);
    virtual bool ExportBitmap();
    // SPREAD's GO: every visible, non-empty layer spread onto the target layer with the spread
    // settings of the design; false when nothing was copied.
    virtual bool SpreadVisibleLayers();
    // HOLECHARTUPDATE: every hole chart that is not frozen remade. Without a shell nothing happens.
    virtual void RefreshHoleCharts();
    // PANELIZE's GO: Panelize of the current panel over the window (the standard panel without
    // automatic copies; the others take the film box). Without a shell nothing happens.
    virtual void Panelize(const TRct<int>& window);
    // PANELIZEMERGEDATA's MODE: 1 add, 2 remove, 3 invert the merge-data flag.
    virtual void SetMergeDataMode(int mode);
    // FLATTENPANEL: Flatten Panel of the open design, its panel blocks' images rebuilt into its
    // layers as one undo step. Without a shell nothing happens.
    virtual void FlattenPanel();
    // PLOTHPGL's PLOT and GO: the HP-GL plot of the visible layers with the design's HPGL settings
    // into their output file; false when nothing was written. Without a shell nothing is.
    virtual bool PlotHpgl();
    // PLOTPS's PLOT and GO: the PostScript plot of the visible layers with the design's PostScript
    // settings into their output file; false when nothing was written. Without a shell nothing is.
    virtual bool PlotPostScript();
    // The user view tabs (after "Main" and "Log"). AddViewTab replaces a user tab of the same name
    // (case ignored) and selects the new one; SelectViewTab finds the fixed tabs too. Without a
    // shell there are no tabs and nothing is added, removed or selected.
    virtual bool AddViewTab(const tagMACVIEWTAB& tab);
    virtual std::vector<std::string> ViewTabNames();
    virtual bool RemoveViewTab(const std::string& name);
    virtual void RemoveAllViewTabs();
    virtual bool SelectViewTab(const std::string& name);
    // The tab at that position (0 and 1 the fixed tabs).
    virtual void SelectViewTabAt(int position);
    // VIEWWINDOW: the view window becomes the rectangle (database units from the design's origin).
    virtual void ZoomViewTo(const TRct<int>& window);
    // VIEWALL, VIEWFILMBOX, REDRAW (the colour bar too) and VIEWPREVIOUS.
    virtual void ChangeView(MacroViewAction action);
    // VIEWSAVE and VIEWRECALL of a saved view, slot 0-7; recalling a slot never saved does
    // nothing. Without a shell there is no view to change.
    virtual void SaveViewSlot(int slot);
    virtual void RecallViewSlot(int slot);
    // SHOWUNUSEDLAYERS: the colour bar shows the unused layers or not; the value it had before
    // (1 or 0), or -1 when there is no colour bar. Without a shell there is none.
    virtual int ShowUnusedLayers(bool show);
    // EXPORTGERBER's GO: the layer (0-based) written into the file with the environment's Gerber
    // export format; false when it was not written. Without a shell nothing is.
    virtual bool ExportGerberLayer(const std::string& path, int layer);
    // EXPORTNC's and EXPORTDRILL's GO: the NC layer (0-based) written as the request says; false
    // when it was not written. Without a shell it is written straight from the design.
    virtual bool ExportNcLayer(const CNcExportRequest& request, int layer);
    // EXPORTDPF's GO: the layer (0-based) and the rest of its composite group written into the
    // file as BARCO DPF; false when it was not written. Without a shell nothing is.
    virtual bool ExportDpfLayer(const std::string& path, int layer);
    // EXPORTDXF's GO: the design written with its DXF export settings, asking nothing; false when
    // a file was not written. Without a shell nothing is.
    virtual bool ExportDxf();
    // A keyword's file (an export, a plot, a report, a netlist, a saved log or stack-up) was not
    // written; a batch run then ends with the export code. The writes the shell makes note it
    // themselves. Without a shell nothing is kept.
    virtual void NoteWriteFailed();
    // The DRC block's LOADRULEFILE: the rule file read into the design's analysis setup; false when
    // it could not be read or holds no analysis settings. Without a shell nothing is read.
    virtual bool LoadDrcRuleFile(const std::string& path);

    // SAVEPASTELAYERREPORT and PRINTPASTELAYERREPORT share one settings record: their opener puts
    // it back to its defaults; a parameter line is taken by its keyword and arguments (the message
    // the macro stops with when refused, empty when taken); GO saves (print false) or prints the
    // report over the design's paste layers, true when done. Without a shell nothing is kept.
    virtual void ResetPasteReportSettings();
    virtual std::string SetPasteReportSetting(bool print, const std::string& keyword, std::string_view args);
    virtual bool RunPasteReport(bool print);

    // The clip and copy/move commands' settings, which those commands keep: CLIP's block starts
    // from inside and "Rectangular"; SetClipShape takes a shape name (case ignored) or a digit 0-3
    // and is false for anything else; the diameter in database units. The destination layers of
    // COPY and MOVE are 0-based. Without a shell nothing is stored.
    virtual void ResetClipSettings();
    virtual bool SetClipShape(const std::string& text);
    virtual void SetClipOutside(bool outside);
    virtual void SetClipDiameter(int diameter);
    virtual void ClearDestinationLayers();
    virtual void AddDestinationLayer(int layer);

    // ADDSLOT's SLOTWIDTH and SLOTDEPTH (database units, above 0): stored as Add Slot keeps its
    // settings, which it reads when a macro starts it. Without a shell nothing is stored.
    virtual void SetSlotSize(bool depth, int size);
    // CHANGETOOLS' TOTOOL (1-999): the tool Change NC Tool gives the items, kept where that command
    // keeps it. Without a shell nothing is stored.
    virtual void SetChangeToolsTool(int tool);
    // HILIDCODE's GO: highlights every item the current select filter accepts, after taking the
    // last such highlight away; the number found. Without a shell nothing is found.
    virtual int HighlightByDcode();
    // DCEXPAND's GO: the custom flashes of the current filter's D-codes on its layers exploded
    // (NC layers left alone); the number exploded. Without a shell nothing is.
    virtual int ExpandCustoms();
    // MILLPATHCOMPENSATION's DIRECTION text: the side the compensation command sets next.
    // Without a shell nothing is stored.
    virtual void SetMillCompensationSide(const std::string& text);
    // TEXT's SAVESETTINGS: the environment's text settings saved under the settings group
    // ("Add Text Settings" ...). Without a shell nothing is saved.
    virtual void SaveTextSettings(const std::string& group);
    // ADDRECTROUNDED's corner radius (database units) of the rectangles Add Rectangle adds next;
    // the command sets it back to 0 when it ends. Without a shell nothing is stored.
    virtual void SetRectangleCornerRadius(int radius);
    // One edit command's setting, stored where that command keeps it for its next start. Without
    // a shell nothing is stored.
    virtual void SetEditSetting(MacroEditSetting setting, int value);
    // MOVE's TOLAYER: the Move command's one destination layer (-1: each item stays on its own
    // layer). Without a shell nothing is stored.
    virtual void SetMoveDestination(int layer);
    virtual int MoveDestinationLayer();

    // Starts the interactive command of that number as a macro line starts it: its start
    // operation alone (no dialog, no select filter). False when nothing was started (no
    // design, or a number the shell does not start for macros); without a shell, nothing is.
    virtual bool StartInteractiveCommand(int command);
    // Hands the entries to the interactive command in progress in order, a point (from the
    // design's origin) as a click there and a key as its press, until the command ends; with no
    // entries the user works the command until it ends. Then the End key goes to the command
    // and the command is ended.
    virtual void FeedInteractiveCommand(const std::vector<tagMACROCOORD>& entries);

    // --- Dimensions and hole charts (ADDDIMENSION, ISDIMENSIONORDINATEBASESET, ADDHOLECHART)
    // The decimal digits (0-6) and the imperial or metric unit text Add Dimension writes its values
    // with, kept where that command keeps them. Without a shell nothing is stored.
    virtual void SetDimensionDigits(int digits);
    virtual void SetDimensionUnitText(bool metric, const std::string& text);
    // An ordinate base point exists (an ordinate dimension on the active drawing layer). Without a
    // shell there is none.
    virtual bool OrdinateBaseSet();
    // The design holds panel instances. Without a shell it does not.
    virtual bool IsPanelDesign();
    // A fresh hole chart's settings (the chart's own defaults, then the site's), its font the
    // hole-chart font. Without a shell the record's own defaults.
    virtual tagMACHOLECHART HoleChartDefaults();
    // The chart of the record placed at the point (absolute): mode 0 a live chart, 1 a flattened
    // one, 2 a panel chart. Nothing when no chart was added. Without a shell none is.
    virtual std::optional<tagMACHOLECHARTPLACED> AddHoleChart(const tagMACHOLECHART& chart, int mode,
                                                              const TPt<int>& at);
    // RUNUID family.
    // RUNUID 1006: the clip layer's data clipped to the polygons and polylines of the border layer
    // (0-based layers; inside unless outside; sizes in database units) in one undo step; false
    // with the reason in text (a layer check, no clip areas, a polygon-library failure). Without a
    // shell nothing is clipped.
    virtual bool ClipToBorderPolygons(bool outside, int size, int borderLayer, int clipLayer, int minSize,
                                      std::string& text);
    // ---- Settings recorder: what the CHANGETOOLS and TRANSCODE rows write back.
    // The tool Change NC Tool gives next (1 without a shell).
    virtual int ChangeToolsTool();
    // An edit command's setting as SetEditSetting numbers it (0 without a shell; the D-code 10).
    virtual int EditSetting(MacroEditSetting setting);
    // The clip settings CLIP's lines set: outside kept, the shape's number (0-3) and the diameter
    // (database units); without a shell the block's defaults.
    virtual bool ClipOutside();
    virtual int ClipShape();
    virtual int ClipDiameter();
    // DESTLAYERS' layers (0-based), in order; none without a shell.
    virtual std::vector<int> DestinationLayers();
    // The side the mill-path compensation command sets next: 0 none, 1 left, 2 right.
    virtual int MillCompensationSide();
};

void SetMacroShell(IMacroShell* shell);
IMacroShell& MacroShell();
