/*
 * Edits plot settings in working copies, then runs the plots they describe. Both export commands
 * pass through RunPlotCommand: it builds the dialog model, lets the caller's show function run it,
 * then reads the settings back from the design environment, which holds the edits only if Apply
 * was called on the model. HP-GL may go through the spread window; otherwise one file is written,
 * or one per layer in batch mode. CHpglPenSetupModel likewise edits a copy of a plot record's pens
 * until its own Apply.
 */
#include "io/export/plot/PlotDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "io/FormatOptions.h"
#include "io/FormatWriter.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/PsPlot.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"

CPlotDialogModel::CPlotDialogModel(tagDESIGNENV& env, int kind) : m_env(env), m_kind(kind)
{
    work = env.Plots[static_cast<size_t>(kind)];
    // Border packs two values: bit 0 is the add flag, the bits above it hold the pen. A value of 0
    // or 1 has pen 0, so pen 1 is put in and the flag kept: 1 becomes 3, 0 becomes 2.
    if (kind == kPlotHpgl && work.Border < 2)
        work.Border = (work.Border & 1) | (1 << 1);
    if (kind == kPlotPostScript && GreyScale())
        work.Options |= 1u;
}

void CPlotDialogModel::SetMode(int mode)
{
    work.Options = (work.Options & ~0x3u) | (static_cast<unsigned>(mode) & 0x3u);
}

void CPlotDialogModel::SetLargeMedia(bool on) { work.Options = on ? (work.Options | 0x4u) : (work.Options & ~0x4u); }

void CPlotDialogModel::SetSpread(bool on) { work.Options = on ? (work.Options | 0x20u) : (work.Options & ~0x20u); }

void CPlotDialogModel::SetGreyScale(bool on)
{
    // Switching on also sets bit 0 of the mode; switching off clears the grey flag alone and
    // leaves the mode as it is.
    work.Options = on ? (work.Options | 0x10u | 1u) : (work.Options & ~0x10u);
}

// A negative pen counts as 0; adding the border with pen 3 gives 1 + 2 * 3 = 7.
void CPlotDialogModel::SetBorder(bool add, int pen) { work.Border = (add ? 1 : 0) + 2 * std::max(pen, 0); }

void CPlotDialogModel::SetFitToPage(bool on)
{
    // Scale 0 is itself the mark for fitting, so switching off leaves it to the caller to set a
    // scale.
    if (on)
        work.Scale = 0;
}

bool CPlotDialogModel::Apply()
{
    if (!batch && !work.OutFile.empty()) {
        std::error_code ec;
        // With the error_code overload a failed check does not throw but reads as not existing,
        // and no question is asked.
        if (std::filesystem::exists(ToDiskPath(work.OutFile), ec)) {
            const bool ps = m_kind == kPlotPostScript;
            const std::string extensions = m_env.Extensions.Lists[static_cast<size_t>(ps ? kExtPostScript : kExtHpgl)];
            const std::optional<std::string> chosen =
                ConfirmReplaceFile(work.OutFile, ps ? FileFilters().PostScript : FileFilters().Hpgl, extensions);
            if (!chosen)
                return false;
            work.OutFile = *chosen;
        }
    }
    m_env.Plots[static_cast<size_t>(m_kind)] = work;
    return true;
}

std::string PlotLengthText(int value) { return FormatCoord(value); }

int PlotLengthFromText(const std::string& text)
{
    return UserToDbUnits(std::strtod(text.c_str(), nullptr), GetDesignEnv().ViewMetric != 0);
}

std::string PlotScaleText(double scale)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*lf", std::clamp(GetDesignEnv().Precision, 0, 9), scale);
    return text;
}

double PlotScaleFromText(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string NormalizePlotLength(const std::string& text)
{
    std::string edited = text;
    NormalizeLengthEdit(edited, kEditKillFocus, 4);
    return edited;
}

CHpglPenSetupModel::CHpglPenSetupModel(CLayerTable& design, tagPLOT& plot)
    : m_design(design), m_plot(plot), m_pens(plot.Pens)
{
    // Holds one pen record per layer of the design, so that a layer number indexes m_pens
    // directly; added records get default values. m_selected stays -1 or a listed layer, which the
    // pen accessors rely on.
    m_pens.resize(static_cast<size_t>(std::max(design.GetCount(), 0)));
    for (int n = 0; n < design.GetCount(); ++n)
        if (CLayer* layer = design.GetLayer(n); layer && !layer->IsEmpty(true))
            m_layers.push_back(n);
    penWidth = plot.PenWidth;
    penSpeed = plot.PenSpeed;
    if (!m_layers.empty())
        m_selected = m_layers.front();
}

std::string CHpglPenSetupModel::Line(size_t row) const
{
    if (row >= m_layers.size())
        return {};
    const int n = m_layers[row];
    const int width = m_design.GetCount() >= 100 ? 3 : 2;
    char format[48];
    // Builds the line's format first: %% survives as %, while %d becomes the width. With 120
    // layers the result starts with " L%-3d:".
    std::snprintf(format, sizeof format, " L%%-%dd:%%-12s  F%%-2d  D%%-2d", width);
    const CLayer* layer = m_design.GetLayer(n);
    const char* name = layer && layer->GetName() ? layer->GetName() : "";
    const tagPLOTPEN& pen = m_pens[static_cast<size_t>(n)];
    char text[128];
    std::snprintf(text, sizeof text, format, n + 1, name, pen.Pen, pen.Speed);
    return text;
}

bool CHpglPenSetupModel::SelectLayer(int number)
{
    if (std::find(m_layers.begin(), m_layers.end(), number - 1) == m_layers.end())
        return false;
    m_selected = number - 1;
    return true;
}

int CHpglPenSetupModel::FlashPen() const { return m_selected >= 0 ? m_pens[static_cast<size_t>(m_selected)].Pen : 0; }

// The record's Speed member carries the draw pen here; the plot's pen speed is the separate
// penSpeed.
int CHpglPenSetupModel::DrawPen() const { return m_selected >= 0 ? m_pens[static_cast<size_t>(m_selected)].Speed : 0; }

void CHpglPenSetupModel::SetPens(int flashPen, int drawPen)
{
    if (m_selected < 0)
        return;
    m_pens[static_cast<size_t>(m_selected)] = tagPLOTPEN{flashPen, drawPen};
}

void CHpglPenSetupModel::Apply()
{
    m_plot.Pens = m_pens;
    m_plot.PenWidth = penWidth;
    m_plot.PenSpeed = penSpeed;
}

namespace {

bool RunPlotCommand(CLayerTable& design, int kind, const std::function<bool(CPlotDialogModel&)>& show, bool captureOnly,
                    const std::function<PlotSpreadEnd(CPlotSpreadModel&)>& spread, const PlotFilesWrite& write)
{
    // The plot files of the kind, a person waiting.
    const auto plot = [&](const std::string& path, const CFormatOptions* options) {
        const WriteRequest request{path, {}, options, true};
        return write ? write(request) : WritePlotFiles(design, kind == kPlotPostScript, request);
    };
    tagDESIGNENV& env = GetDesignEnv();
    CPlotDialogModel model(env, kind);
    if (!show || !show(model))
        return false;
    // Checked after the dialog, so settings applied there are kept although nothing is plotted.
    if (captureOnly)
        return false;
    tagPLOT& settings = env.Plots[static_cast<size_t>(kind)];
    // Tested before batch, so an HP-GL run with the spread window ignores batch mode.
    if (kind == kPlotHpgl && model.Spread()) {
        if (!spread)
            return false;
        CPlotSpreadModel layout(design, settings);
        layout.LayoutLayers(false);
        const PlotSpreadEnd end = spread(layout);
        if (end == PlotSpreadEnd::Cancel)
            return false;
        layout.KeepLayout();
        return end == PlotSpreadEnd::Plot && plot(settings.OutFile, nullptr);
    }
    if (model.batch) {
        CPlotWriteOptions options;
        options.eachLayer = true;
        // The return value is dropped and options.files decides, so a run that wrote some layers
        // and failed on others still counts as a plot.
        plot(settings.OutFile.empty() ? CPlotWriteOptions::kNoBase : settings.OutFile, &options);
        return options.files > 0;
    }
    return plot(settings.OutFile, nullptr);
}

}  // namespace

bool ExportHpglCommand(CLayerTable& design, const std::function<bool(CPlotDialogModel&)>& show, bool captureOnly,
                       const std::function<PlotSpreadEnd(CPlotSpreadModel&)>& spread, const PlotFilesWrite& write)
{
    return RunPlotCommand(design, kPlotHpgl, show, captureOnly, spread, write);
}

bool ExportPostScriptCommand(CLayerTable& design, const std::function<bool(CPlotDialogModel&)>& show, bool captureOnly,
                             const PlotFilesWrite& write)
{
    // The empty spread function is never called, since the spread branch requires HP-GL.
    return RunPlotCommand(design, kPlotPostScript, show, captureOnly, {}, write);
}
