// The closing steps of an imported design's read.
#include "io/native/ImportClosing.h"

#include "appsvc/Color.h"
#include "appsvc/PromptLine.h"
#include "io/native/DesignContext.h"
#include "io/native/GenCadAntiPads.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

void ApplyImportClosingSteps(CDesignFileContext& ctx)
{
    if (!ctx.padsImport && !ctx.gencadImport)
        return;
    CLayerTable& table = ctx.Table();
    // A CAD database names layers it never used: they go behind the used ones.
    table.CompactLayers(false);
    if (CLayer* border = table.FindLayerByType(LT_BORDER))
        border->BuildPolylines(100, false, LayerProgress(), 100);
    if (!ctx.gencadImport)
        return;
    // GenCAD planes come without the clearances around the pads of other nets.
    if (CApertureList* apertures = table.GetApertureList()) {
        SetPromptText("Generating anti-pads");
        GenCADGenerateAntiPads(table, *apertures);
        SetPromptText("");
    }
    // Each layer in its own colour: flash slot b, draw slot b + 2, b rising by 4 and back to 1.
    int b = 1;
    for (int i = 0; i < table.GetCount(); ++i) {
        if (CLayer* layer = table.GetLayer(i)) {
            layer->FlashColor = (uint32_t)GetPaletteColor(b, true);
            layer->DrawColor = (uint32_t)GetPaletteColor(b + 2 > 30 ? 30 : b + 2, true);
        }
        b += 4;
        if (b > 32)
            b = 1;
    }
}
