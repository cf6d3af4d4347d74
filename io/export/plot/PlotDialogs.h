// The models of the "Export HPGL" and "Export PostScript" dialogs: a working copy of the plot
// settings, copied back to the design only on OK; and the two commands that run them.
#pragma once

#include <functional>
#include <string>

#include "appsvc/Env.h"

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

// File > Export > HPGL and PostScript: the dialog (show returns false for Cancel), then the plot
// of every visible layer, or one file per layer in batch mode. Capturing settings for the macro
// editor only shows the dialog. True when a plot was written.
bool ExportHpglCommand(CLayerTable& design, const std::function<bool(CPlotDialogModel&)>& show, bool captureOnly);
bool ExportPostScriptCommand(CLayerTable& design, const std::function<bool(CPlotDialogModel&)>& show, bool captureOnly);
