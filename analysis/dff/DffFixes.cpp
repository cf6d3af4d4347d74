#include "analysis/dff/DffFixes.h"

#include <string>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/LogList.h"
#include "core/Port.h"
#include "layers/Layer.h"
#include "model/DbItem.h"

namespace {

class CNoLayerAlign final : public ILayerAlign {
public:
    bool AlignLayer(const CDbItem&, CLayer&, const CDbItem&) override { return false; }
};

constinit TPort<ILayerAlign, CNoLayerAlign> layerAlignPort;

// The checked layer moved onto the reference in the error's own undo frame.
int FixRegistration(CDFFLyr2LyrRegError& error)
{
    CDbItem* checked = ResolveItemReference(error.item1);
    CDbItem* reference = ResolveItemReference(error.item2);
    CLayer* layer = checked ? checked->GetLayer() : nullptr;
    if (!checked || !reference || !layer)
        return 0;
    error.ReleaseItems();
    IAnalysisFixFrame* frame = error.NewUndoFrame();
    if (frame)
        frame->BeginRecording();
    const bool moved = layerAlignPort.Get().AlignLayer(*reference, *layer, *checked);
    if (frame)
        frame->EndRecording("Align Layer");
    if (!moved) {
        error.SetFixUndoFrame(nullptr);
        return 1;
    }
    return 2;
}

class CProgramDffFix final : public IDffFix {
public:
    int Fix(CAnalysisError& error) override
    {
        if (auto* reg = dynamic_cast<CDFFLyr2LyrRegError*>(&error))
            return FixRegistration(*reg);
        return error.GetFixState();
    }
};

}  // namespace

ILayerAlign::~ILayerAlign() = default;

void SetLayerAlign(ILayerAlign* align) { layerAlignPort.Install(align); }

IDffFix& ProgramDffFix()
{
    static CProgramDffFix fix;
    return fix;
}
