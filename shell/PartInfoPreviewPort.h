// The main view as "Part Information" moves it: centred on the candidate's pads, zoomed by 2 about
// its centre, panned by a quarter of its size.
#pragma once

#include "assembly/identify/PartInfoDialog.h"

class CPartInfoPreviewPort final : public IPartInfoPreview {
public:
    void CentreOn(const TRct<int>& box) override;
    void Move(PartInfoView step) override;
    void Redraw() override;
};
CPartInfoPreviewPort& ProgramPartInfoPreview();
