/*
 * Proposes paste opening widths for footprints whose pads stand at one pitch, and turns the ticked
 * proposals into stencil shapes. Each live device of a live footprint becomes a record: its pins
 * are sorted into four sides and checked, the nearest pitch rule is matched, and a paste width is
 * worked out from that rule. The list holds plain pointers into the records, filtered and sorted,
 * so the records must outlive it. Edits go to a working copy of the rules and lead back through a
 * recompute; the owner's rules are replaced and shapes assigned only in OnOK. Sizes count 2540
 * units to the mil.
 */
#include "stencil/report/SetByPitch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "layers/StencilSteps.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

// A negative code means the pin has no aperture and gives null without a lookup; callers test the
// result for null before using it.
const CAperture* SbpAperture(const CSBPData& data, int dcode)
{
    return dcode < 0 ? nullptr : data.footprint->GetApertures().GetAt(dcode);
}

// Accepts the elongated and square shape types, and only when the pad stands within 2000 (2
// degrees) of a right angle, because the later width and length reading knows just "along x" and
// "along y".
bool SbpShapeAccepted(const CAperture& ap)
{
    switch (ap.GetShapeType()) {
    case ApShapeSquare:
    case ApShapeRectangle:
    case ApShapeOblong:
    case ApShapeBullet:
    case ApShapeEllipse:
        break;
    default:
        return false;
    }
    // Folds the rotation to its distance from the nearest quarter turn. 89000 becomes -1000 and
    // 91000 becomes 1000, both accepted; 30000 stays 30000 and is refused. The remainder keeps its
    // sign in C++, hence the second correction for negative rotations.
    int r = ap.GetRotation() % 90000;
    if (r > 45000)
        r -= 90000;
    if (r < -45000)
        r += 90000;
    return std::abs(r) <= 2000;
}

// A pin joins a side when it lies on the side's line and has the side's aperture.
bool AddSbpPin(CSBPData& data, CSBPSide& side, int pin, int tolerance)
{
    // The first pin accepted on a side fixes the side's aperture code, so the shape test runs only
    // for it; later pins just have to carry the same code. A refused pin leaves the side
    // unchanged.
    const CPin& p = data.footprint->GetPin(pin);
    const TPt<int> at = p.GetLocation(true);
    // The subtraction is widened to long long so that coordinates far apart cannot overflow int. A
    // pin exactly the tolerance away still counts here, unlike in Near.
    if (std::llabs((long long)(side.row ? at.y : at.x) - side.line) > tolerance || p.aperture < 0)
        return false;
    if (side.dcode < 0) {
        const CAperture* ap = SbpAperture(data, p.aperture);
        if (!ap || !SbpShapeAccepted(*ap))
            return false;
        side.dcode = p.aperture;
    } else if (p.aperture != side.dcode) {
        return false;
    }
    side.pins.push_back(pin);
    return true;
}

// The comparison is strict: a distance equal to the tolerance is not near, and a tolerance of 0
// matches nothing, not even equal coordinates.
bool Near(long long a, long long b, int tolerance) { return std::llabs(a - b) < tolerance; }

// The sides a pin may go to, in the order they are tried, for the footprint's layout kind.
std::vector<int> SbpSideOrder(CFootPrint& fp, int kind, const TPt<int>& at, const CSBPData& d, int tolerance)
{
    using S = CSBPData;
    // Ends up with one side at most, since the tests in every branch exclude each other. It stays
    // empty when the pin is near no line or the kind is not handled, and the caller then treats
    // the pin as unplaced.
    std::vector<int> out;
    auto column = [&] {
        if (Near(at.x, d.sides[S::kLeft].line, tolerance))
            out.push_back(S::kLeft);
        else if (Near(at.x, d.sides[S::kRight].line, tolerance))
            out.push_back(S::kRight);
    };
    auto row = [&] {
        if (Near(at.y, d.sides[S::kBottom].line, tolerance))
            out.push_back(S::kBottom);
        else if (Near(at.y, d.sides[S::kTop].line, tolerance))
            out.push_back(S::kTop);
    };
    // Kind 3 is settled by the pin count and spacing: above 5 pins it is handled like kind 4 with
    // four sides. With fewer, the smaller neighbour gap decides whether the pins are read as rows
    // (2) or columns (1).
    if (kind == 3 && fp.GetPinCount() > 5)
        kind = 4;
    else if (kind == 3)
        kind = fp.GetRowNeighbourGap(0) < fp.GetColumnNeighbourGap(0) ? 2 : 1;
    switch (kind) {
    case 1:
        column();
        break;
    case 2:
        row();
        break;
    case 4:
    case 5:
        // The columns are tested before the rows, so a pin in a corner of the box, near both a
        // column and a row line, is offered to the column only.
        if (Near(at.x, d.sides[S::kLeft].line, tolerance))
            out.push_back(S::kLeft);
        else if (Near(at.x, d.sides[S::kRight].line, tolerance))
            out.push_back(S::kRight);
        else if (Near(at.y, d.sides[S::kBottom].line, tolerance))
            out.push_back(S::kBottom);
        else if (Near(at.y, d.sides[S::kTop].line, tolerance))
            out.push_back(S::kTop);
        break;
    default:
        break;
    }
    return out;
}

}  // namespace

// Works in stages that each may refuse the footprint: place the pins on sides, check the pitch on
// each side, read the pad size, compare the widths between sides. The sides and the odd pin are
// reset first, so the function can be run again on a used record.
bool AnalyseSbpSides(CSBPData& d, int tolerance)
{
    using S = CSBPData;
    CFootPrint& fp = *d.footprint;
    d.oddPin = -1;
    for (CSBPSide& side : d.sides)
        side = CSBPSide{};
    const int count = fp.GetPinCount();
    if (count <= 3)
        return false;
    // The box spans the pin locations, not the pad outlines, so its edges are the centre lines
    // that the outer rows and columns are compared with.
    TRct<int> box = TRct<int>::Empty();
    for (int i = 0; i < count; ++i) {
        const TPt<int> at = fp.GetPin(i).GetLocation(true);
        box.Set(std::min(box.x1, at.x), std::min(box.y1, at.y), std::max(box.x2, at.x), std::max(box.y2, at.y));
    }
    // The top row lies at the largest y, the bottom row at the smallest.
    d.sides[S::kTop].row = d.sides[S::kBottom].row = true;
    d.sides[S::kTop].line = box.y2;
    d.sides[S::kBottom].line = box.y1;
    d.sides[S::kLeft].line = box.x1;
    d.sides[S::kRight].line = box.x2;
    int rotation = 0;
    // The pattern kind steers everything below: 9 and 10 are single lines, 1 to 5 go through
    // SbpSideOrder, and any other kind fails at its first pin.
    const int kind = fp.GetOwnPinPattern(rotation);
    for (int i = 0; i < count; ++i) {
        const TPt<int> at = fp.GetPin(i).GetLocation(true);
        bool placed = false;
        if (kind == 9 || kind == 10) {
            // One line of pins: a row along the box's bottom, or a column along its left side.
            placed = AddSbpPin(d, kind == 9 ? d.sides[S::kBottom] : d.sides[S::kLeft], i, tolerance);
        } else {
            for (int s : SbpSideOrder(fp, kind, at, d, tolerance))
                if ((placed = AddSbpPin(d, d.sides[std::size_t(s)], i, tolerance)))
                    break;
        }
        if (!placed) {
            // One pin may stay off the sides, for instance a large pad in the middle; it is
            // remembered as the odd pin and left out of the later steps. A second such pin refuses
            // the footprint.
            if (d.oddPin >= 0)
                return false;
            if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 5 && kind != 9 && kind != 10)
                return false;
            d.oddPin = i;
        }
    }
    // One pitch on every side, and one pad width.
    const int pitch = fp.GetPitch();
    d.pitch = pitch;
    for (CSBPSide& side : d.sides) {
        if (side.pins.empty())
            continue;
        // A side in use needs two pins or more, and each pin needs some other pin of its side one
        // pitch away. With a pitch of 50000 and a tolerance of 2540, distances above 47460 and
        // below 52540 pass. Gaps within a row are therefore allowed as long as no pin stands
        // alone.
        bool ok = side.pins.size() >= 2;
        for (std::size_t a = 0; ok && a < side.pins.size(); ++a) {
            bool found = false;
            const TPt<int> pa = fp.GetPin(side.pins[a]).GetLocation(true);
            for (std::size_t b = 0; b < side.pins.size() && !found; ++b) {
                if (a == b)
                    continue;
                const TPt<int> pb = fp.GetPin(side.pins[b]).GetLocation(true);
                const double dist = std::hypot(double(pa.x) - pb.x, double(pa.y) - pb.y);
                found = std::fabs(dist - pitch) < tolerance;
            }
            ok = found;
        }
        const CAperture* ap = SbpAperture(d, side.dcode);
        if (!ok || !ap) {
            d.oddPin = -1;
            return false;
        }
        // Brings the rotation into 0 to 179999, negative values included: -90000 becomes 90000. A
        // half turn does not alter which way the pad lies, so 180000 is enough.
        const int r = ((ap->GetRotation() % 180000) + 180000) % 180000;
        const bool unturned = r <= 45000 || r >= 135000;
        // Tells whether the pad's own width runs along the pitch. It does for an unturned pad in a
        // row and for a quarter-turned pad in a column; in the two mixed cases width and height
        // swap roles. A column pad at rotation 90000 has row false and unturned false, which are
        // equal, so its GetWidth becomes the pad width.
        const bool alongX = side.row == unturned;
        side.padWidth = alongX ? ap->GetWidth() : ap->GetHeight();
        side.padLength = alongX ? ap->GetHeight() : ap->GetWidth();
    }
    d.width = d.length = -1;
    for (const CSBPSide& side : d.sides) {
        if (side.pins.empty())
            continue;
        // The first side in use sets the record's width and length. Other sides must match that
        // width within the tolerance; their lengths are not compared.
        if (d.width < 0) {
            d.width = side.padWidth;
            d.length = side.padLength;
        } else if (std::abs(side.padWidth - d.width) > tolerance) {
            d.oddPin = d.pitch = -1;
            return false;
        }
    }
    if (d.width < 0)
        return false;
    d.shapeAssigned = false;
    // The device's own shape table is asked when there is a device, otherwise the footprint's. One
    // pin with a shape in this set is enough to count as assigned, and the odd pin is ignored.
    const CPasteShapeTable& table = d.device ? d.device->pasteShapes : fp.pasteShapes;
    for (int i = 0; i < count && !d.shapeAssigned; ++i)
        d.shapeAssigned = i != d.oddPin && table.GetShape(i, d.shapeSet) != 0;
    return true;
}

// Runs again whenever rules, thickness or tolerance change, and stores both the rule number and
// the width that follows from it. The rule is kept by number rather than by pointer, since the
// working list can grow or shrink between calls.
bool ChooseSbpRule(CSBPData& d, const PitchRuleList& rules, int thickness, int tolerance)
{
    const CPitchRule* best = nullptr;
    long long bestDiff = std::numeric_limits<long long>::max();
    for (const CPitchRule& r : rules) {
        if (r.Thickness != thickness)
            continue;
        const long long diff = std::llabs((long long)r.Pitch - d.pitch);
        // The second comparison is strict, so of two rules equally far off the earlier one stays.
        // For a pitch of 50000, rules at 49000 and 51000 both differ by 1000 and the first in the
        // list wins.
        if (diff < tolerance && diff < bestDiff) {
            best = &r;
            bestDiff = diff;
        }
    }
    const int old = d.rule;
    d.thickness = thickness;
    d.rule = best ? best->Number : -1;
    ComputeSbpPasteWidth(d, best);
    // Reports a change even when the same rule is chosen again, as long as it gives a width: the
    // rule's own numbers may have been edited, and the list has to show the new result.
    return d.rule != old || (best && d.pasteWidth >= 0);
}

// Starts at the rule's paste width and widens the opening step by step until it keeps enough of
// the pad's area. Both results are set to -1 first, so every early return leaves the record
// without a proposal.
void ComputeSbpPasteWidth(CSBPData& d, const CPitchRule* rule)
{
    d.pasteWidth = -1;
    d.reduction = -1;
    if (!rule || !d.footprint || d.footprint->GetPinCount() < 1)
        return;
    // The first pin stands for all regular pins, unless it is the odd one; then the second is
    // taken.
    const int pin = d.oddPin == 0 && d.footprint->GetPinCount() > 1 ? 1 : 0;
    const CAperture* pad = SbpAperture(d, d.footprint->GetPin(pin).aperture);
    if (!pad)
        return;
    // Trial widths are set on a clone, because the pad belongs to the footprint and must keep its
    // size.
    std::unique_ptr<CAperture> copy(pad->Clone());
    const double area = copy->GetArea();
    if (area <= 0)
        return;
    // Picks the pad dimension closer to the record's width, which is the one across the opening
    // that the rule narrows. The other dimension stays as it is.
    const bool changeX = std::abs(pad->GetWidth() - d.width) < std::abs(pad->GetHeight() - d.width);
    auto areaAt = [&](int w) {
        if (changeX)
            copy->SetWidth(w);
        else
            copy->SetHeight(w);
        // The caches are dropped between the size change and GetArea so that the area is taken for
        // the new width.
        copy->ReleaseCaches();
        return copy->GetArea();
    };
    // With a rectangular pad 30480 wide, MaxReduction 12 and PasteWidth 25400, at least 88% of the
    // area must stay, a width of 26822.4. Six steps of 254 (0.1 mil) give 26924, so the reduction
    // is about 11.7%, provided MaxWidth allows that width.
    const double wanted = (100.0 - rule->MaxReduction) / 100.0 * area;
    int w = rule->PasteWidth;
    double got = areaAt(w);
    while (got < wanted) {
        w += 254;
        if (w > rule->MaxWidth) {
            w = rule->MaxWidth;
            break;
        }
        got = areaAt(w);
    }
    d.pasteWidth = w;
    d.reduction = (1.0 - got / area) * 100.0;
}

// One decimal is printed and a trailing ".0" removed: 25400 gives "10", 26924 gives "10.6".
std::string SbpShapeBaseName(int pasteWidth)
{
    char mils[64];
    std::snprintf(mils, sizeof mils, "%-.1lf", pasteWidth / 2540.0);
    std::string text = mils;
    for (std::size_t at; (at = text.find(".0")) != std::string::npos;)
        text.erase(at, 2);
    return "SBP " + text + " Mils Width";
}

// The rule list control works directly on m_working, and its callback captures this, so the dialog
// object has to stay at one address while the control is in use.
CPasteSetByPitchDlg::CPasteSetByPitchDlg(PitchRuleList& owner, CFootPrintLibrary& library, STRID shapeSet)
    : m_owner(owner), m_library(library), m_shapeSet(shapeSet), m_working(owner)
{
    m_rules.SetRules(&m_working);
    m_rules.onRuleChanged = [this] { OnRuleChanged(); };
}

CPasteSetByPitchDlg::~CPasteSetByPitchDlg() = default;

void CPasteSetByPitchDlg::OnInitDialog(int ruleListClientWidth, int proposalClientWidth)
{
    m_storedPlace = ParsePitchTablePlace(ProfileGetString(kSection, "Dlg Pos"));
    // The stored width wins; the default is the column's percentage of the client width. For 800
    // and a share of 15 that is 800 * 15 / 100 = 120, multiplied first so that integer division
    // does not lose the share.
    for (int c = 0; c < kColumnCount; ++c)
        m_widths[std::size_t(c)] = ProfileGetInt(kSection, "FP Col Width " + std::to_string(c + 1),
                                                 proposalClientWidth * kShares[std::size_t(c)] / 100);
    m_thickness = GetReportThickness();
    // Must run before the rules are listed and matched, as it may replace a stored thickness that
    // no rule has.
    FillThicknesses();
    m_showAll = ProfileGetInt(kSection, "Show All", 1) != 0;
    m_tolerance = std::max(ProfileGetInt(kSection, "Tolerance", 2540), 0);
    m_colours.Primary = ProfileGetInt(kSection, "Primary Color", m_colours.Primary);
    m_colours.Secondary = ProfileGetInt(kSection, "Secondary Color", m_colours.Secondary);
    m_colours.Warning = ProfileGetInt(kSection, "Warning Color", m_colours.Warning);
    m_colours.Error = ProfileGetInt(kSection, "Error Color", m_colours.Error);
    m_rules.SetupColumns(kSection, ruleListClientWidth);
    m_rules.FillRules(m_thickness);
    m_selectAllCaption = "Un-Select All";
    m_records.clear();
    for (const auto& fp : m_library.footprints) {
        if (!fp || fp->deleted)
            continue;
        const int devices = fp->CountDevices();
        for (const auto& owned : fp->devices) {
            CDevice* device = owned.get();
            if (!device || device->deleted)
                continue;
            auto d = std::make_unique<CSBPData>();
            d->footprint = fp.get();
            d->device = device;
            d->shapeSet = m_shapeSet;
            // The device name is added only when the footprint has several devices, since each one
            // gets its own record and the rows would otherwise look alike.
            d->displayName = devices >= 2 ? fp->name + " (" + device->name + ")" : fp->name;
            d->qualified = AnalyseSbpSides(*d, m_tolerance);
            if (d->qualified)
                ChooseSbpRule(*d, m_working, m_thickness, m_tolerance);
            m_records.push_back(std::move(d));
        }
    }
    FillList(true);
}

// Rebuilds the distinct thicknesses and keeps the chosen one valid: if no rule has it any more,
// the smallest takes its place, or 0 when there are no rules.
void CPasteSetByPitchDlg::FillThicknesses()
{
    m_thicknesses.clear();
    for (const CPitchRule& r : m_working)
        if (std::find(m_thicknesses.begin(), m_thicknesses.end(), r.Thickness) == m_thicknesses.end())
            m_thicknesses.push_back(r.Thickness);
    std::sort(m_thicknesses.begin(), m_thicknesses.end());
    if (m_thicknesses.empty())
        m_thickness = 0;
    else if (std::find(m_thicknesses.begin(), m_thicknesses.end(), m_thickness) == m_thicknesses.end())
        m_thickness = m_thicknesses.front();
}

void CPasteSetByPitchDlg::ChooseThickness(int thickness)
{
    if (thickness == m_thickness)
        return;
    m_thickness = thickness;
    m_rules.FillRules(m_thickness);
    Recompute(true, false);
}

void CPasteSetByPitchDlg::SetToleranceText(const std::string& text)
{
    const int value = UserToDbUnits(LeadingNumber(text), GetDesignEnv().ViewMetric != 0);
    if (value == m_tolerance || value < 0)
        return;
    // Only the rule matching is done again with the new tolerance; the sides and the qualified
    // flag stay as OnInitDialog found them.
    m_tolerance = value;
    Recompute(false, false);
}

std::string CPasteSetByPitchDlg::ToleranceText() const { return FormatCoord(m_tolerance); }

void CPasteSetByPitchDlg::SetShowAll(bool on)
{
    m_showAll = on;
    FillList(false);
}

void CPasteSetByPitchDlg::OnSelectAll()
{
    // The caption names the next action and doubles as the state: it is read first and then
    // flipped. Only listed records are touched.
    const bool tick = m_selectAllCaption == "Select All";
    m_selectAllCaption = tick ? "Un-Select All" : "Select All";
    for (CSBPData* d : m_listed)
        d->ticked = tick;
}

void CPasteSetByPitchDlg::OnAddRule()
{
    const std::optional<std::string> typed =
        PromptForString("New Pitch Rule Thickness", "New Pitch Rule Thickness", ThicknessToText(m_thickness), 255);
    if (!typed)
        return;
    CPitchRule& rule = AddNewPitchRule(m_working);
    // A text that gives no positive thickness is ignored and the new rule keeps the thickness it
    // was created with.
    if (const int thickness = TextToThickness(*typed); thickness > 0)
        rule.Thickness = thickness;
    if (rule.Thickness != m_thickness) {
        m_thickness = rule.Thickness;
        FillThicknesses();
    }
    // The new rule is the last of the working list, so its index is the size less one.
    m_rules.FillRules(m_thickness, int(m_working.size()) - 1);
    Recompute(false, true);
}

void CPasteSetByPitchDlg::OnDeleteRule()
{
    const int index = m_rules.SelectedRule();
    if (index < 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", CPastePitchTableDlg::kNoRuleSelected);
        return;
    }
    // An open edit is dropped before the rule goes, so that it cannot be committed to a different
    // rule that moved into its index.
    m_rules.CancelEdit();
    m_working.erase(m_working.begin() + index);
    FillThicknesses();
    // The rule that stood before it, or the one after when it was the first.
    const int select = index > 0 ? index - 1 : (m_working.empty() ? -1 : 0);
    m_rules.FillRules(m_thickness, select);
    Recompute(false, true);
}

void CPasteSetByPitchDlg::OnRuleChanged() { Recompute(false, false); }

void CPasteSetByPitchDlg::Recompute(bool resetTicks, bool force)
{
    bool changed = force;
    // ChooseSbpRule stands on the left of || on purpose: with the operands swapped, the first
    // change would stop the remaining records from being recomputed.
    for (const auto& d : m_records)
        if (d->qualified)
            changed = ChooseSbpRule(*d, m_working, m_thickness, m_tolerance) || changed;
    if (changed)
        FillList(resetTicks);
}

void CPasteSetByPitchDlg::FillList(bool resetTicks)
{
    m_listed.clear();
    for (const auto& d : m_records) {
        if (!d->qualified || d->rule < 0 || d->pasteWidth < 0)
            continue;
        if (m_showAll || !d->shapeAssigned) {
            m_listed.push_back(d.get());
            // Ticks proposals whose reduction rounds to at least 1%: 0.4 gives 0 and stays
            // unticked, 0.5 gives 1 and is ticked. A negative reduction, where the opening is
            // larger than the pad, is not ticked either.
            if (resetTicks)
                d->ticked = std::lround(d->reduction) > 0;
        } else {
            // A record hidden by the filter loses its tick, so it comes back unticked when all are
            // shown again.
            d->ticked = false;
        }
    }
    Sort();
}

namespace {

const CPitchRule* SbpRule(const PitchRuleList& rules, int number)
{
    for (const CPitchRule& r : rules)
        if (r.Number == number)
            return &r;
    return nullptr;
}

std::string SbpApertureText(const CSBPData& d)
{
    if (!d.footprint || d.footprint->GetPinCount() < 1)
        return "Undefined";
    const int pin = d.oddPin == 0 && d.footprint->GetPinCount() > 1 ? 1 : 0;
    const CAperture* ap = SbpAperture(d, d.footprint->GetPin(pin).aperture);
    return ap ? ap->GetSizeText(true, true) : "Undefined";
}

}  // namespace

void CPasteSetByPitchDlg::Sort()
{
    // Until a column has been chosen the list keeps the record order, which follows the library.
    if (m_sortColumn < 0)
        return;
    const int column = m_sortColumn;
    auto compare = [&](const CSBPData* a, const CSBPData* b) -> int {
        auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
        switch (column) {
        case 0:
            return CompareNatural(a->displayName, b->displayName);
        case 1:
            return cmp(a->footprint->GetPinCount(), b->footprint->GetPinCount());
        case 2:
            return CompareNatural(SbpApertureText(*a), SbpApertureText(*b));
        case 3:
            return cmp(a->pitch, b->pitch);
        case 4:
            return cmp(a->width, b->width);
        case 5:
            return cmp(a->length, b->length);
        case 6:
            return cmp(a->pasteWidth, b->pasteWidth);
        case 7:
            return cmp(a->rule, b->rule);
        case 8:
            // Reductions come from floating point arithmetic, so differences up to 1e-12 count as
            // equal and leave the order alone.
            return std::fabs(a->reduction - b->reduction) <= 1e-12 ? 0 : cmp(a->reduction, b->reduction);
        default:
            return cmp(a->shapeAssigned, b->shapeAssigned);
        }
    };
    std::stable_sort(m_listed.begin(), m_listed.end(), [&](const CSBPData* a, const CSBPData* b) {
        const int c = compare(a, b);
        // Descending order tests c > 0 instead of negating the ascending test: equal rows must
        // compare false both ways, or the sort's ordering requirement is broken.
        return m_sortAscending ? c < 0 : c > 0;
    });
}

void CPasteSetByPitchDlg::SortBy(int column)
{
    if (column < 0 || column >= kColumnCount)
        return;
    // A second click on the same column reverses the order; changing to another column keeps the
    // current direction.
    if (column == m_sortColumn)
        m_sortAscending = !m_sortAscending;
    m_sortColumn = column;
    Sort();
}

void CPasteSetByPitchDlg::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < kColumnCount)
        m_widths[std::size_t(column)] = std::max(width, 0);
}

std::string CPasteSetByPitchDlg::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount())
        return {};
    const CSBPData& d = Row(row);
    char text[64];
    switch (column) {
    case 0:
        return d.displayName;
    case 1:
        return std::to_string(d.footprint->GetPinCount());
    case 2:
        return SbpApertureText(d);
    case 3:
        return FormatCoord(d.pitch);
    case 4:
        return FormatCoord(d.width);
    case 5:
        return FormatCoord(d.length);
    case 6:
        return FormatCoord(d.pasteWidth);
    case 7:
        return std::to_string(d.rule);
    case 8:
        std::snprintf(text, sizeof text, "%0.1f%%", d.reduction);
        return text;
    case 9:
        return d.shapeAssigned ? "Yes" : "No";
    default:
        return {};
    }
}

int CPasteSetByPitchDlg::RowColour(int row) const
{
    const CSBPData& d = Row(row);
    const CPitchRule* rule = SbpRule(m_working, d.rule);
    // A row goes over its limit when the widening reached the rule's MaxWidth before enough area
    // was kept. The number -1 finds no rule and is never over.
    const bool over = rule && d.reduction > rule->MaxReduction;
    if (d.ticked)
        return over ? m_colours.Error : m_colours.Primary;
    return over ? m_colours.Warning : m_colours.Secondary;
}

void CPasteSetByPitchDlg::ClickRow(int row, const std::vector<int>& selected, bool shift)
{
    if (shift || row < 0 || row >= RowCount())
        return;
    // The new state comes from the clicked row alone, so a mixed selection ends up uniform.
    const bool tick = !Row(row).ticked;
    const bool inSelection = selected.size() > 1 && std::find(selected.begin(), selected.end(), row) != selected.end();
    if (inSelection) {
        for (int r : selected)
            if (r >= 0 && r < RowCount())
                Row(r).ticked = tick;
    } else {
        Row(row).ticked = tick;
    }
}

void CPasteSetByPitchDlg::Apply(CSBPData& d)
{
    CStencilShapeSet* set = FindShapeSet(m_library.shapeSets, m_shapeSet);
    if (!set || d.pasteWidth <= 0)
        return;
    CStencilShape shape;
    shape.SetKindDefaults(kShapeOriginal, false, true, true);
    // The proposed name is made unique within the set, but the pins below get the name of the
    // shape that FindOrAddShape returns.
    shape.name = StringId(set->MakeUniqueShapeName(SbpShapeBaseName(d.pasteWidth), false));
    shape.modifiers[kModHeight].method = kModAmount;
    shape.modifiers[kModHeight].absolute = 0;
    shape.modifiers[kModWidth].method = kModAbsolute;
    shape.modifiers[kModWidth].absolute = d.pasteWidth;
    shape.modifiers[kModCornerRadius].method = kModAmount;
    shape.modifiers[kModCornerRadius].absolute = 0;
    const CStencilShape* kept = set->FindOrAddShape(shape, true);
    if (!kept)
        return;
    // The footprint's own table is updated only when it has a single device; with several, one
    // device's proposal must not reach the others through the shared footprint.
    const bool footprintToo = d.footprint->CountDevices() == 1;
    for (int pin = 0; pin < d.footprint->GetPinCount(); ++pin) {
        if (pin == d.oddPin)
            continue;
        if (d.device)
            d.device->pasteShapes.SetShape(pin, m_shapeSet, kept->name);
        if (footprintToo)
            d.footprint->pasteShapes.SetShape(pin, m_shapeSet, kept->name);
    }
}

bool CPasteSetByPitchDlg::OnOK(const PitchTablePlace& place)
{
    // Both steps that can keep the dialog open come before anything is stored, so a false return
    // leaves the owner's rules, the settings and the shapes as they were.
    if (m_rules.CommitEdit())
        return false;
    if (!ConfirmPitchRuleCleanUp(m_working))
        return false;
    m_owner = m_working;
    SetReportThickness(m_thickness);
    ProfilePutInt(kSection, "Show All", m_showAll ? 1 : 0);
    ProfilePutInt(kSection, "Tolerance", m_tolerance);
    ProfilePutInt(kSection, "Primary Color", m_colours.Primary);
    ProfilePutInt(kSection, "Secondary Color", m_colours.Secondary);
    ProfilePutInt(kSection, "Warning Color", m_colours.Warning);
    ProfilePutInt(kSection, "Error Color", m_colours.Error);
    ProfilePutString(kSection, "Dlg Pos", FormatPitchTablePlace(place));
    for (int c = 0; c < kColumnCount; ++c)
        ProfilePutInt(kSection, "FP Col Width " + std::to_string(c + 1), m_widths[std::size_t(c)]);
    m_rules.SaveColumnWidths(kSection);
    for (CSBPData* d : m_listed)
        if (d->ticked && d->rule >= 0)
            Apply(*d);
    return true;
}

// When CancelEdit returns true, the cancel was used up by the rule edit and the dialog stays open.
bool CPasteSetByPitchDlg::OnCancel() { return !m_rules.CancelEdit(); }
