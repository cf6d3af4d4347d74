// A coupon design for the impedance coupon tests: n signal layers L1 (Top) .. Ln (Bottom), then
// TopSilk, TopMask, BottomMask, ThruDrill (NC, the coupon design's tool table) and CouponBorder.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/TextFakes.h"
#include "nc/NcLayerFixture.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/ImpedanceCoupon.h"
#include "panel/coupons/ImpedanceElement.h"
#include "pxdb/stackup/ReqSet.h"

// Builds a coupon design whose layer table holds the signal layers followed by five fixed layers,
// on top of the NC layer fixture and a stroke font for the label characters. MakeDesign has to run
// before NewCoupon, Layer, Named and Count, because they all go through m_design. Coupons are
// dropped before the design they were built on, both in TearDown and when MakeDesign starts again.
// A free helper walks two requirement sets side by side and reports the first place where they
// differ.
class ZCouponTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        // Ids start over for each test, so they do not depend on the tests that ran earlier in the
        // same process.
        CZCouponBaseElement::ResetIdCounter();
        // One diagonal stroke per character of the default labels, so that texts have extents.
        std::map<unsigned char, std::vector<int>> glyphs;
        for (unsigned char c : std::string("SECB1234PQ"))
            glyphs[c] = {0x0088};
        LoadStrokeFont(glyphs);
    }
    void TearDown() override
    {
        // The coupons were built with a raw pointer to the design, so they go first.
        m_coupons.clear();
        m_design.reset();
        NcLayerTest::TearDown();
    }

    // The design with `signals` signal layers; returns it.
    CCouponDesign& MakeDesign(int signals)
    {
        m_coupons.clear();
        m_design = std::make_unique<CCouponDesign>();
        CLayerTable& t = m_design->Layers();
        t.Reset(0);
        t.InitAllLayers(false);
        // A failing ASSERT returns without a value, which a function returning a reference cannot
        // do, hence EXPECT. Six signal layers need 11 entries: L1 to L6 at 0 to 5 and the extra
        // layers at 6 to 10.
        EXPECT_GE(t.GetCount(), signals + 5);
        for (int i = 0; i < signals; ++i) {
            CLayer* l = t.GetLayer(i);
            l->Type = i == 0 ? LT_TOP : (i == signals - 1 ? LT_BOTTOM : LT_INNER);
            l->SetLyrName(("L" + std::to_string(i + 1)).c_str());
        }
        const struct {
            const char* name;
            int type;
        } extra[] = {{"TopSilk", LT_SILK_TOP},
                     {"TopMask", LT_MASK_TOP},
                     {"BottomMask", LT_MASK_BOT},
                     {"ThruDrill", LT_NC},
                     {"CouponBorder", LT_BORDER}};
        int n = signals;
        for (const auto& e : extra) {
            CLayer* l = t.GetLayer(n);
            l->Type = e.type;
            l->SetLyrName(e.name);
            if (e.type == LT_NC) {
                l->SetNCToolTable(&m_design->Tools());
                m_design->thruDrillLayer = n;
            }
            if (e.type == LT_BORDER)
                m_design->borderLayer = n;
            ++n;
        }
        return *m_design;
    }
    CZCoupon& NewCoupon(int id = 1)
    {
        // The coupon gets a plain pointer and m_design keeps ownership. The returned reference
        // stays good when more coupons are added, because the vector moves only the unique_ptrs.
        m_coupons.push_back(std::make_unique<CZCoupon>(id, m_design.get()));
        return static_cast<CZCoupon&>(*m_coupons.back());
    }
    CLayer* Layer(int n) const { return m_design->Layers().GetLayer(n); }
    CLayer* Named(const char* name) const
    {
        CLayerTable& t = m_design->Layers();
        for (int n = 0; n < t.GetCount(); ++n)
            if (std::string(t.GetLayer(n)->GetName()) == name)
                return t.GetLayer(n);
        return nullptr;
    }
    // The name must exist in the table: Named gives null for an unknown one and the result is used
    // directly.
    int Count(const char* layer, int type) const { return Named(layer)->CountItems(false, type); }

    // Slot of layer n (0 = L1) in the band (1 upper, 0 lower).
    static int Slot(int layer, int band) { return 2 * layer + (band ? 0 : 1); }

    // Declared before the coupons, so that default destruction, which runs in reverse order, also
    // ends with the design.
    std::unique_ptr<CCouponDesign> m_design;
    std::vector<std::unique_ptr<CCoupon>> m_coupons;
};

// Requirement sets compared entry by entry: kind, type and every property.
inline ::testing::AssertionResult SameReqSet(const pxdb::CReqSet& a, const pxdb::CReqSet& b)
{
    if (a.name != b.name)
        return ::testing::AssertionFailure() << "names differ";
    auto ia = a.entries.begin();
    auto ib = b.entries.begin();
    int index = 0;
    for (; ia != a.entries.end() && ib != b.entries.end(); ++ia, ++ib, ++index) {
        const pxdb::CReqSetEntry* ea = *ia;
        const pxdb::CReqSetEntry* eb = *ib;
        if (ea->GetKind() != eb->GetKind() || ea->type != eb->type)
            return ::testing::AssertionFailure() << "entry " << index << " differs in kind or type";
        auto pa = ea->properties.begin();
        auto pb = eb->properties.begin();
        int p = 0;
        for (; pa != ea->properties.end() && pb != eb->properties.end(); ++pa, ++pb, ++p)
            if (!(**pa == **pb))
                return ::testing::AssertionFailure() << "entry " << index << " property " << p << " differs";
        // The loop stops at the shorter list, so exactly one iterator at its end means that one
        // entry has more properties than the other.
        if ((pa == ea->properties.end()) != (pb == eb->properties.end()))
            return ::testing::AssertionFailure() << "entry " << index << " property counts differ";
    }
    if ((ia == a.entries.end()) != (ib == b.entries.end()))
        return ::testing::AssertionFailure() << "entry counts differ";
    return ::testing::AssertionSuccess();
}
