/*
 * Writes a Bom element for each step that has something to list. WriteBomSection selects the steps
 * in turn, and WriteStepBom uses the design's own bill of materials if it has one, else derives
 * the items from its parts. A derived bill lists the boards of a panel by step name, or the
 * devices of the footprints for any other design. BomItemAttributes and WriteRefDes hold the
 * revision differences for both the model's bill and the device items. The writers read the design
 * and the step name from the context, so the step has to be selected before they run.
 */
#include "io/ipc2581/write/BomSection.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "io/export/StepName.h"
#include "io/ipc2581/write/Ipc2581Options.h"
#include "io/ipc2581/write/Ipc2581Sections.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "model/UserProp.h"
#include "pxdb/Bom.h"

namespace {

// The device name under which parts without a bill entry are kept; WriteDeviceBomItem writes no
// item for it.
constexpr const char* kNoBomEntry = "<no BOM entry>";

// Gives the top step's name when the index is outside the list: with three steps, indexes 0 to 2
// give their own names, -1 and 3 the top step's.
std::string StepName(const CIpc2581Context& c)
{
    const int i = c.CurrentStepIndex();
    return i >= 0 && static_cast<std::size_t>(i) < c.steps.size() ? c.steps[static_cast<std::size_t>(i)].name
                                                                  : c.topStepName;
}

const CPropertyList* DesignProperties(const CLayerTable& design)
{
    if (const CPropertyList* own = design.GetPropertyList())
        return own;
    // The session's list stands in only for a missing list, and only when this is the current
    // layer table itself, compared by address. A property that an existing own list lacks is not
    // looked up in the session's.
    return &design == GetLayerTable() ? GetDesignPropertyList() : nullptr;
}

// The step name of a panel block's board: the block's name made a step name, or the first step
// reference of the board's bill of materials.
std::string BoardStepName(const CBlock& block)
{
    const CLayerTable* board = block.GetImageDesign();
    // A usable step reference in the bill wins over the block's name. The name serves when there
    // is no board, no bill, or a first reference that is absent or zero.
    if (pxdb::CBom* bom = board ? board->GetBom() : nullptr) {
        TIter<STRID> first = bom->GetFirstStepRef();
        if (first && *first)
            return StridText(*first);
    }
    return MakeStepName(block.GetName(), true);
}

// The fallback applies when the property is missing, has no value, or is neither a string nor an
// integer.
std::string PropertyOr(const CLayerTable& design, const char* name, std::string fallback)
{
    std::string value;
    return FindDesignPropertyText(design, name, value) ? value : fallback;
}

// Keeps one decimal, so 12.34 becomes "12.3"; text longer than the buffer is cut by snprintf
// rather than overrunning it.
std::string Number1(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%1.1f", value);
    return buffer;
}

void WriteBomHeader(CIpc2581Context& c, const std::string& assembly, const std::string& revision,
                    const std::string& stepRef)
{
    c.Begin("BomHeader", {CIpc2581Context::Attr("assembly", assembly), CIpc2581Context::Attr("revision", revision)});
    c.Empty("StepRef", {CIpc2581Context::Attr("name", stepRef)});
    c.End();
}

// Picks the element by the characteristic's type tag; a type without a case writes nothing. The
// source and name are common to the four kinds, the rest is read per case.
void WriteCharacteristic(CIpc2581Context& c, pxdb::CBomItemCharacteristic& ch)
{
    const std::string source = StridText(ch.GetSource());
    const std::string name = StridText(ch.GetName());
    switch (ch.GetType()) {
    case pxdb::CT_TEXTUAL:
        c.Empty("Textual",
                {CIpc2581Context::Attr("definitionSource", source),
                 CIpc2581Context::Attr("textualCharacteristicName", name),
                 CIpc2581Context::Attr("textualCharacteristicValue", StridText(ch.GetValue()))});
        break;
    case pxdb::CT_ENUMERATED:
        c.Empty("Enumerated",
                {CIpc2581Context::Attr("definitionSource", source),
                 CIpc2581Context::Attr("enumeratedCharacteristicName", name),
                 CIpc2581Context::Attr("enumeratedCharacteristicValue", StridText(ch.GetValue()))});
        break;
    case pxdb::CT_RANGED: {
        // The cast is unchecked: the tag has to match the object's real class, here and in the
        // measured case below.
        auto& r = static_cast<pxdb::CBomItemRangedCharacteristic&>(ch);
        c.Empty("Ranged",
                {CIpc2581Context::Attr("definitionSource", source),
                 CIpc2581Context::Attr("rangedCharacteristicName", name),
                 CIpc2581Context::Attr("rangedCharacteristicLowerValue", Number1(r.GetLowerValue())),
                 CIpc2581Context::Attr("rangedCharacteristicUpperValue", Number1(r.GetUpperValue())),
                 CIpc2581Context::Attr("engineeringUnitOfMeasure", StridText(r.GetUnitOfMeasure())),
                 CIpc2581Context::Attr("engineeringNegativeTolerance", Number1(r.GetNegTol())),
                 CIpc2581Context::Attr("engineeringPositiveTolerance", Number1(r.GetPosTol()))});
        break;
    }
    case pxdb::CT_MEASURED: {
        auto& m = static_cast<pxdb::CBomItemMeasuredCharacteristic&>(ch);
        c.Empty("Measured",
                {CIpc2581Context::Attr("definitionSource", source),
                 CIpc2581Context::Attr("measuredCharacteristicName", name),
                 CIpc2581Context::Attr("measuredCharacteristicValue", Number1(m.GetValue())),
                 CIpc2581Context::Attr("engineeringUnitOfMeasure", StridText(m.GetUnitOfMeasure())),
                 CIpc2581Context::Attr("engineeringNegativeTolerance", Number1(m.GetNegTol())),
                 CIpc2581Context::Attr("engineeringPositiveTolerance", Number1(m.GetPosTol()))});
        break;
    }
    }
}

// Revision A keeps the package and the pin count ("numberIO") on the item and has no layer on a
// designator; B, B1 and C (which the reader reads by the B1 rules) name both on the designator.
bool ItemHasPinCount(const CIpc2581Context& c) { return c.options.revision != IPC2581_REV_A; }

// The attributes of a BomItem in file order, by revision.
std::vector<CAttribute> BomItemAttributes(const CIpc2581Context& c, const std::string& oem, const std::string& quantity,
                                          int numberIO, const std::string& category, const std::string& partNumber,
                                          const std::string& description, const std::string& packageRef)
{
    std::vector<CAttribute> a;
    a.push_back(CIpc2581Context::Attr("OEMDesignNumberRef", oem));
    a.push_back(CIpc2581Context::Attr("quantity", quantity));
    // Revision A yields numberIO and ends with packageRef. B and B1 yield pinCount and no
    // packageRef, and C also gets internalPartNumber between category and description.
    a.push_back(CIpc2581Context::Attr(ItemHasPinCount(c) ? "pinCount" : "numberIO", numberIO));
    a.push_back(CIpc2581Context::Attr("category", category));
    if (c.options.revision == IPC2581_REV_C)
        a.push_back(CIpc2581Context::Attr("internalPartNumber", partNumber));
    a.push_back(CIpc2581Context::Attr("description", description));
    if (!ItemHasPinCount(c))
        a.push_back(CIpc2581Context::Attr("packageRef", packageRef));
    return a;
}

// A null layerRef leaves the attribute out, while a pointer to an empty string still writes it.
// Under revision A neither the package nor the layer appears here, whatever is passed.
void WriteRefDes(CIpc2581Context& c, const std::string& name, const std::string& packageRef, bool populate,
                 const std::string* layerRef)
{
    std::vector<CAttribute> a{CIpc2581Context::Attr("name", name)};
    if (ItemHasPinCount(c))
        a.push_back(CIpc2581Context::Attr("packageRef", packageRef));
    a.push_back(CIpc2581Context::Attr("populate", populate ? "true" : "false"));
    if (ItemHasPinCount(c) && layerRef)
        a.push_back(CIpc2581Context::Attr("layerRef", *layerRef));
    c.Empty("RefDes", a);
}

void WriteBomFromParts(CIpc2581Context& c)
{
    // The design is dereferenced without a test; WriteStepBom has made sure that there is one.
    const CLayerTable& design = *c.Design();
    // Each header value can be overridden by a design property. Without any, a step named "main"
    // gives the name "BOM_main", assembly "Assembly1", revision "1.0" and the step reference
    // "main".
    const std::string name = PropertyOr(design, "Bom_name", "BOM_" + StepName(c));
    c.Begin("Bom", {CIpc2581Context::Attr("name", name)});
    WriteBomHeader(c, PropertyOr(design, "Bom_Assembly", "Assembly1"), PropertyOr(design, "Bom_Revision", "1.0"),
                   PropertyOr(design, "Bom_StepRef", StepName(c)));
    // The panel test comes first, so a design with panel blocks lists its boards even if it also
    // has a footprint library.
    if (design.ContainsPanelBlocks()) {
        WritePanelBomItems(c);
    } else if (CFootPrintLibrary* library = FindFootPrintLibrary(design)) {
        for (const auto& footprint : library->footprints) {
            // Skipping a deleted footprint also skips its devices, whatever their own deleted
            // flags say.
            if (!footprint || footprint->deleted)
                continue;
            for (const auto& device : footprint->devices)
                if (device && !device->deleted)
                    WriteDeviceBomItem(c, *footprint, *device);
        }
    }
    c.End();
}

}  // namespace

bool IsModeLevel(const CIpc2581Context& c, int mode, int level)
{
    return c.options.functionMode == mode && c.options.functionLevel == level;
}

// Strings and integers are the only kinds turned into text. On false, out is left untouched, so
// the caller has to supply its own default.
bool FindDesignPropertyText(const CLayerTable& design, const char* name, std::string& out)
{
    const CPropertyList* props = DesignProperties(design);
    const CUserProp* prop = props ? props->Find(StringId(name)) : nullptr;
    if (!prop || !prop->HasValue())
        return false;
    switch (prop->GetKind()) {
    case UPK_STRING:
        out = StridText(prop->GetString());
        return true;
    case UPK_INTEGER:
        out = std::to_string(prop->GetInteger());
        return true;
    default:
        return false;
    }
}

bool Ipc2581WritesCharacteristics(const CIpc2581Context& c)
{
    return c.options.functionMode == IPC2581_MODE_FULL || c.options.functionMode == IPC2581_MODE_USERDEF ||
        c.options.functionMode == IPC2581_MODE_DESIGN || IsModeLevel(c, IPC2581_MODE_ASSEMBLY, 3) ||
        IsModeLevel(c, IPC2581_MODE_TEST, 3);
}

std::string CharacteristicSource(const CLayerTable& design)
{
    std::string software;
    // Only a property that cannot be read gives the default; one that is found goes through the
    // cut below, whatever its text.
    if (!FindDesignPropertyText(design, "OriginalSoftware", software))
        return "Pradelix";
    // "Tool_17.2" is cut to "Tool" and ends as "TOOL". Without any of these characters
    // find_first_of returns npos and the whole text stays; a name that begins with one of them
    // becomes empty.
    software = software.substr(0, software.find_first_of("_0123456789,.;:()/"));
    for (char& ch : software)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return software;
}

// Writes the stored bill item by item, taking quantities, packages and layers from the bill and
// not from the placed parts. Null items, designators and characteristics are skipped.
void WriteModelBom(CIpc2581Context& c, pxdb::CBom& bom)
{
    c.Begin("Bom", {CIpc2581Context::Attr("name", StridText(bom.GetName()))});
    // A bill without step references names the step it is written for.
    TIter<STRID> first = bom.GetFirstStepRef();
    const std::string stepRef = first ? StridText(*first) : StepName(c);
    WriteBomHeader(c, StridText(bom.GetAssembly()), StridText(bom.GetRevision()), stepRef);
    for (TIter<pxdb::CBomItem*> it = bom.GetFirstBomItem(); it; ++it) {
        pxdb::CBomItem* item = *it;
        if (!item)
            continue;
        c.Begin("BomItem", BomItemAttributes(c, StridText(item->GetOEMDesignNumberRef()), StridText(item->GetQuantity()),
                                             item->GetNumberIO(), StridText(item->GetCategory()),
                                             StridText(item->GetInternalPartNumber()), StridText(item->GetDescription()),
                                             StridText(item->GetPackageRef())));
        for (TIter<pxdb::CBomItemInstance*> r = item->GetFirstRefDes(); r; ++r) {
            if (!*r)
                continue;
            const std::string layer = StridText((*r)->GetLayerRef());
            // The layer is passed by address even when its text is empty, so every revision but A
            // gets a layerRef attribute here.
            WriteRefDes(c, StridText((*r)->GetRefDes()), StridText((*r)->GetPackageRef()), (*r)->IsPopulate(), &layer);
        }
        // The group is written in every mode once the item has a characteristic; the mode only
        // decides whether it has content. WriteDeviceBomItem, by contrast, leaves out the whole
        // group.
        if (item->GetCharacteristicsCount() > 0) {
            TIter<pxdb::CBomItemCharacteristic*> ch = item->GetFirstCharacteristic();
            // The group has a single category, taken from the first characteristic, whose pointer
            // may be null. The loop below then starts from this same iterator.
            c.Begin("Characteristics", {CIpc2581Context::Attr("category", *ch ? StridText((*ch)->GetCategory()) : "")});
            if (Ipc2581WritesCharacteristics(c))
                for (; ch; ++ch)
                    if (*ch)
                        WriteCharacteristic(c, **ch);
            c.End();
        }
        c.End();
    }
    c.End();
}

// Writes one item for a device with a RefDes for each part block that uses it. The cost is one
// scan over all part blocks per device.
void WriteDeviceBomItem(CIpc2581Context& c, const CFootPrint& footprint, const CDevice& device)
{
    if (device.name == kNoBomEntry)
        return;
    const CLayerTable& design = *c.Design();
    // The parts are collected first because the item's opening attributes carry their number,
    // before any RefDes can be written. Unpopulated parts count too, and a device without parts
    // still gets an item with quantity 0.
    std::vector<CPartBlock*> parts;
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->DeviceId == static_cast<uint32_t>(device.number))
            parts.push_back(part);
    // This category goes on the item and on its Characteristics group, so the two agree even when
    // the default is used.
    const std::string category = device.category ? StridText(device.category) : "ELECTRICAL";
    c.Begin("BomItem",
            BomItemAttributes(c, device.name, std::to_string(parts.size()), footprint.GetPinCount(), category,
                              device.name, device.description, footprint.name),
            "");
    const CLayer* top = design.GetTopLayer();
    const CLayer* bottom = design.GetBottomLayer();
    for (CPartBlock* part : parts) {
        // The part's own footprint names the package; the footprint that owns the device is only
        // the fallback.
        const CFootPrint* own = PartFootprint(*part);
        const CLayer* side = part->Top ? top : bottom;
        const std::string layerRef = side ? LayerName(c, side, true) : std::string();
        // With no layer for the part's side, a null pointer drops the attribute instead of writing
        // an empty one.
        WriteRefDes(c, part->GetRefDes(), own ? own->name : footprint.name, part->Populate, side ? &layerRef : nullptr);
    }
    // A category alone is enough to open the group, which then has no Textual child, as the
    // category is written only as the group's attribute.
    if (!device.description.empty() || !device.value.empty() || !device.tolerance.empty() || device.deviceClass ||
        device.category) {
        if (Ipc2581WritesCharacteristics(c)) {
            const std::string source = CharacteristicSource(design);
            c.Begin("Characteristics", {CIpc2581Context::Attr("category", category)});
            // Skips empty values, so that a device with just a value and a tolerance gets two
            // entries and not four.
            auto textual = [&](const char* name, const std::string& value) {
                if (value.empty())
                    return;
                c.Empty("Textual",
                        {CIpc2581Context::Attr("definitionSource", source),
                         CIpc2581Context::Attr("textualCharacteristicName", name),
                         CIpc2581Context::Attr("textualCharacteristicValue", value)});
            };
            textual("DEVICE_TYPE", device.description);
            textual("COMP_CLASS", StridText(device.deviceClass));
            textual("COMP_VALUE", device.value);
            textual("COMP_TOL", device.tolerance);
            c.End();
        }
    }
    c.End();
}

// Lists the boards stepped on a panel, merged by step name. Two blocks with 6 and 4 stored
// instances of boards that share a name give one item with quantity 10.
void WritePanelBomItems(CIpc2581Context& c)
{
    struct StepBomInfo {
        std::string name;
        long long quantity = 0;
    };
    // A vector searched in sequence keeps the items in the order in which their boards first
    // appear among the blocks.
    std::vector<StepBomInfo> records;
    for (CBlock* block : c.Design()->GetBlocks()) {
        if (!block || block->GetKind() != BLOCK_PANEL)
            continue;
        const CLayerTable* board = block->GetImageDesign();
        if (!board || !board->ContainsParts())
            continue;
        long long placed = 0;
        for (const CDbInstance* instance : block->GetInstances())
            if (instance && instance->IsStored())
                ++placed;
        if (placed == 0)
            continue;
        const std::string name = BoardStepName(*block);
        auto found = std::find_if(records.begin(), records.end(), [&](const StepBomInfo& r) { return r.name == name; });
        // insert may move the records, which makes old iterators invalid, so found is set again
        // from its result. The new record starts at 0 and gets its count from the addition below.
        if (found == records.end())
            found = records.insert(records.end(), StepBomInfo{name, 0});
        found->quantity += placed;
    }
    for (const StepBomInfo& r : records) {
        // Revision C items keep the B1 layout the reader reads them by, with the part number beside.
        std::vector<CAttribute> a;
        a.push_back(CIpc2581Context::Attr("OEMDesignNumberRef", r.name));
        a.push_back(CIpc2581Context::Attr("quantity", std::to_string(r.quantity)));
        a.push_back(CIpc2581Context::Attr("category", "MATERIAL"));
        if (c.options.revision == IPC2581_REV_C)
            a.push_back(CIpc2581Context::Attr("internalPartNumber", r.name));
        c.Begin("BomItem", a);
        c.Empty("Characteristics", {CIpc2581Context::Attr("category", "MATERIAL")});
        c.End();
    }
}

void WriteStepBom(CIpc2581Context& c)
{
    const CLayerTable* design = c.Design();
    if (!c.options.Has(SECTION_BOM_AVL) || !design)
        return;
    // The mere presence of a bill decides: one without items is still written as it is, and the
    // parts are not consulted.
    if (pxdb::CBom* bom = design->GetBom())
        WriteModelBom(c, *bom);
    else if (design->ContainsParts())
        WriteBomFromParts(c);
}

void WriteBomSection(CIpc2581Context& c)
{
    if (!c.options.Has(SECTION_BOM_AVL))
        return;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        // Everything WriteStepBom reads depends on this selection. The previous selection is not
        // restored, so the last step stays selected on return.
        c.SelectStep(i);
        WriteStepBom(c);
    }
}
