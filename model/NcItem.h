// The base of the items on NC layers: tool number, NC group, export order, plating, optional
// stops and operator messages.
#pragma once

#include <cstdint>

#include "model/DbItem.h"

class CDbNC : public CDbItem {
public:
    // Tool 0 takes the environment's current NC tool.
    explicit CDbNC(int tool = 0, int group = 999);
    // From a native-file item header: its two signed 16-bit fields are the tool and the group.
    CDbNC(const tagITEMBASEREC& rec, int16_t tool, int16_t group);
    // Every field but the export order, which a copy never carries.
    CDbNC(const CDbNC& other);
    CDbNC(CDbNC&& other) noexcept = default;

    bool IsEqual(const CDbItem& other) const override;
    bool IsNC() const override { return true; }
    int GetTool() const override { return m_tool; }
    void SetTool(int tool) { m_tool = tool; }
    int GetNCValue() const override { return m_exportOrder; }
    void SetNCValue(int v) override { m_exportOrder = v; }
    int GetNCGroup() const override { return m_group; }
    void SetNCGroup(int g) { m_group = g; }
    // 1 plated, 2 non-plated, 0 not set.
    int GetPlating() const { return m_plating; }
    void SetPlating(int p) { m_plating = p; }
    // The size of the item's tool in its layer's tool table.
    int GetWidth() const override;
    int GetToolSize() const { return GetWidth(); }
    double GetArea() const override { return 0.0; }
    virtual double GetPathLength() const { return 0.0; }
    // The first or the last point the machine visits.
    virtual TPt<int> GetEndPoint(bool /*first*/) const { return GetLocation(); }
    virtual int GetHitCount() const { return 1; }
    // Kind 1 drills only, 2 mills only; group -1 and tool -1 take any.
    bool MatchesNCFilter(int kind, int group, int tool) const;

    uint8_t stopBefore = 0;
    uint8_t stopAfter = 0;
    uint8_t messageBefore = 0;
    uint8_t messageAfter = 0;

protected:
    int32_t m_tool = 0;
    int32_t m_group = 999;
    int32_t m_exportOrder = -1;
    int32_t m_plating = 0;
};
