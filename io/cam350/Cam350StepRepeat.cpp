// The step-and-repeat block of a CAM350 database: its offsets must form one regular grid, which
// becomes the design's virtual panel 1 over every layer.
#include <cstdlib>
#include <vector>

#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"

namespace cam350 {

// Turns the offsets of a step-and-repeat block into a signed step and a count for each axis, then
// stores them as a panel together with a set of the layers it covers. ReadStepRepeat gathers the
// offsets while it reads records, and BuildStepRepeatGrid tests them once the block has ended. The
// design's panel is not touched until that test has passed, so a block that fails leaves the old
// panel in place.
bool BuildStepRepeatGrid(const std::vector<TPt<int>>& offsets, StepRepeatGrid& grid)
{
    // Per axis: the smallest non-zero magnitude (signed as first met) and the largest one.
    const auto axis = [&](bool x, int& step, int& count) {
        long long smallest = 0, largest = 0;
        int sign = 1;
        for (const TPt<int>& p : offsets) {
            const long long v = x ? p.x : p.y;
            if (v == 0)
                continue;
            // Widened to long long first, so the magnitude of the lowest int does not overflow.
            const long long m = std::llabs(v);
            if (smallest == 0 || m < smallest) {
                smallest = m;
                sign = v < 0 ? -1 : 1;
            }
            if (m > largest)
                largest = m;
        }
        // No offset moves along this axis, or there are none: one row or column without a step.
        if (smallest == 0) {
            step = 0;
            count = 1;
            return true;
        }
        // The division by 5 lets a remainder of 0 to 4 pass. Offsets 0, 1000 and 2002 leave 2, and
        // the count is 2002 / 1000 + 1 = 3.
        if ((largest % smallest) / 5 != 0)
            return false;
        const long long n = largest / smallest + 1;
        if (n > 1000000)
            return false;
        step = static_cast<int>(sign * smallest);
        count = static_cast<int>(n);
        // The largest offset fitting is not enough: 1000, 1500 and 2000 get this far, but 1500
        // leaves 500 and is refused.
        for (const TPt<int>& p : offsets) {
            const long long v = x ? p.x : p.y;
            if ((v % smallest) / 5 != 0)
                return false;
        }
        return true;
    };
    StepRepeatGrid g;
    if (!axis(true, g.xStep, g.columns) || !axis(false, g.yStep, g.rows))
        return false;
    grid = g;
    return true;
}

int CCam350Reader::ReadStepRepeat()
{
    std::vector<TPt<int>> offsets;
    const int r = ReadBlockRecords(10, [&](Kw id) -> RecordStep {
        if (id == Kw::kUnknown)
            return kFormatError;
        if (id == Kw::kSTEP_REPEAT) {
            int number = 0, res = kDone;
            TPt<int> offset;
            if ((res = ReadInteger(number)) != kDone || (res = ReadPoint(offset)) != kDone)
                return res;
            // The first record fixes the number that later ones must carry.
            if (m_stepRepeatNumber < 0) {
                m_stepRepeatNumber = number;
                m_stepRepeat = true;
            } else if (number != m_stepRepeatNumber) {
                ReportFailure("Nested step & repeat not supported.");
                return kFormatError;
            }
            offsets.push_back(offset);
            return kDone;
        }
        if (id == Kw::ks_END_STEP_AND_REPEAT)
            return EndBlockLine();
        if (int modal = kDone; ReadModalRecord(id, modal))
            return modal;
        return RecordStep::Other();
    });
    if (r != kDone)
        return r;
    // While no step-and-repeat record has been met, the panels stay as they are.
    if (!m_stepRepeat)
        return kDone;
    StepRepeatGrid grid;
    if (!BuildStepRepeatGrid(offsets, grid)) {
        ReportFailure("Error processing Step and Repeat definition, unable to load file.");
        return kFormatError;
    }
    tagDESIGNENV& env = GetDesignEnv();
    tagPANEL& panel = env.Panels[1];
    panel = tagPANEL();
    panel.Rows = grid.rows;
    panel.Columns = grid.columns;
    panel.ImageOffsetX = grid.xStep;
    panel.ImageOffsetY = grid.yStep;
    panel.InUse = 1;
    env.PanelCount = 1;
    env.ViewVirtualPanels = 1;
    if (CLayerSetList* sets = m_design.GetLayerSets()) {
        // Removed first, so that reading again does not leave two sets of this name.
        sets->RemoveByName(StringId("Cam350_SR_Set"));
        auto* set = new CLayerSet(&m_design, LSK_PANEL);
        set->name = StringId("Cam350_SR_Set");
        for (int n = 0; n < m_design.GetCount(); ++n) {
            set->AddLayer(n);
            m_design.GetLayer(n)->Virtual = 1;
        }
        sets->Add(set);
        panel.LayerSet = static_cast<std::int16_t>(sets->GetCount() - 1);
    }
    return kDone;
}

}  // namespace cam350
