/*
 * Writes pin names centred on the pins of a drawn footprint, provided the pads are large enough on
 * the current canvas. DrawPinNames sets up font and colour, asks PinLabelsFit once for the whole
 * footprint, and passes each pin to DrawPinName. Sizes are measured in pixels and compared in
 * design units, so the result depends on the canvas's scale, yet it is kept in the footprint's
 * pinLabelFit.
 */
#include "assembly/footprints/PinLabels.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "core/TRct.h"
#include "core/Transform.h"
#include "core/Viewport.h"

IPinLabelCanvas::~IPinLabelCanvas() = default;

namespace {

std::string PinLabelText(const CPin& pin)
{
    // Both a name id of 0 and an id without a string give an empty text, which the callers read as
    // nothing to draw.
    const char* p = pin.name ? StringPtr(pin.name) : nullptr;
    return p ? std::string(p) : std::string();
}

}  // namespace

bool CFootPrint::PinLabelsFit(IPinLabelCanvas& dc)
{
    // The value 2 means undecided; 0 and 1 are remembered answers that are returned without
    // measuring again.
    if (pinLabelFit != 2)
        return pinLabelFit != 0;
    // The sample is one digit for fewer than ten pins and otherwise two; the actual names are not
    // measured.
    const CRect box = dc.MeasureText(GetPinCount() < 10 ? "0" : "00");
    const TPt<int> a = dc.ScreenToDesign(CPoint(box.left, box.top));
    const TPt<int> b = dc.ScreenToDesign(CPoint(box.right, box.bottom));
    // The absolute value is needed because a mirrored view or an opposite y direction can exchange
    // the converted corners.
    const long long textWidth = std::llabs(static_cast<long long>(b.x) - a.x);
    const long long textHeight = std::llabs(static_cast<long long>(b.y) - a.y);
    pinLabelFit = 1;
    const CApertureList& apertures = GetApertures();
    for (const CPin& pin : pins) {
        const TRct<int>& pad = pin.GetExtents(apertures);
        const long long width = static_cast<long long>(pad.x2) - pad.x1;
        const long long height = static_cast<long long>(pad.y2) - pad.y1;
        // A pad fails only when it is too small both ways: narrower than the text and lower than
        // about two thirds of its height. For a text 90 high the limit is 60. A single such pad
        // turns off the names of the whole footprint.
        if (width < textWidth && height < textHeight - textHeight / 3) {
            pinLabelFit = 0;
            break;
        }
    }
    return pinLabelFit != 0;
}

void CFootPrint::DrawPinNames(IPinLabelCanvas& dc, const TPt<int>* offset, const CTransform* transform, bool inverse)
{
    if (pins.empty() ||
        std::none_of(pins.begin(), pins.end(), [](const CPin& pin) { return !PinLabelText(pin).empty(); }))
        return;
    CDrawPort& port = dc.Port();
    // With a transform given, font and text mode are left to the caller, and so the font is not
    // restored below either.
    if (!transform) {
        dc.SelectPinFont();
        port.SetTransparentText(true);
    }
    if (inverse)
        port.SetTextColor(0xFFFFFF);
    if (PinLabelsFit(dc))
        for (int i = 0; i < GetPinCount(); ++i)
            DrawPinName(*this, dc, i, offset, transform);
    if (!transform)
        dc.RestoreFont();
    if (inverse)
        port.SetTextColor(0);
}

void DrawPinName(const CFootPrint& footprint, IPinLabelCanvas& dc, int pin, const TPt<int>* offset,
                 const CTransform* transform)
{
    if (pin < 0 || pin >= footprint.GetPinCount())
        return;
    const std::string text = PinLabelText(footprint.pins[static_cast<std::size_t>(pin)]);
    if (text.empty())
        return;
    TPt<int> anchor = footprint.pins[static_cast<std::size_t>(pin)].location;
    // The transform comes before the offset, so the offset itself is not turned.
    if (transform)
        transform->Transform(anchor);
    if (offset)
        anchor = TPt<int>(anchor.x + offset->x, anchor.y + offset->y);
    const CPoint at = dc.DesignToScreen(anchor);
    const CRect box = dc.MeasureText(text);
    // Half the measured box is taken off to centre the text. For a pin at (200, 100) and a box of
    // 20 by 12 the text starts at (190, 94).
    dc.Port().Text(CPoint(at.x - box.Width() / 2, at.y - box.Height() / 2), text, TextLeft);
}

std::string PointText(const TPt<int>& p) { return "(" + FormatCoord(p.x) + ", " + FormatCoord(p.y) + ")"; }
