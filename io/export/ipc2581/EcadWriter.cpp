/*
 * Nests a Step for each of the context's steps inside CadData inside Ecad, and selects the step
 * while its element is open.
 */
#include <string>

#include "io/export/ipc2581/Ipc2581Sections.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/PanelBlock.h"

std::string LayerName(const CIpc2581Context&, const CLayer* layer)
{
    const char* name = layer ? layer->GetName() : nullptr;
    // A null layer or null name gives an empty string, since std::string must not be built from
    // null.
    return name ? name : std::string();
}

const char* LayerPolarityName(const CLayer* layer) { return layer && layer->Polarity == 0 ? "NEGATIVE" : "POSITIVE"; }

void WriteSteps(CIpc2581Context& cx)
{
    for (std::size_t i = 0; i < cx.steps.size(); ++i) {
        const CIpc2581Step& step = cx.steps[i];
        cx.blockStack.clear();
        cx.Begin("Step", {CIpc2581Context::Attr("name", step.name)});
        cx.SelectStep(i);
        cx.topStepName = step.name;
        cx.End();
    }
}

void WriteEcad(CIpc2581Context& cx)
{
    cx.Begin("Ecad", {CIpc2581Context::Attr("name", cx.topStepName)});
    cx.Begin("CadData");
    WriteSteps(cx);
    cx.End();
    cx.End();
}
