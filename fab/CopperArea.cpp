/*
 * Measures copper by drawing a layer band by band into a one-bit picture and counting the set
 * pixels, then adds the plated hole walls by formula. RunCopperArea drives a run: it builds the
 * drill data and board border once, measures each wanted layer with its own CCopperArea, and
 * collects report lines and a total. The drawing comes through a port that must be installed
 * first, or measuring a layer with any extent throws. The dialog works on text copies of the same
 * settings and writes them back only in Accept. Layer numbers are 0-based in code and 1-based in
 * text, and areas are computed in square inches.
 */
#include "fab/CopperArea.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Port.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/Heap.h"
#include "platform/Settings.h"

namespace {

class CNoCopperAreaDraw final : public ICopperAreaDraw {
public:
    void DrawLayer(CLayer&, tagCOPPERBAND&) override {}
    void FillPolygon(CLayer&, const CPolygon&, tagCOPPERBAND&) override {}
    void CutHoles(CLayer&, const std::vector<tagCOPPERHOLE>&, tagCOPPERBAND&) override {}
    std::unique_ptr<CCopperDrills> BuildDrills(CLayerTable&, int) override { return nullptr; }
    int BytesPerPixel() const override { return 1; }
};

// constinit rules out dynamic initialisation, so start-up code in other files can install a
// drawing without depending on initialisation order.
constinit TPort<ICopperAreaDraw, CNoCopperAreaDraw> copperDrawPort;

// Database units per inch: an aperture 25400 wide is 0.01 inch. Dividing by this before
// multiplying two lengths gives square inches.
constexpr double kDbPerInch = 2540000.0;

// D-code d of the current design; null when undefined.
const CAperture* CopperAperture(int d)
{
    const CLayerTable* table = GetLayerTable();
    const CApertureList* list = table ? table->GetApertureList() : nullptr;
    return list && d > 0 ? list->GetAt(d) : nullptr;
}

// Division rounded up for a non-negative a: 10 by 4 gives 3. A divisor of zero or less gives 0
// instead of a fault.
int64_t CeilDiv(int64_t a, int64_t b) { return b > 0 ? (a + b - 1) / b : 0; }

// Layer numbers of a range text of single numbers and ranges, 1-based ("1-3,5").
std::set<int> CopperLayerList(const std::string& text)
{
    // The set sorts the numbers and drops duplicates, so "3-1,2" gives 0, 1, 2. Parts that start
    // with no positive number add nothing.
    std::set<int> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ',')) {
        int a = 0, b = 0;
        char dash = 0;
        // A lone number converts one field only and falls to the second branch. The dash is read
        // as a character of its own so that "1-3" does not give -3 as the second number.
        if (std::sscanf(part.c_str(), " %d %c %d", &a, &dash, &b) == 3 && dash == '-') {
            if (a > b)
                std::swap(a, b);
            // The span limit ends a mistyped range such as 1-2000000000 after 100000 numbers
            // instead of filling memory.
            for (int i = std::max(a, 1); i <= b && i - a < 100000; ++i)
                out.insert(i - 1);
        } else if (std::sscanf(part.c_str(), " %d", &a) == 1 && a > 0) {
            out.insert(a - 1);
        }
    }
    return out;
}

// The layer's extents with the apertures' size: extents of centres and centre lines alone would
// cut a lone flash's copper off (a zero rectangle, no area).
TRct<int> CopperTrueExtents(const CLayer& layer)
{
    // Starts from the empty limits, so the first item replaces them and a layer without live items
    // comes back empty.
    TRct<int> r(TRct<int>::EMPTY_MIN, TRct<int>::EMPTY_MIN, TRct<int>::EMPTY_MAX, TRct<int>::EMPTY_MAX);
    const bool trueSize = GetTrueSizeExtents();
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        TRct<int> e = slot->item->GetExtents();
        if (e.IsEmpty())
            continue;
        if (!trueSize)
            if (const CAperture* ap = CopperAperture(slot->item->GetDCodeValue())) {
                // Half the larger side, rounded up: size 5 grows each edge by 3. The sum is done
                // in 64 bits and clamped, so items near the coordinate limits do not wrap round.
                const int64_t half = (std::max(ap->GetWidth(), ap->GetHeight()) + 1) / 2;
                e = TRct<int>(static_cast<int>(std::max<int64_t>(INT_MIN + 1, e.x1 - half)),
                              static_cast<int>(std::max<int64_t>(INT_MIN + 1, e.y1 - half)),
                              static_cast<int>(std::min<int64_t>(INT_MAX, e.x2 + half)),
                              static_cast<int>(std::min<int64_t>(INT_MAX, e.y2 + half)));
            }
        r.x1 = std::min(r.x1, e.x1);
        r.y1 = std::min(r.y1, e.y1);
        r.x2 = std::max(r.x2, e.x2);
        r.y2 = std::max(r.y2, e.y2);
    }
    return r;
}

void GrowCopperRect(TRct<int>& r, const TRct<int>& e)
{
    if (e.IsEmpty())
        return;
    r.x1 = std::min(r.x1, e.x1);
    r.y1 = std::min(r.y1, e.y1);
    r.x2 = std::max(r.x2, e.x2);
    r.y2 = std::max(r.y2, e.y2);
}

// The square a hole takes, centre plus and minus half its size.
TRct<int> CopperHoleSquare(const tagCOPPERHOLE& h)
{
    // The extra unit makes up for the integer halving and keeps the square from having zero size:
    // size 5 gives 3 each way, size 0 gives 1.
    const int64_t half = std::max(0, h.size) / 2 + 1;
    return TRct<int>(static_cast<int>(std::max<int64_t>(INT_MIN + 1, h.pt.x - half)),
                     static_cast<int>(std::max<int64_t>(INT_MIN + 1, h.pt.y - half)),
                     static_cast<int>(std::min<int64_t>(INT_MAX, h.pt.x + half)),
                     static_cast<int>(std::min<int64_t>(INT_MAX, h.pt.y + half)));
}

// Touching edges count, so a hole on the line between two bands is handed to both of them.
bool CopperRectsMeet(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The text of the exception being handled.
std::string CopperFailureText()
{
    // Rethrows the current exception to sort it by type, so this may only be called inside a catch
    // block; elsewhere the bare throw ends the program. bad_alloc has to stand before
    // std::exception, its base, or its own text would never be used.
    try {
        throw;
    } catch (const CCommandAbortException& e) {
        return e.GetReason() ? e.GetReason() : "";
    } catch (const CZandroException& e) {
        return e.GetReason() ? e.GetReason() : "";
    } catch (const CMallocException&) {
        return "Memory allocation failure.";
    } catch (const std::bad_alloc&) {
        return "Memory allocation failure.";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception failure during Copper Area Calculation.";
    }
}

// Prompt, busy state and abort checking of a run, ended on every way out.
class CCopperRunState {
public:
    CCopperRunState()
    {
        BeginAbortCheck(true);
        SetPrompt("Copper Area", "working...");
        SetBusy(true, false);
    }
    ~CCopperRunState()
    {
        EndAbortCheck();
        SetPrompt(nullptr, nullptr);
        SetBusy(false, false);
    }
    // A copy would end the abort check and the busy state a second time when it is destroyed.
    CCopperRunState(const CCopperRunState&) = delete;
    CCopperRunState& operator=(const CCopperRunState&) = delete;
};

}  // namespace

CCopperDrills::~CCopperDrills() = default;
ICopperAreaDraw::~ICopperAreaDraw() = default;
void SetCopperAreaDraw(ICopperAreaDraw* draw) { copperDrawPort.Install(draw); }
// Gives null instead of the do-nothing drawing, so callers can tell that nothing can be drawn.
ICopperAreaDraw* GetCopperAreaDraw() { return copperDrawPort.IsInstalled() ? &copperDrawPort.Get() : nullptr; }

int CopperAreaResolution(int requested) { return std::clamp(requested, kCopperAreaMinDpi, kCopperAreaMaxDpi); }

int CopperAreaResolution() { return CopperAreaResolution(AppSettings().GetInt("Copper Area", "DPI", 2000)); }

int64_t CopperAreaBandMemory()
{
    // The upper clamp of 2^20 MB keeps the product at 2^40 bytes, and the cast before multiplying
    // keeps it out of 32-bit arithmetic.
    const int mb = std::clamp(AppSettings().GetInt("Copper Area", "Band Memory MB", kCopperAreaBandMemoryMb), 1, 1 << 20);
    int64_t cap = static_cast<int64_t>(mb) * 1024 * 1024;
    // Takes at most three quarters of the memory now available; dividing first avoids overflow. A
    // reading of zero or less leaves the configured cap in force.
    if (const int64_t avail = AvailableMemoryBytes(); avail > 0)
        cap = std::min(cap, avail / 4 * 3);
    return cap;
}

// Splits the rectangle into bands of whole pixel rows, each within the memory and no taller than
// half an inch. 10 by 8 inches at 2000 DPI, one byte per pixel and 256 MB: 20000 by 16000 pixels;
// memory asks for 2 bands, the half inch for 16, so 16 bands of 1000 rows, each 1270000 units
// high. True with zero bands means there is nothing to draw; false means not even one row fits.
bool PlanCopperAreaBands(const TRct<int>& rect, int dpi, int64_t memoryBytes, int bytesPerPixel,
                         tagCOPPERBANDPLAN& plan)
{
    plan = tagCOPPERBANDPLAN();
    const double w = (static_cast<double>(rect.x2) - rect.x1) / kDbPerInch * dpi;
    const double h = (static_cast<double>(rect.y2) - rect.y1) / kDbPerInch * dpi;
    plan.widthPx = std::max<int64_t>(0, std::llround(w));
    plan.heightPx = std::max<int64_t>(0, std::llround(h));
    // Padded to a multiple of 32 pixels, so 20001 becomes 20032 and a row is a whole number of
    // bytes. CopperAreaOfLayer clears the padding again before it counts.
    plan.widthPx = (plan.widthPx + 31) / 32 * 32;
    if (plan.widthPx == 0 || plan.heightPx == 0)
        return true;
    if (memoryBytes <= 0)
        return false;
    // Pixel counts pass 2^31 at 10,000 DPI: 64 bits throughout.
    const int64_t rowBytes = plan.widthPx * std::max(1, bytesPerPixel);
    if (rowBytes > memoryBytes)
        return false;
    const int64_t pixels = plan.widthPx * plan.heightPx;
    plan.bands = std::max(CeilDiv(pixels * std::max(1, bytesPerPixel), memoryBytes), CeilDiv(plan.heightPx, dpi / 2));
    // Rounded up, the rows of a band could pass the memory by a row: never more than fit.
    plan.rowsPerBand = std::min(CeilDiv(plan.heightPx, plan.bands), memoryBytes / rowBytes);
    // Counted again because the memory limit may have lowered the rows: 10 rows of 288 bytes in
    // 1000 bytes first give 3 bands of 4 rows, but only 3 rows fit, so 4 bands are needed.
    plan.bands = CeilDiv(plan.heightPx, plan.rowsPerBand);
    plan.bandHeight = static_cast<int>(std::llround(static_cast<double>(plan.rowsPerBand) / dpi * kDbPerInch));
    return true;
}

// Each step clears the lowest set bit, so a byte costs as many steps as it has bits set: 10110000,
// 10100000, 10000000, 0 counts 3.
int64_t CountSetBits(const std::vector<uint8_t>& bits)
{
    int64_t n = 0;
    for (uint8_t b : bits)
        for (; b; b &= static_cast<uint8_t>(b - 1))
            ++n;
    return n;
}

// Square inches of one flash by formula, without drawing; an undefined D-code has no area. A round
// aperture 254000 wide is 0.1 inch, so about 0.00785.
double FlashArea(int dcode)
{
    const CAperture* ap = CopperAperture(dcode);
    if (!ap)
        return 0;
    const double w = ap->GetWidth() / kDbPerInch, h = ap->GetHeight() / kDbPerInch, pi = 3.14159;
    switch (ap->GetShapeType()) {
    case ApShapeRound:
        return pi * (w / 2) * (w / 2);
    case ApShapeOblong: {
        const double m = std::min(w, h);
        return w * h + pi * (m / 2) * (m / 2);
    }
    // The width is the outer diameter here and the height that of the hole.
    case ApShapeDonut:
        return pi * (w / 2) * (w / 2) - pi * (h / 2) * (h / 2);
    case ApShapeDiamond:
        return w * h / 2;
    default:
        return w * h;
    }
}

double DrawArea(int dcode, const TPt<int>& from, const TPt<int>& to)
{
    const CAperture* ap = CopperAperture(dcode);
    if (!ap)
        return 0;
    const double w = ap->GetWidth() / kDbPerInch;
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    double length = 0;
    // With one of the two zero, the absolute sum is the exact length. A slanted length is cut to
    // whole database units: 3 and 4 give 5, 1 and 1 give 1.
    if (dx == 0 || dy == 0)
        length = std::fabs(dx + dy);
    else
        length = std::trunc(std::sqrt(dx * dx + dy * dy));
    const double cap = ap->GetShapeType() == ApShapeRound ? 3.14159 * (w / 2) * (w / 2) : (w / 2) * (w / 2);
    return length / kDbPerInch * w + cap;
}

// The share of a ring between the outer and inner edge of the stroke. A sweep of 360000 is the
// full turn and its sign does not matter: radius 1 inch, width 0.1 and sweep 90000 give a quarter
// of pi times (1.05² - 0.95²), about 0.157. An undefined aperture has width 0 and so area 0.
double ArcArea(int dcode, int radius, int sweep)
{
    const CAperture* ap = CopperAperture(dcode);
    const double w = ap ? ap->GetWidth() / kDbPerInch : 0, r = radius / kDbPerInch;
    const double outer = r + w / 2, inner = r - w / 2;
    return std::abs(static_cast<double>(sweep)) / 360000.0 * 3.14159 * (outer * outer - inner * inner);
}

// The drills and the border are borrowed and may be null; the caller keeps them alive as long as
// this object is used. The resolution is clamped here, so the band planning never sees a zero DPI.
CCopperArea::CCopperArea(CLayer& layer, int dpi, CCopperDrills* drills, const CPolygon* border)
    : m_layer(layer), m_dpi(CopperAreaResolution(dpi)), m_drills(drills), m_border(border)
{}
CCopperArea::~CCopperArea() = default;

TRct<int> CCopperArea::MeasuredRect(const TRct<int>* window, const std::vector<CLayer*>& layers,
                                    const std::vector<tagCOPPERHOLE>& holes) const
{
    // A window is taken as it is, even where it is larger or smaller than the data.
    if (window)
        return *window;
    TRct<int> r(TRct<int>::EMPTY_MIN, TRct<int>::EMPTY_MIN, TRct<int>::EMPTY_MAX, TRct<int>::EMPTY_MAX);
    for (const CLayer* l : layers)
        GrowCopperRect(r, CopperTrueExtents(*l));
    // Holes widen the rectangle too, so a hole beyond the outermost item is still inside the
    // picture.
    for (const tagCOPPERHOLE& h : holes)
        GrowCopperRect(r, CopperHoleSquare(h));
    // A negative plane's data is its clearances: with a border the plane fills the border.
    if (m_border && m_layer.Type == LT_PLANE_NEG)
        GrowCopperRect(r, m_border->GetExtents());
    return r;
}

// Square inches of copper left on the layer after drilling, within the window if one is given.
// Every call starts afresh, so DrawnMembers describes the latest call. No extent gives 0; a
// missing drawing or memory too small for one pixel row throws.
double CCopperArea::CopperAreaOfLayer(const TRct<int>* window)
{
    m_total = 0;
    m_members.clear();
    // A composite is drawn with every member in table order: its line holds them all.
    std::vector<CLayer*> layers;
    CLayerTable* table = m_layer.GetOwner();
    if (m_layer.Type == LT_COMPOSITE && table) {
        for (int n = 0; n < table->GetCount(); ++n)
            if (CLayer* l = table->GetLayer(n); l && l->Type == LT_COMPOSITE && l->Key == m_layer.Key) {
                layers.push_back(l);
                // The layer itself is not listed, only the others its line already covers, which
                // RunCopperArea then skips.
                if (l != &m_layer)
                    m_members.push_back(n);
            }
    }
    if (layers.empty())
        layers.push_back(&m_layer);
    std::vector<tagCOPPERHOLE> holes;
    if (m_drills)
        holes = m_drills->HolesSpanning(m_layer.GetNumber());
    m_rect = MeasuredRect(window, layers, holes);
    // Tested before the drawing is asked for, so an empty layer gives 0 even when none is
    // installed.
    if (m_rect.IsEmpty() || m_rect.Width() <= 0 || m_rect.Height() <= 0)
        return 0;
    ICopperAreaDraw* draw = GetCopperAreaDraw();
    if (!draw)
        throw std::runtime_error("Copper Area: no drawing available.");
    tagCOPPERBANDPLAN plan;
    // Reported as an allocation failure, which CopperFailureText turns into the memory message.
    if (!PlanCopperAreaBands(m_rect, m_dpi, CopperAreaBandMemory(), draw->BytesPerPixel(), plan))
        throw std::bad_alloc();
    if (plan.bands <= 0)
        return 0;
    // The drawing margin: the largest aperture of the items that touch the rectangle.
    m_margin = 0;
    // Widens each band's limits below. Items out of reach of the rectangle do not count, so one
    // huge aperture far away does not make every band consider more items.
    for (const CLayer* l : layers)
        for (int64_t i = 0, n = l->GetSlotCount(); i < n; ++i) {
            const CItemSlot* slot = l->GetSlot(i);
            if (!slot || !slot->HasLiveItem())
                continue;
            const CDbItem& item = *slot->item;
            // Flashes too: the drawing culls an item by the extents of its centre, and a band may
            // hold the copper of a flash whose centre lies in another band.
            if (item.GetType() != ITEM_FLASH && item.GetType() != ITEM_DRAW && item.GetType() != ITEM_ARC &&
                item.GetType() != ITEM_POLY)
                continue;
            const TRct<int> e = item.GetExtents();
            const CAperture* ap = CopperAperture(item.GetDCodeValue());
            const int size = ap ? std::max(ap->GetWidth(), ap->GetHeight()) : 0;
            if (e.x2 + size < m_rect.x1 || e.x1 - size > m_rect.x2 || e.y2 + size < m_rect.y1 ||
                e.y1 - size > m_rect.y2)
                continue;
            m_margin = std::max(m_margin, size);
        }
    const bool negative = m_layer.Type == LT_PLANE_NEG;
    // The unpadded width, rounded as in the plan; pixels from here to the padded width lie outside
    // the rectangle.
    const int64_t usedPx = std::llround((static_cast<double>(m_rect.x2) - m_rect.x1) / kDbPerInch * m_dpi);
    tagCOPPERBAND band;
    band.widthPx = static_cast<int>(plan.widthPx);
    band.rows = static_cast<int>(plan.rowsPerBand);
    band.scale = m_dpi / kDbPerInch;
    const size_t bytes = static_cast<size_t>(plan.widthPx / 8) * static_cast<size_t>(plan.rowsPerBand);
    // The window takes in the padding, so that its width and widthPx agree with the scale. Ending
    // it at the rectangle's edge would stretch the picture.
    const int right = static_cast<int>(std::min<double>(INT_MAX, m_rect.x1 + plan.widthPx / band.scale));
    tagCOPPERBAND member;  // a composite member's own picture
    std::vector<tagCOPPERHOLE> bandHoles;
    for (int64_t i = 0; i < plan.bands; ++i) {
        const double y1 = m_rect.y1 + static_cast<double>(i) * plan.bandHeight;
        // The band height is rounded to whole units, so the start is checked against the rectangle
        // and not left to the band count alone.
        if (y1 >= m_rect.y2)
            break;
        CheckAbort(true);
        band.window = TRct<int>(m_rect.x1, static_cast<int>(y1), right,
                                static_cast<int>(std::min<double>(INT_MAX, y1 + plan.bandHeight)));
        band.limits = TRct<int>(band.window.x1 - m_margin, band.window.y1 - m_margin, band.window.x2 + m_margin,
                                band.window.y2 + m_margin);
        // The buffer is used again for each band and the drawing only adds to it, so it has to
        // start clear.
        band.bits.assign(bytes, 0);
        // A negative plane is drawn as its clearances, then turned over; with the board border the
        // plane ends at the border.
        if (negative && m_border) {
            // Traced for one pixel: outside the border it goes 0, 1 by this inversion, and 0 by
            // the final one, so no copper. Inside it goes 1, 0, and 1 at the end unless a
            // clearance sets it, which ends as 0.
            draw->FillPolygon(m_layer, *m_border, band);
            for (uint8_t& b : band.bits)
                b = static_cast<uint8_t>(~b);
        }
        // A single layer is drawn straight into the band and its polarity is not looked at.
        if (layers.size() == 1) {
            draw->DrawLayer(m_layer, band);
        } else {
            // Each member needs a picture of its own because a clear member takes copper away:
            // 0110 followed by clear 0100 leaves 0010. Table order matters, since a clear member
            // only removes what earlier members laid down.
            for (CLayer* l : layers) {
                member.window = band.window;
                member.widthPx = band.widthPx;
                member.rows = band.rows;
                member.scale = band.scale;
                member.limits = band.limits;
                member.bits.assign(bytes, 0);
                draw->DrawLayer(*l, member);
                const bool dark = l->Polarity != 0;
                for (size_t k = 0; k < bytes; ++k)
                    band.bits[k] = dark ? static_cast<uint8_t>(band.bits[k] | member.bits[k])
                                        : static_cast<uint8_t>(band.bits[k] & ~member.bits[k]);
            }
        }
        // Must come before the holes are cut: inverted afterwards, the holes would turn into
        // copper.
        if (negative)
            for (uint8_t& b : band.bits)
                b = static_cast<uint8_t>(~b);
        // The holes that touch the band are drilled out of the copper.
        bandHoles.clear();
        for (const tagCOPPERHOLE& h : holes)
            if (CopperRectsMeet(CopperHoleSquare(h), band.window))
                bandHoles.push_back(h);
        if (!bandHoles.empty())
            draw->CutHoles(m_layer, bandHoles, band);
        // The row padding beyond the rectangle's right edge is no copper, inverted or not.
        if (usedPx < plan.widthPx) {
            // Pixel x is bit x % 8 of its byte, lowest bit first. With 20001 pixels used, clearing
            // starts at bit 1 of byte 2500.
            const size_t rowBytes = static_cast<size_t>(plan.widthPx / 8);
            for (int64_t row = 0; row < plan.rowsPerBand; ++row) {
                uint8_t* p = band.bits.data() + static_cast<size_t>(row) * rowBytes;
                for (int64_t x = usedPx; x < plan.widthPx; ++x)
                    p[x / 8] = static_cast<uint8_t>(p[x / 8] & ~(1u << (x % 8)));
            }
        }
        // Rows beyond the rectangle's top in the last band are left out.
        const int64_t rowsLeft = plan.heightPx - i * plan.rowsPerBand;
        // With 2500 rows in bands of 1000, the third band has 500 rows left: its first 500 are
        // cleared and its last 500 counted.
        if (rowsLeft < plan.rowsPerBand) {
            const size_t keep = static_cast<size_t>(std::max<int64_t>(0, rowsLeft)) * static_cast<size_t>(plan.widthPx / 8);
            // Rows count from the band's top: the rows that lie above the rectangle come first.
            std::fill(band.bits.begin(), band.bits.end() - static_cast<std::ptrdiff_t>(keep), 0);
        }
        // A square inch holds DPI squared pixels, 4000000 at 2000 DPI.
        m_total += static_cast<double>(CountSetBits(band.bits)) / (static_cast<double>(m_dpi) * m_dpi);
    }
    return m_total;
}

// Square inches of plated wall, circumference times board thickness, not the area of the openings.
// A 0.03 inch drill through a 0.062 inch board gives about 0.00584.
double BarrelArea(const CLayer& ncLayer, const TRct<int>* window, int boardThickness)
{
    constexpr double pi = 3.14159265358979;
    const double t = boardThickness / kDbPerInch;
    double total = 0;
    for (int64_t i = 0, n = ncLayer.GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = ncLayer.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        const int type = slot->item->GetType();
        if (type != ITEM_DRILL && type != ITEM_SLOT && type != ITEM_DRILLED_CIRCLE && type != ITEM_DRILLED_TEXT)
            continue;
        // The cast relies on the type filter above: only the drilled kinds get this far.
        const auto& nc = static_cast<const CDbNC&>(*slot->item);
        if (nc.GetPlating() == 2)
            continue;  // non-plated
        if (window) {
            const TRct<int> e = nc.GetExtents();
            // A hole that touches the window counts with its whole wall; nothing is cut at the
            // window's edge.
            if (e.x2 < window->x1 || e.x1 > window->x2 || e.y2 < window->y1 || e.y1 > window->y2)
                continue;
        }
        const double d = nc.GetToolSize() / kDbPerInch;
        switch (type) {
        case ITEM_DRILL:
            total += pi * d * t;
            break;
        case ITEM_SLOT: {
            // The two round ends make one full barrel, and the two straight sides add the length
            // times the thickness each.
            const TLine<int> seg = nc.GetSegment();
            const double dx = static_cast<double>(seg.p2.x) - seg.p1.x, dy = static_cast<double>(seg.p2.y) - seg.p1.y;
            total += pi * d * t + 2 * std::trunc(std::sqrt(dx * dx + dy * dy)) / kDbPerInch * t;
            break;
        }
        case ITEM_DRILLED_CIRCLE:
            // The circle is one large hole, so its own diameter counts and not the tool's.
            total += pi * (2.0 * static_cast<const CDbDrilledCircle&>(nc).GetRadius() / kDbPerInch) * t;
            break;
        default:
            // Only drilled text is left here: each hit is a barrel of the tool's size.
            total += nc.GetHitCount() * pi * d * t;
            break;
        }
    }
    return total;
}

void StartCopperAreaReport(tagCOPPERREPORT& report, const std::string& designName)
{
    report = tagCOPPERREPORT();
    report.lines.push_back("Pradelix Copper Area Calculation");
    report.lines.push_back("Design: " + designName);
    const std::time_t now = std::time(nullptr);
    char date[64] = "";
    // If the time cannot be converted the date stays empty, and the line is written all the same.
    if (const std::tm* t = std::localtime(&now))
        std::strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y", t);
    report.lines.push_back(std::string("Date: ") + date);
    report.lines.push_back(std::string("Units:                             sq. ") + GetUnitsName());
    report.lines.push_back(std::string(48, '-'));
    // Marks where the header ends, so it has to be taken after the last header line and before any
    // result or warning.
    report.headerLines = static_cast<int>(report.lines.size());
}

void WriteCopperAreaLine(tagCOPPERREPORT& report, int layerNumber, const std::string& name, double area)
{
    char line[256];
    // Names are padded to 24 characters but not cut to that, so a longer one pushes the area to
    // the right. The 7 blanks that start the total line match the width of "L%-4d: ".
    std::snprintf(line, sizeof line, "L%-4d: %-24s : %14s", layerNumber, name.c_str(), FormatArea(area, 7).c_str());
    report.lines.push_back(line);
}

void EndCopperAreaReport(tagCOPPERREPORT& report, double total)
{
    report.lines.push_back(std::string(48, '-'));
    char line[256];
    std::snprintf(line, sizeof line, "       %24s : %14s", "Total", FormatArea(total, 7).c_str());
    report.lines.push_back(line);
    // Set by this call only, so a run that fails midway keeps its lines but is not marked
    // complete.
    report.complete = true;
}

// Measures the given layer when its number is valid, otherwise the layers listed in the settings.
// Apart from macro errors, failures inside the calculation come back in the result's error text,
// with the report lines written so far.
tagCOPPERAREARESULT RunCopperArea(CLayerTable& table, int layer, const TRct<int>* window, const std::string& designName)
{
    tagCOPPERAREARESULT result;
    const tagCOPPERAREA& settings = GetDesignEnv().CopperArea;
    const int dpi = CopperAreaResolution();
    // Declared outside the try block, so prompt and busy state last until a failure has been
    // reported and are then ended on return or rethrow.
    CCopperRunState state;
    AddTimedLogLine("Begin Copper Area Calculation", LOG_INFORMATION);
    StartCopperAreaReport(result.report, designName);
    try {
        ICopperAreaDraw* draw = GetCopperAreaDraw();
        // The holes cut the copper only when the drill information is used.
        std::unique_ptr<CCopperDrills> drills;
        if (settings.UseDrill && draw) {
            // The layer is checked for validity before it is fetched, and -1 tells BuildDrills
            // that there is no usable NC layer.
            const int through = table.IsValidLayer(settings.NcLayer, false) && table.GetLayer(settings.NcLayer)->IsNCLayer()
                                    ? settings.NcLayer
                                    : -1;
            drills = draw->BuildDrills(table, through);
        }
        std::set<int> list;
        if (table.IsValidLayer(layer, false))
            list.insert(layer);
        else
            list = CopperLayerList(settings.Layers);
        // The board border under the first negative plane of the list with data.
        std::unique_ptr<CPolygon> border;
        for (int n : list)
            if (const CLayer* l = table.IsValidLayer(n, false) ? table.GetLayer(n) : nullptr;
                l && l->Type == LT_PLANE_NEG && !l->IsEmpty(true)) {
                // The search stops at the first such plane, so the border is built and its warning
                // given at most once; all layers share the result. An outline of fewer than 3
                // points encloses nothing and is dropped.
                border.reset(GetBoardOutline(&table, false));
                if (!border || border->GetCount() < 3) {
                    border.reset();
                    AddLogLine(kCopperBorderWarning, LOG_WARNING);
                    result.report.lines.push_back(kCopperBorderWarning);
                }
                break;
            }
        std::set<int> processed;
        // Runs over the table and not the list, so listed numbers beyond the table fall away. With
        // composite members 2 and 4 both listed, layer 2 gives the line and 4 is skipped as
        // processed.
        for (int n = 0; n < table.GetCount(); ++n) {
            if (!list.count(n) || processed.count(n))
                continue;
            CLayer* l = table.GetLayer(n);
            if (!l || l->Type == LT_BORDER || l->Type == LT_NC || l->IsEmpty(true))
                continue;
            char prompt[64];
            std::snprintf(prompt, sizeof prompt, "Processing layer %d...   ", n + 1);
            SetPromptText(prompt);
            CheckAbort(true);
            CCopperArea area(*l, dpi, drills.get(), border.get());
            const double a = area.CopperAreaOfLayer(window);
            // The composite's other members are in its line.
            processed.insert(area.DrawnMembers().begin(), area.DrawnMembers().end());
            const std::string name = l->Type == LT_COMPOSITE ? "<Composite-" + std::to_string(n + 1) + ">" : l->GetName();
            WriteCopperAreaLine(result.report, n + 1, name, a);
            result.lastArea = a;
            result.anyArea = true;
            char text[128];
            std::snprintf(text, sizeof text, "Layer %d - area: %s", n + 1, FormatArea(a, 7).c_str());
            AddLogLine(text, LOG_INFORMATION);
            result.total += a;
        }
        if (settings.UseDrill && table.IsValidLayer(settings.NcLayer, false) &&
            table.GetLayer(settings.NcLayer)->IsNCLayer()) {
            // Added as a line of its own after the layers and included in the total, limited to
            // the same window.
            const double a = BarrelArea(*table.GetLayer(settings.NcLayer), window, settings.BoardThickness);
            WriteCopperAreaLine(result.report, settings.NcLayer + 1, "<PTH Barrels>", a);
            result.lastArea = a;
            result.anyArea = true;
            char text[128];
            std::snprintf(text, sizeof text, "<PTH Barrels> %d - area: %s", settings.NcLayer + 1, FormatArea(a, 7).c_str());
            AddLogLine(text, LOG_INFORMATION);
            result.total += a;
        }
        EndCopperAreaReport(result.report, result.total);
        // Reached only when every layer and the barrels went through.
        result.ok = true;
    } catch (const CMacroErrorException&) {
        // The macro error goes on to the caller and so passes by the closing log line below; it is
        // written here instead. This handler has to stand before the catch-all, which would
        // swallow the error.
        AddTimedLogLine("End Copper Area Calculation", LOG_INFORMATION);
        throw;
    } catch (...) {
        // The box and the log line as every long operation gives them; none for a user abort.
        result.error = CopperFailureText();
        ReportOperationException("Copper Area Calculation");
    }
    AddTimedLogLine("End Copper Area Calculation", LOG_INFORMATION);
    return result;
}

// The reverse of CopperLayerList: 4, 0, 1, 2, 2 becomes "1-3,5". Taken by value because it is
// sorted here, and duplicates must go or they would break a run.
std::string CopperRangeText(std::vector<int> layers)
{
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    std::string text;
    for (size_t i = 0; i < layers.size();) {
        size_t j = i;
        // Extends j to the end of the run of consecutive numbers; the next round starts behind it.
        while (j + 1 < layers.size() && layers[j + 1] == layers[j] + 1)
            ++j;
        if (!text.empty())
            text += ",";
        text += std::to_string(layers[i] + 1);
        if (j > i)
            text += "-" + std::to_string(layers[j] + 1);
        i = j + 1;
    }
    return text;
}

void LoadCopperAreaSettings(tagCOPPERAREA& settings)
{
    // The current value serves as the default, so a missing key changes nothing.
    settings.Layers = AppSettings().GetString("Copper Area", "Layers", settings.Layers);
    settings.Window = AppSettings().GetInt("Copper Area", "WindowMode", settings.Window);
    settings.UseDrill = AppSettings().GetInt("Copper Area", "UseDrill", settings.UseDrill);
}

CCopperDialog::CCopperDialog(tagCOPPERAREA& settings, CLayerTable& table) : m_settings(settings), m_table(table) {}

// Fills the dialog's fields from the settings. The fields alone change until Accept, so closing
// without it needs no undoing.
void CCopperDialog::Open()
{
    layers = m_settings.Layers;
    if (layers.empty() || layers == "0" || layers.find("<None>") != std::string::npos)
        layers = "<All Visible>";
    byWindow = m_settings.Window != 0;
    useDrill = m_settings.UseDrill != 0;
    thickness = FormatLength(m_settings.BoardThickness, kDesignDecimals, GetDesignEnv().ViewMetric != 0);
    int nc = -1;
    // The stored NC layer is kept if it still is one; otherwise the first NC layer in the table is
    // taken.
    if (m_table.IsValidLayer(m_settings.NcLayer, false) && m_table.GetLayer(m_settings.NcLayer)->IsNCLayer())
        nc = m_settings.NcLayer;
    for (int n = 0; nc < 0 && n < m_table.GetCount(); ++n)
        if (const CLayer* l = m_table.GetLayer(n); l && l->IsNCLayer())
            nc = n;
    useDrillEnabled = nc >= 0;
    if (nc < 0) {
        ncLayer = "None";
        useDrill = false;
    } else {
        ncLayer = std::to_string(nc + 1);
    }
}

// Without an NC layer the option stays off, whatever was clicked.
void CCopperDialog::UseDrillClicked(bool on) { useDrill = on && useDrillEnabled; }

void CCopperDialog::NcLayerPicked(int layer)
{
    const bool nc = m_table.IsValidLayer(layer, false) && m_table.GetLayer(layer)->IsNCLayer();
    // "Invalid" is no number, so Accept stores -1 for it, as it does for "None".
    ncLayer = nc ? std::to_string(layer + 1) : "Invalid";
}

void CCopperDialog::LayersPicked(const std::vector<int>& picked) { layers = CopperRangeText(picked); }

std::vector<int> CCopperDialog::VisibleCopperLayers() const
{
    std::vector<int> visible;
    // Passes over the same layers as RunCopperArea, borders, NC layers and empty ones, and hidden
    // layers as well.
    for (int n = 0; n < m_table.GetCount(); ++n)
        if (const CLayer* l = m_table.GetLayer(n);
            l && l->Visibility && l->Type != LT_BORDER && l->Type != LT_NC && !l->IsEmpty(true))
            visible.push_back(n);
    return visible;
}

std::vector<int> CCopperDialog::PickSelection() const
{
    if (layers.find("<All Visible>") != std::string::npos)
        return VisibleCopperLayers();
    std::vector<int> out;
    // Numbers no longer in the table are dropped, and "<None>" holds no number, so it selects
    // nothing.
    for (int n : CopperLayerList(layers))
        if (m_table.IsValidLayer(n, false))
            out.push_back(n);
    return out;
}

std::vector<std::string> CCopperDialog::NcLayerRows() const
{
    std::vector<std::string> rows;
    for (int n = 0; n < m_table.GetCount(); ++n)
        if (const CLayer* l = m_table.GetLayer(n); l && l->IsNCLayer())
            rows.push_back(std::to_string(n + 1) + " " + l->GetName());
    return rows;
}

void CCopperDialog::Accept()
{
    // Turned into numbers now, so showing or hiding layers later does not change what is measured.
    if (layers.find("<All Visible>") != std::string::npos)
        layers = CopperRangeText(VisibleCopperLayers());
    if (layers.empty())
        layers = "<None>";
    m_settings.Layers = layers;
    m_settings.UseDrill = useDrill ? 1 : 0;
    const bool metric = GetDesignEnv().ViewMetric != 0;
    double value = 0;
    int db = 0;
    // A text that does not parse, does not fit or is negative leaves the former thickness in
    // place.
    if (ParseNumber(thickness, value) && ToDbUnitsChecked(value, metric, GetDesignEnv().Units, db) && db >= 0)
        m_settings.BoardThickness = db;
    long long nc = 0;
    // From the 1-based text to the 0-based number; the range test comes before the cast to int.
    m_settings.NcLayer = ParseInteger(ncLayer, nc) && nc >= 1 && nc <= INT_MAX ? static_cast<int>(nc - 1) : -1;
    m_settings.Window = byWindow ? 1 : 0;
    // The same three keys that LoadCopperAreaSettings reads; thickness and NC layer are stored in
    // the settings object only.
    AppSettings().PutString("Copper Area", "Layers", m_settings.Layers);
    AppSettings().PutInt("Copper Area", "WindowMode", m_settings.Window);
    AppSettings().PutInt("Copper Area", "UseDrill", m_settings.UseDrill);
}
