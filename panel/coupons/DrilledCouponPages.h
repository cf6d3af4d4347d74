// The pages of the CITC, D and propagated D coupons on the page base: each holds its model
// (CitcPage.h, DPage.h, PropDPage.h) and a list that shows the model's rows and passes clicks,
// choices and edits to it.
#pragma once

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

protected:
    // The list's rows and texts again from the model.
    virtual void FillList() = 0;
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
