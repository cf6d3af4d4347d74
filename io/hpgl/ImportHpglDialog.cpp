/*
 * Moves the HPGL import settings between the environment and the dialog's fields. OnInitDialog
 * takes a copy and derives the texts, PenFieldLeft writes an edited pen text back to that copy,
 * and OnOK stores the copy. OnOK looks at the sizes, not the texts, so a pen edit counts only once
 * PenFieldLeft has run for it.
 */
#include "io/hpgl/ImportHpglDialog.h"

#include <charconv>
#include <cmath>

#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "platform/UiPort.h"

void CImportHPGLDlg::OnInitDialog()
{
    settings = GetDesignEnv().HpglIn;
    plotSizeIndex = settings.SmallPlotSize ? 0 : 1;
    rotate = settings.Rotate != 0;
    scaling = settings.HpglScaling != 0;
    for (std::size_t i = 0; i < penTexts.size(); ++i)
        penTexts[i] = FormatCoord(settings.PenSizes[i]);
}

void CImportHPGLDlg::PenFieldLeft(int pen)
{
    if (pen < 0 || pen >= 8)
        return;
    const auto i = static_cast<std::size_t>(pen);
    // A leading number as "%lf" reads it, whatever the locale.
    const std::string& t = penTexts[i];
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over;
    // text after the number is ignored, so " +12 mil" reads as 12.
    std::size_t from = t.find_first_not_of(" \t");
    if (from != std::string::npos && t[from] == '+')
        ++from;
    double v = 0.0;
    if (from == std::string::npos || std::from_chars(t.data() + from, t.data() + t.size(), v).ec != std::errc() ||
        !std::isfinite(v))
        v = 0.0;
    settings.PenSizes[i] = UserToDbUnits(v, GetDesignEnv().ViewMetric != 0);
    penTexts[i] = FormatCoord(settings.PenSizes[i]);
}

bool CImportHPGLDlg::OnOK()
{
    settings.SmallPlotSize = plotSizeIndex == 0 ? 1 : 0;
    settings.Rotate = rotate ? 1 : 0;
    settings.HpglScaling = scaling ? 1 : 0;
    bool invalid = false;
    for (int size : settings.PenSizes)
        invalid = invalid || size < 1;
    if (invalid) {
        if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", kInvalidPens) != IdYes)
            return false;
        const tagHPGLIN& env = GetDesignEnv().HpglIn;
        // After Yes, a pen without a size keeps the environment's.
        for (std::size_t i = 0; i < settings.PenSizes.size(); ++i)
            if (settings.PenSizes[i] <= 0)
                settings.PenSizes[i] = env.PenSizes[i];
    }
    GetDesignEnv().HpglIn = settings;
    return true;
}
