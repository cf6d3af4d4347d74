#pragma once
// The drill tools of a drill layer, numbered across the job.
#include <memory>
#include <vector>

#include "libs/odb/OdbFileParser.h"

namespace pxdb {
class CDrillTool;
}

namespace quenby {

class CLayerFeaturesFile;

class CDrillTools : public CoreBase {
public:
    // Highest tool number a layer may hold.
    static constexpr int MAX_TOOL = 100000;

    CDrillTools();
    ~CDrillTools() override;
    const char* GetClassName() const override { return "CDrillTools"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    // Takes the tool. Numbers 1 to MAX_TOOL get their slot; any other number stays in the list only.
    void AddTool(pxdb::CDrillTool* tool);
    // The tool of a number from 1 to the slot count - 1 (reported outside), or null.
    pxdb::CDrillTool* GetTool(int number) const;
    bool HasTool(int number) const;
    int GetSlotCount() const { return (int)m_slots.size(); }
    pxdb::CDrillTool* FindToolByDCode(int dcode) const;
    int FindOrAddToolBySize(int size, int& nextTool);
    const std::vector<std::unique_ptr<pxdb::CDrillTool>>& GetTools() const { return m_tools; }

    int thickness = 0;
    STRID userParams = 0;

private:
    std::vector<pxdb::CDrillTool*> m_slots;
    std::vector<std::unique_ptr<pxdb::CDrillTool>> m_tools;
};

class COdbToolsParser : public COdbFileParser {
public:
    COdbToolsParser(COdbManager* manager, CLayerFeaturesFile* layer);
    const char* GetClassName() const override { return "COdbToolsParser"; }
    bool ReadTools();

private:
    bool ReadToolRecord();
    CLayerFeaturesFile* m_layer;
};

}  // namespace quenby
