// The fixes of the fabrication errors, and the layer move the registration fix needs from the add
// commands above (a narrow port, installed by the composition root).
#pragma once

#include "analysis/DffFix.h"

class CDbItem;
class CLayer;

class ILayerAlign {
public:
    virtual ~ILayerAlign();
    // Moves the whole layer so that the item's location lands on the base item's, as one undo step
    // "Align Layer"; false when nothing moved.
    virtual bool AlignLayer(const CDbItem& base, CLayer& layer, const CDbItem& item) = 0;
};
// Null uninstalls: the registration fix then changes nothing.
void SetLayerAlign(ILayerAlign* align);

// "DFF Fix All": while it lasts a refused fill or shave shows no message; the end tells whether
// any was refused.
void BeginDffFixAll();
bool EndDffFixAll();
// Inside it a fix that refuses notes the refusal instead of telling the user.
bool DffFixAllActive();
void NoteDffFixSkipped();

// The analysis errors' port to these fixes (installed by the composition root).
IDffFix& ProgramDffFix();
