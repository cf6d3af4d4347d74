/*
 * Turns database lengths, doubles, free text and layer numbers into the strings a GenCAD file
 * holds. Numbers go through std::to_chars, so the locale cannot change the decimal point. Nothing
 * is kept between calls: a numbered layer name is counted afresh from the table's order and
 * contents.
 */
#include "io/gencad/write/GenCADNames.h"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "io/export/ExportText.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

std::string FormatInch(long long v)
{
    // 2540000 units make an inch: 1270000 gives 0.5, "0.500000" before the cut.
    const double inches = static_cast<double>(v) / 2540000.0;
    char buffer[64];
    // The largest 64-bit length has 13 digits before the point, so the buffer suffices.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, inches, std::chars_format::fixed, 6);
    return CutFractionZeros(std::string(buffer, r.ec == std::errc() ? r.ptr : buffer));
}

std::string FormatInchPoint(long long x, long long y) { return FormatInch(x) + " " + FormatInch(y); }

std::string FormatG(double v)
{
    char buffer[64];
    // Six significant digits: 123.4567 becomes "123.457", 1000000 becomes "1e+06".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    return std::string(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

namespace {

bool CountsAsInner(int type) { return type == LT_INNER || type == LT_PLANE_NEG || type == LT_PLANE_POS; }

// The border takes a number only while it gets a name itself; otherwise the LAYER numbers would
// have a gap.
bool CountsAsOther(int type, bool boardFromBorder)
{
    return (type >= 12 && type <= 19) || type > LT_EXTERNAL_NET || (type == LT_BORDER && !boardFromBorder);
}

}  // namespace

std::string MakeGenCADName(std::string_view text) { return MakeLetterFirstName(text); }

std::string GenCADLayerName(const CLayerTable& table, int n, bool boardFromBorder)
{
    if (!table.IsValidLayer(n, false))
        return {};
    const CLayer* layer = table.GetLayer(n);
    switch (layer->Type) {
    case LT_TOP: return "TOP";
    case LT_BOTTOM: return "BOTTOM";
    case LT_SILK_TOP: return "SILKSCREEN_TOP";
    case LT_SILK_BOT: return "SILKSCREEN_BOTTOM";
    case LT_MASK_TOP: return "SOLDERMASK_TOP";
    case LT_MASK_BOT: return "SOLDERMASK_BOTTOM";
    case LT_PASTE_TOP: return "SOLDERPASTE_TOP";
    case LT_PASTE_BOT: return "SOLDERPASTE_BOTTOM";
    case LT_EXTERNAL_NET: return {};
    default: break;
    }
    if (layer->Type == LT_BORDER && boardFromBorder)
        return {};
    int inner = 1, other = 1;
    // Only non-empty layers before n advance the counters: with top, inner, negative plane, the
    // plane at n = 2 finds one inner before it and becomes INNER2.
    for (int i = 0; i < n; ++i) {
        const CLayer* before = table.GetLayer(i);
        if (!before || before->IsEmpty(true))
            continue;
        if (CountsAsInner(before->Type))
            ++inner;
        else if (CountsAsOther(before->Type, boardFromBorder))
            ++other;
    }
    char buffer[32];
    if (CountsAsInner(layer->Type))
        std::snprintf(buffer, sizeof buffer, "INNER%d", inner);
    else
        std::snprintf(buffer, sizeof buffer, "LAYER%d", other);
    return buffer;
}
