// NC items and block instances standing in for the kinds the layer tests do not link: an NC hit
// or mill path with an order value, a tool, a sequence (NC group), plating and a compensation
// index, and an instance with its order number.
#pragma once

#include "model/DbItem.h"

class CTestNC : public CDbItem {
public:
    CTestNC(int order, int tool, int type = ITEM_DRILL, int group = 999)
        : m_order(order), m_tool(tool), m_type(type), m_group(group)
    {}
    CTestNC(const CTestNC&) = default;
    CTestNC(CTestNC&&) noexcept = default;
    PX_ITEM_STORAGE(CTestNC)
    CDbItem* Clone() const override { return new CTestNC(*this); }
    double GetArea() const override { return 0; }
    bool IsNC() const override { return true; }
    bool IsDrill() const override { return m_type != ITEM_MILL_PATH; }
    bool IsMill() const override { return m_type == ITEM_MILL_PATH; }
    int GetType() const override { return m_type; }
    int GetNCValue() const override { return m_order; }
    void SetNCValue(int v) override { m_order = v; }
    int GetNCGroup() const override { return m_group; }
    int GetTool() const override { return m_tool; }
    TRct<int> GetExtents() const override { return TRct<int>(0, 0, 0, 0); }
    void SetToolNumber(int t) { m_tool = t; }
    int plating = 0;
    int compensationIndex = -1;

private:
    int m_order;
    int m_tool;
    int m_type;
    int m_group;
};

class CTestInstance : public CDbItem {
public:
    explicit CTestInstance(int orderNumber = 999) : m_orderNumber(orderNumber) {}
    CTestInstance(const CTestInstance&) = default;
    CTestInstance(CTestInstance&&) noexcept = default;
    PX_ITEM_STORAGE(CTestInstance)
    CDbItem* Clone() const override { return new CTestInstance(*this); }
    double GetArea() const override { return 0; }
    int GetType() const override { return ITEM_INSTANCE; }
    int GetNCGroup() const override { return m_orderNumber; }
    TRct<int> GetExtents() const override { return TRct<int>(0, 0, 0, 0); }

private:
    int m_orderNumber;
};
