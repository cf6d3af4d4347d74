/*
 * Provides the pages for the CITC, D and propagated D coupons: their layer lists, their dialogs
 * and the regeneration of the drawing. A list turns clicks and finished edits into calls on its
 * page model; the model changes the coupon and reports back through the page, which is the model's
 * host. Check boxes stand for layer visibility, so layer table and boxes must be kept in step,
 * which the FillList and Refresh methods do. CDrilledCouponPage holds what the three pages share,
 * and the factories at the end build the page that fits the coupon.
 */
#include "panel/coupons/DrilledCouponPages.h"

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "panel/coupons/CitcCoupon.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponPageDialogs.h"
#include "panel/coupons/CouponPreview.h"
#include "panel/coupons/DCoupon.h"
#include "panel/coupons/PropDCoupon.h"
#include "platform/UiPort.h"

namespace {

// A number without a valid layer is ignored, so callers can pass on FirstOfType's -1 unchecked.
void ShowLayer(CLayerTable& t, int n, bool on)
{
    if (CLayer* l = GetLayerIfValid(t, n))
        l->SetVisible(on ? 1 : 0, false);
}

bool LayerShown(CLayerTable& t, int n)
{
    const CLayer* l = GetLayerIfValid(t, n);
    return l && l->Visibility != 0;
}

// Several layers may share a type; the lowest-numbered one is returned, or -1 when there is none.
int FirstOfType(const CLayerTable& t, int type)
{
    for (int n = 0; n < t.GetCount(); ++n)
        if (const CLayer* l = GetLayerIfValid(t, n); l && l->Type == type)
            return n;
    return -1;
}

// Usage lists shared by the layer lists: the chooser's items are the usage names.
void OfferUsages(CCouponList& list, int row, int column, const std::vector<int>& usages, int selected)
{
    // The models answer with no usages for a row they don't accept, and then no chooser opens.
    if (usages.empty())
        return;
    list.EnsureListChoice();
    for (int u : usages)
        list.ChoiceItems().push_back(CouponUsageName(u));
    list.ShowListChoice(row, column, static_cast<int>(usages.size()));
    // The selection is an index into usages, which holds because the names were added in the same
    // order.
    list.SetChoiceSelection(selected);
}

// ---- the CITC and D lists: "Layer", "Usage", "Generate Pads" ----------------------------------

template <class Model>
class CSignalLayerList final : public CCouponList {
public:
    // The model and the refs are kept by reference, so both must outlive the list, and row numbers
    // index the coupon's own vector.
    CSignalLayerList(CCouponDesign& design, int type, Model& model, std::vector<SCouponLayerInfo>& refs,
                     std::function<void()> generatePadsHead)
        : CCouponList(design.Layers(), type), m_model(model), m_refs(refs), m_generatePadsHead(std::move(generatePadsHead))
    {
        SetupColumns({{165, kAlignLeft, "Layer"}, {165, kAlignLeft, "Usage"}, {165, kAlignCenter, "Generate Pads"}});
    }
    // The result is the state the row's box should show, not a success flag: switching a layer off
    // also gives false, as does a row without a valid layer.
    bool SetCheck(int row, bool on) override
    {
        if (row < 0 || row >= static_cast<int>(m_refs.size()) || !GetLayerIfValid(Design(), m_refs[static_cast<size_t>(row)].layer))
            return false;
        ShowLayer(Design(), m_refs[static_cast<size_t>(row)].layer, on);
        return on;
    }
    int GetStretchColumn() const override { return 2; }
    // "Layer": the list's "All On" / "All Off"; "Generate Pads": its settings; "Usage": nothing.
    bool OnHeaderClick(int column, CPoint at) override
    {
        if (column == 0)
            return ShowCheckMenu(at);
        // Handled only if the page supplied a callback; a click on "Usage" falls through to false.
        if (column == 2 && m_generatePadsHead) {
            m_generatePadsHead();
            return true;
        }
        return false;
    }
    std::string GetCellText(int row, int column) override { return m_model.CellText(row, column); }
    void OnCellClick(int row, int column) override
    {
        // A click on the usage only opens the chooser, and the change follows in OnChoiceEnded.
        // Pad generation flips at once, so just that row is updated.
        if (column == 1) {
            int selected = 0;
            const std::vector<int> usages = m_model.UsageChoices(row, &selected);
            OfferUsages(*this, row, 1, usages, selected);
        } else if (column == 2 && m_model.ToggleGeneratePads(row)) {
            UpdateRow(row);
        }
    }
    void OnChoiceEnded() override
    {
        // The row is taken before EndListChoice finishes the edit. The chosen name then goes back
        // to its usage number, the reverse of what OfferUsages did.
        const int row = EditRow();
        std::string text;
        if (EndListChoice(text, {1}) && m_model.ChooseUsage(row, CouponUsageFromName(text)))
            UpdateAllRows();
    }

private:
    Model& m_model;
    std::vector<SCouponLayerInfo>& m_refs;
    std::function<void()> m_generatePadsHead;
};

// ---- the propagated D lists ---------------------------------------------------------------------

class CPDLayerList final : public CCouponList {
public:
    CPDLayerList(CCouponDesign& design, CPDPageModel& model, CPDCoupon& coupon)
        : CCouponList(design.Layers(), kCouponPropagatedD), m_model(model), m_coupon(coupon)
    {
        std::vector<SCouponColumn> columns;
        const int widths[] = {90, 90, 60, 90, 60};
        const int aligns[] = {kAlignLeft, kAlignLeft, kAlignCenter, kAlignLeft, kAlignCenter};
        for (size_t i = 0; i < 5; ++i)
            columns.push_back({widths[i], aligns[i], model.LayerHeads()[i]});
        SetupColumns(std::move(columns));
    }
    // Rows count only the refs whose layer is valid, so a row number is not an index into refs.
    // With refs on layer 3, on an invalid layer and on layer 7, row 1 gives 7. The count moves on
    // only for valid layers because the validity test stands first in the condition; a row past
    // the end gives -1.
    int Layer(int row) const
    {
        int seen = 0;
        for (const auto& r : m_coupon.refs)
            if (GetLayerIfValid(Design(), r.layer) && seen++ == row)
                return r.layer;
        return -1;
    }
    bool SetCheck(int row, bool on) override
    {
        const int n = Layer(row);
        if (n < 0)
            return false;
        ShowLayer(Design(), n, on);
        return on;
    }
    int GetStretchColumn() const override { return 0; }
    bool OnHeaderClick(int column, CPoint at) override { return column == 0 && ShowCheckMenu(at); }
    std::string GetCellText(int row, int column) override { return m_model.LayerCellText(row, column); }
    void OnCellClick(int row, int column) override
    {
        // Usage column 1 goes to the model as 1 and column 3 as 2; OnChoiceEnded must use the same
        // mapping. The chooser starts on its first item whatever the current usage is.
        if (column == 1 || column == 3)
            OfferUsages(*this, row, column, m_model.UsageChoices(row, column == 1 ? 1 : 2), 0);
    }
    void OnChoiceEnded() override
    {
        const int row = EditRow(), column = EditColumn();
        std::string text;
        if (EndListChoice(text, {1, 3}) && m_model.ChooseUsage(row, column == 1 ? 1 : 2, CouponUsageFromName(text)))
            UpdateAllRows();
    }

private:
    CPDPageModel& m_model;
    CPDCoupon& m_coupon;
};

class CPDNetList final : public CCouponList {
public:
    // The two callbacks lead back to the page: changed refills the lists and repaints, layerHead
    // opens the net's menu.
    CPDNetList(CCouponDesign& design, CPDPageModel& model, int net, std::function<void()> changed,
               std::function<bool(CPoint)> layerHead)
        : CCouponList(design.Layers(), kCouponPropagatedD), m_model(model), m_net(net), m_changed(std::move(changed)),
          m_layerHead(std::move(layerHead))
    {
        // Each net list keeps its own column layout beside the signal layer list's.
        SetLayoutName(std::string(CouponTypeName(kCouponPropagatedD)) + (net == 1 ? " - Net1" : " - Net2"));
        std::vector<SCouponColumn> columns;
        for (size_t i = 0; i < model.NetHeads().size(); ++i)
            columns.push_back({i == 0 ? 110 : 65, kAlignLeft, model.NetHeads()[i]});
        SetupColumns(std::move(columns));
    }
    // The box of a set controls its drill layer, so sets that share a drill layer switch the same
    // layer.
    bool SetCheck(int row, bool on) override
    {
        if (row < 0 || row >= m_model.SetCount(m_net))
            return false;
        const int drill = m_model.Sets(m_net)[static_cast<size_t>(row)].drillLayer;
        if (!GetLayerIfValid(Design(), drill))
            return false;
        ShowLayer(Design(), drill, on);
        return on;
    }
    int GetStretchColumn() const override { return 0; }
    bool OnHeaderClick(int column, CPoint at) override { return column == 0 && m_layerHead && m_layerHead(at); }
    std::string GetCellText(int row, int column) override { return m_model.NetCellText(m_net, row, column); }
    void OnCellClick(int row, int column) override
    {
        // Columns 1 and 2 pick a layer by name, and columns 3 to 7 are typed in place; column 0
        // has no edit.
        if (column == 1 || column == 2) {
            EnsureListChoice();
            ChoiceItems() = m_model.LayerNames();
            // The entry to preselect is found by its text; if no name matches, the first one is
            // selected.
            const std::string current = m_model.NetCellText(m_net, row, column);
            int selected = 0;
            for (size_t i = 0; i < ChoiceItems().size(); ++i)
                if (ChoiceItems()[i] == current)
                    selected = static_cast<int>(i);
            ShowListChoice(row, column, static_cast<int>(ChoiceItems().size()));
            SetChoiceSelection(selected);
        } else if (column >= 3 && column <= 7) {
            StartEdit(row, column);
            SetEditText(CellText(row, column));
        }
    }
    void OnChoiceEnded() override
    {
        const int row = EditRow(), column = EditColumn();
        std::string text;
        // Must come last: the callback deletes and refills this list's rows, so the row number
        // means nothing afterwards.
        if (EndListChoice(text, {1, 2}) && m_model.ChooseLayer(m_net, row, column, text))
            m_changed();
    }
    void CommitEdit(const std::string& text) override
    {
        const int row = EditRow(), column = EditColumn();
        m_model.CommitNumber(m_net, row, column, text);
        // The cell is read again from the model whatever CommitNumber made of the text, so the
        // list shows the stored value and not the typed one.
        UpdateRow(row);
    }
    void OnCheckClicked(int /*row*/) override { m_changed(); }

private:
    CPDPageModel& m_model;
    int m_net;
    std::function<void()> m_changed;
    std::function<bool(CPoint)> m_layerHead;
};

// A length of the summary line: as a coordinate, without the fraction's trailing zeros (one digit
// stays).
std::string SummaryLength(int value)
{
    std::string s = FormatCoord(value);
    const size_t point = s.find('.');
    if (point == std::string::npos)
        return s;
    size_t end = s.size();
    // Stops two places past the point, so one digit remains: "0.0500" becomes "0.05" and "1.000"
    // becomes "1.0". Text without a point is returned whole, which keeps the zeros of a number
    // such as "100".
    while (end > point + 2 && s[end - 1] == '0')
        --end;
    return s.substr(0, end);
}

}  // namespace

// ---- shared ---------------------------------------------------------------------------------------

CDrilledCouponPage::CDrilledCouponPage(ICouponWindow& window, CCoupon& coupon)
    : CCouponPage(window, *coupon.Design(), coupon.GetType()), m_coupon(coupon), m_title(coupon.name)
{
}

// An empty optional means the user cancelled; CDPageModel::TypeTool ends its prompt loop on it.
std::optional<std::string> CDrilledCouponPage::AskString(const std::string& prompt, const std::string& initial)
{
    return PromptForString(m_coupon.GetTypeName(), prompt, initial);
}

// The dialog starts from the current defaults and is shown through a hook; without one this does
// nothing. False also covers an accepted dialog that changed no row, in which case the list needs
// no update.
bool CDrilledCouponPage::EditGeneratePads()
{
    CCouponGeneratePadsDlg dlg;
    dlg.signalPads = UsageGeneratesPads(kUsageSignal);
    dlg.planePads = UsageGeneratesPads(kUsagePlane);
    if (!showGeneratePads || !showGeneratePads(dlg))
        return false;
    // The model stores both defaults, draws the changed rows again and repaints the preview.
    if (ApplyGeneratePads(dlg.signalPads, dlg.planePads) == 0)
        return false;
    if (List())
        List()->UpdateAllRows();
    return true;
}

void CDrilledCouponPage::RegenerateCoupon()
{
    // Stays false when Generate throws, so a failure by exception and one by return value take the
    // same path below.
    bool ok = false;
    try {
        ok = m_coupon.Generate();
    } catch (const std::bad_alloc&) {
        ShowMessage("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", 3);
    } catch (const CCommandAbortException& e) {
        // An abort without a reason is silent. With one, it is logged in any case, but a message
        // box appears only if the user didn't cause the abort.
        if (*e.GetReason()) {
            if (!e.IsUserAbort())
                ShowMessage(e.GetReason(), -3);
            AddLogLine(e.GetReason(), e.GetLogType());
        }
    } catch (const CZandroException& e) {
        ShowMessage(e.GetReason(), -3);
        AddLogLine(e.GetReason(), 3);
    } catch (...) {
        AddLogLine("Unknown exception failure during coupon generation.", 3);
        ShowMessage("Unknown exception failure during coupon generation.", -2);
    }
    // Runs after a failure too: the visibility of these layers comes from the window's toggles and
    // not from the result of the generation.
    CLayerTable& t = Layers();
    for (int type : {LT_MASK_TOP, LT_MASK_BOT, LT_SILK_TOP})
        ShowLayer(t, FirstOfType(t, type), Window().GetViewToggle(type) != 0);
    ShowLayer(t, Design().borderLayer, Window().GetViewToggle(LT_BORDER) != 0);
    const bool propagated = m_coupon.GetType() == kCouponPropagatedD;
    if (propagated)
        ShowLayer(t, Window().ThruHoleLayer(), Window().GetViewToggle(LT_NC) != 0);
    // The extents are computed only for a finished drawing; a failed one is fitted as a whole
    // instead.
    if (ok) {
        Preview().ComputeExtents();
        return;
    }
    // The message is drawn on the first row's layer; the propagated D page's rows are its drill
    // spans' layers, which its Refresh shows.
    Preview().FitAll();
    if (!propagated && List() && List()->RowCount() > 0) {
        // SetCheck shows the layer and SetRowCheck ticks the box; with only one of them, list and
        // preview would disagree.
        List()->SetCheck(0, true);
        List()->SetRowCheck(0, true);
    }
}

// Empties the layers and generates once more. Unlike RegenerateCoupon, it shows no message box: an
// exception goes to the log only, and a false result is not looked at.
void CDrilledCouponPage::ClearCoupon()
{
    m_coupon.ClearLayers();
    try {
        m_coupon.Generate();
    } catch (...) {
        AddLogLine("Unknown exception failure during coupon generation.", 3);
    }
    if (List())
        List()->UpdateAllRows();
}

// Clearing the layers keeps this coupon's drawing from staying behind once the page is left.
void CDrilledCouponPage::Deactivate()
{
    CCouponPage::Deactivate();
    m_coupon.ClearLayers();
}

// ---- CITC ----------------------------------------------------------------------------------------

CCitcCouponPage::CCitcCouponPage(ICouponWindow& window, CCITCCoupon& coupon)
    : CDrilledCouponPage(window, coupon), m_citc(coupon), m_model(*coupon.Design(), coupon, *this)
{
    // The list is created in the body because it takes a reference to m_model, which has to be
    // constructed first. Its header callback captures this, so the list must not be used after the
    // page is gone.
    SetList(std::make_unique<CSignalLayerList<CCitcPageModel>>(Design(), kCouponCitc, m_model, m_citc.LayerRefs(),
                                                               [this] { EditGeneratePads(); }));
    FillList();
}

// One row is added for each ref, in the vector's order. Refresh and the cell handlers use the row
// number as an index into LayerRefs(), so leaving out a ref here would make them hit the wrong
// layer.
void CCitcCouponPage::FillList()
{
    CCouponList& list = *List();
    list.DeleteAllRows();
    for (const auto& r : m_citc.LayerRefs()) {
        const int row = list.InsertRow(&r);
        list.UpdateRow(row);
        list.SetRowCheck(row, LayerShown(Layers(), r.layer));
    }
}

// Visibility is set from what the coupon uses, which overrides boxes the user has changed. The
// base Refresh comes last, when layers and boxes already agree.
void CCitcCouponPage::Refresh()
{
    CCouponList& list = *List();
    for (int row = 0; row < list.RowCount(); ++row) {
        const int n = m_citc.LayerRefs()[static_cast<size_t>(row)].layer;
        const bool used = m_citc.UsesLayer(n);
        ShowLayer(Layers(), n, used);
        list.SetRowCheck(row, used);
    }
    CCouponPage::Refresh();
}

// ---- D --------------------------------------------------------------------------------------------

CDCouponPage::CDCouponPage(ICouponWindow& window, CDCoupon& coupon)
    : CDrilledCouponPage(window, coupon), m_d(coupon), m_model(*coupon.Design(), coupon, *this)
{
    SetList(std::make_unique<CSignalLayerList<CDPageModel>>(Design(), kCouponD, m_model, m_d.LayerRefs(),
                                                            [this] { EditGeneratePads(); }));
    FillList();
}

// Rows and LayerRefs() must keep the same order here too, since CDPageModel indexes the refs by
// row.
void CDCouponPage::FillList()
{
    CCouponList& list = *List();
    list.DeleteAllRows();
    for (const auto& r : m_d.LayerRefs()) {
        const int row = list.InsertRow(&r);
        list.UpdateRow(row);
        list.SetRowCheck(row, LayerShown(Layers(), r.layer));
    }
}

// Unlike FillList, which only reads the visibility, this sets it: layers the coupon uses are
// shown, the others hidden.
void CDCouponPage::Refresh()
{
    CCouponList& list = *List();
    for (int row = 0; row < list.RowCount(); ++row) {
        const int n = m_d.LayerRefs()[static_cast<size_t>(row)].layer;
        const bool used = m_d.UsesLayer(n);
        ShowLayer(Layers(), n, used);
        list.SetRowCheck(row, used);
    }
    CCouponPage::Refresh();
}

// ---- propagated D ---------------------------------------------------------------------------------

CPDCouponPage::CPDCouponPage(ICouponWindow& window, CPDCoupon& coupon)
    : CDrilledCouponPage(window, coupon), m_pd(coupon), m_model(*coupon.Design(), coupon, *this)
{
    // All three lists must exist before FillList runs at the end, since it fills the net lists
    // together with the layer list.
    SetList(std::make_unique<CPDLayerList>(Design(), m_model, m_pd));
    for (int net : {1, 2})
        m_net[net == 1 ? 0 : 1] = std::make_unique<CPDNetList>(
            Design(), m_model, net,
            [this] {
                FillList();
                CCouponPage::RedrawPreview(false);
            },
            [this, net](CPoint at) { return ShowNetMenu(net, at); });
    FillList();
}

void CPDCouponPage::FillList()
{
    CCouponList& list = *List();
    list.DeleteAllRows();
    for (int row = 0; row < m_model.LayerRowCount(); ++row) {
        const int r = list.InsertRow(nullptr);
        list.UpdateRow(r);
        // The cast relies on the constructor having installed a CPDLayerList. SetCheck is given
        // the current visibility, so it changes nothing on screen but yields false for a row
        // without a layer.
        list.SetRowCheck(r, list.SetCheck(r, LayerShown(Layers(), static_cast<CPDLayerList&>(list).Layer(r))));
    }
    for (int net : {1, 2}) {
        CCouponList& nl = *NetList(net);
        nl.DeleteAllRows();
        for (int s = 0; s < m_model.SetCount(net); ++s) {
            // The rows are given the addresses of the model's sets. Adding or deleting sets can
            // move them, so AddSet and SetsDeleted both refill the lists.
            const int r = nl.InsertRow(&m_model.Sets(net)[static_cast<size_t>(s)]);
            nl.UpdateRow(r);
            nl.SetRowCheck(r, LayerShown(Layers(), m_model.Sets(net)[static_cast<size_t>(s)].drillLayer));
        }
    }
}

// Shows the layers of all rows, whatever the user had switched off. SetCheck answers false where a
// layer is not valid, so that row's box stays clear.
void CPDCouponPage::Refresh()
{
    CCouponList& list = *List();
    for (int row = 0; row < list.RowCount(); ++row)
        list.SetRowCheck(row, list.SetCheck(row, true));
    for (int net : {1, 2}) {
        CCouponList& nl = *NetList(net);
        for (int row = 0; row < nl.RowCount(); ++row)
            nl.SetRowCheck(row, nl.SetCheck(row, true));
    }
    CCouponPage::Refresh();
}

// The net lists are this page's own members, so their column layouts are loaded here and saved in
// Deactivate.
void CPDCouponPage::Activate()
{
    CCouponPage::Activate();
    for (auto& list : m_net)
        list->LoadColumnLayout();
}

void CPDCouponPage::Deactivate()
{
    for (auto& list : m_net)
        list->SaveColumnLayout();
    CDrilledCouponPage::Deactivate();
}

// Net 1's drill layers come first. A layer used by two sets is added twice, so the result can hold
// duplicates.
void CPDCouponPage::AppendTopLayers(std::vector<int>& layers)
{
    for (int net : {1, 2})
        for (const auto& s : m_model.Sets(net))
            if (GetLayerIfValid(Layers(), s.drillLayer))
                layers.push_back(s.drillLayer);
}

void CPDCouponPage::AddSet(int net, const tagPDNETDATA& set)
{
    m_model.AddSet(net, set);
    FillList();
}

// The refill reads each box back from the layer's real visibility. If a set of net 1 and one of
// net 2 share a drill layer, "All Off" on net 1 thus clears the box in net 2's list as well.
void CPDCouponPage::SetNetChecks(int net, bool on)
{
    NetList(net)->SetAllChecks(on);
    FillList();
    CCouponPage::RedrawPreview(false);
}

// The coupon's arrays are printed with index 1 before index 0: net 1's pitch is in grids[1] and
// net 2's in grids[0]. This is the reverse of m_net, where net 1 has slot 0, so an index can't be
// carried from one to the other.
std::string CPDCouponPage::SummaryText() const
{
    const CPDCoupon& c = m_pd;
    return "Mask Clearance: (" + SummaryLength(c.maskClearance[1]) + ", " + SummaryLength(c.maskClearance[0]) +
           "); Layer Text: (\"" + c.layerText[1] + "\", \"" + c.layerText[0] + "\"); Net 1 Grid Pitch: (" +
           SummaryLength(c.grids[1].pitchX) + ", " + SummaryLength(c.grids[1].pitchY) + "); Net 2 Grid Pitch: (" +
           SummaryLength(c.grids[0].pitchX) + ", " + SummaryLength(c.grids[0].pitchY) + ")";
}

// The lambda lets the dialog's model ask an OK/Cancel question without knowing the user interface;
// only OK counts as yes. A missing hook or a cancelled dialog leaves SettingsAccepted uncalled.
bool CPDCouponPage::EditSettings()
{
    CPDSetInfoDlgModel dlg(m_pd, [](const std::string& caption, const std::string& text) {
        return ::ShowMessage(MsgOkCancel | MsgIconQuestion, caption, text) == IdOk;
    });
    if (!showSettings || !showSettings(dlg))
        return false;
    SettingsAccepted();
    return true;
}

// The set is built inside the dialog's model and reaches the net only after the dialog is
// accepted.
bool CPDCouponPage::NewLayerSet(int net)
{
    CPDNetDataDlgModel dlg(Design());
    if (!showNewLayerSet || !showNewLayerSet(dlg))
        return false;
    AddSet(net, dlg.set);
    return true;
}

// The dialog's model is given the net's sets, and SetsDeleted then brings the coupon, the lists
// and the preview up to date.
bool CPDCouponPage::DeleteLayerSets(int net)
{
    CPDDeleteNetDataModel dlg(Design(), m_model.Sets(net));
    if (!showDeleteLayerSets || !showDeleteLayerSets(dlg))
        return false;
    SetsDeleted();
    return true;
}

bool CPDCouponPage::ShowNetMenu(int net, CPoint at)
{
    static const char* const kEntries[] = {"All On", "All Off", "", "New Layer Set...", "Delete Layer Set..."};
    PopupMenuRequest request;
    request.at = at;
    for (int i = 0; i < 5; ++i) {
        if (!*kEntries[i]) {
            request.entries.push_back(PopupMenuEntry::Separator());
            continue;
        }
        PopupMenuEntry e;
        // The id is the array position plus one, and the separator uses up a position: "All Off"
        // is 2, "New Layer Set..." is 4. Moving an entry means changing the cases below.
        e.id = i + 1;
        e.text = kEntries[i];
        request.entries.push_back(std::move(e));
    }
    switch (UiPort().PopupMenu(request)) {
    case 1: SetNetChecks(net, true); return true;
    case 2: SetNetChecks(net, false); return true;
    // True says that an entry was chosen, even if its dialog is then cancelled; a dismissed menu
    // gives false.
    case 4: NewLayerSet(net); return true;
    case 5: DeleteLayerSets(net); return true;
    default: return false;
    }
}

// The nets are updated first, so that both the refilled lists and the preview work from the new
// state.
void CPDCouponPage::SetsDeleted()
{
    m_pd.UpdateNets();
    FillList();
    CCouponPage::RedrawPreview(true);
}

// ---- factories ------------------------------------------------------------------------------------

std::unique_ptr<CCouponPage> MakeCitcCouponPage(ICouponWindow& window, CCoupon& coupon)
{
    // The cast gives null for a coupon of another kind, and the caller then gets no page. The
    // design is tested as well because the page's constructor dereferences it; the two factories
    // below follow the same pattern.
    auto* c = dynamic_cast<CCITCCoupon*>(&coupon);
    return c && c->Design() ? std::make_unique<CCitcCouponPage>(window, *c) : nullptr;
}

std::unique_ptr<CCouponPage> MakeDCouponPage(ICouponWindow& window, CCoupon& coupon)
{
    auto* c = dynamic_cast<CDCoupon*>(&coupon);
    return c && c->Design() ? std::make_unique<CDCouponPage>(window, *c) : nullptr;
}

std::unique_ptr<CCouponPage> MakePDCouponPage(ICouponWindow& window, CCoupon& coupon)
{
    auto* c = dynamic_cast<CPDCoupon*>(&coupon);
    return c && c->Design() ? std::make_unique<CPDCouponPage>(window, *c) : nullptr;
}
