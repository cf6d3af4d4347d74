// Adding a step area to a paste layer: the boundary of the selected items (StepAreaBuilder) made a
// polygon of the current thickness, rounded when asked, and merged with the step areas it meets.
// Interactive builds own an undo frame and report failures; silent ones run inside the caller's
// frame and only answer false.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "layers/StencilSteps.h"
#include "stencil/steps/StepAreaBuilder.h"

class CDbItem;
class CLayer;
class CLayerTable;

// The answers to an overlapping area of another thickness.
enum class OtherStepAreaAnswer { Leave = 1, Delete = 2, Merge = 3 };

// Registry place of the stored answer and of its shift-only switch.
inline constexpr const char* kStepAreaSection = "Step Area Thickness";
inline constexpr const char* kOtherStepAreasKey = "Other Step Areas";
inline constexpr const char* kOtherStepAreasShiftKey = "Other Step Areas Shift Only";
// Drawn step areas keep their answer apart.
inline constexpr const char* kStepAreaAddSection = "Step Area Add";

// The question about overlapping areas of another thickness, or the answer stored in the section
// (silent builds, a macro, and the shift-only switch without Shift). Closing the box leaves them.
OtherStepAreaAnswer AskOtherStepAreas(std::size_t count, bool interactive, bool shiftHeld, const char* section);

class CStepAreaBuilder {
public:
    CStepAreaBuilder(CLayerTable& table, const CStepAreaSettings& settings) : m_table(table), m_settings(settings) {}

    // Part instances of this footprint or device are no obstacles (-1: none).
    int FootprintFilter = -1;
    int DeviceFilter = -1;

    // Builds one step area of the environment's current thickness around the items on the layer.
    // shiftHeld only matters to an interactive build (it brings back a box the user silenced).
    bool AddStepArea(CLayer& layer, const std::vector<CDbItem*>& selected, bool interactive, bool shiftHeld = false);
    // The code of the last build (Ok after a success or an empty selection).
    StepAreaCode LastCode() const { return m_code; }
    // The item the last successful build left (the merged area when it merged); null otherwise.
    CDbItem* LastArea() const { return m_last; }
    void ResetBuilder();

private:
    OtherStepAreaAnswer AskOtherAreas(std::size_t count, bool interactive, bool shiftHeld);
    // Near items under a part of the filtered footprint or device are no obstacles.
    void DropFilteredParts(std::vector<CDbItem*>& near) const;

    CLayerTable& m_table;
    const CStepAreaSettings& m_settings;
    StepAreaCode m_code = StepAreaCode::Ok;
    CDbItem* m_last = nullptr;
};

// Unions the areas (all on the first one's layer); when they join into fewer pieces the areas are
// replaced by the union's pieces, each naming the identifier. False when nothing changed.
bool MergeStepAreas(const std::vector<CDbItem*>& areas, int id, CDbItem** merged = nullptr);

// Drawn areas (not yet on the layer) against the step areas they touch: other thicknesses as
// answered, the same thickness merged into the drawn items. True when items were deleted.
bool AddStepPolygons(CLayer& layer, std::vector<std::unique_ptr<CDbItem>>& drawn, int id, bool shiftHeld);

// "Unable to define step area: " and the code's message.
std::string StepAreaFailureText(StepAreaCode code);
