// The models of the "Export HPGL" and "Export PostScript" dialogs: a working copy of the plot
// settings, copied back to the design only on OK; and the two commands that run them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "io/FormatWriter.h"
#include "io/export/plot/PlotSpread.h"

class CLayerTable;

class CPlotDialogModel {
public:
    // kind: kPlotHpgl or kPlotPostScript.
    CPlotDialogModel(tagDESIGNENV& env, int kind);

    tagPLOT work;
    bool batch = false;  // one file per layer; not saved

    int Mode() const { return static_cast<int>(work.Options & 0x3u); }
    void SetMode(int mode);
    bool LargeMedia() const { return (work.Options & 0x4u) != 0; }
    void SetLargeMedia(bool on);
    bool Spread() const { return (work.Options & 0x20u) != 0; }
    void SetSpread(bool on);
    bool GreyScale() const { return (work.Options & 0x10u) != 0; }
    // Grey scale plots filled.
    void SetGreyScale(bool on);
    bool AddBorder() const { return (work.Border & 1) != 0; }
    // The border pen (HP-GL): at least 1 once the dialog has opened.
    int BorderPen() const { return work.Border >> 1; }
    void SetBorder(bool add, int pen);
    // PostScript's "Fit to page": the scale becomes 0, computed by the plot.
    void SetFitToPage(bool on);

    // OK: unless batch mode is on, an existing output file is replaced only after asking (the
    // Save dialog may give another path); false keeps the dialog open. On true the working copy
    // is the design's.
    bool Apply();

private:
    tagDESIGNENV& m_env;
    int m_kind;
};

// The dialogs' field texts: lengths in the design's display units, the scale with the design's
// number of decimals. A text that is no number reads as 0, as the C library reads it.
std::string PlotLengthText(int value);
int PlotLengthFromText(const std::string& text);
std::string PlotScaleText(double scale);
double PlotScaleFromText(const std::string& text);
// Leaving a length or scale field: the text read again and rewritten rounded to 4 decimals; a
// text that is no number stays as typed.
std::string NormalizePlotLength(const std::string& text);

// "HPGL Pen Setup": the flash and draw pens of every non-empty layer, the pen width (a length) and
// the pen speed of a plot record, edited in a copy that OK writes back.
class CHpglPenSetupModel {
public:
    CHpglPenSetupModel(CLayerTable& design, tagPLOT& plot);

    // The listed layers (0-based numbers) and their lines " L%-2d:%-12s  F%-2d  D%-2d" (a width
    // of 3 from 100 layers on).
    const std::vector<int>& Layers() const { return m_layers; }
    std::string Line(size_t row) const;
    // Chooses the layer by its number counted from 1; refused (false) unless it is listed.
    bool SelectLayer(int number);
    int Selected() const { return m_selected; }
    int FlashPen() const;
    int DrawPen() const;
    void SetPens(int flashPen, int drawPen);

    int penWidth = 0;  // database units
    int penSpeed = 0;

    // OK: the copy into the caller's record.
    void Apply();

private:
    CLayerTable& m_design;
    tagPLOT& m_plot;
    std::vector<tagPLOTPEN> m_pens;
    std::vector<int> m_layers;
    int m_selected = -1;
};

// How a plot command has its files written: the request to the writer of its kind (the program's
// commands: through its format registry). None: the plot runs write them themselves
// (WritePlotFiles, HpglPlot.h).
using PlotFilesWrite = std::function<bool(const WriteRequest& request)>;

// File > Export > HPGL and PostScript: the dialog (show returns false for Cancel), then the plot
// of every visible layer, or one file per layer in batch mode. Capturing settings for the macro
// editor only shows the dialog. With "Interactive" on, HPGL opens the spread window instead
// (none given: cancelled), which keeps the arrangement on OK and Plot and plots on Plot.
// True when a plot was written.
bool ExportHpglCommand(CLayerTable& design, const std::function<bool(CPlotDialogModel&)>& show, bool captureOnly,
                       const std::function<PlotSpreadEnd(CPlotSpreadModel&)>& spread = {},
                       const PlotFilesWrite& write = {});
bool ExportPostScriptCommand(CLayerTable& design, const std::function<bool(CPlotDialogModel&)>& show, bool captureOnly,
                             const PlotFilesWrite& write = {});
