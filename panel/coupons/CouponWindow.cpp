/*
 * Runs the coupon setup window: it loads or builds coupons, gives each a page, and draws the
 * current one into a private design shown by the preview. Open must follow construction; after
 * that, tab changes, additions, deletions and toggles go through UpdatePreview or regenerate the
 * page directly. The constructor keeps a text copy of the stack-up, which both Ok and Cancel put
 * back. Ok then copies layers to the board and writes the coupon specs, while Cancel writes
 * neither. Pages refer to coupons owned by a separate list, so a page goes before its coupon.
 */
#include "panel/coupons/CouponWindow.h"

#include <algorithm>
#include <utility>

#include "appsvc/Env.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/WindowPlacement.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerText.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "layers/StackupSections.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDraw.h"
#include "panel/coupons/CouponExportDialog.h"
#include "panel/coupons/CouponPage.h"
#include "panel/coupons/CouponsFromStackup.h"
#include "panel/coupons/ZCouponPage.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

// Indexed by toggle number, both when the constructor reads the states and when Ok stores them, so
// the order must follow the toggle constants.
constexpr const char* kToggleKeys[kToggleCount] = {"CC View Top SilkScreen", "CC View Top Mask", "CC View Bot Mask",
                                                   "CC View Drill",          "CC View Border",   "CC View Overlay"};
constexpr const char* kClearAskKey = "Clear Coupon Ask";
constexpr const char* kClearAnswerKey = "Clear Coupon Answer";
constexpr const char* kPairCentreKey = "Differential Pair C<->C";
constexpr std::size_t kMaxNameLength = 255;
// The message box's control identifiers of its first three slots.
constexpr int kSlot1 = 6;
constexpr int kSlot2 = 7;

int FirstLayerOfType(const CLayerTable& t, int type) { return t.FindLayerNumberByType(type); }

}  // namespace

CCouponWindow::CCouponWindow(const SCouponWindowSetup& setup) : m_setup(setup), m_preview(m_design.Layers())
{
    tagDESIGNENV& env = GetDesignEnv();
    // The former setting returns only in the destructor, so undo also stays off while Ok copies
    // the layers to the board.
    m_savedUndo = env.Undo != 0;
    // Drawing into the coupon design records nothing.
    env.Undo = 0;
    // The copy the stack-up goes back to at close: a text in memory, never a shared file.
    if (DesignStackup() || !DesignReqSets().IsEmpty()) {
        m_stackupText = StackupSectionsText();
        // An empty text counts as no copy, and RestoreStackup then leaves the stack-up alone.
        m_stackupKept = !m_stackupText.empty();
    }
    if (m_setup.board)
        PrepareCouponDesign(m_design, *m_setup.board, m_setup.boardDrillLayer, m_setup.question);
    for (int i = 0; i < kToggleCount; ++i)
        m_toggles[static_cast<size_t>(i)] = ProfileGetInt(kSection, kToggleKeys[i], 1) != 0 ? 1 : 0;
    ReadCouponTextSettings(zText, CouponTypeName(kCouponZ));
    ReadCouponTextSettings(pdText, CouponTypeName(kCouponPropagatedD));
    pairCentreToCentre = ProfileGetInt(kSection, kPairCentreKey, 0) != 0;
}

CCouponWindow::~CCouponWindow()
{
    // Pages go before the coupons they refer to. After Ok or Cancel there are none left, and the
    // closing callback is not called again.
    DeletePages();
    m_coupons.clear();
    GetDesignEnv().Undo = m_savedUndo ? 1 : 0;
}

void CCouponWindow::Open()
{
    // Stays set until the first KickIdle, which then repaints the preview once.
    m_initialising = true;
    // Holds back redraws that pages might ask for before all of them exist and one is current.
    m_suppressPreview = true;
    m_defs.FillFromDesign();
    for (auto it = DesignReqSets().GetFirst(); it; ++it) {
        const pxdb::CReqSet& set = **it;
        if (set.entries.IsEmpty())
            continue;
        // A set that yields no coupon, such as one of an unknown type, gets no tab.
        if (CCoupon* c = CouponFromStored(&m_design, set))
            m_coupons.emplace_back(c);
    }
    // Coupons are built from the stack-up only when no stored set gave one.
    if (m_coupons.empty()) {
        CImpedanceCouponBuilder builder(m_design, m_coupons);
        builder.CreateImpedanceCoupons(DesignStackup());
    }
    for (auto& c : m_coupons)
        CreatePageFor(*c);
    ApplyTogglesToLayers();
    if (m_pages.empty()) {
        m_suppressPreview = false;
    } else {
        m_current = 0;
        m_pages[0]->Activate();
        m_suppressPreview = false;
        UpdatePreview(true);
        m_pages[0]->Refresh();
        m_preview.FitAll();
    }
    TabsChanged();
}

void CCouponWindow::CreatePageFor(CCoupon& coupon)
{
    m_pages.push_back(CreateCouponPage(*this, coupon));
    // The page borrows the window's definitions by plain pointer, so m_defs has to outlive the
    // pages.
    if (auto* z = dynamic_cast<CZCouponPage*>(m_pages.back().get()))
        z->definitions = &m_defs;
}

std::vector<CCoupon*> CCouponWindow::CouponList() const
{
    std::vector<CCoupon*> list;
    for (const auto& c : m_coupons)
        list.push_back(c.get());
    return list;
}

bool CCouponWindow::LoadImpedanceDefs()
{
    const CCouponImpedanceDefs::SLoadResult r = m_defs.Load();
    // The first definitions to arrive change what empty slots can offer, so the coupons are
    // updated before the page shows them.
    if (r.firstDefinitions) {
        RefreshEmptySlotOffers(CouponList());
        if (CCouponPage* page = CurrentPage())
            page->Refresh();
    }
    return r.read;
}

bool CCouponWindow::ExportGerberNc(const std::function<bool(CExportCouponGbrNCDlg&)>& show)
{
    const bool done = RunCouponGerberNcExport(CouponList(), Coupon(m_current), show);
    // Done whether or not the export went through, so the design holds the current page's coupon
    // again.
    UpdatePreview(true);
    return done;
}

bool CCouponWindow::ExportIpc2581()
{
    const bool done = RunCouponIpc2581Export(CouponList(), Coupon(m_current));
    UpdatePreview(true);
    return done;
}

void CCouponWindow::TabsChanged()
{
    if (onTabsChanged)
        onTabsChanged();
}

int CCouponWindow::ToggleLayer(int index) const
{
    const CLayerTable& t = m_design.Layers();
    switch (index) {
    case kToggleSilk:
        return FirstLayerOfType(t, LT_SILK_TOP);
    case kToggleTopMask:
        return FirstLayerOfType(t, LT_MASK_TOP);
    case kToggleBottomMask:
        return FirstLayerOfType(t, LT_MASK_BOT);
    case kToggleDrill:
        return m_design.thruDrillLayer;
    case kToggleBorder:
        return m_design.borderLayer;
    default:
        return -1;
    }
}

void CCouponWindow::ApplyTogglesToLayers()
{
    // The loop ends before the overlay toggle, which has no layer of its own; the overlay must
    // therefore stay last in the numbering.
    for (int i = 0; i < kToggleOverlay; ++i)
        if (CLayer* l = GetLayerIfValid(m_design.Layers(), ToggleLayer(i)))
            l->SetVisible(m_toggles[static_cast<size_t>(i)], false);
}

int CCouponWindow::GetViewToggle(int layerType) const
{
    switch (layerType) {
    case LT_SILK_TOP:
        return m_toggles[kToggleSilk];
    case LT_MASK_TOP:
        return m_toggles[kToggleTopMask];
    case LT_MASK_BOT:
        return m_toggles[kToggleBottomMask];
    case LT_BORDER:
        return m_toggles[kToggleBorder];
    case LT_NC:
        return m_toggles[kToggleDrill];
    default:
        return 0;
    }
}

CCouponPage* CCouponWindow::GetPage(int tab) const
{
    return tab >= 0 && tab < TabCount() ? m_pages[static_cast<size_t>(tab)].get() : nullptr;
}

CCoupon* CCouponWindow::Coupon(int tab) const
{
    CCouponPage* p = GetPage(tab);
    return p ? p->GetCoupon() : nullptr;
}

std::string CCouponWindow::TabText(int tab) const
{
    CCoupon* c = Coupon(tab);
    return c ? c->name : std::string();
}

int CCouponWindow::CountCoupons(int type) const
{
    return static_cast<int>(std::count_if(m_coupons.begin(), m_coupons.end(), [&](const auto& c) { return c->IsType(type); }));
}

void CCouponWindow::UpdatePreview(bool regenerate)
{
    // A request made during a redraw, or while previews are suppressed, is dropped and not queued.
    // This stops a page that asks for a redraw while regenerating from recursing; whoever lifts
    // the suppression must call again.
    if (m_inPreview || m_suppressPreview)
        return;
    m_inPreview = true;
    SetPrompt("Create Coupon Preview", "Redrawing...");
    if (CCouponPage* page = CurrentPage()) {
        if (regenerate) {
            page->RegenerateCoupon();
            m_preview.FitAll();
        } else if (m_preview.onChanged) {
            m_preview.onChanged(m_preview.onChangedContext);
        }
    } else {
        // With no page left the layers are emptied, or the last coupon would stay in the picture.
        ClearDesignLayers(m_design.Layers());
        if (m_preview.onChanged)
            m_preview.onChanged(m_preview.onChangedContext);
    }
    SetPrompt("Create Coupon Dialog", "...");
    m_inPreview = false;
}

void CCouponWindow::SelectTab(int tab)
{
    if (tab < 0 || tab >= TabCount() || tab == m_current)
        return;
    // Leaving the old page may ask for a redraw, which would be wasted on a coupon about to be
    // replaced. The flag must be cleared again before UpdatePreview, which otherwise returns at
    // once.
    m_suppressPreview = true;
    if (CCouponPage* old = CurrentPage())
        old->Deactivate();
    m_current = tab;
    m_suppressPreview = false;
    UpdatePreview(true);
    CCouponPage* page = CurrentPage();
    page->Refresh();
    m_preview.FitAll();
    page->Activate();
    TabsChanged();
}

CCoupon* CCouponWindow::AddCoupon(int type)
{
    const SCouponFactory& f = CouponFactory(type);
    if (!f.create)
        return nullptr;
    // Coupons are numbered per type: with two of this type present, the new one is created with 3.
    CCoupon* c = f.create(CountCoupons(type) + 1, &m_design);
    if (!c)
        return nullptr;
    if (type == kCouponD || type == kCouponPropagatedD)
        c->SetThruHoleLayer(m_design.thruDrillLayer);
    // The list owns the coupon from here on; the pointer returned to the caller is borrowed and
    // ends with DeleteCoupon or the window.
    m_coupons.emplace_back(c);
    CreatePageFor(*c);
    if (CCouponPage* old = CurrentPage())
        old->Deactivate();
    m_current = TabCount() - 1;
    CCouponPage* page = CurrentPage();
    page->Activate();
    page->RegenerateCoupon();
    page->Refresh();
    m_preview.FitAll();
    TabsChanged();
    return c;
}

void CCouponWindow::DeleteCoupon()
{
    if (m_pages.empty() || m_current < 0)
        return;
    // The index is kept because m_current may point past the end once the page is erased.
    const int tab = m_current;
    m_suppressPreview = true;
    CCouponPage* page = CurrentPage();
    CCoupon* coupon = page->GetCoupon();
    page->Deactivate();
    m_pages.erase(m_pages.begin() + tab);
    // The coupon is looked up by address, since pages and coupons are separate lists. Its page is
    // already gone, so nothing there still refers to it when it is destroyed.
    auto it = std::find_if(m_coupons.begin(), m_coupons.end(), [&](const auto& c) { return c.get() == coupon; });
    if (it != m_coupons.end()) {
        (*it)->ClearLayers();
        m_coupons.erase(it);
    }
    if (!m_pages.empty()) {
        // The tab that moves into the gap becomes current, or the new last one: deleting tab 0 of
        // three selects 0, deleting tab 2 selects 1.
        m_current = std::min(tab, TabCount() - 1);
        m_suppressPreview = false;
        UpdatePreview(true);
        CurrentPage()->Activate();
    } else {
        m_current = -1;
        m_suppressPreview = false;
        UpdatePreview(false);
    }
    TabsChanged();
}

bool CCouponWindow::RenameTab(int tab)
{
    CCoupon* c = Coupon(tab);
    if (!c)
        return false;
    const std::string old = TabText(tab).substr(0, kMaxNameLength);
    std::optional<std::string> answer = PromptForString(kCaption, kRenamePrompt, old, kMaxNameLength);
    if (!answer)
        return false;
    const std::string name = TrimmedText(*answer);
    // The answer is trimmed before it is compared, so added blanks alone are no rename. A name the
    // coupon refuses also leaves the tabs as they are.
    if (name == old || !c->SetName(name.c_str()))
        return false;
    TabsChanged();
    return true;
}

std::string CCouponWindow::ClearButtonText() const
{
    return CountCoupons(kCouponZ) > 1 ? "Clear Coupons..." : "Clear Coupon";
}

bool CCouponWindow::ClearButtonEnabled() const
{
    CCoupon* c = Coupon(m_current);
    return c && c->IsType(kCouponZ);
}

void CCouponWindow::ClearCoupon(bool shiftHeld)
{
    const int n = CountCoupons(kCouponZ);
    if (n == 0)
        return;
    if (n > 1) {
        bool all = true;
        // A stored value other than 0 means the question is skipped and the stored answer used,
        // despite the key's name. Holding Shift brings the question back.
        if (ProfileGetInt(kSection, kClearAskKey, 0) != 0 && !shiftHeld) {
            all = ProfileGetInt(kSection, kClearAnswerKey, 1) != 0;
        } else {
            CMessageBoxEx box("Confirm", kClearQuestion, {"All", "Current", "Cancel"}, true, false);
            const int pressed = box.DoModal();
            // Leaving by Cancel returns before either profile value is written, so a tick in the
            // box is then not remembered.
            if (pressed != kSlot1 && pressed != kSlot2)
                return;
            all = pressed == kSlot1;
            ProfilePutInt(kSection, kClearAskKey, box.GetCheck() ? 1 : 0);
            ProfilePutInt(kSection, kClearAnswerKey, all ? 1 : 0);
        }
        if (all) {
            for (auto& p : m_pages)
                p->ClearCoupon();
            UpdatePreview(false);
            return;
        }
    }
    // Reached for the current coupon only: either that was the answer, or there is just one Z
    // coupon. The current tab can still be of another type, hence the test below.
    CCouponPage* page = CurrentPage();
    if (!page)
        return;
    CCoupon* c = page->GetCoupon();
    if (!c || !c->IsType(kCouponZ))
        ReportError(kOnlyZCleared, -3);
    else
        page->ClearCoupon();
    UpdatePreview(false);
}

void CCouponWindow::Toggle(int index)
{
    if (index < 0 || index >= kToggleCount)
        return;
    int& state = m_toggles[static_cast<size_t>(index)];
    // The new state lives in memory until Ok writes it to the profile, so Cancel discards it.
    state = state ? 0 : 1;
    if (index != kToggleOverlay)
        if (CLayer* l = GetLayerIfValid(m_design.Layers(), ToggleLayer(index)))
            l->SetVisible(state, false);
    UpdatePreview(false);
}

void CCouponWindow::ChooseThruHoleLayer(int layer)
{
    CLayerTable& t = m_design.Layers();
    // A number that is no valid layer asks for a new drill layer. Nothing is set on the free layer
    // until a name is given, so Cancel leaves it free.
    if (!GetLayerIfValid(t, layer)) {
        CLayer* free = t.GetFreeLayer(false);
        if (!free) {
            ReportError(kNoFreeLayer, -3);
            return;
        }
        std::optional<std::string> name = PromptForString(kCaption, kDrillNamePrompt, "ThruHole", kMaxNameLength);
        if (!name)
            return;
        free->Type = LT_NC;
        free->LyrName = *name;
        free->SetNCToolTable(&m_design.Tools());
        SetDefaultFileName(*free, free->GetNumber());
        layer = free->GetNumber();
    }
    m_design.thruDrillLayer = layer;
    bool taken = false;
    // The call stands left of the "or" on purpose: the other way round, the first coupon to accept
    // would stop the rest from being given the layer.
    for (auto& c : m_coupons)
        taken = c->SetThruHoleLayer(layer) || taken;
    for (auto& p : m_pages)
        if (p->CouponType() == kCouponPropagatedD)
            p->Refresh();
    // Coupons are generated again only if at least one took the layer; otherwise a repaint is
    // enough.
    UpdatePreview(taken);
}

void CCouponWindow::RefreshColours()
{
    // Colours are matched by layer number, which is only done when both tables have the same
    // number of layers.
    if (!m_setup.board || m_setup.board->GetCount() != m_design.Layers().GetCount())
        return;
    for (int n = 0; n < m_design.Layers().GetCount(); ++n) {
        CLayer* to = m_design.Layers().GetLayer(n);
        const CLayer* from = m_setup.board->GetLayer(n);
        if (to && from) {
            to->FlashColor = from->FlashColor;
            to->DrawColor = from->DrawColor;
        }
    }
    UpdatePreview(false);
}

void CCouponWindow::KickIdle()
{
    if (CCouponPage* page = CurrentPage())
        page->OnKickIdle();
    if (m_initialising) {
        m_initialising = false;
        UpdatePreview(false);
    }
}

std::optional<std::array<int, 4>> CCouponWindow::StoredPosition() const
{
    return ParseDialogRect(ProfileGetString(kPosSection, kPosEntry));
}

void CCouponWindow::DeletePages()
{
    // Listeners are told while the pages still exist, so they can let go of them first.
    if (onPagesClosing && !m_pages.empty())
        onPagesClosing();
    m_current = -1;
    m_pages.clear();
}

void CCouponWindow::RestoreStackup()
{
    if (!m_stackupKept)
        return;
    // Cleared before the attempt, so the restore is tried once even if reading fails.
    m_stackupKept = false;
    CStackupLoadModel model;
    // The design's stack-up is replaced only by a copy that read completely.
    if (!m_setup.readStackup || !m_setup.readStackup(m_stackupText, model)) {
        ReportError("The stack-up could not be restored; it is kept as it is now.", -3);
        return;
    }
    ResetDesignStackup();
    // Ownership passes from the model to the design; the loop below likewise moves the requirement
    // sets over one by one, leaving the model's list empty.
    SetDesignStackup(model.stackup.release());
    while (!model.reqSets.IsEmpty())
        DesignReqSets().AddTail(model.reqSets.RemoveHead());
}

bool CCouponWindow::Ok()
{
    CCouponPage* current = CurrentPage();
    // An open edit takes the first OK for itself: it is ended and the window stays, so closing
    // needs another OK.
    if (current && current->IsEditing()) {
        current->EndEdit();
        return false;
    }
    // Leaving the current page and applying all pages has to happen before DeletePages, while
    // their values can still reach the coupons.
    if (current)
        current->Deactivate();
    for (auto& p : m_pages)
        p->Apply();
    ProfilePutInt(kSection, kPairCentreKey, pairCentreToCentre ? 1 : 0);
    WriteCouponTextSettings(zText, CouponTypeName(kCouponZ));
    WriteCouponTextSettings(pdText, CouponTypeName(kCouponPropagatedD));
    for (int i = 0; i < kToggleCount; ++i)
        ProfilePutInt(kSection, kToggleKeys[i], m_toggles[static_cast<size_t>(i)]);
    if (m_windowRect)
        ProfilePutString(kPosSection, kPosEntry, FormatDialogRect(*m_windowRect));
    ClearPrompt();
    DeletePages();
    // The stack-up goes back before the specs are written. In the opposite order the stored copy
    // would replace the new specs with those from before the window opened.
    RestoreStackup();
    SetBusy(true, false);
    SetPrompt(nullptr, "Updating coupon specs...");
    if (m_setup.board && m_design.layersDefined > 0)
        CopyCouponLayersToBoard(m_design, *m_setup.board);
    // The restored copy brings back the earlier coupon specs, so they are removed before the
    // present coupons write theirs; without this a deleted coupon would return.
    RemoveCouponSpecs(DesignReqSets());
    for (auto& c : m_coupons)
        c->WriteSpec(DesignReqSets());
    UpdateNavigatorStackup();
    ClearPrompt();
    SetBusy(false, false);
    m_closed = true;
    // Cancel closes without setting this, which tells the two endings apart.
    m_kept = true;
    return true;
}

bool CCouponWindow::Cancel(bool escapeHeld)
{
    if (escapeHeld)
        return false;
    CCouponPage* current = CurrentPage();
    // As in Ok, an open edit takes the first request, but here it is discarded.
    if (current && current->IsEditing()) {
        current->CancelEdit();
        return false;
    }
    ClearPrompt();
    DeletePages();
    // Takes back changes made to the design's stack-up while the window was open.
    RestoreStackup();
    m_closed = true;
    return true;
}
