// The Gerber export: the file list the export dialog shows (one row a layer or a composite), the
// choices it writes back to the layers, and the export run that writes each chosen layer into the
// export folder through the Gerber writer. Headless: the dialog's view only shows the model.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "io/FormatOptions.h"

class CGerberExportFormatModel;
class CLayer;
class CLayerTable;
struct tagFILEFORMAT;

// The leftover of an export run that stopped half-way; the run keeps it aside, never deletes it.
constexpr const char* kExportBackupName = "__bxbkup.tmp";

// A file name reduced to a bare name that stays inside the folder it is joined to: no folder
// parts, no "." or "..", no control characters; empty when nothing is left.
std::string SafeBareFileName(std::string_view name);

// The file name offered for a layer: the export name it was given before, else its layer name
// without a tail of at most three characters after its last dot, with the default extension, else
// "Layer<n>" with the extension. "TOP.GB" gives "TOP.gbr"; "TOP.GBR" gives "TOP.GBR.gbr".
std::string DefaultExportFileName(const CLayer& layer, std::string_view defaultExtension);

// The export name a layer (by its id) was given (empty when none): a session value, offered again
// by the next export of the run.
std::string LayerExportFileName(uint32_t layerId);
void SetLayerExportFileName(uint32_t layerId, std::string_view name);

// Where the export of the marked layers writes the layer in the folder (before any rename asked).
std::string MarkedLayerExportPath(const CLayer& layer, const std::string& folder);

// "RS274X,2.4,Abs,Inch,Leading": dialect, digits, mode, units, zero suppression.
std::string FormatSummary(const tagFILEFORMAT& format);

// The icon of a composite's row, after the twenty layer-type icons.
constexpr int kCompositeRowIcon = 20;

// One row of the file list.
struct tagEXPORTROW {
    std::string file;  // the file column: one name, or (not RS-274-X) a name per sublayer, ", " apart
    std::string name;  // the layer name, or "<Composite-n>"
    std::vector<int> layers;  // 0-based layer numbers
    bool composite = false;
    bool checked = true;
    // The layer type's icon (LayerTypeIconIndex), or the composite icon.
    int icon = 19;

    // "4, 5, 6": the layer numbers, 1-based.
    std::string Numbers() const;
};

class CLayerTable;
// The checked rows' files: every layer's export mark cleared, then each layer of a checked row is
// marked and handed its file name (a row's names apply to its layers in turn).
void ForEachExportFile(CLayerTable& design, const std::vector<tagEXPORTROW>& rows,
                       const std::function<void(int layer, const std::string& file)>& use);

// The stored export folder ("Export Gerber" of section "Paths").
std::string ExportGerberFolder();

// The dialog's place on the screen and its three column widths, kept in section "Settings".
struct tagDIALOGPLACE {
    int left = 0, top = 0, width = 0, height = 0;
};
std::optional<tagDIALOGPLACE> LoadExportGerberPlace();
void SaveExportGerberPlace(const tagDIALOGPLACE& place);
// Three widths when the stored text holds them, else nothing.
std::optional<std::vector<int>> LoadExportGerberColumns();
void SaveExportGerberColumns(const std::vector<int>& widths);

class CExportGerberModel {
public:
    static constexpr const char* kCaption = "Export Gerber";

    CExportGerberModel(CLayerTable& design, tagFILEFORMAT& format);

    // The dialog opens: the folder (the current folder, also stored, when "Track Design" is on or
    // no export folder is stored yet; else the stored one) and the file list.
    void Open();
    const std::string& Folder() const { return m_folder; }
    // A folder chosen with "..." is stored at once; a typed one when OK is pressed.
    void ChooseFolder(const std::string& folder);
    void SetFolder(const std::string& folder) { m_folder = folder; }
    // "RS274X,2.4,Abs,Inch,Leading" of the export format.
    std::string Summary() const;

    // The rows of the design: NC layers and empty plain layers are left out; a composite is one
    // row whose sublayers share a file in RS-274-X and each get their own otherwise.
    void FillFileList();
    const std::vector<tagEXPORTROW>& Rows() const { return m_rows; }

    // The list handling of the dialog: a check state, a new file name, all rows (un)checked.
    void SetChecked(size_t row, bool checked);
    void SetFileName(size_t row, std::string_view name);
    // Checks or unchecks every row, in turn; the caption the button shows next.
    std::string ToggleAll();
    bool ListChanged() const { return m_changed; }

    // The data format was edited: the list is built again when the dialect moved to or from
    // RS-274-X and the design has a composite layer; true then, with the note shown first when the
    // user had changed the list.
    bool FormatChanged(int previousDialect);

    // "Data Format...": the format dialog over the export format with "All Selected" (show
    // returns false for Cancel). On OK the list follows the dialect (FormatChanged); true for OK.
    bool EditFormat(const std::function<bool(CGerberExportFormatModel&)>& show);

    // OK: the checked rows' layers are marked for export with their file names; the others not.
    void ApplyFileList();
    // The dialog's OK: the file list applied and the folder stored.
    void OnOK();

private:
    std::string FileNameOf(int layer) const;

    CLayerTable& m_design;
    tagFILEFORMAT& m_format;
    std::vector<tagEXPORTROW> m_rows;
    std::string m_folder;
    bool m_changed = false;
    bool m_allChecked = true;
};

// Writes every layer marked for export into the folder under its export file name. An existing
// file is replaced only after asking (Yes, Yes to All, No: every later layer through the save
// dialog, Cancel: stop); each file goes through an atomic write, so a failed write leaves the
// files before it written and its own file as it was. A leftover "__bxbkup.tmp" is moved aside
// under a unique name. The progress bar follows the layers; an exception ends the run with its
// message and keeps the file being written as it was. True when every marked layer was written.
bool ExportGerberLayers(CLayerTable& design, tagFILEFORMAT& format, const std::string& folder);
// The same for the given layers; those the run did not get to (it stopped, a write failed) are
// left in them. The design is only read.
bool ExportGerberLayers(const CLayerTable& design, tagFILEFORMAT& format, const std::string& folder,
                        std::set<int>& layers);

// The options of the writer "Gerber". Without them (or with neither run below) it writes the one
// layer of the request, with the later sublayers of its composite, to the request's path in the
// environment's Gerber export format.
class CGerberExportRequest final : public CFormatOptions {
public:
    tagFILEFORMAT* format = nullptr;  // the export format; null: the environment's
    // The export window's run: the request's layers written into the folder (the request's path
    // when empty) under the names the window gave them, existing files asked about
    // (ExportGerberLayers).
    bool windowRun = false;
    std::string folder;
    // The macro's block: one layer to the request's path with the sublayers of its composite as
    // the design has them marked.
    bool marksAsTheyAre = false;
    // The layers the write put into files: the caller's export marks of them are used up.
    mutable std::vector<int> written;
};

// File > Export > Gerber: the dialog over the design and the environment's Gerber export format
// (show returns false for Cancel); on OK the layers are marked. With export, the chosen layers are
// written into the chosen folder; without (the macro editor only captures the settings) nothing
// is written. False when cancelled or a layer was not written.
bool FileExportGerber(CLayerTable& design, const std::function<bool(CExportGerberModel&)>& show, bool exportFiles);
