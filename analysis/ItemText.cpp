/*
 * Builds the text that describes one design item, and works out whether a rectangle fills enough
 * of the view. The description looks the item up by layer number and position, collects its
 * coordinates, code, size, shape and net as strings, and puts them into a long or a short pattern.
 * The view test pads a copy of the rectangle, fits it to the window's aspect ratio and compares
 * areas. Both halves only read the design; the one argument changed in place is the rectangle
 * given to the fitting function.
 */
#include "analysis/ItemText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "apertures/Aperture.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignExtents.h"
#include "model/GerberItems.h"
#include "model/NcItem.h"

namespace {

constexpr size_t kMaxDescription = 511;

// Kinds outside the list still pass when the item reports itself as a mill item.
bool DescribedKind(const CDbItem& item)
{
    switch (item.GetType()) {
    case ITEM_FLASH:
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_POLY:
    case ITEM_TEXT:
    case ITEM_DRILL:
        return true;
    default:
        return item.IsMill();
    }
}

bool OneDimension(int shape) { return shape == ApShapeRound || shape == ApShapeSquare || shape == ApShapeOctagon; }

// Formats twice: the first pass only measures, the second writes, so no fixed buffer cuts the
// text. The arguments go through C varargs, so pass c_str() and never a std::string.
std::string FormatItem(const char* pattern, auto... args)
{
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    if (n <= 0)
        return {};
    // One byte more than the text, for the terminator snprintf writes; the resize below drops it
    // again.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), pattern, args...);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Gives the fallback for id 0, for an id the string table does not know and for an empty name.
// StringPtr is reached only after IsValid has accepted the id.
std::string NameOf(STRID id, const char* none)
{
    const char* text = id && GetStringTable().IsValid(id) ? StringPtr(id) : nullptr;
    return text && *text ? text : none;
}

}  // namespace

std::string ItemSizeText(const CDbItem& item)
{
    if (item.IsNC())
        return FormatCoord(static_cast<const CDbNC&>(item).GetToolSize());
    // A negative D-code means the item has no aperture, so the lookup is skipped and the size
    // stays empty.
    const CAperture* ap = item.GetDCodeValue() >= 0 ? item.GetAperture(item.GetDCodeValue()) : nullptr;
    if (!ap)
        return {};
    if (OneDimension(ap->GetShapeType()))
        return FormatCoord(ap->GetWidth());
    return FormatCoord(ap->GetWidth()) + " x " + FormatCoord(ap->GetHeight());
}

std::string DescribeItem(int layerNumber, int itemIndex, bool longForm)
{
    CLayerTable* table = GetLayerTable();
    const int index = layerNumber - 1;
    if (!table || index < 0 || index >= table->GetCount() || itemIndex < 0)
        return {};
    CLayer* layer = table->GetLayer(index);
    CDbItem* item = layer ? layer->GetItem(itemIndex) : nullptr;
    if (!item || !DescribedKind(*item))
        return {};

    // Items without a second end point keep "n/a"; the short form below tests for exactly this
    // text, so change both together.
    std::string x1, y1, x2 = "n/a", y2 = "n/a";
    if (const CBaseLine* line = GetBaseLine(item)) {
        const TLine<int> seg = line->GetSegmentLine();
        x1 = FormatCoord(seg.p1.x);
        y1 = FormatCoord(seg.p1.y);
        x2 = FormatCoord(seg.p2.x);
        y2 = FormatCoord(seg.p2.y);
    } else {
        const TPt<int> at = item->GetLocation();
        x1 = FormatCoord(at.x);
        y1 = FormatCoord(at.y);
    }

    std::string code, size, shape;
    if (item->IsNC()) {
        const auto* nc = static_cast<const CDbNC*>(item);
        code = FormatItem("T%d", nc->GetTool());
        size = FormatCoord(nc->GetToolSize());
        // Only plating value 2 reads as unplated; every other value gives "PTH".
        shape = nc->GetPlating() == 2 ? "NPTH" : "PTH";
    } else if (item->GetDCodeValue() >= 0) {
        code = FormatItem("D%d", item->GetDCodeValue());
        if (const CAperture* ap = item->GetAperture(item->GetDCodeValue()))
            shape = ShapeTypeName(ap->GetShapeType());
        // When the aperture is not found the code is still shown, with shape and size left empty.
        size = ItemSizeText(*item);
    }
    const std::string net = NameOf(item->GetNet(), "-none-");
    const std::string via = item->GetHighFlag() ? "Yes" : "No";

    std::string text;
    if (longForm) {
        text = FormatItem(
            "%s\nSize: %s\nType:  %s\nShape: %s\nX1:    %s\nY1:    %s\nX2:    %s\nY2:    %s\nNet:   %s\nUD:  "
            "  %s\nSeqno: %d\nVia:   %s",
            code.c_str(), size.c_str(), item->GetTypeName(), shape.c_str(), x1.c_str(), y1.c_str(), x2.c_str(),
            y2.c_str(), net.c_str(), NameOf(item->GetUserData(), "-none-").c_str(), itemIndex, via.c_str());
    } else {
        const std::string position = x2 != "n/a"
            ? FormatItem("X1: %s, Y1: %s, X2: %s, Y2: %s", x1.c_str(), y1.c_str(), x2.c_str(), y2.c_str())
            : FormatItem("X: %s, Y: %s", x1.c_str(), y1.c_str());
        const std::string ud = NameOf(item->GetUserData(), "");
        const std::string udPart = ud.empty() ? "" : ", UD: " + ud;
        // The colon after the shape appears only when there is a shape: tool 3 with plating 1
        // starts "T3:PTH:" and then the size, while a D-code 10 without an aperture starts "D10:"
        // alone.
        text = FormatItem("%s:%s%s%s\nL%d:%s, %s\nNet: %s, Index: %d%s%s", code.c_str(), shape.c_str(),
                          shape.empty() ? "" : ":", size.c_str(), layerNumber, layer->GetName(), position.c_str(),
                          net.c_str(), itemIndex, udPart.c_str(), ("\nVia: " + via).c_str());
    }
    if (text.size() > kMaxDescription)
        text.resize(kMaxDescription);
    return text;
}

// Compares height over width of the window (a) and of the rectangle (b) to choose the side that
// stays. A 400 x 100 rectangle in an 800 x 600 window has a = 0.75 and b = 0.25, so it keeps its
// width, if that reaches the zoom limit, and gets a height of 2 * 150 = 300. Empty rectangles or
// windows are left unchanged, which also avoids dividing by zero.
void FitRectToWindowAspect(TRct<int>& r, int pixelWidth, int pixelHeight)
{
    if (pixelWidth <= 0 || pixelHeight <= 0 || r.Width() <= 0 || r.Height() <= 0)
        return;
    const double a = static_cast<double>(pixelHeight) / pixelWidth;
    const double b = static_cast<double>(r.Height()) / r.Width();
    // The side that stays is never smaller than the view may become.
    const long long limit = ZoomLimitDbUnits();
    // Must run before the other side is worked out, because that side is derived from the grown
    // one. With a limit of 100, the span 0..10 becomes -45..55. The upper end is the lower one
    // plus the whole limit, so an odd limit is not shortened by the halving; the ends are held
    // within int.
    auto grow = [limit](int& lo, int& hi) {
        const long long size = static_cast<long long>(hi) - lo;
        if (size >= limit)
            return;
        const long long centre = lo + size / 2;
        lo = static_cast<int>(std::max<long long>(INT_MIN, centre - limit / 2));
        hi = static_cast<int>(std::min<long long>(INT_MAX, centre - limit / 2 + limit));
    };
    if (a > b) {
        grow(r.x1, r.x2);
        const long long centre = r.y1 + r.Height() / 2;
        const long long half = std::llround(r.Width() * a * 0.5);
        r.y1 = static_cast<int>(centre - half);
        r.y2 = static_cast<int>(centre + half);
    } else {
        // The rectangle is too tall for the window: 100 x 400 at a = 0.75 keeps its height, and
        // half the new width is 400 / 0.75 / 2, rounded to 267.
        grow(r.y1, r.y2);
        const long long centre = r.x1 + r.Width() / 2;
        const long long half = std::llround(r.Height() / a * 0.5);
        r.x1 = static_cast<int>(centre - half);
        r.x2 = static_cast<int>(centre + half);
    }
}

bool RectFillsView(const TRct<int>& r, int percent, const TRct<int>& view, int pixelWidth, int pixelHeight)
{
    TRct<int> copy = r;
    // Tested on the rectangle as given, before padding, so one that touches the right or upper
    // edge of the view still passes.
    if (!(copy.x1 >= view.x1 && copy.x1 < view.x2 && copy.x2 <= view.x2 && copy.y1 >= view.y1 && copy.y1 < view.y2 &&
          copy.y2 <= view.y2))
        return false;
    const double viewArea = FromDbUnits(view.Width(), false, 0) * FromDbUnits(view.Height(), false, 0);
    if (viewArea <= 0)
        return false;
    const int pad = ToDbUnits(0.1, false, 0);
    copy.Set(copy.x1 - pad, copy.y1 - pad, copy.x2 + pad, copy.y2 + pad);
    FitRectToWindowAspect(copy, pixelWidth, pixelHeight);
    const double area = FromDbUnits(copy.Width(), false, 0) * FromDbUnits(copy.Height(), false, 0);
    // The percentage is cut to a whole number before the test: 49.9 counts as 49 and fails a limit
    // of 50.
    return static_cast<long long>(area / viewArea * 100.0) >= percent;
}
