// The impedance coupon's page and its list.
#include "panel/coupons/ZCouponPage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerText.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditor.h"
#include "layers/StackupEditorData.h"
#include "layers/SUEValue.h"
#include "appsvc/DefaultRecords.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponPageDialogs.h"
#include "panel/coupons/CouponPreview.h"
#include "panel/coupons/ImpedanceCoupon.h"
#include "panel/coupons/ImpedanceDefs.h"
#include "panel/coupons/ImpedanceElement.h"
#include "platform/UiPort.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

// Serves both as the menu entry and as the text that KindOfName compares with, so both sides must
// use this constant.
constexpr const char* kRemove = "<Remove>";
constexpr const char* kCentre = "Center to Center";
constexpr const char* kEdge = "Edge to Edge";
// The unit menu's order.
constexpr int kMenuUnits[] = {SUE_MM, SUE_MILS, SUE_MICRONS, SUE_CM, SUE_INCHES};

// Holds only while the length units form one unbroken run from SUE_INCHES to SUE_MICRONS.
bool IsLengthUnit(int unit) { return unit >= SUE_INCHES && unit <= SUE_MICRONS; }

// A value as the stack-up editor edits it, allowed in every length unit.
SUEValue LengthValue(const pxdb::CReqSetProperty& p)
{
    SUEValue v({SUE_INCHES, SUE_MILS, SUE_CM, SUE_MM, SUE_MICRONS}, false);
    v.FromProperty(p);
    return v;
}

// Gives an empty text for an unset value. A value in a length unit is shown in the asked unit; one
// of another type keeps its own.
std::string LengthText(const pxdb::CReqSetProperty& p, int unit)
{
    if (!pxdb::IsReqSetSet(p.value))
        return {};
    SUEValue v = LengthValue(p);
    if (IsLengthUnit(v.Type()))
        v.SetType(unit);
    return v.ValueText();
}

// A typed number: optional blanks around a decimal number (no locale, no unit).
bool IsNumberText(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars takes no leading plus sign, so it is dropped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up, so "5 mm" fails; from_chars also reads "inf" and "nan",
    // which isfinite turns down.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(v);
}

// The typed text in the page's unit as a property; false when it does not read as a number.
bool TypedLength(const pxdb::CReqSetProperty& old, const std::string& text, int unit, pxdb::CReqSetProperty& out)
{
    if (!IsNumberText(text))
        return false;
    SUEValue v = LengthValue(old);
    if (!IsLengthUnit(v.Type()))
        v = SUEValue(0.0, {SUE_INCHES, SUE_MILS, SUE_CM, SUE_MM, SUE_MICRONS}, false);
    v.SetType(unit);
    v.SetValueFromText(text, unit);
    // The result starts as a copy of the old property, so fields that ToProperty does not write
    // keep their old contents.
    out = old;
    v.ToProperty(out);
    return true;
}

// Compares the stored pair exactly: 0.1 mm and 100 microns count as different, and tolerances are
// not looked at.
bool SameValue(const pxdb::CReqSetProperty& a, const pxdb::CReqSetProperty& b)
{
    return a.value == b.value && a.unit == b.unit;
}

const char* KindName(int kind)
{
    switch (kind) {
    case kZElementSingleEnded: return "SINGLE_ENDED";
    case kZElementEdgeCoupled: return "EDGE_COUPLED";
    case kZElementBroadside: return "BROADSIDE_COUPLED";
    default: return "";
    }
}

// The reverse of KindName for the three trace kinds, with the remove entry standing for an empty
// slot. Other text gives -1, including the empty name that KindName returns for other kinds.
int KindOfName(const std::string& name)
{
    for (int k : {kZElementSingleEnded, kZElementEdgeCoupled, kZElementBroadside})
        if (name == KindName(k))
            return k;
    return name == kRemove ? kZElementEmpty : -1;
}

// Text that is not in the list gives 0, so the choice opens on its first entry.
int IndexOf(const std::vector<std::string>& items, const std::string& text)
{
    const auto it = std::find(items.begin(), items.end(), text);
    return it == items.end() ? 0 : static_cast<int>(it - items.begin());
}

}  // namespace

const char* ZPageUnitName(int unit)
{
    switch (unit) {
    case SUE_INCHES: return "Inches";
    case SUE_MILS: return "Mils";
    case SUE_CM: return "CM";
    case SUE_MM: return "MM";
    case SUE_MICRONS: return "Microns";
    default: return "";
    }
}

// ---- the list -----------------------------------------------------------------------------------

CZCouponPageList::CZCouponPageList(CLayerTable& design, CZCouponPage& page)
    : CCouponList(design, kCouponZ), m_page(page)
{
}

void CZCouponPageList::OnRowSelected(int /*row*/)
{
    // The marks of the selected element's layers follow the selection.
    m_page.RedrawPreview(false);
}

// Layer and transmission type are filled for an empty slot too, while the cells that test IsDummy
// stay blank. Converting to the page's unit does not touch the stored property.
std::string CZCouponPageList::GetCellText(int row, int column)
{
    const CZCouponBaseElement* e = m_page.Element(row);
    if (!e)
        return {};
    switch (column) {
    case kZColLayer: return e->LayerNameText(e->GetSignalLayer());
    case kZColTransmission: return e->GetKindText();
    case kZColStructure: return e->IsDummy() ? "" : ZStructureText(e->GetStructure());
    case kZColImpedance: {
        if (e->IsDummy() || !pxdb::IsReqSetSet(e->GetImpedanceValue().value))
            return {};
        SUEValue v({SUE_INTEGER}, false);
        v.FromProperty(e->GetImpedanceValue());
        return v.ValueText();
    }
    case kZColTopRef: return e->IsDummy() ? "" : e->LayerNameText(e->GetTopRefLayer());
    case kZColBottomRef: return e->IsDummy() ? "" : e->LayerNameText(e->GetBottomRefLayer());
    case kZColPartner: return e->IsDummy() ? "" : e->LayerNameText(e->GetPartnerLayer());
    case kZColLineWidth: return e->IsDummy() ? "" : LengthText(e->GetLineWidthValue(), m_page.LengthUnit());
    case kZColSpacing:
        // Spacing is read only from pair elements, so the cast decides whether there is anything
        // to show.
        if (const auto* pair = dynamic_cast<const CZCouponPair*>(e))
            return LengthText(pair->GetSpacingValue(), m_page.LengthUnit());
        return {};
    case kZColRadius: return e->IsDummy() ? "" : (e->GetRadiusCorners() ? "Yes" : "No");
    case kZColVisible: {
        // One cell per layer: the upper row when it holds a trace, else the lower row when that does.
        const CZCouponBaseElement* upper = m_page.Element(row - row % 2);
        // Rows 6 and 7 share one layer: with row as 7, row - row % 2 is 6, the upper row, and
        // adding 1 gives the lower one. The cell stays blank in the row that was not picked.
        const CZCouponBaseElement* shown = upper && !upper->IsDummy() ? upper : m_page.Element(row - row % 2 + 1);
        if (shown != e || e->IsDummy())
            return {};
        return e->GetShowFlag() ? "On" : "Off";
    }
    case kZColDefinition: return e->GetSetFrom() ? StringPtr(e->GetSetFrom()) : "";
    case kZColLabels: return e->IsDummy() ? "" : e->GetLabelsText();
    default: return {};
    }
}

// Returns true when the column has a header action of its own, even if the user picks nothing. The
// width and spacing headers build a radio menu from the page's LengthMenu and hand the chosen text
// to ChooseMenuEntry.
bool CZCouponPageList::OnHeaderClick(int column, CPoint at)
{
    if (column == kZColVisible) {
        if (const std::optional<bool> on = AskAllOnOff(at))
            m_page.SetAllVisible(*on);
        return true;
    }
    if (column == kZColLabels) {
        m_page.EditTextSettings();
        return true;
    }
    if (column != kZColLineWidth && column != kZColSpacing)
        return false;
    const bool centre = ZCouponSettings().centreToCentre;
    const std::string unit = ZPageUnitName(m_page.LengthUnit());
    PopupMenuRequest request;
    request.at = at;
    int id = 0;
    for (const std::string& text : m_page.LengthMenu(column == kZColSpacing)) {
        // An empty text marks a separator and takes no id: in the spacing menu the two modes get 1
        // and 2 and the first unit 3.
        if (text.empty()) {
            request.entries.push_back(PopupMenuEntry::Separator());
            continue;
        }
        PopupMenuEntry e;
        e.id = ++id;
        e.text = text;
        e.radio = true;
        e.checked = text == unit || (text == kCentre && centre) || (text == kEdge && !centre);
        request.entries.push_back(std::move(e));
    }
    if (const PopupMenuEntry* chosen = request.Find(UiPort().PopupMenu(request)))
        m_page.ChooseMenuEntry(chosen->text);
    return true;
}

// Choice columns open a list of the entries the page allows for the row, text columns start an
// edit, and the rest call the page directly. Results of the first two are taken up later in
// OnChoiceEnded and CommitEdit.
void CZCouponPageList::OnCellClick(int row, int column)
{
    CZCouponBaseElement* e = m_page.Element(row);
    if (!e || (e->IsDummy() && column != kZColTransmission && column != kZColDefinition))
        return;
    const auto choose = [&](const std::vector<std::string>& entries, const std::string& current) {
        if (entries.empty())
            return;
        EnsureListChoice();
        ChoiceItems() = entries;
        SetChoiceSelection(IndexOf(entries, current));
        ShowListChoice(row, column, static_cast<int>(entries.size()));
    };
    switch (column) {
    case kZColTransmission: choose(m_page.TransmissionEntries(row), TrimmedText(CellText(row, column))); break;
    case kZColStructure: choose(m_page.StructureEntries(row), CellText(row, column)); break;
    case kZColTopRef:
    case kZColBottomRef: {
        std::string selected;
        const std::vector<std::string> entries = m_page.ReferenceEntries(row, column == kZColTopRef, &selected);
        choose(entries, selected);
        break;
    }
    case kZColPartner: {
        std::string selected;
        const std::vector<std::string> entries = m_page.PartnerEntries(row, &selected);
        choose(entries, selected);
        break;
    }
    case kZColImpedance: m_page.EditImpedance(row); break;
    case kZColLineWidth:
    case kZColLabels: StartEdit(row, column); break;
    case kZColSpacing:
        if (dynamic_cast<CZCouponPair*>(e))
            StartEdit(row, column);
        break;
    case kZColRadius: m_page.ToggleRadiusCorners(row); break;
    case kZColVisible: m_page.ToggleVisible(row); break;
    case kZColDefinition: m_page.FillFromDefinition(row); break;
    default: break;
    }
}

void CZCouponPageList::OnChoiceEnded()
{
    // Row and column are read before EndListChoice, so the lines below do not depend on the edit
    // state it leaves.
    const int row = EditRow();
    const int column = EditColumn();
    std::string text;
    if (!EndListChoice(text, {kZColTransmission, kZColStructure, kZColTopRef, kZColBottomRef, kZColPartner}))
        return;
    switch (column) {
    case kZColTransmission: m_page.ApplyTransmission(row, text); break;
    case kZColStructure: m_page.ApplyStructure(row, text); break;
    case kZColTopRef:
    case kZColBottomRef: m_page.ApplyReference(row, column == kZColTopRef, text); break;
    default: m_page.ApplyPartner(row, text); break;
    }
}

// A width or spacing is stored only when the text reads as a number and the result differs from
// the stored property, so an unchanged or unreadable entry causes no redraw.
void CZCouponPageList::CommitEdit(const std::string& text)
{
    const int row = EditRow();
    CZCouponBaseElement* e = m_page.Element(row);
    if (!e)
        return;
    bool changed = false;
    switch (EditColumn()) {
    case kZColLineWidth: {
        pxdb::CReqSetProperty p;
        if (TypedLength(e->GetLineWidthValue(), text, m_page.LengthUnit(), p) && !SameValue(p, e->GetLineWidthValue())) {
            e->SetLineWidthValue(p);
            changed = true;
        }
        break;
    }
    case kZColSpacing:
        if (auto* pair = dynamic_cast<CZCouponPair*>(e)) {
            pxdb::CReqSetProperty p;
            if (TypedLength(pair->GetSpacingValue(), text, m_page.LengthUnit(), p) &&
                !SameValue(p, pair->GetSpacingValue())) {
                pair->SetSpacingValue(p);
                changed = true;
            }
        }
        break;
    case kZColLabels: changed = e->SetLabelsText(text.c_str()); break;
    default: break;
    }
    if (changed)
        e->Redraw();
    // Runs even without a change, so a rejected text gives way to the stored value in the cell.
    UpdateRow(row);
    if (changed)
        m_page.RedrawPreview(false);
}

// ---- the page -----------------------------------------------------------------------------------

CZCouponPage::CZCouponPage(ICouponWindow& window, CZCoupon& coupon)
    : CCouponPage(window, *coupon.Design(), kCouponZ), m_coupon(coupon), m_unit(SUE_MM)
{
    // PageList() casts the list set here, so this has to come before the first use of it.
    SetList(std::make_unique<CZCouponPageList>(Layers(), *this));
    // The entries stand in the order of the kZCol constants, which SetLengthUnit and
    // SetCentreToCentre use as indices to replace titles.
    std::vector<SCouponColumn> columns = {
        {65, kAlignLeft, "Signal\nLayer"},   {90, kAlignLeft, "Transmission\nType"},
        {70, kAlignLeft, "Structure"},       {80, kAlignRight, "Impedance\nOhms"},
        {55, kAlignLeft, "Top\nRef\nPlane"}, {55, kAlignLeft, "Bottom\nRef\nPlane"},
        {55, kAlignLeft, "Ref\nSignal"},     {65, kAlignRight, LineWidthTitle()},
        {80, kAlignRight, SpacingTitle()},   {55, kAlignCenter, "Radius\nCorners"},
        {55, kAlignCenter, "Visible"},       {80, kAlignLeft, "Impedance\nDef"},
        {175, kAlignLeft, "SilkScreen Labels\nLbl1, Lbl2, ..."}};
    PageList().SetupColumns(std::move(columns));
    // One row per slot, in slot order, is what lets Element use a row number as a slot number.
    for (int slot = 0; slot < m_coupon.GetSlotCount(); ++slot)
        PageList().InsertRow(m_coupon.GetElement(slot));
    PageList().UpdateAllRows();
}

CCoupon* CZCouponPage::GetCoupon() { return &m_coupon; }

std::string CZCouponPage::GetTitle() { return m_coupon.name; }

CZCouponPageList& CZCouponPage::PageList() const { return static_cast<CZCouponPageList&>(*List()); }

// Null for a row outside the slots, so callers can pass a neighbouring row without a range check
// and test the result.
CZCouponBaseElement* CZCouponPage::Element(int row) const
{
    return row >= 0 && row < m_coupon.GetSlotCount() ? m_coupon.GetElement(row) : nullptr;
}

std::string CZCouponPage::LineWidthTitle() const { return std::string("Line\nWidth\n") + ZPageUnitName(m_unit); }

std::string CZCouponPage::SpacingTitle() const
{
    return std::string("Diff Pair\n") + (ZCouponSettings().centreToCentre ? "Ctr-Ctr" : "Edge-Edge") + "\n" +
        ZPageUnitName(m_unit);
}

void CZCouponPage::UpdateRow(int row) { PageList().UpdateRow(row); }

// The old contents go first, then Generate fills the layers again. Silk, mask and border layers
// afterwards take the window's view toggles; other layer types are not touched by that loop.
// Extents come last, once the new contents are in place.
void CZCouponPage::RegenerateCoupon()
{
    m_coupon.ClearLayers();
    m_coupon.Generate();
    CLayerTable& t = Layers();
    for (int n = 0; n < t.GetCount(); ++n)
        if (CLayer* l = t.GetLayer(n))
            if (const int type = l->Type; type == LT_SILK_TOP || type == LT_MASK_TOP || type == LT_MASK_BOT ||
                type == LT_BORDER)
                l->SetVisible(Window().GetViewToggle(type) ? 1 : 0, false);
    Preview().ComputeExtents();
}

// The drawn items are removed while the old elements still exist; then each trace is turned into
// an empty slot, the layout is run again and the list refreshed.
void CZCouponPage::ClearCoupon()
{
    m_coupon.DeleteElementItems();
    for (int row = 0; row < m_coupon.GetSlotCount(); ++row) {
        CZCouponBaseElement* e = Element(row);
        if (!e || e->IsDummy())
            continue;
        CZCouponBaseElement* empty = m_coupon.ChangeElementKind(row, kZElementEmpty);
        if (empty)
            empty->SetShowFlag(false);
    }
    m_coupon.LayoutElements();
    PageList().UpdateAllRows();
}

void CZCouponPage::Activate()
{
    CCouponPage::Activate();
    // The show state belongs to the layer: on when either band's element has it on.
    for (int row = 0; row + 1 < m_coupon.GetSlotCount(); row += 2) {
        CZCouponBaseElement* upper = Element(row);
        CZCouponBaseElement* lower = Element(row + 1);
        if (upper && lower && (upper->GetShowFlag() || lower->GetShowFlag()))
            upper->SetShowFlag(true);
    }
    PageList().UpdateAllRows();
}

// Changes only how lengths are shown and typed; the stored properties keep their own units.
// Returns false for an unknown or current unit, which spares the rebuild.
bool CZCouponPage::SetLengthUnit(int unit)
{
    if (!IsLengthUnit(unit) || unit == m_unit)
        return false;
    m_unit = unit;
    std::vector<SCouponColumn> columns = PageList().Columns();
    columns[kZColLineWidth].title = LineWidthTitle();
    columns[kZColSpacing].title = SpacingTitle();
    // SetupColumns takes the whole set anew, so the order the columns have now is read first and
    // put back afterwards.
    const std::vector<int> order = PageList().ColumnOrder();
    PageList().SetupColumns(std::move(columns));
    PageList().SetColumnOrder(order);
    PageList().UpdateAllRows();
    return true;
}

// The mode is kept in ZCouponSettings(), not in the page. Stored spacings are left as they are, so
// the same number is now measured between centres instead of edges, or the other way round, and
// edge-coupled elements must be drawn again.
bool CZCouponPage::SetCentreToCentre(bool on)
{
    if (ZCouponSettings().centreToCentre == on)
        return false;
    ZCouponSettings().centreToCentre = on;
    std::vector<SCouponColumn> columns = PageList().Columns();
    columns[kZColSpacing].title = SpacingTitle();
    const std::vector<int> order = PageList().ColumnOrder();
    PageList().SetupColumns(std::move(columns));
    PageList().SetColumnOrder(order);
    bool redrawn = false;
    for (int row = 0; row < m_coupon.GetSlotCount(); ++row)
        if (CZCouponBaseElement* e = Element(row); e && e->GetKind() == kZElementEdgeCoupled) {
            e->Redraw();
            redrawn = true;
        }
    PageList().UpdateAllRows();
    if (redrawn)
        RedrawPreview(false);
    return true;
}

std::vector<std::string> CZCouponPage::LengthMenu(bool withCentre) const
{
    std::vector<std::string> out;
    if (withCentre)
        out = {kCentre, kEdge, ""};
    for (int unit : kMenuUnits)
        out.emplace_back(ZPageUnitName(unit));
    return out;
}

// Finds the entry by its text, so it must be one that LengthMenu produced. The separator's empty
// text returns false, as does picking the setting already in force.
bool CZCouponPage::ChooseMenuEntry(const std::string& entry)
{
    if (entry == kCentre || entry == kEdge)
        return SetCentreToCentre(entry == kCentre);
    for (int unit : kMenuUnits)
        if (entry == ZPageUnitName(unit))
            return SetLengthUnit(unit);
    return false;
}

// An empty slot that another element uses as reference signal or plane offers nothing, since that
// element relies on the slot. The remove entry is put in front only for a slot that holds a trace,
// and only when some transmission is allowed.
std::vector<std::string> CZCouponPage::TransmissionEntries(int row) const
{
    const CZCouponBaseElement* e = Element(row);
    if (!e || (e->IsDummy() && (e->HasRefSignal() || e->HasRefPlaneUsers())))
        return {};
    std::vector<std::string> entries;
    for (int kind : AllowedTransmissions(m_coupon, row))
        entries.emplace_back(KindName(kind));
    if (entries.empty())
        return {};
    if (!e->IsDummy())
        entries.insert(entries.begin(), kRemove);
    return entries;
}

bool CZCouponPage::ApplyTransmission(int row, const std::string& name)
{
    CZCouponBaseElement* e = Element(row);
    const int kind = KindOfName(name);
    if (!e || kind < 0 || kind == e->GetKind())
        return false;
    // ChangeElementKind hands back the slot's element after the change, so the following steps use
    // made and leave e alone.
    CZCouponBaseElement* made = m_coupon.ChangeElementKind(row, kind);
    if (!made)
        return false;
    bool show = true;
    if (made->IsDummy()) {
        // After a removal the layer stays shown only for a trace in the other row of the pair that
        // has its flag on; row 4 looks at 5 and row 5 at 4.
        const CZCouponBaseElement* other = Element(row % 2 ? row - 1 : row + 1);
        show = other && !other->IsDummy() && other->GetShowFlag();
    }
    SetPairVisible(row, show);
    m_coupon.LayoutElements();
    PageList().UpdateAllRows();
    RedrawPreview(false);
    return true;
}

std::vector<std::string> CZCouponPage::StructureEntries(int row) const
{
    CZCouponBaseElement* e = Element(row);
    if (!e || e->IsDummy())
        return {};
    // The list is brought up to date here, and ApplyStructure later matches against the element's
    // list without refreshing it.
    e->UpdateAvailableStructures();
    std::vector<std::string> entries;
    for (int s : e->GetAvailableStructures())
        entries.emplace_back(ZStructureText(s));
    return entries;
}

bool CZCouponPage::ApplyStructure(int row, const std::string& name)
{
    CZCouponBaseElement* e = Element(row);
    if (!e || e->IsDummy())
        return false;
    int structure = 0;
    for (int s : e->GetAvailableStructures())
        if (name == ZStructureText(s))
            structure = s;
    const bool changed = structure != 0 && e->SetStructure(structure);
    if (changed)
        e->Redraw();
    PageList().UpdateRow(row);
    RedrawPreview(false);
    return changed;
}

// Walks from the element's own layer outwards, towards lower indices for the top reference and
// higher ones for the bottom, and collects the slots that may serve as plane until one blocks the
// way. If given, selected gets the entry to preselect; it is left alone when nothing is offered.
std::vector<std::string> CZCouponPage::ReferenceEntries(int row, bool top, std::string* selected) const
{
    const CZCouponBaseElement* e = Element(row);
    if (!e || e->IsDummy() || !e->UsesReferences())
        return {};
    const int band = e->GetBand();
    // Two rows belong to each signal layer: layer index 2 gives row 4 for a nonzero band and row 5
    // for band 0.
    const auto rowOf = [&](int k) { return 2 * k + (band ? 0 : 1); };
    // A broadside pair whose partner lies on the walked side starts from the partner's row.
    int start = m_coupon.GetSignalIndex(e->GetSignalLayer());
    // With own index 3 and partner 1 the top walk starts at 1 and first looks at 0, while the
    // bottom walk still starts at 3.
    if (e->GetKind() == kZElementBroadside && e->GetPartnerLayer() >= 0) {
        const int partner = m_coupon.GetSignalIndex(e->GetPartnerLayer());
        if (partner >= 0 && (top ? partner < start : partner > start))
            start = partner;
    }
    std::vector<std::string> entries;
    if (!e->NeedsBothReferences())
        entries.emplace_back(kRemove);
    const int step = top ? -1 : 1;
    for (int k = start + step; k >= 0 && k < m_coupon.GetSignalLayerCount(); k += step) {
        const CZCouponBaseElement* slot = Element(rowOf(k));
        // A trace or a reference signal in the slot ends the walk, so planes beyond it are not
        // offered.
        if (!slot || !slot->IsDummy() || slot->HasRefSignal())
            break;
        entries.push_back(e->LayerNameText(slot->GetSignalLayer()));
        // A slot that already is another element's plane may be shared, but nothing beyond it is
        // offered.
        if (slot->HasOtherRefPlaneUser(e))
            break;
    }
    if (entries.empty() || (entries.size() == 1 && entries[0] == kRemove && e->NeedsBothReferences()))
        return {};
    if (selected) {
        const std::string current = e->LayerNameText(top ? e->GetTopRefLayer() : e->GetBottomRefLayer());
        if (!current.empty() && std::find(entries.begin(), entries.end(), current) != entries.end())
            *selected = current;
        else
            *selected = entries.front();  // "<Remove>" when offered, else the nearest layer
    }
    return entries;
}

bool CZCouponPage::ApplyReference(int row, bool top, const std::string& name)
{
    CZCouponBaseElement* e = Element(row);
    if (!e || e->IsDummy())
        return false;
    const int before = top ? e->GetTopRefLayer() : e->GetBottomRefLayer();
    const bool accepted = top ? e->SetTopRefLayerByName(name.c_str()) : e->SetBottomRefLayerByName(name.c_str());
    const bool changed = accepted && before != (top ? e->GetTopRefLayer() : e->GetBottomRefLayer());
    if (changed)
        e->Redraw();
    PageList().UpdateAllRows();
    RedrawPreview(false);
    return changed;
}

// Candidates are the layers strictly between the two references, without the element's own.
// References at 0 and 4 with own index 2 give 1 and 3; a missing reference opens the range to that
// end of the stack.
std::vector<std::string> CZCouponPage::PartnerEntries(int row, std::string* selected) const
{
    const CZCouponBaseElement* e = Element(row);
    if (!e || e->GetKind() != kZElementBroadside)
        return {};
    const int own = m_coupon.GetSignalIndex(e->GetSignalLayer());
    const int topRef = m_coupon.GetSignalIndex(e->GetTopRefLayer());
    const int bottomRef = m_coupon.GetSignalIndex(e->GetBottomRefLayer());
    const int from = topRef >= 0 ? topRef + 1 : 0;
    const int to = bottomRef >= 0 ? bottomRef - 1 : m_coupon.GetSignalLayerCount() - 1;
    std::vector<std::string> entries;
    for (int k = from; k <= to; ++k)
        if (k != own)
            entries.push_back(e->LayerNameText(m_coupon.GetSignalLayer(k)));
    // A single candidate leaves nothing to choose, so the list is not opened.
    if (entries.size() < 2)
        return {};
    if (selected) {
        const std::string current = e->LayerNameText(e->GetPartnerLayer());
        *selected = std::find(entries.begin(), entries.end(), current) != entries.end() ? current : entries.front();
    }
    return entries;
}

bool CZCouponPage::ApplyPartner(int row, const std::string& name)
{
    auto* e = dynamic_cast<CZCouponBroadsideCoupled*>(Element(row));
    if (!e)
        return false;
    const int before = e->GetPartnerLayer();
    const bool changed = e->SetPartnerLayerByName(name.c_str()) && before != e->GetPartnerLayer();
    if (changed)
        e->Redraw();
    PageList().UpdateAllRows();
    RedrawPreview(false);
    return changed;
}

SZRowColour CZCouponPage::RowBackground(int row)
{
    return row % 2 == 0 ? SZRowColour{230, 230, 230} : SZRowColour{200, 200, 200};
}

// Colours the rows the selected element refers to: green for a reference plane, cyan for a
// reference signal, paler when the list lacks the focus. The plane test comes first and wins if
// both hold; colour is left untouched when false is returned.
bool CZCouponPage::TransmissionMark(int row, bool listHasFocus, SZRowColour& colour) const
{
    const CZCouponBaseElement* selected = Element(PageList().SelectedRow());
    const CZCouponBaseElement* e = Element(row);
    if (!selected || !e || e == selected)
        return false;
    if (e->IsRefPlaneOf(selected)) {
        colour = listHasFocus ? SZRowColour{0, 255, 0} : SZRowColour{200, 251, 152};
        return true;
    }
    if (e->IsRefSignalOf(selected)) {
        colour = listHasFocus ? SZRowColour{0, 255, 255} : SZRowColour{200, 255, 255};
        return true;
    }
    return false;
}

// The dialog is given the one text record for this coupon type, not a single element's, so after
// OK each element with a trace is redrawn. A missing callback counts as a cancel.
bool CZCouponPage::EditTextSettings()
{
    CCouponTextSettingsDlg dlg(DefaultRecords().ZCouponText);
    if (!showTextSettings || !showTextSettings(dlg) || !dlg.Ok())
        return false;
    for (int row = 0; row < m_coupon.GetSlotCount(); ++row)
        if (CZCouponBaseElement* e = Element(row); e && !e->IsDummy())
            e->Redraw();
    RedrawPreview(false);
    return true;
}

bool CZCouponPage::EditImpedance(int row)
{
    CZCouponBaseElement* e = Element(row);
    if (!e || e->IsDummy())
        return false;
    SUEValue value({SUE_INTEGER}, false);
    value.FromProperty(e->GetImpedanceValue());
    CStackupEditorSetValueDlg dialog(value, true, false, "Set Impedance Value");
    if (!RunSetValue(dialog))
        return false;
    pxdb::CReqSetProperty p = e->GetImpedanceValue();
    value.ToProperty(p);
    // SameValue looks at value and unit only, so the two tolerances are compared separately.
    const bool changed = !SameValue(p, e->GetImpedanceValue()) || p.tolPlus != e->GetImpedanceValue().tolPlus ||
        p.tolMinus != e->GetImpedanceValue().tolMinus;
    e->SetImpedanceValue(p);
    // Nothing is drawn from the impedance; only the cell changes.
    PageList().UpdateRow(row);
    return changed;
}

void CZCouponPage::ToggleRadiusCorners(int row)
{
    CZCouponBaseElement* e = Element(row);
    if (!e || e->IsDummy())
        return;
    e->SetRadiusCorners(!e->GetRadiusCorners());
    e->SetPosition(m_coupon.GetElementPosition(e));
    PageList().UpdateRow(row);
    RedrawPreview(false);
}

// Prefers the upper row of the pair, the same choice the Visible cell makes, and gives null when
// neither row holds a trace.
CZCouponBaseElement* CZCouponPage::PairTrace(int row) const
{
    CZCouponBaseElement* upper = Element(row - row % 2);
    if (upper && !upper->IsDummy())
        return upper;
    CZCouponBaseElement* lower = Element(row - row % 2 + 1);
    return lower && !lower->IsDummy() ? lower : nullptr;
}

void CZCouponPage::ToggleVisible(int row)
{
    if (const CZCouponBaseElement* trace = PairTrace(row)) {
        SetPairVisible(row, !trace->GetShowFlag());
        RedrawPreview(false);
    }
}

// Showing applies to the signal, reference and partner layers alike. Hiding is certain only for
// the signal layer; a reference or partner layer may serve other elements and stays on when
// CountLayerUses gives 3 or more, so a count of 2 hides it and 3 does not.
void CZCouponPage::ApplyVisibility(CZCouponBaseElement* e, bool on)
{
    if (!e)
        return;
    CLayerTable& t = Layers();
    const auto set = [&](int layer, bool always) {
        CLayer* l = GetLayerIfValid(t, layer);
        if (!l)
            return;
        if (on)
            l->SetVisible(1, false);
        else if (always || m_coupon.CountLayerUses(layer, true) < 3)
            l->SetVisible(0, false);
    };
    set(e->GetSignalLayer(), true);
    set(e->GetTopRefLayer(), false);
    if (e->GetBottomRefLayer() != e->GetTopRefLayer())
        set(e->GetBottomRefLayer(), false);
    set(e->GetPartnerLayer(), false);
}

// Works on the pair that row belongs to, so either row may be passed. Without a trace in the pair
// the upper flag is switched off whatever on says, and the layers are left alone. The caller
// redraws the preview.
void CZCouponPage::SetPairVisible(int row, bool on)
{
    const int upper = row - row % 2;
    CZCouponBaseElement* a = Element(upper);
    CZCouponBaseElement* b = Element(upper + 1);
    if ((!a || a->IsDummy()) && (!b || b->IsDummy())) {
        if (a)
            a->SetShowFlag(false);
        PageList().UpdateRow(upper);
        PageList().UpdateRow(upper + 1);
        return;
    }
    (a ? a : b)->SetShowFlag(on);
    ApplyVisibility(a, on);
    ApplyVisibility(b, on);
    PageList().UpdateRow(upper);
    PageList().UpdateRow(upper + 1);
}

void CZCouponPage::SetAllVisible(bool on)
{
    for (int row = 0; row < m_coupon.GetSlotCount(); row += 2)
        SetPairVisible(row, on);
    // SetPairVisible does not redraw the preview itself, so one redraw after the loop serves all
    // pairs.
    RedrawPreview(false);
}

// Turns an empty slot into a trace as a chosen impedance definition describes it. The slot must
// not serve another element as reference, and the dialog is given the transmissions allowed in
// that row. A cancelled or missing dialog leaves the coupon as it was.
bool CZCouponPage::FillFromDefinition(int row)
{
    CZCouponBaseElement* e = Element(row);
    if (!e || !e->IsDummy() || e->HasRefSignal() || e->HasRefPlaneUsers() || !definitions)
        return false;
    const std::vector<int> allowed = AllowedTransmissions(m_coupon, row);
    if (allowed.empty())
        return false;
    CImpDefSelectionDlg dlg(definitions->List(), allowed);
    if (!chooseDefinition || !chooseDefinition(dlg) || !dlg.Ok() || !dlg.chosen)
        return false;
    CZCouponBaseElement* made = m_coupon.ChangeElementKind(row, dlg.chosen->transmission);
    if (!made)
        return false;
    // The element takes what the definition holds, as one made from the stack-up does.
    const CSUEImpDef& def = *dlg.chosen;
    made->SetSetFrom(def.name);
    made->SetStructure(def.structure);
    // A zero counts as not given, and the element keeps the value it was made with.
    const auto take = [](const SUEValue& value, auto set) {
        if (value.Value() == 0)
            return;  // not given
        pxdb::CReqSetProperty p;
        value.ToProperty(p);
        set(p);
    };
    take(def.impedance, [made](const pxdb::CReqSetProperty& p) { made->SetImpedanceValue(p); });
    take(def.lineWidth, [made](const pxdb::CReqSetProperty& p) { made->SetLineWidthValue(p); });
    take(def.diffPairSpacing, [made](const pxdb::CReqSetProperty& p) { made->SetSpacingValue(p); });
    // References are resolved after structure and values are in place and before the layout is
    // run, so both steps work with the filled element.
    made->ResolveReferences();
    SetPairVisible(row, true);
    m_coupon.LayoutElements();
    PageList().UpdateAllRows();
    RedrawPreview(false);
    return true;
}

std::unique_ptr<CCouponPage> CreateZCouponPage(ICouponWindow& window, CCoupon& coupon)
{
    // This test is what makes the static_cast below valid.
    if (!coupon.IsType(kCouponZ))
        return nullptr;
    return std::make_unique<CZCouponPage>(window, static_cast<CZCoupon&>(coupon));
}
