// The pages of the CITC, D and propagated D coupons on the page base: each holds its model
// (CitcPage.h, DPage.h, PropDPage.h) and a list that shows the model's rows and passes clicks,
// choices and edits to it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panel/coupons/CitcPage.h"
#include "panel/coupons/CouponPage.h"
#include "panel/coupons/CouponPageHost.h"
#include "panel/coupons/DPage.h"
#include "panel/coupons/PropDPage.h"

class CCITCCoupon;
class CCouponGeneratePadsDlg;
class CDCoupon;
class CPDCoupon;

// What the three pages share: the host the models talk to, and generation with its reports.
class CDrilledCouponPage : public CCouponPage, public ICouponPageHost {
public:
    CDrilledCouponPage(ICouponWindow& window, CCoupon& coupon);
    CCoupon* GetCoupon() override { return &m_coupon; }
    std::string GetTitle() override { return m_title; }
    // Generates the coupon; mask, border and silk layers follow the window's view toggles. A
    // failed generation fits the preview and shows the first row's layer, where the message is.
    void RegenerateCoupon() override;
    void ClearCoupon() override;
    // The column layout is saved, then the coupon's layers emptied.
    void Deactivate() override;

    void Warn(const std::string& text) override { ShowMessage(text, -3); }
    void RedrawPreview(bool regenerate) override { CCouponPage::RedrawPreview(regenerate); }
    std::optional<std::string> AskString(const std::string& prompt, const std::string& initial) override;

    // "Generate Pads Settings" (the "Generate Pads" head): the boxes start from the stored
    // defaults; OK writes them back and every "Signal" and "Plane" row follows. False: Cancel or
    // nothing changed.
    bool EditGeneratePads();
    // Shows "Generate Pads Settings"; null: Cancel.
    std::function<bool(CCouponGeneratePadsDlg&)> showGeneratePads;

protected:
    // The list's rows and texts again from the model.
    virtual void FillList() = 0;
    // The dialog's two flags stored as defaults and put on the rows: how many rows changed.
    virtual int ApplyGeneratePads(bool /*signalPads*/, bool /*planePads*/) { return 0; }
    CCoupon& m_coupon;
    std::string m_title;
};

class CCitcCouponPage final : public CDrilledCouponPage {
public:
    CCitcCouponPage(ICouponWindow& window, CCITCCoupon& coupon);
    CCitcPageModel& Model() { return m_model; }
    void Refresh() override;

protected:
    void FillList() override;
    int ApplyGeneratePads(bool signalPads, bool planePads) override { return m_model.ApplyGeneratePads(signalPads, planePads); }

private:
    CCITCCoupon& m_citc;
    CCitcPageModel m_model;
};

class CDCouponPage final : public CDrilledCouponPage {
public:
    CDCouponPage(ICouponWindow& window, CDCoupon& coupon);
    CDPageModel& Model() { return m_model; }
    void Refresh() override;
    bool DrawsActiveLayerOnTop() const override { return true; }

protected:
    void FillList() override;
    int ApplyGeneratePads(bool signalPads, bool planePads) override { return m_model.ApplyGeneratePads(signalPads, planePads); }

private:
    CDCoupon& m_d;
    CDPageModel m_model;
};

class CPDCouponPage final : public CDrilledCouponPage {
public:
    CPDCouponPage(ICouponWindow& window, CPDCoupon& coupon);
    CPDPageModel& Model() { return m_model; }
    // The two net lists beside the signal layer list (List()); index 1 Net 1, 2 Net 2.
    CCouponList* NetList(int net) const { return m_net[net == 1 ? 0 : 1].get(); }
    void Refresh() override;
    // The net lists keep their layouts too.
    void Activate() override;
    void Deactivate() override;
    void AppendTopLayers(std::vector<int>& layers) override;
    bool DrawsActiveLayerOnTop() const override { return true; }
    // "New Layer Set..." closed with OK, "Delete Layer Set..." closed with OK.
    void AddSet(int net, const tagPDNETDATA& set);
    void SetsDeleted();
    // "All On" / "All Off" of a net list's head menu; the other net list follows, both nets may
    // use one drill layer.
    void SetNetChecks(int net, bool on);
    // "Propagated D Coupon Settings" ended with OK.
    void SettingsAccepted() { CCouponPage::RedrawPreview(true); }
    // The summary line beside "Set..." (the coupon's settings in one line).
    std::string SummaryText() const;
    // "Set...": the settings dialog; on OK the summary is made again and the coupon regenerated.
    bool EditSettings();
    // The net list menu's "New Layer Set..." and "Delete Layer Set..." for a net (1 or 2): false
    // when the dialog was cancelled or changed nothing.
    bool NewLayerSet(int net);
    bool DeleteLayerSets(int net);
    // The head menu of a net list's "Layer" column: "All On", "All Off", "New Layer Set...",
    // "Delete Layer Set..."; false when dismissed.
    bool ShowNetMenu(int net, CPoint at);

    // The three dialogs; null: Cancel. The settings dialog asks its questions through `ask`.
    std::function<bool(CPDSetInfoDlgModel&)> showSettings;
    std::function<bool(CPDNetDataDlgModel&)> showNewLayerSet;
    std::function<bool(CPDDeleteNetDataModel&)> showDeleteLayerSets;

protected:
    void FillList() override;

private:
    CPDCoupon& m_pd;
    CPDPageModel m_model;
    std::unique_ptr<CCouponList> m_net[2];
};

// The page factories of the three types, for the page table.
std::unique_ptr<CCouponPage> MakeCitcCouponPage(ICouponWindow& window, CCoupon& coupon);
std::unique_ptr<CCouponPage> MakeDCouponPage(ICouponWindow& window, CCoupon& coupon);
std::unique_ptr<CCouponPage> MakePDCouponPage(ICouponWindow& window, CCoupon& coupon);
