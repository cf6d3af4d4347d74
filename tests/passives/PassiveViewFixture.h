// Fixture of the embedded-passive display tests: the passive design of PassiveTest with a view
// that records what the passives ask of it (highlights registered, drawn and removed, zooms), and
// a helper that places a resistor linked to two bars.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PassiveFixture.h"
#include "analysis/AnalysisView.h"
#include "core/TRct.h"
#include "layers/PassiveLinks.h"
#include "support/Units.h"

class CRecordingPassiveView : public IAnalysisView {
public:
    struct Call {
        int slot, colour;
    };
    TRct<int> GetViewRect() override { return view; }
    TPt<int> GetClientSize() override { return client; }
    void SetViewWindow(const TRct<int>& r) override
    {
        zooms.push_back(r);
        view = r;
    }
    void AutoRedraw() override { ++redraws; }
    void InvalidateRect(const TRct<int>&) override {}
    int AddHighlightProc(const CDbSelectedList* items, int* colour) override
    {
        slots.push_back(items);
        colours.push_back(colour ? *colour : -100);
        return static_cast<int>(slots.size()) - 1;
    }
    bool IsHighlightProcData(int slot, const void* data) override
    {
        return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<size_t>(slot)] == data;
    }
    void CallHighlightProc(int slot, int colour, int, int) override { calls.push_back({slot, colour}); }
    bool RemoveHighlightProc(int slot) override
    {
        if (slot < 0 || slot >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(slot)])
            return false;
        slots[static_cast<size_t>(slot)] = nullptr;
        ++removed;
        return true;
    }
    void Beep() override {}
    int Registered() const
    {
        int n = 0;
        for (const CDbSelectedList* s : slots)
            n += s != nullptr;
        return n;
    }

    // Two inches square in 800 pixels.
    TRct<int> view{0, 0, 2 * kInch, 2 * kInch};
    TPt<int> client{800, 800};
    std::vector<const CDbSelectedList*> slots;
    std::vector<int> colours;
    std::vector<Call> calls;
    std::vector<TRct<int>> zooms;
    int redraws = 0;
    int removed = 0;
};

class PassiveViewTest : public PassiveTest {
protected:
    void SetUp() override
    {
        PassiveTest::SetUp();
        SetAnalysisView(&view);
        resistorCode = DCode(3000, 1000);
        barCode = DCode(1000, 2000);
    }
    void TearDown() override
    {
        SetAnalysisView(nullptr);
        PassiveTest::TearDown();
    }
    // A resistor 3,000 by 1,000 at (x, y) with bars 1,000 by 2,000 at its two ends, linked under
    // the designator (an empty one leaves the resistor without).
    CDbItem* Resistor(int x, int y, const std::string& refDes, CLayer* layer = nullptr)
    {
        CLayer* on = layer ? layer : passive;
        CDbItem* bar1 = Flash(copper, x - 1500, y, barCode);
        CDbItem* bar2 = Flash(copper, x + 1500, y, barCode);
        CDbItem* r = Flash(on, x, y, resistorCode);
        EXPECT_TRUE(LinkResistor(r, bar1, bar2, refDes));
        if (refDes.empty())
            if (CPropertyList* props = r->GetPropertyList())
                props->Remove(StringId("EPRefDes"));
        return r;
    }

    CRecordingPassiveView view;
    int resistorCode = 0;
    int barCode = 0;
};
