// Pin names written into the pads of a drawn footprint, and what that drawing asks of the view:
// the drawing port, text measuring, the mapping between pixels and design units and the pin font.
// The view's part drawing implements the canvas; tests give one that records.
#pragma once

#include <string>
#include <string_view>

#include "core/ScreenTypes.h"
#include "core/TPt.h"

class CDrawPort;
class CFootPrint;
class CTransform;

class IPinLabelCanvas {
public:
    virtual ~IPinLabelCanvas();
    virtual CDrawPort& Port() = 0;
    // The box one line of the text takes when written from (0, 0), in pixels.
    virtual CRect MeasureText(std::string_view text) = 0;
    // Pixels to design units and back, with the view's mirror state.
    virtual TPt<int> ScreenToDesign(const CPoint& p) = 0;
    virtual CPoint DesignToScreen(const TPt<int>& p) = 0;
    // The pin font (fixed pitch, 14 points) in place of the current one, and the current one back.
    virtual void SelectPinFont() {}
    virtual void RestoreFont() {}
};

// One pin's name, centred on the pin's location (without the pad's own placement) taken through
// the transform and moved by the offset when they are given; an empty name draws nothing.
void DrawPinName(const CFootPrint& footprint, IPinLabelCanvas& dc, int pin, const TPt<int>* offset,
                 const CTransform* transform);

// "(x, y)" with each coordinate as the program formats coordinates.
std::string PointText(const TPt<int>& p);
