// The Gerber export: the file list the export dialog shows (one row a layer or a composite), the
// choices it writes back to the layers, and the export run that writes each chosen layer into the
// export folder through the Gerber writer. Headless: the dialog's view only shows the model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// "RS274X,2.4,Abs,Inch,Leading": dialect, digits, mode, units, zero suppression.
std::string FormatSummary(const tagFILEFORMAT& format);

// One row of the file list.
struct tagEXPORTROW {
    std::string file;  // the file column: one name, or (not RS-274-X) a name per sublayer, ", " apart
    std::string name;  // the layer name, or "<Composite-n>"
    std::vector<int> layers;  // 0-based layer numbers
    bool composite = false;
    bool checked = true;

    // "4, 5, 6": the layer numbers, 1-based.
    std::string Numbers() const;
};

class CExportGerberModel {
public:
    CExportGerberModel(CLayerTable& design, tagFILEFORMAT& format);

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

    // OK: the checked rows' layers are marked for export with their file names; the others not.
    void ApplyFileList();

private:
    std::string FileNameOf(int layer) const;

    CLayerTable& m_design;
    tagFILEFORMAT& m_format;
    std::vector<tagEXPORTROW> m_rows;
    bool m_changed = false;
    bool m_allChecked = true;
};

// Writes every layer marked for export into the folder under its export file name. An existing
// file is replaced only after asking (Yes, Yes to All, No: every later layer through the save
// dialog, Cancel: stop); each file goes through an atomic write, so a failed write leaves the
// files before it written and its own file as it was. A leftover "__bxbkup.tmp" is moved aside
// under a unique name. True when every marked layer was written.
bool ExportGerberLayers(CLayerTable& design, tagFILEFORMAT& format, const std::string& folder);
