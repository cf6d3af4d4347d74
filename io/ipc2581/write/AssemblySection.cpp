/*
 * Writes the Package and Component elements of the selected step, as nested Begin, Empty and End
 * calls on the context that have to balance. WriteAssembly chooses by function mode which lists
 * are written; WritePackages and WriteComponents then test their own section option and hand each
 * usable entry to the single-element writers. Packages come before components, and a Component
 * points to its Package by the footprint's name. The pads and the pins of a package share
 * WritePinPlacement, so both give the same position and primitive for a pin.
 */
#include "io/ipc2581/write/AssemblySection.h"

#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Transform.h"
#include "geom/Polygon.h"
#include "io/ipc2581/write/Ipc2581Geometry.h"
#include "io/ipc2581/write/NetSection.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"

namespace {

using A = CIpc2581Context;

void WriteMarkings(CIpc2581Context& c, const CFootPrintDrawing& drawing, bool silkscreen)
{
    // Leaves out the whole element for an empty drawing instead of writing one without content.
    if (drawing.IsEmpty())
        return;
    c.Begin(silkscreen ? "SilkScreen" : "AssemblyDrawing");
    for (const auto& outline : drawing.outlines)
        WritePolygonIfAny(c, outline.get(), true, true, 0, 0, false);
    for (const CPackageMarking& marking : drawing.markings) {
        c.Begin("Marking", {A::Attr("markingUsage", GetMarkingUsageName(marking.usage))});
        WriteXform(c, marking.transform, true);
        WriteLocation(c, marking.location);
        // An outline takes precedence; the aperture is referenced only for a marking that has
        // none.
        if (marking.outline)
            WritePolygonIfAny(c, marking.outline.get(), true, false, 0, 0, false);
        else
            WritePrimitiveRef(c, marking.aperture);
        c.End();
    }
    c.End();
}

// Xform, Location and primitive reference of a pin.
// The pad's D-code of the export (the step's list holds it), else the pin's own.
void WritePinPlacement(CIpc2581Context& c, const CPin& pin)
{
    // Only a negative export code means "none": with exportDCode 0 the reference goes to D-code 0,
    // with -1 to the pin's aperture.
    const int dcode = pin.exportDCode >= 0 ? pin.exportDCode : pin.aperture;
    if (!WritePadApertureXform(c, pin.transform, dcode))
        WriteXform(c, pin.transform, true);
    WriteLocation(c, pin.location);
    WritePrimitiveRef(c, dcode);
}

void WriteLandPatternPad(CIpc2581Context& c, const CPin& pin)
{
    // Stays empty for revision C, where the pin is an attribute of Pad. The other revisions name
    // it in a PinRef child, which has to wait until the placement has been written.
    std::vector<CAttribute> pinRef;
    if (c.options.revision == IPC2581_REV_C) {
        c.Begin("Pad", {A::Attr("pin", StridText(pin.name))});
    } else {
        std::vector<CAttribute> a;
        // Without the padstack section the reference would point to a definition that the output
        // does not hold.
        if (pin.padStackRef && c.options.Has(SECTION_PADSTACK_DEFINITIONS))
            a.push_back(A::Attr("padstackDefRef", StridText(pin.padStackRef)));
        c.Begin("Pad", a);
        pinRef.push_back(A::Attr("pin", StridText(pin.name)));
    }
    WritePinPlacement(c, pin);
    if (!pinRef.empty())
        c.Empty("PinRef", pinRef);
    c.End();
}

}  // namespace

const char* PinTypeName(int mountType, bool surfaceByDefault)
{
    switch (mountType) {
    case PIN_MOUNT_THROUGH:
        return "THRU";
    case PIN_MOUNT_BLIND:
        return "BLIND";
    case PIN_MOUNT_UNKNOWN:
        return surfaceByDefault ? "SURFACE" : "THRU";
    // Takes every value not listed above, not just a surface mount.
    default:
        return "SURFACE";
    }
}

void WritePackage(CIpc2581Context& c, CFootPrint& fp)
{
    std::vector<CAttribute> a{A::Attr("name", fp.name), A::Attr("type", "OTHER")};
    if (!fp.pinOneName.empty())
        a.push_back(A::Attr("pinOne", fp.pinOneName));
    // Tested by equality, unlike the >= in WriteComponent, so a revision C package carries neither
    // attribute.
    if (c.options.revision == IPC2581_REV_B || c.options.revision == IPC2581_REV_B1) {
        if (!fp.pinOneOrientation.empty())
            a.push_back(A::Attr("pinOneOrientation", fp.pinOneOrientation));
        if (!fp.comment.empty())
            a.push_back(A::Attr("comment", fp.comment));
    }
    if (fp.height != 0)
        a.push_back(c.LengthAttr("height", fp.height));
    c.Begin("Package", a);
    WritePolygon(c, fp.outline, true, true, 100, 0, false);
    c.Empty("PickupPoint", {c.LengthAttr("x", fp.centroid.x), c.LengthAttr("y", fp.centroid.y)});
    WriteMarkings(c, fp.assembly, false);
    WriteMarkings(c, fp.silkscreen, true);
    const int mode = c.options.functionMode;
    // Level 1 of DESIGN or ASSEMBLY drops the land pattern: DESIGN at level 1 has none, while
    // DESIGN at level 2 and FULL at level 1 keep it. The Pin elements below are written either
    // way.
    if (!((mode == IPC2581_MODE_DESIGN || mode == IPC2581_MODE_ASSEMBLY) && c.options.functionLevel == 1)) {
        c.Begin("LandPattern");
        for (const CPin& pin : fp.pins)
            WriteLandPatternPad(c, pin);
        c.End();
    }
    // Decides the type of pins whose own mount type is unknown: SURFACE when the footprint's is 0,
    // THRU for any other value.
    const bool surfaceByDefault = fp.GetMountType() == 0;
    for (const CPin& pin : fp.pins) {
        c.Begin("Pin",
                {A::Attr("number", StridText(pin.name)), A::Attr("type", PinTypeName(pin.mountType, surfaceByDefault)),
                 A::Attr("electricalType", "ELECTRICAL")});
        WritePinPlacement(c, pin);
        c.End();
    }
    c.End();
}

void WritePackages(CIpc2581Context& c)
{
    if (!c.options.Has(SECTION_COMPONENT_PACKAGES) || !c.Design())
        return;
    if (CFootPrintLibrary* library = FindFootPrintLibrary(*c.Design()))
        for (const auto& fp : library->footprints)
            if (fp && !fp->deleted)
                WritePackage(c, *fp);
}

// The two replacements run in this order, so a device that is itself named "<no BOM entry>" also
// ends as empty text. An "<Unknown>" part without a device keeps that text.
std::string ComponentPartText(const CPartBlock& part)
{
    std::string text = PartNumber(part);
    if (text == "<Unknown>") {
        if (const CDevice* device = PartDevice(part))
            text = device->name;
    }
    if (text == "<no BOM entry>")
        text.clear();
    return text;
}

void WriteComponent(CIpc2581Context& c, CPartBlock& part)
{
    // The Component has to name a package and a layer, so a part lacking a footprint or its side's
    // layer is left out before anything is opened.
    const CFootPrint* fp = PartFootprint(part);
    if (!fp)
        return;
    const CLayer* layer = part.Top ? c.Design()->GetTopLayer() : c.Design()->GetBottomLayer();
    if (!layer)
        return;
    c.Begin("Component",
            {A::Attr("refDes", part.GetRefDes()), A::Attr("packageRef", fp->name),
             A::Attr("layerRef", LayerName(c, layer, true)), A::Attr("part", ComponentPartText(part)),
             A::Attr("mountType", PartIsNotThruHole(part) ? "SMT" : "THMT"), c.LengthAttr("weight", part.Weight),
             c.LengthAttr("height", part.Height), c.LengthAttr("standoff", part.Standoff)});
    // Relies on the revision constants rising with the revision. A property named "dazColor" is
    // written as "Color"; names without the prefix are not exported.
    if (c.options.revision >= IPC2581_REV_B)
        for (const tagPARTPROP& p : part.GetProperties())
            if (p.name.size() >= 3 && p.name.compare(0, 3, "daz") == 0)
                c.Empty("NonstandardAttribute",
                        {A::Attr("name", p.name.substr(3)), A::Attr("value", p.value), A::Attr("type", "STRING")});
    WriteXform(c, part.GetPlacementTransform(), false);
    WriteLocation(c, part.Location);
    c.End();
}

void WriteComponents(CIpc2581Context& c)
{
    if (!c.options.Has(SECTION_COMPONENT_ASSEMBLY) || !c.Design())
        return;
    for (CPartBlock* part : c.Design()->GetPartBlocks())
        if (part)
            WriteComponent(c, *part);
}

void WriteAssembly(CIpc2581Context& c)
{
    const CLayerTable* design = c.Design();
    if (!design || !design->ContainsPartBlocks())
        return;
    const int mode = c.options.functionMode;
    const bool full = mode == IPC2581_MODE_FULL || mode == IPC2581_MODE_USERDEF || mode == IPC2581_MODE_DESIGN;
    // FABRICATION at level 3 gets the packages alone, without components or logical nets.
    if (full || (mode == IPC2581_MODE_FABRICATION && c.options.functionLevel == 3))
        WritePackages(c);
    if (full) {
        WriteComponents(c);
        WriteLogicalNets(c);
    }
}
