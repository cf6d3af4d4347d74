/*
 * Builds the texts, the pin menu and the two pin-pair commands around the paste shape of the
 * footprint on the panel. Everything starts from the panel: its current footprint and device, its
 * working set and its shown state decide which text or refusal comes out. The information lines
 * build the first selected pin's paste through GetPinPasteAperture and measure the result against
 * the pad or the stencil thickness. The fixed-gap and justification commands check the selected
 * pins first, then ask through the window port, and change data after an OK or, for an existing
 * gap, a Remove. The justification command stores the edit shape temporarily in a neutral state,
 * so its early exits must put the old values back.
 */
#include "stencil/dialogs/PastePinInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/Port.h"
#include "layers/LayerTable.h"
#include "layers/StencilSteps.h"
#include "model/GerberItems.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/StencilText.h"
#include "stencil/dialogs/PastePage.h"
#include "stencil/dialogs/PasteShapePanel.h"

namespace {

class CNoPasteGapWindows final : public IPasteGapWindows {
public:
    int RunFixedGap(bool, int&) override { return kGapCancel; }
    bool RunComputeJustification(int&, int&) override { return false; }
};

constinit TPort<IPasteGapWindows, CNoPasteGapWindows> gapWindowsPort;
// Database units, kept in memory for the session; SetPasteFixedGap reads and updates it, and
// LastFixedGap hands out a reference through which callers can change it too.
int g_lastFixedGap = 50800;

void PinInfoWarn(const std::string& text)
{
    MessageRequest r;
    r.caption = "Warning";
    r.text = text;
    r.buttons = MsgButtons::Ok;
    r.icon = MsgIcon::Warning;
    UiPort().MessageBox(r);
}

// Coordinate text without trailing zeros after the point (and without a bare point).
std::string PinInfoCoord(int value)
{
    std::string text = FormatCoord(value);
    const size_t dot = text.find('.');
    // Without a point the zeros are significant: stripping "100" would leave "1", so such a text
    // goes back unchanged.
    if (dot == std::string::npos)
        return text;
    // Zeros are cut from the right but not past the point, then a point left at the end goes too:
    // "1.500" gives "1.5" and "2.000" gives "2".
    size_t end = text.size();
    while (end > dot + 1 && text[end - 1] == '0')
        --end;
    if (end == dot + 1)
        end = dot;
    return text.substr(0, end);
}

// A measure in the environment's decimals without trailing zeros.
std::string PinInfoMeasure(double value)
{
    char format[16];
    // The doubled percent sign leaves a single one, so a precision of 4 builds "%0.4lf". The clamp
    // to 0..12 keeps the built format well inside its 16 characters and rejects negative
    // precisions.
    std::snprintf(format, sizeof format, "%%0.%dlf", std::clamp(GetDesignEnv().Precision, 0, 12));
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::string text = buffer;
    const size_t dot = text.find('.');
    // At precision 0 the number has no point, and its trailing zeros must stay.
    if (dot != std::string::npos) {
        size_t end = text.size();
        while (end > dot + 1 && text[end - 1] == '0')
            --end;
        if (end == dot + 1)
            end = dot;
        text.resize(end);
    }
    return text;
}

// Index of the lowest selected pin, or -1 when none is selected; the texts that speak of one pin
// use this one.
int FirstSelected(const CFootPrint& fp)
{
    for (int i = 0; i < fp.GetPinCount(); ++i)
        if (fp.pins[static_cast<size_t>(i)].IsSelected())
            return i;
    return -1;
}

// Indices in ascending pin order, which decides which pin is the first and which the second of a
// pair.
std::vector<int> SelectedPins(const CFootPrint& fp)
{
    std::vector<int> out;
    for (int i = 0; i < fp.GetPinCount(); ++i)
        if (fp.pins[static_cast<size_t>(i)].IsSelected())
            out.push_back(i);
    return out;
}

// Compares addresses first, so a pin out of this footprint's own array gets its exact index even
// if another pin looks alike. Other pins are left to FindPinIndex; a null pin gives -1.
int PinIndexOf(const CFootPrint& fp, const CPin* pin)
{
    if (!pin)
        return -1;
    for (int i = 0; i < fp.GetPinCount(); ++i)
        if (&fp.pins[static_cast<size_t>(i)] == pin)
            return i;
    return fp.FindPinIndex(*pin);
}

// Width and height of an aperture as placed: exchanged when it is turned by about a quarter.
TPt<int> PlacedSize(const CAperture& ap)
{
    TPt<int> size(ap.GetWidth(), ap.GetHeight());
    // Rotation is in thousandths of a degree. The remainder can be negative in C++, so it is
    // lifted into 0..359999: -90000 becomes 270000, which lies in the second range and exchanges
    // the sides. Exactly 45000 does not exchange them.
    int r = ap.GetRotation() % 360000;
    if (r < 0)
        r += 360000;
    if ((r >= 45001 && r <= 134999) || (r >= 225001 && r <= 314999))
        std::swap(size.x, size.y);
    return size;
}

}  // namespace

void SetPasteGapWindows(IPasteGapWindows* windows) { gapWindowsPort.Install(windows); }

int& LastFixedGap() { return g_lastFixedGap; }

// Looks for the step record from the most specific place to the least and returns the settings
// value as soon as a link in the chain is absent.
int PasteMeasureThickness(const CPasteShapePanel& panel)
{
    const int fallback = AppSettings().GetInt("Paste Layer Report", "Thickness", 12700);
    const CFootPrint* fp = panel.CurrentFootPrint();
    if (!fp)
        return fallback;
    const STRID set = panel.WorkingSetName();
    const CStepData* step = nullptr;
    if (const CDevice* device = panel.CurrentDevice())
        step = FindStepData(device->stepData, set);
    // The footprint's record is consulted just when the device has none. A device record without a
    // thickness id still wins, and then leads to the settings value instead of the footprint's
    // record.
    if (!step)
        step = FindStepData(fp->stepData, set);
    const CLayerTable* design = fp->GetApertureTable();
    if (!step || step->thicknessId < 0 || !design)
        return fallback;
    const CST_Data* record = FindStepThickness(design->stepThicknesses, step->thicknessId);
    return record ? record->Thickness : fallback;
}

// Percentage of the pad's area that the first selected pin's paste covers, or a short text naming
// what stands in the way. The checks run from the panel's state to the pin, its pad and the built
// paste, so the earliest obstacle is the one reported.
std::string PasteAreaText(CPasteShapePanel& panel)
{
    CFootPrint* fp = panel.CurrentFootPrint();
    if (!fp)
        return {};
    switch (panel.Shown()) {
    case PasteShown::None: return "No shape selected";
    case PasteShown::Multiple: return "Multiple shapes selected";
    case PasteShown::NoPaste: return "No paste selected";
    case PasteShown::One: break;
    }
    const int pin = FirstSelected(*fp);
    if (pin < 0)
        return "No pins selected";
    CApertureList& apertures = fp->GetApertures();
    CAperture* pad = apertures.GetAt(fp->pins[static_cast<size_t>(pin)].placedAperture);
    if (fp->pins[static_cast<size_t>(pin)].placedAperture < 0 || !pad)
        return "No pin aperture!";
    int error = 0;
    const int d = GetPinPasteAperture(*fp, pin, panel.WorkingSetName(), panel.CurrentDevice(), nullptr, error);
    if (error != 0)
        return std::string("Error: ") + GetShapeErrorName(error);
    // Must come before the aperture is dereferenced for its area below.
    if (!apertures.IsDefined(d))
        return "Invalid Shape Aperture";
    const double padArea = pad->GetArea();
    const double pasteArea = apertures.GetAt(d)->GetArea();
    // The pad area is the divisor, so zero or less ends here.
    if (padArea <= 0)
        return "Invalid Shape Aperture";
    char buffer[32];
    // Rounded to the nearest whole percent: a paste area of 2 on a pad area of 3 gives "Area:
    // 67%".
    std::snprintf(buffer, sizeof buffer, "Area: %d%%", static_cast<int>(std::lround(pasteArea / padArea * 100.0)));
    return buffer;
}

// Applies to the two dot-array kinds with one shape shown, as the dot size is worked out from the
// edit shape and the first selected pin's pad. An empty result tells PasteInfoLine3 to leave the
// part out.
std::string PasteDotSizeText(CPasteShapePanel& panel)
{
    CFootPrint* fp = panel.CurrentFootPrint();
    CStencilShape& shape = panel.EditShape();
    if (!fp || panel.Shown() != PasteShown::One || (shape.kind != kShapeArray && shape.kind != kShapeFixedArray))
        return {};
    const int pin = FirstSelected(*fp);
    CAperture* pad = pin < 0 ? nullptr : fp->GetApertures().GetAt(fp->pins[static_cast<size_t>(pin)].placedAperture);
    if (!pad || fp->pins[static_cast<size_t>(pin)].placedAperture < 0)
        return {};
    const int dot = shape.GetDotSize(*pad);
    if (dot < 0)
        return {};
    return "Dot Size: " + PinInfoCoord(dot);
}

// The size comes from the flashes actually produced, while area, gap and dot size are worked out
// from the footprint and the edit shape. Parts that come back empty are skipped, so the line grows
// with what is known.
std::string PasteInfoLine3(CPasteShapePanel& panel, const std::vector<CDbItem*>& pasteFlashes)
{
    CFootPrint* fp = panel.CurrentFootPrint();
    if (!fp || fp->GetPinCount() == 0 || pasteFlashes.empty())
        return {};
    if (panel.Shown() == PasteShown::NoPaste)
        return "Selected pins have 'no paste' option set";
    CApertureList& apertures = fp->GetApertures();
    bool haveSize = false;
    TPt<int> size;
    for (const CDbItem* item : pasteFlashes) {
        const auto* flash = dynamic_cast<const CDbGerber*>(item);
        const CAperture* ap = flash ? apertures.GetAt(flash->GetDCode()) : nullptr;
        if (!ap)
            continue;
        // Sizes are compared as placed, so a 20 by 10 aperture turned by 90 degrees counts as
        // equal to a 10 by 20 one that is not turned.
        const TPt<int> s = PlacedSize(*ap);
        if (!haveSize) {
            size = s;
            haveSize = true;
        } else if (s != size) {
            return "Mulitple pins selected with different sizes";
        }
    }
    if (!haveSize)
        return {};
    std::string text = "Paste: Width: " + PinInfoCoord(size.x) + ", Height: " + PinInfoCoord(size.y);
    // This part can be a message instead of a percentage: pins with different shapes but equal
    // paste sizes get ", Multiple shapes selected" after the size.
    const std::string area = PasteAreaText(panel);
    if (!area.empty())
        text += ", " + area;
    // INT_MAX is the answer for no gap to report, and must not be printed as a distance.
    const int gap = GetMinPasteGap(*fp, panel.WorkingSetName(), panel.CurrentDevice());
    if (gap != INT_MAX)
        text += ", Min Gap: " + FormatCoord(gap);
    const std::string dot = PasteDotSizeText(panel);
    if (!dot.empty())
        text += ", " + dot;
    return text;
}

// Builds the first selected pin's paste again and shows either the reason it failed or its volume
// and ratios at the thickness from PasteMeasureThickness. Empty unless one shape is shown and a
// pin is selected.
std::string PasteInfoLine4(CPasteShapePanel& panel)
{
    CFootPrint* fp = panel.CurrentFootPrint();
    if (!fp || panel.Shown() != PasteShown::One)
        return {};
    const int pin = FirstSelected(*fp);
    if (pin < 0)
        return {};
    int error = 0;
    const int d = GetPinPasteAperture(*fp, pin, panel.WorkingSetName(), panel.CurrentDevice(), nullptr, error);
    CApertureList& apertures = fp->GetApertures();
    if (error != 0) {
        const CAperture* pad = apertures.GetAt(fp->pins[static_cast<size_t>(pin)].placedAperture);
        std::string text = panel.EditShape().GetErrorText(error, pad);
        // Keeps the first line of a longer error text together with its line break: "A\nB" becomes
        // "A\n". A text that begins with a break is left whole, since cutting it would leave
        // nothing readable.
        const size_t br = text.find('\n');
        if (br != std::string::npos && br != 0)
            text.resize(br + 1);
        return text;
    }
    if (!apertures.IsDefined(d, true))
        return "<Unable to create selected pin paste aperture.>";
    const int thickness = PasteMeasureThickness(panel);
    return "Pin " + fp->pins[static_cast<size_t>(pin)].GetName() +
           ": Volume: " + PinInfoMeasure(GetPasteVolume(d, thickness)) +
           ", Area Ratio: " + PinInfoMeasure(GetPasteAreaRatio(d, thickness)) +
           ", Aspect Ratio: " + PinInfoMeasure(GetPasteAspectRatio(d, thickness));
}

// Entries are added in display order, and a submenu is a heading with id 0 followed by entries of
// depth 1. The commands are told apart by id alone, so an id must stay with its command when texts
// are moved.
std::vector<PastePinMenuEntry> PastePinMenu(CFootPrint* footprint, const CPin* clicked, bool showStepAreas)
{
    std::vector<PastePinMenuEntry> m;
    if (!footprint)
        return m;
    auto add = [&](int id, std::string text, bool checked = false, int depth = 0) {
        m.push_back({id, std::move(text), checked, depth});
    };
    auto separator = [&] { add(0, {}); };
    add(40002, "Select All");
    add(40003, "Unselect All");
    add(40004, "Invert Selected");
    if (footprint->GetMountType() == 2) {
        add(40005, "Select Surface Mount");
        add(40006, "Select Thruhole Mount");
    }
    separator();
    add(40009, "Rotate Angle");
    add(40010, "Rotate Horizontal");
    add(40011, "Rotate Vertical");
    add(40012, "Rotate By Reference Points");
    // A gap needs two pins, so a footprint with one pin does not offer it.
    if (footprint->GetPinCount() > 1) {
        separator();
        add(40013, "Set Fixed Paste to Paste Gap");
    }
    // Both submenus act on pins, so they need a clicked pin or a selection.
    if (clicked || footprint->CountSelectedPins() > 0) {
        separator();
        static const char* const justification[] = {"None",       "Right",       "Left",        "Top",
                                                    "Bottom",     "Lower Left",  "Lower Right", "Upper Right",
                                                    "Upper Left", "Center"};
        const int current = clicked ? clicked->pasteJustification : 0;
        add(0, "Paste Pad Justification");
        for (int j = 0; j < 10; ++j) {
            std::string text = justification[j];
            if (j == current && j != 0 && clicked)
                text += " (" + FormatCoord(clicked->pasteOffset.x) + ", " + FormatCoord(clicked->pasteOffset.y) + ")";
            // The id is 40014 plus the table position, which is also the value compared with
            // pasteJustification, so the order of the table is fixed. A clicked pin with value 3
            // checks "Top", id 40017, and shows its offset in brackets.
            add(40014 + j, text, j == current, 1);
        }
        static const char* const location[] = {"Center", "Left", "Right", "Top", "Bottom"};
        add(0, "Pin Location");
        // Ids 40024 to 40028 follow the table in the same way, and the position is the pin's side
        // value. Without a clicked pin none of these is checked.
        for (int l = 0; l < 5; ++l)
            add(40024 + l, location[l], clicked && clicked->side == l, 1);
    }
    separator();
    add(40030, "Set Colors...");
    add(40031, "Set Data Selection Layers...");
    add(40029, "Show Step Areas", showStepAreas);
    add(40036, "Edit Notes...");
    return m;
}

// Settles the pair of pins first, then takes one of two paths: editing the gap the two already
// share, or making a new one after asking about gaps they have with others.
bool SetPasteFixedGap(CFootPrint& footprint, STRID shapeSet, const CPin* clicked)
{
    const std::vector<int> selected = SelectedPins(footprint);
    const int c = PinIndexOf(footprint, clicked);
    int a = -1, b = -1;
    // One selected pin plus a click on a different pin makes a pair, and so do two selected pins
    // with no click or a click on one of them. With pins 2 and 5 selected, a click on pin 7 is
    // ambiguous and leads to the warning.
    if (selected.size() == 1 && c >= 0 && c != selected[0]) {
        a = selected[0];
        b = c;
    } else if (selected.size() == 2 && (c < 0 || c == selected[0] || c == selected[1])) {
        a = selected[0];
        b = selected[1];
    }
    if (a < 0) {
        PinInfoWarn("Two pins must be provided to set a fixed gap between the paste shapes assigned to the pins, "
                    "either by having two pins selected or by having one pin selected and right clicking on a "
                    "second pin.");
        return false;
    }
    const CFixedGap* gapA = FindFixedGap(footprint, shapeSet, a);
    const CFixedGap* gapB = FindFixedGap(footprint, shapeSet, b);
    auto name = [&](int pin) {
        return pin >= 0 && pin < footprint.GetPinCount() ? footprint.pins[static_cast<size_t>(pin)].GetName()
                                                         : std::string();
    };
    // Equal pointers mean that both pins belong to the same gap record, so this gap is edited in
    // place instead of being replaced.
    if (gapA && gapA == gapB) {
        int gap = gapA->gap;
        g_lastFixedGap = gap;
        const int answer = gapWindowsPort.IsInstalled() ? gapWindowsPort.Get().RunFixedGap(true, gap) : kGapCancel;
        if (answer == kGapRemove) {
            footprint.RemoveFixedGap(shapeSet, a);
            return true;
        }
        // An unchanged value counts as no change, so the caller gets false just as for Cancel.
        if (answer != kGapOk || gap == gapA->gap)
            return false;
        footprint.SetFixedGap(shapeSet, gap, a, b);
        return true;
    }
    // At least one pin is already tied to another pin. Agreeing here changes nothing yet: the gap
    // window still follows, and a Cancel there leaves the existing gaps as they were.
    if (gapA || gapB) {
        std::string text;
        if (gapA && gapB)
            text = "Delete existing fixed gaps between pins " + name(gapA->pinA) + " and " + name(gapA->pinB) +
                   " and pins " + name(gapB->pinA) + " and " + name(gapB->pinB) + "?";
        else {
            const CFixedGap* g = gapA ? gapA : gapB;
            text = "Delete existing fixed gap between pins " + name(g->pinA) + " and " + name(g->pinB) + "?";
        }
        MessageRequest r;
        r.caption = "Warning";
        r.text = text;
        r.buttons = MsgButtons::OkCancel;
        r.icon = MsgIcon::Question;
        if (UiPort().MessageBox(r).answer != IdOk)
            return false;
    }
    // The window works on a copy, so a cancelled entry does not become the next starting value.
    int gap = g_lastFixedGap;
    if (!gapWindowsPort.IsInstalled() || gapWindowsPort.Get().RunFixedGap(false, gap) != kGapOk)
        return false;
    g_lastFixedGap = gap;
    footprint.SetFixedGap(shapeSet, gap, a, b);
    return true;
}

// Works on the empty space along each axis, which is 0 where the rectangles overlap on it. Both
// rectangles need x1 <= x2 and y1 <= y2. The differences are taken in 64 bits because two
// far-apart int coordinates can overflow 32.
int PasteRectDistance(const TRct<int>& a, const TRct<int>& b)
{
    const long long dx =
        std::max({0LL, static_cast<long long>(b.x1) - a.x2, static_cast<long long>(a.x1) - b.x2});
    const long long dy =
        std::max({0LL, static_cast<long long>(b.y1) - a.y2, static_cast<long long>(a.y1) - b.y2});
    // With space on one axis at most, the distance is that space and needs no root. Otherwise it
    // runs corner to corner: 3 across and 4 up gives 5.
    if (dx == 0 || dy == 0)
        return static_cast<int>(std::max(dx, dy));
    return static_cast<int>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

// For a 100 by 50 size at (0,0) and (300,0), method 0 gives 200 between the facing edges, method 1
// gives 300 between the centres and method 2 gives 400 over both outer edges.
int JustificationSpan(int method, const TPt<int>& size, const TPt<int>& first, const TPt<int>& second)
{
    // The second half is taken as the rest, so odd sizes keep their full extent: a width of 5 runs
    // from -2 to +3.
    auto box = [&](const TPt<int>& at) {
        return TRct<int>(at.x - size.x / 2, at.y - size.y / 2, at.x + (size.x - size.x / 2),
                         at.y + (size.y - size.y / 2));
    };
    const TRct<int> a = box(first), b = box(second);
    if (method == 1)
        return static_cast<int>(
            std::hypot(static_cast<double>(second.x) - first.x, static_cast<double>(second.y) - first.y));
    if (method == 2) {
        const long long w = static_cast<long long>(std::max(a.x2, b.x2)) - std::min(a.x1, b.x1);
        const long long h = static_cast<long long>(std::max(a.y2, b.y2)) - std::min(a.y1, b.y1);
        return static_cast<int>(std::max(w, h));
    }
    return PasteRectDistance(a, b);
}

// Measures the two pins' paste with the justification neutralised, then turns the difference from
// the wanted spacing into an offset. The refusals before the shape is touched can simply return;
// later ones have to restore and store it again.
bool ComputePasteJustification(CPasteShapePanel& panel)
{
    CFootPrint* fp = panel.CurrentFootPrint();
    if (!fp || panel.Shown() != PasteShown::One)
        return false;
    const std::vector<int> pins = SelectedPins(*fp);
    if (pins.size() < 2) {
        PinInfoWarn("Two pins must be selected, the justification is computed between the two selected pins.");
        return false;
    }
    if (pins.size() > 2) {
        PinInfoWarn("Only two pins may be selected, the justification is computed between the two selected pins.");
        return false;
    }
    const STRID set = panel.WorkingSetName();
    const bool gap0 = FindFixedGap(*fp, set, pins[0]) != nullptr;
    const bool gap1 = FindFixedGap(*fp, set, pins[1]) != nullptr;
    // A fixed gap already decides where a pin's paste goes, so a computed justification is refused
    // if either pin has one.
    if (gap0 && gap1) {
        PinInfoWarn("Both of the selected pins has a fixed gap setting, no other justification is permitted.");
        return false;
    }
    if (gap0 || gap1) {
        PinInfoWarn("Pin " + fp->pins[static_cast<size_t>(gap0 ? pins[0] : pins[1])].GetName() +
                    " has a fixed gap setting, no other justification is permitted.");
        return false;
    }
    // These four fields are kept because the shape is about to be stored with temporary values
    // that the user must not find there after a Cancel or a failure.
    CStencilShape& shape = panel.EditShape();
    const bool keptInward = shape.justifyInward, keptPercentFlag = shape.justifyByPercent;
    const std::int32_t keptOffset = shape.justifyOffset;
    const double keptPercent = shape.justifyPercent;
    auto restore = [&] {
        shape.justifyInward = keptInward;
        shape.justifyByPercent = keptPercentFlag;
        shape.justifyOffset = keptOffset;
        shape.justifyPercent = keptPercent;
    };
    // An inward justification with offset 0 gives the reference positions. It has to be stored in
    // the set, as the paste below is built by set name and not from the edit shape.
    shape.justifyInward = true;
    shape.justifyByPercent = false;
    shape.justifyOffset = 0;
    panel.StoreShape(false);

    CSettingsFile& s = AppSettings();
    int method = s.GetInt(kPastePageSection, "Compute Justification By:", 0);
    int spacing = s.GetInt(kPastePageSection, "Compute Justification Spacing:", 2500000);
    // A settings value outside 0..2 falls back to inner edges before the window sees it.
    if (method < 0 || method > 2)
        method = 0;
    if (!gapWindowsPort.IsInstalled() || !gapWindowsPort.Get().RunComputeJustification(method, spacing)) {
        restore();
        panel.StoreShape(true);
        panel.MoveToControls();
        return false;
    }
    // Written before the shapes are built, so the user's choice is remembered even if the
    // computation then fails.
    s.PutInt(kPastePageSection, "Compute Justification By:", method);
    s.PutInt(kPastePageSection, "Compute Justification Spacing:", spacing);

    CApertureList& apertures = fp->GetApertures();
    int d[2] = {-1, -1};
    CStencilShape* built[2] = {nullptr, nullptr};
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        int error = 0;
        // Besides the aperture this yields the shape that was built, which GetPastePosition needs
        // below; both pins must succeed.
        d[i] = GetPinPasteAperture(*fp, pins[static_cast<size_t>(i)], set, panel.CurrentDevice(), &built[i], error);
        ok = ok && error == 0 && built[i] && apertures.IsDefined(d[i], true);
    }
    if (!ok) {
        PinInfoWarn("Unable to create valid shape, justification not set.");
        restore();
        panel.StoreShape(true);
        panel.MoveToControls();
        return false;
    }
    TPt<int> at[2];
    for (int i = 0; i < 2; ++i)
        at[i] = GetPastePosition(*fp, pins[static_cast<size_t>(i)], *built[i], d[i], fp->centroid, 0);
    // The first pin's outline stands for both rectangles, so the measure supposes two pastes of
    // equal size.
    const TRct<int> e = apertures.GetAt(d[0])->GetOutlineExtents();
    const TPt<int> size(e.Width(), e.Height());
    const int h = JustificationSpan(method, size, at[0], at[1]);
    // Restoring comes first, otherwise it would overwrite the new offset set right after it.
    restore();
    shape.justifyByPercent = false;
    // The difference is shared by the two pins, hence the half. A span of 3000000 with a wanted
    // spacing of 2500000 gives 250000; a span of 2000000 gives -250000. The subtraction is done in
    // 64 bits.
    shape.justifyOffset = static_cast<std::int32_t>((static_cast<long long>(h) - spacing) / 2);
    panel.StoreShape(true);
    panel.MoveToControls();
    return true;
}
