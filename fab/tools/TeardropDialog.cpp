#include "fab/tools/TeardropDialog.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"

namespace {

constexpr double kPercentMax = 200.0;
constexpr double kMultipleMax = 10.0;
constexpr double kSpacingMax = 100000000.0;

bool Warn(const std::string& text)
{
    ShowMessage(MsgOk | MsgIconWarning, CTearDropDialog::kCaption, text);
    return false;
}

std::string Number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A number within the range, else the warning.
bool InRange(const std::string& text, double low, double high, double& out)
{
    if (!ParseNumber(text, out) || out < low || out > high)
        return Warn("Please enter a number between " + Number(low) + " and " + Number(high) + ".");
    return true;
}

bool ShortEnough(const std::string& text)
{
    if (text.size() > CTearDropDialog::kTextMax)
        return Warn("Enter no more than " + std::to_string(CTearDropDialog::kTextMax) + " characters.");
    return true;
}

}  // namespace

std::string TeardropDcodeText(const std::vector<bool>& dcodes)
{
    std::size_t on = 0;
    for (bool b : dcodes)
        on += b ? 1 : 0;
    if (on == dcodes.size())
        return "All";
    if (on == 0)
        return "None";
    std::string out;
    for (std::size_t d = 0; d < dcodes.size();) {
        if (!dcodes[d]) {
            ++d;
            continue;
        }
        std::size_t last = d;
        while (last + 1 < dcodes.size() && dcodes[last + 1])
            ++last;
        if (!out.empty())
            out += ", ";
        out += std::to_string(d);
        if (last > d)
            out += ":" + std::to_string(last);
        d = last + 1;
    }
    return out;
}

void TeardropDcodesFromText(const std::string& text, std::vector<bool>& dcodes)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const char first = i < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))) : '\0';
    dcodes.assign(kToolFilterDcodes, first == 'A');
    if (first == 'A' || first == 'N')
        return;
    const auto number = [&](long& out) {
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        out = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            out = std::min<long>(out * 10 + (text[i] - '0'), kToolFilterDcodes);
            ++i;
        }
        return true;
    };
    while (i < text.size()) {
        long a = 0;
        if (!number(a)) {
            ++i;
            continue;
        }
        long b = a;
        if (i < text.size() && (text[i] == ':' || text[i] == '-')) {
            ++i;
            if (!number(b))
                b = a;
        }
        if (b < a)
            std::swap(a, b);
        for (long d = a; d <= b && d < kToolFilterDcodes; ++d)
            dcodes[static_cast<std::size_t>(d)] = true;
    }
}

CTearDropDialog::CTearDropDialog(tagTEARDROP& settings, CLayerTable& table) : m_settings(settings), m_table(table) {}

void CTearDropDialog::Open()
{
    const bool metric = GetDesignEnv().ViewMetric != 0;
    reportFile = m_settings.ReportFile;
    layers = m_settings.Filter.Layers.empty() ? std::string("All")
                                              : LayerIndexListToText(m_settings.Filter.Layers, m_table.GetCount());
    dcodes = TeardropDcodeText(m_settings.Filter.Dcodes);
    percent = Number(m_settings.HostOffsetPercent * 100.0);
    lengthMultiple = Number(m_settings.TeeLength);
    widthMultiple = Number(m_settings.TeeWidth);
    padToTrace = Number(DbToUserUnits(m_settings.PadToTrace, metric));
    traceToTrace = Number(DbToUserUnits(m_settings.TraceToTrace, metric));
    window = (m_settings.Window & 0x1) != 0;
    deleteExisting = false;
}

std::vector<int> CTearDropDialog::LayerSelection() const { return LayerListFromText(layers, m_table, true, 0); }

void CTearDropDialog::LayersPicked(const std::vector<int>& picked)
{
    layers = picked.empty() ? std::string("All") : LayerIndexListToText(picked, m_table.GetCount());
}

bool CTearDropDialog::Accept()
{
    if (!ShortEnough(reportFile) || !ShortEnough(layers) || !ShortEnough(dcodes))
        return false;
    double p = 0, lm = 0, wm = 0, pt = 0, tt = 0;
    if (!InRange(percent, 0, kPercentMax, p) || !InRange(lengthMultiple, 0, kMultipleMax, lm) ||
        !InRange(widthMultiple, 0, kMultipleMax, wm) || !InRange(padToTrace, 0, kSpacingMax, pt) ||
        !InRange(traceToTrace, 0, kSpacingMax, tt))
        return false;
    const bool metric = GetDesignEnv().ViewMetric != 0;
    m_settings.ReportFile = reportFile;
    m_settings.ReportConfirmed = true;
    m_settings.HostOffsetPercent = p / 100.0;
    m_settings.TeeLength = lm;
    m_settings.TeeWidth = wm;
    m_settings.PadToTrace = UserToDbUnits(pt, metric);
    m_settings.TraceToTrace = UserToDbUnits(tt, metric);
    m_settings.Window = window ? (m_settings.Window | 0x1) : (m_settings.Window & ~0x1);
    m_settings.DeleteExisting = deleteExisting ? 1 : 0;
    m_settings.Append = 0;
    TeardropDcodesFromText(dcodes, m_settings.Filter.Dcodes);
    const std::vector<int> chosen = LayerListFromText(layers, m_table, false, 0);
    // "All" is kept as the empty list: every eligible layer, also those added later.
    if (chosen.size() == static_cast<std::size_t>(m_table.GetCount()))
        m_settings.Filter.Layers.clear();
    else
        m_settings.Filter.Layers = chosen;
    return true;
}
