#include "stencil/report/PasteReportDesign.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "stencil/StencilConvert.h"
#include "stencil/steps/StepMarks.h"

void LoadPasteReportDesign(CLayerTable& table, PasteReportDesignData& out)
{
    AssignStepThicknessToPads(table);
    const int count = table.GetCount();
    out.Pads.assign(std::size_t(std::max(count, 0)), {});
    out.Items.assign(out.Pads.size(), {});
    PasteReportDesign& d = out.Design;
    d.Layers.assign(out.Pads.size(), {});
    d.TopPaste = table.FindLayerNumberByType(LT_PASTE_TOP);
    d.BottomPaste = table.FindLayerNumberByType(LT_PASTE_BOT);
    for (int n = 0; n < count; ++n) {
        const CLayer* layer = table.GetLayer(n);
        PasteReportLayer& l = d.Layers[std::size_t(n)];
        if (!layer)
            continue;
        l.Name = layer->GetName() ? layer->GetName() : "";
        l.Hidden = layer->Visibility == 0;
        std::vector<ReportPad>& pads = out.Pads[std::size_t(n)];
        if (layer->HasStorage())
            for (int64_t k = 0; k < layer->GetSlotCount(); ++k) {
                CDbItem* it = layer->GetItem(static_cast<int>(k));
                if (!it || it->GetType() != ITEM_FLASH)
                    continue;
                ReportPad p;
                p.DCode = it->GetDCodeValue();
                p.X = it->GetLocation().x;
                p.Y = it->GetLocation().y;
                p.StepId = it->GetStepIndex();
                const TRct<int> e = it->GetExtents();
                p.Extents = {e.x1, e.y1, e.x2, e.y2};
                pads.push_back(p);
                out.Items[std::size_t(n)].push_back(it);
            }
        // The report's layer filter: layers with something on them, but not drill, embedded
        // passive, V-score or external-net layers.
        const int type = layer->Type;
        l.Accepted = !pads.empty() && type != LT_NC && type != LT_PASSIVE_SUB && type != LT_PASSIVE_ADD &&
                     type != LT_VSCORE && type != LT_EXTERNAL_NET;
        l.Pads = &pads;
    }
    const tagDESIGNENV& env = GetDesignEnv();
    d.FileName = std::filesystem::path(env.DesignName).filename().string();
    d.UnitsName = GetUnitsName() ? GetUnitsName() : "";
    const CApertureList* apertures = table.GetApertureList();
    d.Aperture = [apertures](int dcode) {
        ReportAperture a;
        if (!apertures || !apertures->IsDefined(dcode))
            return a;
        a.Defined = true;
        const int shape = apertures->GetShape(dcode);
        a.Shape = CApertureList::ShapeName(shape) ? CApertureList::ShapeName(shape) : "";
        a.Width = apertures->GetWidth(dcode);
        a.Height = apertures->GetHeight(dcode);
        if (const CAperture* ap = apertures->GetAperture(dcode)) {
            int kind = 0, size = 0;
            uint32_t mask = 0;
            if (ap->GetCorners(kind, mask, size) && kind != 0 && mask != 0 && size != 0)
                a.Radius = size;
        }
        a.QuickConvertible = IsQuickConvertible(apertures->GetAperture(dcode));
        return a;
    };
    d.Metrics = PasteMetrics::FromApertures();
    // A copy: the report may outlive an edit of the step table.
    const std::vector<CST_Data> steps = table.stepThicknesses;
    d.StepThickness = [steps](int id) {
        const CST_Data* r = FindStepThickness(steps, id);
        return r ? r->Thickness : -1;
    };
    d.StepThicknessText = [steps](int id) {
        const CST_Data* r = FindStepThickness(steps, id);
        return r ? r->GetThicknessText() : std::string();
    };
}
