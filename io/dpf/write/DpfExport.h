// BARCO DPF files for photoplotters and AOI machines: one layer, or one composite group written
// sublayer after sublayer, in millimetres; every aperture the layer uses is defined first, then
// its flashes, draws, arcs and filled contours follow. Lines end with CR LF.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "io/FormatOptions.h"
#include "io/gerber/GerberExport.h"

class CAperture;
class CDbItem;
class CLayer;
class CLayerTable;
class CPolygon;
class IFormatWriter;
class IPlotSink;
struct tagADPRIM;

// One planned output file: a 0-based layer and its file name (a bare name lies in the export folder).
struct tagEXPORTDPFFILE {
    int layer = 0;
    std::string file;
};

// Database units as millimetres through FormatReal: 2,540,000 gives "25.4", -150 "-0.0015".
std::string DpfNumber(int64_t value);

// The centre of an arc moved so that it agrees with the end points as the file holds them
// (six decimals of a millimetre); unchanged when no circle fits the rounded ends.
TPt<int> AdjustArcCentre(const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre, bool clockwise);

// The aperture-list file last exported in this run (its file part); empty before the first.
std::string DpfApertureListName();

class CDpfWriter {
public:
    // The path names the file in messages; the clock gives the header's date.
    CDpfWriter(IPlotSink& sink, const CLayerTable& design, std::string path, std::time_t now);

    // One layer and the rest of its composite group. 1 when written, 0 when the user aborted.
    // Throws CCommandAbortException when a write fails or no free D-code is left.
    int WriteLayer(int layer, bool first = true);
    // The layers whose items went into the file, in that order (a composite group's sublayers).
    const std::vector<int>& Written() const { return m_written; }

private:
    void Put(std::string_view text);
    void Line(const char* format, ...);
    void WriteHeader(const CLayer& layer);
    void WriteApertures(const CLayer& layer, int polarity);
    void WriteApertureDef(CAperture& ap, int dcode, int polarity, bool alternate);
    bool WriteThermal(CAperture& ap, int dcode, const std::string& pol);
    void WriteBlock(CAperture& ap);
    void WritePrimitives(const tagADPRIM* head);
    void WriteLinePrimitive(int code, double w, double x1, double y1, double x2, double y2, const std::string& prim);
    int WriteItems(const CLayer& layer, int polarity);
    void WriteItem(CDbItem& item, int polarity, bool fromText);
    void WritePath(const CPolygon& polygon);
    void MarkApertures(const CLayer& layer, bool dark);
    int AllocateDcode();
    std::string Point(const TPt<int>& p) const;  // "x,y" with the origin offset

    IPlotSink& m_sink;
    const CLayerTable& m_design;
    // The design of the layer being written, whose apertures stroke its texts.
    const CLayerTable* m_textTable = nullptr;
    std::vector<int> m_written;
    std::string m_path;
    std::time_t m_now;
    TPt<int> m_offset;
    std::vector<uint8_t> m_reserved;  // by D-code, for one file
    std::vector<uint8_t> m_used;  // by D-code, for one layer
    std::vector<int> m_alternate;  // by D-code: the clear (or dark) twin, 0 none
    int m_contourDcode = -1;
    int m_current = -1;
    int m_depth = 0;
};

// The macro step: the layer written into the file at the path (kept as it was when anything
// fails). 0 when the file could not be written or the user aborted, else 1. The layers it went
// through are added to done.
int WriteDpfLayer(const CLayerTable& design, const std::string& path, int layer, std::vector<int>& done);
// The same, the export marks of those layers cleared afterwards.
int ExportDpfLayer(CLayerTable& design, const std::string& path, int layer);

// The dialog's list written into the folder: existing files are replaced only after asking (Yes,
// Yes to All, No: the save dialog for this one, Cancel: stop). Only entries of marked layers are
// written, each layer once (a composite group's file holds its sublayers). Each file is written
// atomically; the first failure is reported and ends the run. True when every entry was written.
// The layers it went through are added to done.
bool WriteDpfFiles(const CLayerTable& design, const std::vector<tagEXPORTDPFFILE>& list, const std::string& folder,
                   std::vector<int>& done);
// The same, the export marks of those layers cleared afterwards.
bool ExportDpfFiles(CLayerTable& design, const std::vector<tagEXPORTDPFFILE>& list, const std::string& folder);

// Clears the export marks of the layers an export went through.
void ClearDpfExportMarks(CLayerTable& design, const std::vector<int>& done);

// What a write through the writer "BARCO DPF" asks beyond the request: the dialog's list, written
// into the folder that is the request's path (WriteDpfFiles). Without one (or without options) the
// request's first layer (none: the active one) goes into the file at its path. The layers the
// write went through come back in done, for the caller to clear their export marks.
class CDpfWriteOptions final : public CFormatOptions {
public:
    std::vector<tagEXPORTDPFFILE> list;
    mutable std::vector<int> done;
};

// The writer "BARCO DPF".
std::unique_ptr<IFormatWriter> MakeDpfFormatWriter();

// The stored export folder ("Export BARCO" of section "Paths").
std::string ExportBarcoFolder();

// The name a layer's file is offered under: its source file's name without the text from its last
// dot, else its name (cut at a last dot followed by at most two characters), else "Layer<n>",
// with ".dpf" added; always a bare safe name.
std::string DefaultDpfFileName(const CLayer& layer);

// The export dialog's model: the folder, one row a layer or composite group, the choices applied.
class CExportDpfDialog {
public:
    static constexpr const char* kCaption = "Export BARCO";
    static constexpr const char* kFormatText = "BARCO Dpf";

    explicit CExportDpfDialog(CLayerTable& design);

    // The folder (the current one, also stored, with "Track Design" on or none stored) and the rows.
    void Open();
    const std::string& Folder() const { return m_folder; }
    void SetFolder(const std::string& folder) { m_folder = folder; }
    // A folder chosen with "..." is stored at once.
    void ChooseFolder(const std::string& folder);

    void FillFileList();
    const std::vector<tagEXPORTROW>& Rows() const { return m_rows; }
    void SetChecked(size_t row, bool checked);
    // An edit that ends with text renames the row's file.
    void SetFileName(size_t row, std::string_view name);
    // Unchecks, then checks, every row in turn; the caption the button shows next.
    std::string ToggleAll();

    // OK: the export list and the layers' export marks from the checked rows; the folder stored.
    void ApplyFileList();
    void OnOK();
    const std::vector<tagEXPORTDPFFILE>& ExportList() const { return m_list; }

    // The window's place and column widths (section "Settings").
    static std::optional<tagDIALOGPLACE> LoadPlace();
    static void SavePlace(const tagDIALOGPLACE& place);
    static std::optional<std::vector<int>> LoadColumns();
    static void SaveColumns(const std::vector<int>& widths);

private:
    CLayerTable& m_design;
    std::vector<tagEXPORTROW> m_rows;
    std::vector<tagEXPORTDPFFILE> m_list;
    std::string m_folder;
    bool m_allChecked = true;
};

// File > Export > BARCO DPF: the dialog (show returns false for Cancel); with exportFiles the
// chosen layers are written. False when cancelled or a file was not written.
bool FileExportBarcoDpf(CLayerTable& design, const std::function<bool(CExportDpfDialog&)>& show, bool exportFiles);
