/*
 * Supplies the drawing code with values derived from the profile, the options and the design
 * environment: the film box, the arc step limits and the background colour and fill. Profile
 * values are kept in the view session's display record once read, with a flag or an out-of-range
 * value marking those still unread. The substitute black also lives there, and holds a
 * colour-table entry from its first use until it is released.
 */
#include "view/DisplaySettings.h"

#include <algorithm>
#include <climits>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/Viewport.h"
#include "view/ViewSession.h"

namespace {

constexpr int kDefaultMinChord = 500;
constexpr int kDefaultMaxChord = 20000;

tagDISPLAYSETTINGS& Settings() { return ViewSession().display; }

}  // namespace

TRct<int> GetFilmBoxRect()
{
    tagDISPLAYSETTINGS& s = Settings();
    // Negative means unread. A negative value in the profile is thus read again on each call, and
    // counts as not centred.
    if (s.filmBoxCentered < 0)
        s.filmBoxCentered = ProfileGetInt("Display", "Film Box Centered", 0);
    const tagDESIGNENV& env = GetDesignEnv();
    const long long ox = env.DesignOffset[0], oy = env.DesignOffset[1];
    // The sums are done in 64 bits and clamped at the end: an offset of -2,000,000,000 with a
    // width of 500,000,000 gives 2,500,000,000, which an int cannot hold.
    auto clampInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    long long x1 = -ox, y1 = -oy, x2 = env.FilmBox.Width - ox, y2 = env.FilmBox.Height - oy;
    if (s.filmBoxCentered > 0) {
        // Halving rounds towards zero: with no offset, a width of 1001 runs from -500 to 501.
        const long long dx = env.FilmBox.Width / -2, dy = env.FilmBox.Height / -2;
        x1 += dx;
        x2 += dx;
        y1 += dy;
        y2 += dy;
    }
    // A negative width or height would swap the corners, so they are sorted here.
    TRct<int> r(clampInt(std::min(x1, x2)), clampInt(std::min(y1, y2)), clampInt(std::max(x1, x2)),
                clampInt(std::max(y1, y2)));
    return r;
}

void ReadChordAngles()
{
    tagDISPLAYSETTINGS& s = Settings();
    // Both limits are stored together at the end, so a positive minimum means the maximum is ready
    // too.
    if (s.minChord > 0)
        return;
    int lo = ProfileGetInt("Display", "Min Chord Angle", kDefaultMinChord);
    int hi = ProfileGetInt("Display", "Max Chord Angle", kDefaultMaxChord);
    if (lo <= 0)
        lo = kDefaultMinChord;
    if (hi <= 0)
        hi = kDefaultMaxChord;
    // Keeps the range valid for std::clamp. A minimum of 5000 with a maximum of 1000 gives 5000 to
    // 20,000; a minimum of 30,000 with 10,000 gives 30,000 for both, which fixes the step.
    if (hi < lo)
        hi = std::max(lo, kDefaultMaxChord);
    s.minChord = lo;
    s.maxChord = hi;
}

int ClampChordStep(int step)
{
    ReadChordAngles();
    const tagDISPLAYSETTINGS& s = Settings();
    return std::clamp(step, s.minChord, s.maxChord);
}

bool UseDisplayDriverFix()
{
    tagDISPLAYSETTINGS& s = Settings();
    // A separate flag is needed because 0 and negative numbers are real settings here and cannot
    // mark the value as unread.
    if (!s.driverFixRead) {
        s.driverFixRead = true;
        s.driverFixValue = ProfileGetInt("Display", "Intel HD Family", 0);
    }
    if (s.driverFixValue > 0)
        return s.driverFixValue == 1;
    return false;
}

int GetSubstituteBlack()
{
    tagDISPLAYSETTINGS& s = Settings();
    if (s.substituteBlack >= 0)
        return s.substituteBlack;
    CColorTable& table = ProgramColors();
    int index = -1;
    // Searches downwards, so the highest free entry among the named colours is taken.
    for (int i = kNamedColorCount - 1; i >= 0; --i)
        if (!table.entries[i].defined) {
            index = i;
            break;
        }
    // A full table is not remembered, so the next call searches again and can succeed once an
    // entry is free.
    if (index < 0) {
        TRELIS_LOG_ASSUME();
        return -1;
    }
    std::uint32_t rgb = 0x010101;
    // Takes the darkest grey that no defined entry holds: with 0x010101 and 0x020202 in use it
    // becomes 0x030303.
    for (unsigned g = 1; g <= 255; ++g) {
        const std::uint32_t candidate = MakeRGB(g, g, g);
        bool held = false;
        for (const tagCOLORENTRY& e : table.entries)
            if (e.defined && e.rgb == candidate) {
                held = true;
                break;
            }
        if (!held) {
            rgb = candidate;
            break;
        }
    }
    table.entries[index].defined = true;
    table.entries[index].rgb = rgb;
    s.substituteBlack = index;
    return index;
}

// An index obtained earlier must not be used after this; the next request may claim another entry.
// A second release does nothing.
void ReleaseSubstituteBlack()
{
    tagDISPLAYSETTINGS& s = Settings();
    if (s.substituteBlack < 0)
        return;
    tagCOLORENTRY& e = ProgramColors().entries[s.substituteBlack];
    e.defined = false;
    e.rgb = 0;
    s.substituteBlack = -1;
}

int BackgroundColorIndex(bool withFix)
{
    const int bg = GetDesignEnv().BkColor;
    // Only a background of pure black is replaced. If no entry is free, the black itself is used.
    if (withFix && UseDisplayDriverFix() && ColorFromIndex(bg) == 0) {
        const int sub = GetSubstituteBlack();
        if (sub >= 0)
            return sub;
    }
    return bg;
}

void SetBackgroundBrush(CDrawPort& dc, int colorIndex)
{
    const COLORREF back = ColorFromIndex(GetDesignEnv().BkColor);
    DrawBrush brush;
    brush.color = colorIndex < 0 ? back : ColorFromIndex(colorIndex);
    brush.style = BrushSolid;
    dc.SetBrush(brush);
    dc.SetBackColor(back);
}

void FillViewBackground(CDrawPort& dc, const CRect& r, int colorIndex)
{
    SetBackgroundBrush(dc, colorIndex);
    DrawPen pen;
    pen.color = dc.GetBrush().color;
    dc.SetPen(pen);
    // Copy mode makes the fill overwrite what is there instead of combining with it. Only this
    // mode is put back; the pen, brush and back colour stay as set here.
    const int old = dc.SetRop(RopCopyPen);
    dc.Rectangle(CRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1));
    dc.SetRop(old);
}

int EndCapSetting() { return Options().display.Int("End Cap"); }

void SetEndCapSetting(int value) { Options().display.SetInt("End Cap", value); }

int ZoomLimit() { return std::max(1, Options().general.Int("Zoom Limit")); }
