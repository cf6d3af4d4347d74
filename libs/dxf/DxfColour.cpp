/*
 * Converts between AutoCAD colour index numbers and RGB values, and finds the nearest entry of a
 * colour table. An index's colour is computed by adding weighted base colours rather than looked
 * up in a full table, and the reverse conversions scan for the candidate of highest similarity. No
 * state is kept between calls.
 */
#include "libs/dxf/DxfColour.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr DxfColour kBase[7] = {DxfRgb(255, 0, 0),   DxfRgb(255, 255, 0), DxfRgb(0, 255, 0),    DxfRgb(0, 255, 255),
                                DxfRgb(0, 0, 255),   DxfRgb(255, 0, 255), DxfRgb(255, 255, 255)};
constexpr DxfColour kBlack = 0;

int Channel(DxfColour c, int n)
{
    return static_cast<int>((c >> (8 * n)) & 0xFF);
}

}  // namespace

DxfColour BlendColour(DxfColour base, DxfColour added, double percent)
{
    int out[3];
    for (int n = 0; n < 3; ++n) {
        const double v = Channel(added, n) * percent / 100 + Channel(base, n);
        out[n] = static_cast<int>(std::min(255.0, v));
    }
    return DxfRgb(out[0], out[1], out[2]);
}

// Weighs the channel differences, green most and blue least, so unequal colours score at most 255.
// An exact match gives 1000, which lets the searches stop early.
double ColourSimilarity(DxfColour a, DxfColour b)
{
    if (a == b)
        return 1000;
    return 0.59 * (255 - std::abs(Channel(a, 1) - Channel(b, 1))) + 0.3 * (255 - std::abs(Channel(a, 0) - Channel(b, 0))) +
           0.11 * (255 - std::abs(Channel(a, 2) - Channel(b, 2)));
}

DxfColour AciToRgb(int aci)
{
    const int index = std::clamp(aci, 0, 255);
    if (index <= 7)
        return kBase[std::max(index, 1) - 1];
    if (index == 8)
        return DxfRgb(128, 128, 128);
    if (index == 9)
        return DxfRgb(192, 192, 192);
    if (index >= 250)
        return BlendColour(kBlack, kBase[6], std::max((index - 250) / 5.0, 0.1) * 100);
    // Indices 10 to 249 form six hue spans of 40, each running in steps of 25 percent from one
    // base colour towards the next; magenta wraps back to red. Index 30 gives c 0, t 3, d 50 and e
    // 50: half red plus half yellow, (254, 127, 0).
    const int c = (index - 10) / 40;
    const DxfColour first = kBase[c];
    const DxfColour next = c == 5 ? kBase[0] : kBase[c + 1];
    const int t = index / 10;
    double d = 100 - (t - 4 * c - 1) * 25.0;
    double e = 100 - d;
    const int s = (index % 10) / 2;
    DxfColour start = kBlack;
    if (s > 0) {
        const double g = std::max(1 - 0.25 * s, 0.1);
        d *= g;
        e *= g;
        // Odd indices start from a grey half as bright as the strongest channel, which makes them
        // paler.
        if (index % 2 == 1) {
            const DxfColour mix = BlendColour(BlendColour(kBlack, first, d), next, e);
            const int m = std::max({Channel(mix, 0), Channel(mix, 1), Channel(mix, 2)});
            start = BlendColour(kBlack, DxfRgb(m, m, m), 50);
        }
    }
    return BlendColour(BlendColour(start, first, d), next, e);
}

int RgbToAci(DxfColour colour)
{
    int best = 1;
    double bestSimilarity = -1;
    for (int i = 1; i <= 255; ++i) {
        const double s = ColourSimilarity(AciToRgb(i), colour);
        if (s > bestSimilarity) {
            best = i;
            bestSimilarity = s;
        }
        if (s == 1000)
            break;
    }
    return best;
}

int AciToPaletteIndex(int aci, const DxfColour* table, int count)
{
    if (!table || count <= 0)
        return -1;
    const DxfColour colour = AciToRgb(aci);
    int best = -1;
    double bestSimilarity = -1;
    for (int i = 0; i < count; ++i) {
        const double s = ColourSimilarity(colour, table[i]);
        if (s > bestSimilarity) {
            best = i;
            bestSimilarity = s;
        }
        if (s == 1000)
            break;
    }
    return best;
}
