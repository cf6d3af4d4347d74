/*
 * Stores, prints, reads back, describes and draws the errors raised when two parts stand too
 * close. An error keeps part ids rather than pointers, so the parts are looked up again on each
 * use in the design chosen by SetAssemblyErrorDesign, and a part that is gone has to be coped
 * with. Highlight relies on CreateHighlight, which draws the marker items on one shared layer and
 * registers them with the view. Unhighlight only takes the registration back, while ReleaseItems
 * also deletes the items and runs from the destructor.
 */
#include "analysis/assembly/AssemblyErrors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/MarkerLayer.h"
#include "analysis/assembly/AssemblyRun.h"
#include "appsvc/Units.h"
#include "assembly/parts/PartRecord.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/PartBlock.h"

namespace {

// Not owned: nothing here deletes it, so whoever sets it keeps it alive while errors are described
// or shown.
CLayerTable* errorDesign = nullptr;

CLayerTable* Design() { return errorDesign ? errorDesign : GetLayerTable(); }

// One temporary layer for the markers of every spacing error.
CMarkerLayer& AssemblyMarkers()
{
    // Held by pointer and not deleted, so an error destroyed during program exit can still reach
    // it from ReleaseItems.
    static CMarkerLayer* const layer = new CMarkerLayer;
    return *layer;
}

TRct<int> Unite(const TRct<int>& a, const TRct<int>& b)
{
    // An empty box stays out of the min and max below, or its corner values would distort the
    // result.
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return TRct<int>(std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2));
}

std::string PointText(const TPt<int>& p) { return FormatCoord(p.x) + ", " + FormatCoord(p.y); }

// The type number is a template argument so that each instance is a plain function without
// parameters, as passed to RegisterErrorMaker.
template <int Type>
CAnalysisError* MakeAAError()
{
    return new CAASpacingError(Type);
}

}  // namespace

void SetAssemblyErrorDesign(CLayerTable* design) { errorDesign = design; }

CAASpacingError::CAASpacingError(int type, const CPartBlock& a, const CPartBlock& b, int d, int s, TPt<int> pt1,
                                 TPt<int> pt2)
    : CAAError(type)
{
    parts[0] = a.Id;
    parts[1] = b.Id;
    distance = d;
    minimum = s;
    p1 = pt1;
    p2 = pt2;
    m_extents = Unite(AAPinExtents(a), AAPinExtents(b));
}

void CAASpacingError::ReadData(const char* text)
{
    unsigned v[8] = {};
    // All eight numbers must parse. They are read as unsigned and cast back, so negative
    // coordinates survive the round trip: FormatData writes -1 as ffffffff, which returns here as
    // -1.
    if (!text || std::sscanf(text, "%x, %x, %x, %x, %x, %x, %x, %x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                             &v[7]) != 8) {
        // Kept as read and written back unchanged; the error names no part.
        CAnalysisError::ReadData(text);
        parts[0] = parts[1] = -1;
        return;
    }
    parts[0] = static_cast<int>(v[0]);
    parts[1] = static_cast<int>(v[1]);
    p1 = TPt<int>(static_cast<int>(v[2]), static_cast<int>(v[3]));
    p2 = TPt<int>(static_cast<int>(v[4]), static_cast<int>(v[5]));
    distance = static_cast<int>(v[6]);
    minimum = static_cast<int>(v[7]);
    m_extents = TRct<int>(0, 0, 0, 0);
}

std::string CAASpacingError::FormatData(bool fileForm) const
{
    // Both ids at -1 with text stored means ReadData could not parse its input; that text is
    // returned for either form.
    if (parts[0] == -1 && parts[1] == -1 && !GetDataText().empty())
        return GetDataText();
    // Eight numbers of at most 11 characters and seven two-character separators make 102, so the
    // text fits with its terminator.
    char out[160];
    if (fileForm)
        std::snprintf(out, sizeof out, "%x, %x, %x, %x, %x, %x, %x, %x", static_cast<unsigned>(parts[0]),
                      static_cast<unsigned>(parts[1]), static_cast<unsigned>(p1.x), static_cast<unsigned>(p1.y),
                      static_cast<unsigned>(p2.x), static_cast<unsigned>(p2.y), static_cast<unsigned>(distance),
                      static_cast<unsigned>(minimum));
    else
        std::snprintf(out, sizeof out, "%d, %d, %d, %d, %d, %d, %d, %d", parts[0], parts[1], p1.x, p1.y, p2.x, p2.y,
                      distance, minimum);
    return out;
}

CPartBlock* CAASpacingError::Part(int32_t id) const
{
    CLayerTable* design = Design();
    return design && id != -1 ? design->FindPartBlock(id) : nullptr;
}

std::string CAASpacingError::PinNameAt(const CPartBlock& part, const TPt<int>& at) const
{
    const int pin = PartFindPinAt(part, at);
    if (pin < 0)
        return {};
    // The pad item on the part's own side names the pin if there is one; otherwise the name comes
    // from the pin index.
    CDbItem* pad = PartPinPad(part, pin, true);
    const char* name = pad ? PartPinNameOfItem(part, *pad) : PartPinName(part, pin);
    return name ? name : "";
}

std::string CAASpacingError::GetDescription(int)
{
    CPartBlock* a = Part(parts[0]);
    CPartBlock* b = Part(parts[1]);
    if (!a || !b)
        return "Missing part.";
    const std::string head = "Distance is " + FormatCoord(distance) + " between:\n";
    switch (GetType()) {
    case kAAOutlineToOutlineError:
        return head + "  " + a->GetName() + " outline at (" + PointText(p1) + ") and\n  " + b->GetName() +
            " outline at (" + PointText(p2) + ")\n";
    case kAAPinToOutlineError:
        return head + "  Part pad " + a->GetName() + ":" + PinNameAt(*a, p1) + " at (" + PointText(p1) + ") and\n  " +
            b->GetName() + " outline at (" + PointText(p2) + ")\n";
    // Pad to pad. The points are the pad centres stored when the check ran, so the pins may no
    // longer be found there once a part has changed.
    default:
        if (PartFindPinAt(*a, p1) < 0 || PartFindPinAt(*b, p2) < 0)
            return "Missing part pin flash.";
        return head + "  Part pad " + a->GetName() + ":" + PinNameAt(*a, p1) + " at (" + PointText(p1) +
            ") and\n  Part pad " + b->GetName() + ":" + PinNameAt(*b, p2) + " at (" + PointText(p2) + ")\n";
    }
}

// The view was given the address of m_registered, so the highlight has to be taken out before that
// member is destroyed.
CAASpacingError::~CAASpacingError() { ReleaseItems(); }

int CAASpacingError::CreateHighlight()
{
    // The slot number alone is not enough: it counts as this error's only while the view still
    // holds the address of m_registered under it.
    if (m_highlightSlot >= 0 && AnalysisView().IsHighlightProcData(m_highlightSlot, &m_registered))
        return m_highlightSlot;
    CPartBlock* a = Part(parts[0]);
    CPartBlock* b = Part(parts[1]);
    if (!a || !b)
        return -1;
    // Markers survive Unhighlight, so a later showing only registers them again.
    if (m_markers.empty()) {
        CLayer* layer = AssemblyMarkers().Get(true);
        // The arms reach three quarters of the larger of the two maximum pad sizes: a size of 1000
        // gives f = 750 and a cross 1500 wide.
        const int f = static_cast<int>(std::lround(0.75 * std::max(PartMaxPadSize(*a), PartMaxPadSize(*b))));
        const std::pair<TPt<int>, TPt<int>> lines[] = {
            {TPt<int>(p1.x - f, p1.y + f), TPt<int>(p1.x + f, p1.y - f)},
            {TPt<int>(p1.x - f, p1.y - f), TPt<int>(p1.x + f, p1.y + f)},
            {TPt<int>(p2.x - f, p2.y + f), TPt<int>(p2.x + f, p2.y - f)},
            {TPt<int>(p2.x - f, p2.y - f), TPt<int>(p2.x + f, p2.y + f)},
            {p1, p2},
        };
        for (const auto& [from, to] : lines)
            if (layer->AddDraw(from, to, 0, 0, 0, 0, false))
                m_markers.push_back(layer->GetLastItem());
    }
    m_registered.clear();
    for (CDbItem* item : m_markers)
        m_registered.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
    m_highlightSlot = AddErrorHighlight(*this, &m_registered);
    return m_highlightSlot;
}

TRct<int> CAASpacingError::Highlight()
{
    CPartBlock* a = Part(parts[0]);
    CPartBlock* b = Part(parts[1]);
    if (!a || !b)
        return TRct<int>::Empty();
    // Read back from a file, the extents are zero until the error is first shown.
    if (m_extents == TRct<int>(0, 0, 0, 0) || m_extents.IsEmpty())
        m_extents = Unite(ComputePartExtents(*a), ComputePartExtents(*b));
    SetHighlighted(true);
    const int slot = CreateHighlight();
    if (slot < 0)
        return m_extents;
    if (!RectFillsView(m_extents, 40)) {
        // A quarter inch of 635000 means 2540000 units to the inch.
        constexpr int kQuarterInch = 635000;
        AnalysisView().SetViewWindow(TRct<int>(m_extents.x1 - kQuarterInch, m_extents.y1 - kQuarterInch,
                                               m_extents.x2 + kQuarterInch, m_extents.y2 + kQuarterInch));
    } else {
        // The view window stays as it is here, so the highlight is drawn by a direct call.
        AnalysisView().CallHighlightProc(slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    }
    return m_extents;
}

void CAASpacingError::Unhighlight()
{
    SetHighlighted(false);
    // Redraws only if a highlight was really removed; the marker items stay for the next
    // CreateHighlight.
    if (m_highlightSlot >= 0 && AnalysisView().IsHighlightProcData(m_highlightSlot, &m_registered)) {
        AnalysisView().RemoveHighlightProc(m_highlightSlot);
        Redraw();
    }
    m_highlightSlot = -1;
}

void CAASpacingError::ReleaseItems()
{
    // The registration goes first, because the registered list refers to the items by store slot
    // and they are deleted next.
    if (m_highlightSlot >= 0 && AnalysisView().IsHighlightProcData(m_highlightSlot, &m_registered))
        AnalysisView().RemoveHighlightProc(m_highlightSlot);
    m_highlightSlot = -1;
    if (CLayer* layer = AssemblyMarkers().Get(false)) {
        for (CDbItem* item : m_markers)
            layer->DeleteItem(item, false, false, true);
        AssemblyMarkers().DropIfEmpty();
    }
    m_markers.clear();
    m_registered.clear();
}

bool CAASpacingError::IsValid() { return parts[0] != -1 && parts[1] != -1 && Part(parts[0]) && Part(parts[1]); }

// The parts are compared in order, so an error on 3 and 7 does not match one on 7 and 3.
// RunPairCheck sorts the ids of each pair before testing, which keeps the order repeatable between
// runs.
bool CAASpacingError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CAASpacingError*>(&other);
    return o && IsSameSpot(other) && o->parts[0] == parts[0] && o->parts[1] == parts[1];
}

// The makers give an error with just its type set; ReadData can then fill in the parts, points and
// distances.
void RegisterAssemblyErrors()
{
    RegisterErrorMaker(kAAPinToPinError, MakeAAError<kAAPinToPinError>);
    RegisterErrorMaker(kAAPinToOutlineError, MakeAAError<kAAPinToOutlineError>);
    RegisterErrorMaker(kAAOutlineToOutlineError, MakeAAError<kAAOutlineToOutlineError>);
}
