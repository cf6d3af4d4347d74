// The cross-probe link in the program: command 2701 with its hot key, the view's window sent by
// the view operation, the view side of the link (zoom, part and net highlights) and its start when
// a design was opened.
#pragma once

#include <string>

#include "assembly/parts/CrossProbeLink.h"

class CLayerTable;

// The view side: the part probed from the CAD side drawn highlighted with its properties in the
// bar, each slot kept by its part id.
class CCrossProbeViewPort final : public ICrossProbeView {
public:
    TRct<int> CurrentWindow() override;
    void SetViewWindow(const TRct<int>& window) override;
    int HighlightPart(const std::string& refDes) override;
    int HighlightNet(const std::string& net) override;
    void ReleaseHighlight(int slot) override;
};
CCrossProbeViewPort& ProgramCrossProbeView();

// Command 2701, hot-key action 8 and the view operation; registered once by the composition root.
void RegisterCrossProbeCommands();
// The view operation that sends the view's window (redraws, layer changes, the navigator and the
// context menu run it).
void RegisterCrossProbeViewOperation();
// After a design was opened: the link starts when the settings ask for it.
void CrossProbeAfterOpen(CLayerTable& design);
