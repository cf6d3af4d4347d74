/*
 * Writes the bill of materials of one step into an IPC-2581 file. WriteStepBom picks the source: a
 * bill held in the model is copied out as it stands, otherwise one is built from the footprint
 * library and the placed parts, or for a panel from the boards on it. The context passed along
 * holds the XML writer, the revision and the export mode, which decide attribute names, their
 * order and whether characteristics appear. Elements are opened and closed in pairs, so each
 * BeginElement needs its EndElement on every path.
 */
#include "io/export/ipc2581/BomSection.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "pxdb/Bom.h"

namespace {

// A device with exactly this name is left out of the bill by WriteDeviceBomItem.
constexpr const char* kNoBomEntry = "<no BOM entry>";

// The fallback applies only when the lookup fails, so a design property takes precedence over the
// default.
std::string PropertyOr(const CLayerTable& design, const char* name, std::string fallback)
{
    std::string value;
    return FindDesignPropertyText(design, name, value) ? value : fallback;
}

std::string Number1(double value)
{
    char buffer[64];
    // One digit after the point, so 2.34 is written as "2.3".
    std::snprintf(buffer, sizeof buffer, "%1.1f", value);
    return buffer;
}

void WriteBomHeader(CIpc2581Context& c, const std::string& assembly, const std::string& revision,
                    const std::string& stepRef)
{
    // The header stays open around StepRef, which must be its child; both sources of a bill share
    // this function.
    c.xml.BeginElement("BomHeader", {XmlAttr("assembly", assembly), XmlAttr("revision", revision)}, "");
    c.xml.WriteEmptyElement("StepRef", {XmlAttr("name", stepRef)}, false);
    c.xml.EndElement();
}

void WriteCharacteristic(CIpc2581Context& c, pxdb::CBomItemCharacteristic& ch)
{
    const std::string source = StridText(ch.GetSource());
    const std::string name = StridText(ch.GetName());
    // A type without a case here writes nothing. The casts below rely on GetType() naming the real
    // class of the object, so a new type needs its class and its case together.
    switch (ch.GetType()) {
    case pxdb::CT_TEXTUAL:
        c.xml.WriteEmptyElement("Textual",
                                {XmlAttr("definitionSource", source), XmlAttr("textualCharacteristicName", name),
                                 XmlAttr("textualCharacteristicValue", StridText(ch.GetValue()))},
                                false);
        break;
    case pxdb::CT_ENUMERATED:
        c.xml.WriteEmptyElement("Enumerated",
                                {XmlAttr("definitionSource", source), XmlAttr("enumeratedCharacteristicName", name),
                                 XmlAttr("enumeratedCharacteristicValue", StridText(ch.GetValue()))},
                                false);
        break;
    case pxdb::CT_RANGED: {
        auto& r = static_cast<pxdb::CBomItemRangedCharacteristic&>(ch);
        c.xml.WriteEmptyElement("Ranged",
                                {XmlAttr("definitionSource", source), XmlAttr("rangedCharacteristicName", name),
                                 XmlAttr("rangedCharacteristicLowerValue", Number1(r.GetLowerValue())),
                                 XmlAttr("rangedCharacteristicUpperValue", Number1(r.GetUpperValue())),
                                 XmlAttr("engineeringUnitOfMeasure", StridText(r.GetUnitOfMeasure())),
                                 XmlAttr("engineeringNegativeTolerance", Number1(r.GetNegTol())),
                                 XmlAttr("engineeringPositiveTolerance", Number1(r.GetPosTol()))},
                                false);
        break;
    }
    case pxdb::CT_MEASURED: {
        // The measured class has a numeric value of its own, while textual and enumerated values
        // are stored strings.
        auto& m = static_cast<pxdb::CBomItemMeasuredCharacteristic&>(ch);
        c.xml.WriteEmptyElement("Measured",
                                {XmlAttr("definitionSource", source), XmlAttr("measuredCharacteristicName", name),
                                 XmlAttr("measuredCharacteristicValue", Number1(m.GetValue())),
                                 XmlAttr("engineeringUnitOfMeasure", StridText(m.GetUnitOfMeasure())),
                                 XmlAttr("engineeringNegativeTolerance", Number1(m.GetNegTol())),
                                 XmlAttr("engineeringPositiveTolerance", Number1(m.GetPosTol()))},
                                false);
        break;
    }
    }
}

// The attributes of a BomItem in file order, by revision.
std::vector<CAttribute> BomItemAttributes(const CIpc2581Context& c, const std::string& oem,
                                          const std::string& quantity, int numberIO, const std::string& category,
                                          const std::string& description, const std::string& packageRef)
{
    // Revision 0 gives quantity, numberIO, category, internalPartNumber, description, packageRef.
    // Revision 1 drops internalPartNumber and puts the same name first as OEMDesignNumberRef.
    // Revision 2 renames numberIO to pinCount and drops packageRef, which WriteRefDes then writes
    // for each part. WriteModelBom builds the same sequence by itself, so a change here belongs
    // there too.
    std::vector<CAttribute> a;
    if (c.revision >= 1)
        a.push_back(XmlAttr("OEMDesignNumberRef", oem));
    a.push_back(XmlAttr("quantity", quantity));
    a.push_back(XmlAttr(c.revision < 2 ? "numberIO" : "pinCount", numberIO));
    a.push_back(XmlAttr("category", category));
    if (c.revision == 0)
        a.push_back(XmlAttr("internalPartNumber", oem));
    a.push_back(XmlAttr("description", description));
    if (c.revision <= 1)
        a.push_back(XmlAttr("packageRef", packageRef));
    return a;
}

void WriteRefDes(CIpc2581Context& c, const std::string& name, const std::string& packageRef, bool populate,
                 const std::string* layerRef)
{
    // Up to revision 1 a RefDes has only name and populate. From revision 2 it also names the
    // package and, unless the pointer is null, the layer.
    std::vector<CAttribute> a{XmlAttr("name", name)};
    if (c.revision >= 2)
        a.push_back(XmlAttr("packageRef", packageRef));
    a.push_back(XmlAttr("populate", populate ? "true" : "false"));
    if (c.revision >= 2 && layerRef)
        a.push_back(XmlAttr("layerRef", *layerRef));
    c.xml.WriteEmptyElement("RefDes", a, false);
}

void WriteBomFromParts(CIpc2581Context& c)
{
    CLayerTable& design = *c.design;
    // The name, assembly, revision and step reference can each be set by a design property; for a
    // step "main" without properties the name is "BOM_main".
    const std::string name = PropertyOr(design, "Bom_name", "BOM_" + c.stepName);
    c.xml.BeginElement("Bom", {XmlAttr("name", name)}, "");
    WriteBomHeader(c, PropertyOr(design, "Bom_Assembly", "Assembly1"), PropertyOr(design, "Bom_Revision", "1.0"),
                   PropertyOr(design, "Bom_StepRef", c.stepName));
    // A panel lists its boards and not its devices, even if it has a footprint library. Without
    // panel blocks and without a library the bill holds just its header.
    if (design.ContainsPanelBlocks()) {
        WritePanelBomItems(c);
    } else if (CFootPrintLibrary* library = FindFootPrintLibrary(design)) {
        for (const auto& footprint : library->footprints) {
            // Deleted footprints and devices stay in the lists with a flag, so both loops have to
            // test it.
            if (!footprint || footprint->deleted)
                continue;
            for (const auto& device : footprint->devices)
                if (device && !device->deleted)
                    WriteDeviceBomItem(c, *footprint, *device);
        }
    }
    c.xml.EndElement();
}

}  // namespace

bool Ipc2581WritesCharacteristics(const CIpc2581Context& c)
{
    // Full, user-defined and design mode qualify at any level, while assembly and test depend on
    // the level check. Both writers of items ask this function, so the rule is kept in one place.
    return c.functionMode == IPC_MODE_FULL || c.functionMode == IPC_MODE_USERDEF ||
           c.functionMode == IPC_MODE_DESIGN || c.IsModeLevel(IPC_MODE_ASSEMBLY, 3) || c.IsModeLevel(IPC_MODE_TEST, 3);
}

std::string CharacteristicSource(const CLayerTable& design)
{
    std::string software;
    if (!FindDesignPropertyText(design, "OriginalSoftware", software))
        return "Pradelix";
    // Keeps the text before the first digit or listed punctuation mark, then raises it to upper
    // case: "Router_9.1" becomes "ROUTER". Without such a character find_first_of gives npos and
    // the whole text is kept.
    software = software.substr(0, software.find_first_of("_0123456789,.;:()/"));
    for (char& ch : software)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return software;
}

// Copies a stored bill item by item, in the order of the model. Quantities are taken as stored
// text and not counted from the placed parts.
void WriteModelBom(CIpc2581Context& c, pxdb::CBom& bom)
{
    c.xml.BeginElement("Bom", {XmlAttr("name", StridText(bom.GetName()))}, "");
    // A bill without step references names the step it is written for.
    TIter<STRID> first = bom.GetFirstStepRef();
    const std::string stepRef = first ? StridText(*first) : c.stepName;
    WriteBomHeader(c, StridText(bom.GetAssembly()), StridText(bom.GetRevision()), stepRef);
    for (TIter<pxdb::CBomItem*> it = bom.GetFirstBomItem(); it; ++it) {
        pxdb::CBomItem* item = *it;
        if (!item)
            continue;
        // BomItemAttributes is not used here because a stored item has separate fields for the
        // design number and the internal part number, while a device has one name for both.
        std::vector<CAttribute> a;
        if (c.revision >= 1)
            a.push_back(XmlAttr("OEMDesignNumberRef", StridText(item->GetOEMDesignNumberRef())));
        a.push_back(XmlAttr("quantity", StridText(item->GetQuantity())));
        a.push_back(XmlAttr(c.revision < 2 ? "numberIO" : "pinCount", item->GetNumberIO()));
        a.push_back(XmlAttr("category", StridText(item->GetCategory())));
        if (c.revision == 0)
            a.push_back(XmlAttr("internalPartNumber", StridText(item->GetInternalPartNumber())));
        a.push_back(XmlAttr("description", StridText(item->GetDescription())));
        if (c.revision <= 1)
            a.push_back(XmlAttr("packageRef", StridText(item->GetPackageRef())));
        c.xml.BeginElement("BomItem", a, "");
        for (TIter<pxdb::CBomItemInstance*> r = item->GetFirstRefDes(); r; ++r) {
            if (!*r)
                continue;
            const std::string layer = StridText((*r)->GetLayerRef());
            // The layer is always passed, so from revision 2 the attribute is written even when
            // its text is empty.
            WriteRefDes(c, StridText((*r)->GetRefDes()), StridText((*r)->GetPackageRef()), (*r)->IsPopulate(), &layer);
        }
        if (item->GetCharacteristicsCount() > 0) {
            TIter<pxdb::CBomItemCharacteristic*> ch = item->GetFirstCharacteristic();
            // The category of the first characteristic stands for the whole group; a null first
            // entry gives an empty one. The element is written in every mode, and only its
            // contents depend on the mode.
            c.xml.BeginElement("Characteristics", {XmlAttr("category", *ch ? StridText((*ch)->GetCategory()) : "")},
                               "");
            if (Ipc2581WritesCharacteristics(c))
                for (; ch; ++ch)
                    if (*ch)
                        WriteCharacteristic(c, **ch);
            c.xml.EndElement();
        }
        c.xml.EndElement();
    }
    c.xml.EndElement();
}

// One item per device: the parts that refer to it are collected first, because their number has to
// be in the opening tag before any RefDes is written.
void WriteDeviceBomItem(CIpc2581Context& c, const CFootPrint& footprint, const CDevice& device)
{
    if (device.name == kNoBomEntry)
        return;
    CLayerTable& design = *c.design;
    std::vector<CPartBlock*> parts;
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->DeviceId == static_cast<uint32_t>(device.number))
            parts.push_back(part);
    const std::string category = device.category ? StridText(device.category) : "ELECTRICAL";
    // A device no part uses still gets an item, with quantity "0" and no RefDes.
    c.xml.BeginElement("BomItem",
                       BomItemAttributes(c, device.name, std::to_string(parts.size()), footprint.GetPinCount(),
                                         category, device.description, footprint.name),
                       "");
    const CLayer* top = design.GetTopLayer();
    const CLayer* bottom = design.GetBottomLayer();
    for (CPartBlock* part : parts) {
        const CFootPrint* own = PartFootprint(*part);
        const CLayer* side = part->Top ? top : bottom;
        // Kept in a local string because WriteRefDes takes a pointer to it; without a layer on
        // that side the null pointer leaves the attribute out.
        const std::string layerRef = side ? c.LayerName(*side) : std::string();
        // The part's own footprint is preferred, and the one the device is listed under serves
        // only when the part has none.
        WriteRefDes(c, part->GetRefDes(), own ? own->name : footprint.name, part->Populate, side ? &layerRef : nullptr);
    }
    if (!device.description.empty() || !device.value.empty() || !device.tolerance.empty() || device.deviceClass ||
        device.category) {
        // When the mode has no characteristics the element is left out altogether, unlike in
        // WriteModelBom.
        if (Ipc2581WritesCharacteristics(c)) {
            const std::string source = CharacteristicSource(design);
            c.xml.BeginElement("Characteristics", {XmlAttr("category", category)}, "");
            auto textual = [&](const char* name, const std::string& value) {
                // Empty values are skipped, so a device with only a category gets the element
                // without entries.
                if (value.empty())
                    return;
                c.xml.WriteEmptyElement("Textual",
                                        {XmlAttr("definitionSource", source), XmlAttr("textualCharacteristicName", name),
                                         XmlAttr("textualCharacteristicValue", value)},
                                        false);
            };
            textual("DEVICE_TYPE", device.description);
            textual("COMP_CLASS", StridText(device.deviceClass));
            textual("COMP_VALUE", device.value);
            textual("COMP_TOL", device.tolerance);
            c.xml.EndElement();
        }
    }
    c.xml.EndElement();
}

// Each board on the panel becomes one item with the number of its placements. The records are
// gathered first and written afterwards, because several blocks can carry the same step name and
// their counts must be added up before the quantity is written.
void WritePanelBomItems(CIpc2581Context& c)
{
    struct StepBomInfo {
        std::string name;
        long long quantity = 0;
    };
    std::vector<StepBomInfo> records;
    for (CBlock* block : c.design->GetBlocks()) {
        if (!block || block->GetKind() != BLOCK_PANEL)
            continue;
        CLayerTable* board = block->GetImageDesign();
        // The hook decides when it is set, otherwise the board design is asked itself. A board
        // without parts gets no item.
        if (!board || !(c.containsParts ? c.containsParts(*board) : board->ContainsPartBlocks()))
            continue;
        long long placed = 0;
        // Only stored instances are counted, and a block with none of them is passed over.
        for (const CDbInstance* instance : block->GetInstances())
            if (instance && instance->IsStored())
                ++placed;
        if (placed == 0)
            continue;
        // The hook gives the name to write, and that name, not the block's, is the key for
        // merging.
        std::string name = c.panelStepName ? c.panelStepName(block->GetName()) : block->GetName();
        // A board design is selected to read its own bill: the frame gives it through the hook.
        auto found = std::find_if(records.begin(), records.end(), [&](const StepBomInfo& r) { return r.name == name; });
        // insert returns the new record's position, so the addition below works for new and known
        // names alike. Two blocks named "main" with 4 and 2 placements give one item with quantity
        // 6, at the place of the first.
        if (found == records.end())
            found = records.insert(records.end(), StepBomInfo{name, 0});
        found->quantity += placed;
    }
    for (const StepBomInfo& r : records) {
        std::vector<CAttribute> a;
        // The board's step name is the part number: under the older attribute at revision 0, under
        // the newer one from revision 1, as in BomItemAttributes.
        a.push_back(XmlAttr(c.revision == 0 ? "internalPartNumber" : "OEMDesignNumberRef", r.name));
        a.push_back(XmlAttr("quantity", std::to_string(r.quantity)));
        a.push_back(XmlAttr("category", "MATERIAL"));
        c.xml.BeginElement("BomItem", a, "");
        // The empty element is written in every mode, without asking Ipc2581WritesCharacteristics.
        c.xml.WriteEmptyElement("Characteristics", {XmlAttr("category", "MATERIAL")}, false);
        c.xml.EndElement();
    }
}

// Entry point for a step. Nothing is written when the section is switched off or there is no
// design.
void WriteStepBom(CIpc2581Context& c)
{
    if (!c.Section(IPC_SEC_BOM_AVL) || !c.design)
        return;
    // A stored bill takes precedence, even if the design holds no parts.
    if (c.bom) {
        WriteModelBom(c, *c.bom);
        return;
    }
    // The same hook rule as for the boards of a panel. Without parts the Bom element is left out
    // entirely, header included.
    const bool parts = c.containsParts ? c.containsParts(*c.design) : c.design->ContainsPartBlocks();
    if (parts)
        WriteBomFromParts(c);
}
