/*
 * Copies the flashes of each layer into flat report pads and gives the report a set of callbacks
 * for what it asks later about apertures, devices, footprints and step thickness. Parts are walked
 * first, so that a flash can be matched by its address to the device, rotation and pin it belongs
 * to. A pad's device number indexes Devices, Footprints and Pins alike, so these three lists must
 * keep the same order and length. Some callbacks hold the output by reference and others the
 * aperture list by pointer, so both must outlive the report.
 */
#include "stencil/report/PasteReportDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroPt.h"
#include "stencil/StencilConvert.h"
#include "stencil/steps/StepMarks.h"

namespace {

struct PadOwner {
    int Device = -1;
    int Rotation = 0;
    // -1 marks a pin number the footprint does not have; PasteReportRow::MarkPin ignores it.
    int Pin = -1;
    int PinCount = 0;
};

// Every item bound to a pin of a part with a known device, with that part's device (numbered in
// the order the devices are first met), rotation and pin.
std::unordered_map<const CDbItem*, PadOwner> FindPadOwners(CLayerTable& table, std::vector<const CDevice*>& devices,
                                                           std::vector<const CFootPrint*>& footprints)
{
    std::unordered_map<const CDbItem*, PadOwner> owners;
    std::unordered_map<const CDevice*, int> numbers;
    for (CPartBlock* part : table.GetPartBlocks()) {
        if (!part)
            continue;
        const CDevice* device = nullptr;
        const CFootPrint* footprint = PartFootprint(*part, &device);
        if (!device || !footprint)
            continue;
        // The size is taken before the push below, so a new device gets the index it is about to
        // fill; a device met before keeps its first number and adds nothing to the lists.
        auto [at, added] = numbers.emplace(device, int(devices.size()));
        if (added) {
            devices.push_back(device);
            footprints.push_back(footprint);
        }
        PadOwner o;
        o.Device = at->second;
        o.Rotation = part->GetAngle();
        o.PinCount = footprint->GetPinCount();
        for (int pin = 0, n = PartPinCount(*part); pin < n; ++pin)
            for (int slot = 0; slot < kPartPinSlots; ++slot)
                if (const CDbItem* item = PartPinSlotItem(*part, pin, slot)) {
                    // A part may carry more pins than its footprint; such a pad keeps its device
                    // but has no pin flag to set.
                    o.Pin = pin < o.PinCount ? pin : -1;
                    // emplace keeps the first entry, so an item bound to several pins or slots
                    // belongs to the first one walked.
                    owners.emplace(item, o);
                }
    }
    return owners;
}

// The width of the D-code's aperture across the direction from its centre towards (dx, dy): the
// outline turned so that the direction runs along x, its box's width; an aperture turned near 45
// degrees is first turned back square and gives the smaller side. -1 without an outline.
int MeasurePadWidth(CApertureList* apertures, int dcode, int dx, int dy)
{
    CAperture* ap = apertures && apertures->IsDefined(dcode) ? apertures->GetAperture(dcode) : nullptr;
    if (!ap)
        return -1;
    std::unique_ptr<CZandroPolyList> outline(ApertureToPolyList(*ap));
    if (!outline || outline->IsEmpty())
        return -1;
    // Rotation is in thousandths of a degree, folded into 0 to 89999 whatever its sign: -45000
    // becomes 45000 and so counts as diagonal, as does anything from 44 to 46 degrees.
    const int r = ((ap->GetRotation() % 90000) + 90000) % 90000;
    const bool diagonal = std::abs(r - 45000) <= 1000;
    if (diagonal)
        outline->Rotate(-r / 1000.0, false);
    // Rounded to a thousandth of a degree, so that straight up gives exactly 90.
    const double direction = std::round(std::atan2(double(dy), double(dx)) * 180000.0 / 3.14159265358979323846) / 1000.0;
    if (direction != 0)
        outline->Rotate(-direction, false);
    const CZandroRect& box = outline->BBox();
    const int w = box.MaxX() - box.MinX(), h = box.MaxY() - box.MinY();
    return diagonal ? std::min(w, h) : w;
}

}  // namespace

void LoadPasteReportDesign(CLayerTable& table, PasteReportDesignData& out)
{
    // Must run before the flashes are read, because GetStepIndex below picks up the marks it sets.
    AssignStepThicknessToPads(table);
    out.Devices.clear();
    out.Footprints.clear();
    out.Pins.clear();
    const std::unordered_map<const CDbItem*, PadOwner> owners = FindPadOwners(table, out.Devices, out.Footprints);
    const int count = table.GetCount();
    // Sized once, before the loop: each layer keeps a pointer to its own inner list, which would
    // dangle if the outer list grew later.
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
        // A std::string must not be built from a null pointer, so a layer without a name gets an
        // empty one.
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
                if (const auto o = owners.find(it); o != owners.end()) {
                    p.Device = o->second.Device;
                    p.Rotation = o->second.Rotation;
                    p.Pin = o->second.Pin;
                    p.PinCount = o->second.PinCount;
                }
                const TRct<int> e = it->GetExtents();
                p.Extents = {e.x1, e.y1, e.x2, e.y2};
                pads.push_back(p);
                // Pushed in step with pads, so the same index in Items and Pads names the same
                // flash.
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
            // The radius is set only when the aperture has a corner kind, a non-zero corner mask
            // and a size; otherwise it keeps its default.
            if (ap->GetCorners(kind, mask, size) && kind != 0 && mask != 0 && size != 0)
                a.Radius = size;
        }
        a.QuickConvertible = IsQuickConvertible(apertures->GetAperture(dcode));
        return a;
    };
    d.Metrics = PasteMetrics::FromApertures();
    CApertureList* list = table.GetApertureList();
    d.Width = [list](const ReportPad& a, const ReportPad& b) {
        // Each pad is measured towards the other. -1 means no outline, so the other pad's width is
        // used; a zero on the second pad wins over a positive first. Widths 300 and 250 give 300,
        // -1 and 250 give 250, 300 and 0 give 0.
        const int w1 = MeasurePadWidth(list, a.DCode, b.X - a.X, b.Y - a.Y);
        const int w2 = MeasurePadWidth(list, b.DCode, a.X - b.X, a.Y - b.Y);
        if (w1 == -1)
            return w2;
        return w2 != 0 ? w1 : std::min(w1, 0);
    };
    d.FootprintWidth = [list](const PasteReportRow& row, int x, int y) {
        // x and y are a point in design coordinates, not a direction; the first pad's position is
        // subtracted to get one.
        return row.HasFirst() ? MeasurePadWidth(list, row.DCode(), x - row.FirstX(), y - row.FirstY()) : -1;
    };
    out.Pins.assign(out.Footprints.size(), {});
    for (std::size_t k = 0; k < out.Footprints.size(); ++k) {
        const CFootPrint& fp = *out.Footprints[k];
        const CApertureList& aps = fp.GetApertures();
        for (int n = 0; n < fp.GetPinCount(); ++n) {
            const CPin& pin = fp.GetPin(n);
            const TPt<int> at = pin.GetLocation(true);
            const TRct<int>& e = pin.GetExtents(aps);
            // Half sizes, because FindFootprintPitch compares them with centre offsets to tell
            // whether two pins lie in one row or column.
            out.Pins[k].push_back({at.x, at.y, (e.x2 - e.x1) / 2, (e.y2 - e.y1) / 2});
        }
    }
    // The pointers stay valid while the design's library is not edited, which the report's window
    // does not do; a device number outside the list is a vanished one.
    d.Device = [&out](int device) {
        ReportDevice r;
        if (device < 0 || std::size_t(device) >= out.Devices.size())
            return r;
        r.Found = true;
        r.Name = out.Devices[std::size_t(device)]->name;
        r.PinCount = out.Footprints[std::size_t(device)]->GetPinCount();
        return r;
    };
    d.FootprintPins = [&out](int device) -> const std::vector<FootprintPin>* {
        if (device < 0 || std::size_t(device) >= out.Pins.size())
            return nullptr;
        return &out.Pins[std::size_t(device)];
    };
    // A copy: the report may outlive an edit of the step table.
    const std::vector<CST_Data> steps = table.stepThicknesses;
    d.StepThickness = [steps](int id) {
        const CST_Data* r = FindStepThickness(steps, id);
        // -1 for an unknown step; RowThickness takes a negative answer as a sign to use the
        // report's own thickness.
        return r ? r->Thickness : -1;
    };
    d.StepThicknessText = [steps](int id) {
        const CST_Data* r = FindStepThickness(steps, id);
        return r ? r->GetThicknessText() : std::string();
    };
}
