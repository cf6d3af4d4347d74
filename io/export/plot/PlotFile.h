// The frame around every plot file: the file is written to a temporary file beside the target and
// renamed over it only when the whole plot was stored, under the abort check, a progress bar, the
// prompt line and the standard catch. An old file survives any failure.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "appsvc/StatusServices.h"
#include "io/export/plot/HpglWriter.h"

class CAtomicFile;

// A plot sink over an atomic file.
class CAtomicPlotSink : public IPlotSink {
public:
    explicit CAtomicPlotSink(CAtomicFile& file) : m_file(file) {}
    bool Put(std::string_view text) override;

private:
    CAtomicFile& m_file;
};

// How a target that cannot be opened is told: an error line in the log list (HP-GL), or the
// warning box of the standard catch (PostScript).
enum class PlotOpenFailure { LogLine, WarningBox };

// Writes one plot file. The prompt names the command on the prompt line; write fills the sink and
// throws the abort exception to stop. True when the file was written and renamed over the target.
bool WritePlotFile(const std::string& outFile, const char* prompt, PlotOpenFailure openFailure,
                   const std::function<void(IPlotSink& sink, ProgressHandle progress)>& write);

class CLayer;

// A layer read with step and repeat is plotted once for every image, X varying fastest (up to
// 1,000 images a side): `origin` is moved to each image's place for `plotImage` and put back.
// A layer without images is plotted once where it is.
void PlotEveryPanelImage(const CLayer& layer, TPt<int>& origin, const std::function<void()>& plotImage);
