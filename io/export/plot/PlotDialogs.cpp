#include "io/export/plot/PlotDialogs.h"

#include <filesystem>
#include <optional>

#include "appsvc/Messages.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/PsPlot.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"

CPlotDialogModel::CPlotDialogModel(tagDESIGNENV& env, int kind) : m_env(env), m_kind(kind)
{
    work = env.Plots[static_cast<size_t>(kind)];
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
    work.Options = on ? (work.Options | 0x10u | 1u) : (work.Options & ~0x10u);
}

void CPlotDialogModel::SetBorder(bool add, int pen) { work.Border = (add ? 1 : 0) + 2 * std::max(pen, 0); }

void CPlotDialogModel::SetFitToPage(bool on)
{
    if (on)
        work.Scale = 0;
}

bool CPlotDialogModel::Apply()
{
    if (!batch && !work.OutFile.empty()) {
        std::error_code ec;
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

namespace {

bool RunPlotCommand(CLayerTable& design, int kind, const std::function<bool(CPlotDialogModel&)>& show, bool captureOnly)
{
    tagDESIGNENV& env = GetDesignEnv();
    CPlotDialogModel model(env, kind);
    if (!show || !show(model))
        return false;
    if (captureOnly)
        return false;
    tagPLOT& settings = env.Plots[static_cast<size_t>(kind)];
    if (model.batch)
        return PlotEachLayerToFile(design, kind == kPlotPostScript ? 2 : 1) > 0;
    return kind == kPlotPostScript ? PlotPostScript(design, settings) : HpglPlot(design, settings);
}

}  // namespace

bool ExportHpglCommand(CLayerTable& design, const std::function<bool(CPlotDialogModel&)>& show, bool captureOnly)
{
    return RunPlotCommand(design, kPlotHpgl, show, captureOnly);
}

bool ExportPostScriptCommand(CLayerTable& design, const std::function<bool(CPlotDialogModel&)>& show, bool captureOnly)
{
    return RunPlotCommand(design, kPlotPostScript, show, captureOnly);
}
