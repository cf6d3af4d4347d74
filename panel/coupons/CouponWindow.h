// The Coupon Setup window's behaviour: one tab per coupon with its page, the preview, the view
// toggles, Add, Delete, Clear and rename, and what OK keeps (the coupons as requirement sets, the
// layer definitions they needed) and Cancel drops. The stack-up as it was at opening comes back
// either way: it is kept as an in-memory copy and replaced only after that copy read completely.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/DefaultRecords.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponPage.h"
#include "panel/coupons/CouponPreview.h"
#include "panel/coupons/ImpedanceDefs.h"

class CExportCouponGbrNCDlg;

class CCoupon;
class CLayerTable;
struct CStackupLoadModel;

// Reads a stack-up text into a model of its own; false when it did not read completely. The
// command hands in the native reader.
using StackupTextReader = bool (*)(std::string_view text, CStackupLoadModel& model);

struct SCouponWindowSetup {
    CLayerTable* board = nullptr;
    int boardDrillLayer = -1;
    ISignalLayerCountQuestion* question = nullptr;
    StackupTextReader readStackup = nullptr;
};

// The toggles, in button order.
enum CouponViewToggle : int { kToggleSilk, kToggleTopMask, kToggleBottomMask, kToggleDrill, kToggleBorder,
                              kToggleOverlay, kToggleCount };

class CCouponWindow final : public ICouponWindow {
public:
    static constexpr const char* kCaption = "Coupon Setup";
    static constexpr const char* kSection = "Create Coupon";
    static constexpr const char* kPosSection = "Settings";
    static constexpr const char* kPosEntry = "CreateCouponDialogPos";
    static constexpr const char* kClearQuestion = "Clear all coupons or the current coupon?";
    static constexpr const char* kOnlyZCleared = "Only Z Coupons may be cleared.";
    static constexpr const char* kNoFreeLayer = "No free layer available, unable to create new thru hole drill layer.";
    static constexpr const char* kRenamePrompt = "Enter new coupon name:";
    static constexpr const char* kDrillNamePrompt = "Enter new thru hole drill layer name:";
    // The Add Coupon menu, in its order (type numbers).
    static constexpr std::array<int, 4> kAddMenuTypes = {1, 2, 0, 3};

    // Prepares the coupon design from the board and keeps the stack-up copy; Open fills the tabs.
    explicit CCouponWindow(const SCouponWindowSetup& setup);
    CCouponWindow(const CCouponWindow&) = delete;
    CCouponWindow& operator=(const CCouponWindow&) = delete;
    ~CCouponWindow() override;

    // A coupon per stored coupon requirement set (in list order; a set whose first entry names no type is
    // skipped); without any, impedance coupons from the impedance requirements of the stack-up's layers.
    void Open();

    // ---- ICouponWindow
    void UpdatePreview(bool regenerate) override;
    int GetViewToggle(int layerType) const override;
    CCouponPreview& Preview() override { return m_preview; }
    bool IsInitialising() const override { return m_initialising; }
    int ThruHoleLayer() const override { return m_design.thruDrillLayer; }

    // ---- tabs
    int TabCount() const { return static_cast<int>(m_pages.size()); }
    int CurrentTab() const { return m_current; }
    CCouponPage* GetPage(int tab) const;
    CCouponPage* CurrentPage() const { return GetPage(m_current); }
    std::string TabText(int tab) const;
    CCoupon* Coupon(int tab) const;
    void SelectTab(int tab);
    int CountCoupons(int type) const;

    // ---- commands of the window
    // A new coupon of the type, numbered one above its type's count, on a new last tab.
    CCoupon* AddCoupon(int type);
    void DeleteCoupon();
    // Rename of a tab with the string dialog; true when the tab text changed.
    bool RenameTab(int tab);
    // Clear Coupon; `shiftHeld` asks even when the answer is remembered.
    void ClearCoupon(bool shiftHeld);
    std::string ClearButtonText() const;
    bool ClearButtonEnabled() const;
    // A view toggle button (0-5).
    void Toggle(int index);
    bool ToggleOn(int index) const { return m_toggles[static_cast<size_t>(index)] != 0; }
    // The thru-hole drill layer picked (an entry of the layer list; not a valid layer makes a new one).
    void ChooseThruHoleLayer(int layer);
    // Refresh: the board's layer colours again.
    void RefreshColours();
    // "Load Impedance Defs...": the window's definitions from a file; the first ones make every
    // empty impedance slot offer them. True when a file was read.
    bool LoadImpedanceDefs();
    CCouponImpedanceDefs& ImpedanceDefs() { return m_defs; }
    // Export > "Gerber && NC...": the chosen coupons through the export dialog that `show` runs
    // (true for OK); the preview made again afterwards. False when cancelled.
    bool ExportGerberNc(const std::function<bool(CExportCouponGbrNCDlg&)>& show);
    // Export > "IPC-2581...": the valid coupons' IPC-2581 files into a chosen folder; the preview
    // made again afterwards. False when no folder was chosen.
    bool ExportIpc2581();
    // The window's coupons in tab order.
    std::vector<CCoupon*> CouponList() const;
    // An idle turn of the window.
    void KickIdle();
    // Enter / OK: an open cell edit is committed and the window stays (false); else the coupons
    // are kept and the window is done (true; the command then marks the document modified).
    bool Ok();
    // Escape never closes; Cancel with an open cell edit drops it and the window stays (false).
    bool Cancel(bool escapeHeld = false);
    bool Closed() const { return m_closed; }
    // Closed by OK: the coupons were kept.
    bool Kept() const { return m_kept; }

    // The stored window rectangle (left, top, width, height) and the one to store at OK.
    std::optional<std::array<int, 4>> StoredPosition() const;
    void SetWindowRect(const std::array<int, 4>& rect) { m_windowRect = rect; }

    CCouponDesign& Design() { return m_design; }
    CLayerTable& DesignLayers() { return m_design.Layers(); }
    bool StackupKept() const { return m_stackupKept; }
    // Shared by the pages: the label text of impedance and propagated D coupons (the session's
    // records the coupons draw with, so that an edit shows at once) and the centre-to-centre flag
    // of differential pairs; read at opening, written by OK.
    tagCOUPONTEXT& zText = DefaultRecords().ZCouponText;
    tagCOUPONTEXT& pdText = DefaultRecords().PropagatedDCouponText;
    bool pairCentreToCentre = false;
    // Listeners of the view: tabs added, removed, renamed or selected; the pages about to go (the
    // view lets go of what it shows of them).
    std::function<void()> onTabsChanged;
    std::function<void()> onPagesClosing;

private:
    void CreatePageFor(CCoupon& coupon);
    void ApplyTogglesToLayers();
    int ToggleLayer(int index) const;
    void DeletePages();
    void RestoreStackup();
    void TabsChanged();

    SCouponWindowSetup m_setup;
    CCouponImpedanceDefs m_defs;
    CCouponDesign m_design;
    CCouponPreview m_preview;
    std::vector<std::unique_ptr<CCoupon>> m_coupons;
    std::vector<std::unique_ptr<CCouponPage>> m_pages;
    int m_current = -1;
    std::array<int, kToggleCount> m_toggles{1, 1, 1, 1, 1, 1};
    std::optional<std::array<int, 4>> m_windowRect;
    // The stack-up and requirement sets at opening, as their section text.
    std::string m_stackupText;
    bool m_stackupKept = false;
    bool m_initialising = true;
    bool m_suppressPreview = false;
    bool m_inPreview = false;
    bool m_closed = false;
    bool m_kept = false;
    bool m_savedUndo = true;
};
