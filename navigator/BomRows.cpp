/*
 * Copies a pxdb::CBom into a tree of labelled text rows and then searches, edits and prints that
 * tree without going back to the bom. BuildBomRows walks the header, steps, items, reference
 * designators and characteristics from the top down and moves a finished row into its parent. The
 * rows own their strings, so a later change in the bom shows only after a rebuild or a call to
 * SetBomRowPopulate. The row labels tie the functions together: the search matches "RefDes" and
 * the edit matches "populate", so a label renamed in the builder must be renamed there too.
 */
#include "navigator/BomRows.h"

#include <cstdio>

#include "core/StringTable.h"
#include "pxdb/Bom.h"

namespace {

// Id 0 and a null from StringPtr both give empty text; building a std::string from a null pointer
// would be undefined.
std::string BomText(STRID id)
{
    const char* s = id ? StringPtr(id) : nullptr;
    return s ? s : "";
}

// Fixed notation with six decimals, so 0.1 becomes "0.100000". snprintf stays within the 64 bytes
// and cuts longer text.
std::string Real(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%lf", v);
    return text;
}

tagBOMROW Row(const char* label, std::string value = {})
{
    tagBOMROW row;
    row.label = label;
    row.value = std::move(value);
    return row;
}

// Adds one row, named after the type, with the definition source as its first child; a type
// without a case adds nothing.
void AddCharacteristic(tagBOMROW& parent, pxdb::CBomItemCharacteristic& c)
{
    using namespace pxdb;
    const std::string source = BomText(c.GetSource());
    switch (c.GetType()) {
    case CT_TEXTUAL: {
        tagBOMROW row = Row("Textual");
        row.children = {Row("definitionSource", source), Row("textualCharacteristicName", BomText(c.GetName())),
                        Row("textualCharacteristicValue", BomText(c.GetValue()))};
        parent.children.push_back(std::move(row));
        break;
    }
    case CT_ENUMERATED: {
        tagBOMROW row = Row("Enumerated");
        row.children = {Row("definitionSource", source), Row("enumeratedCharacteristicName", BomText(c.GetName())),
                        Row("enumeratedCharacteristicValue", BomText(c.GetValue()))};
        parent.children.push_back(std::move(row));
        break;
    }
    case CT_RANGED: {
        // static_cast checks nothing at run time: the type tag alone vouches that the object is of
        // the ranged class. The measured case relies on its tag in the same way.
        auto& r = static_cast<CBomItemRangedCharacteristic&>(c);
        tagBOMROW row = Row("Ranged");
        row.children = {Row("definitionSource", source),
                        Row("rangedCharacteristicName", BomText(r.GetName())),
                        Row("rangedCharacteristicLowerValue", Real(r.GetLowerValue())),
                        Row("rangedCharacteristicUpperValue", Real(r.GetUpperValue())),
                        Row("engineeringUnitOfMeasure", BomText(r.GetUnitOfMeasure())),
                        Row("engineeringNegativeTolerance", Real(r.GetNegTol())),
                        Row("engineeringPositiveTolerance", Real(r.GetPosTol()))};
        parent.children.push_back(std::move(row));
        break;
    }
    case CT_MEASURED: {
        auto& m = static_cast<CBomItemMeasuredCharacteristic&>(c);
        tagBOMROW row = Row("Measured");
        row.children = {Row("definitionSource", source),
                        Row("measuredCharacteristicName", BomText(m.GetName())),
                        Row("measuredCharacteristicValue", Real(m.GetValue())),
                        Row("engineeringUnitOfMeasure", BomText(m.GetUnitOfMeasure())),
                        Row("engineeringNegativeTolerance", Real(m.GetNegTol())),
                        Row("engineeringPositiveTolerance", Real(m.GetPosTol()))};
        parent.children.push_back(std::move(row));
        break;
    }
    default:
        break;
    }
}

// Writes the row before its children, without indentation, so "quantity" with value "4" gives
// "quantity = 4" at whatever depth. A row without a label writes no line, but its children are
// still visited.
void AppendText(const tagBOMROW& row, std::string& out)
{
    if (!row.label.empty())
        out += row.label + (row.value.empty() ? ":" : " = " + row.value) + "\r\n";
    for (const tagBOMROW& c : row.children)
        AppendText(c, out);
}

}  // namespace

tagBOMROW BuildBomRows(pxdb::CBom& bom)
{
    tagBOMROW root = Row("Bom", BomText(bom.GetName()));
    root.children.push_back(Row("assembly", BomText(bom.GetAssembly())));
    root.children.push_back(Row("revision", BomText(bom.GetRevision())));
    root.children.push_back(Row("affecting", bom.GetAffecting() ? "true" : "false"));
    for (auto step = bom.GetFirstStepRef(); step; ++step)
        root.children.push_back(Row("StepRef", BomText(*step)));
    for (auto it = bom.GetFirstBomItem(); it; ++it) {
        pxdb::CBomItem* item = *it;
        // The iterator can be valid while the item it yields is null; such entries get no row.
        // Instances and characteristics are checked likewise.
        if (!item)
            continue;
        tagBOMROW row = Row("BomItem");
        row.children = {Row("OEMDesignNumberRef", BomText(item->GetOEMDesignNumberRef())),
                        Row("quantity", BomText(item->GetQuantity())),
                        Row("pinCount", std::to_string(item->GetNumberIO())),
                        Row("category", BomText(item->GetCategory())),
                        Row("internalPartNumber", BomText(item->GetInternalPartNumber())),
                        Row("description", BomText(item->GetDescription()))};
        for (auto r = item->GetFirstRefDes(); r; ++r) {
            pxdb::CBomItemInstance* instance = *r;
            if (!instance)
                continue;
            tagBOMROW ref = Row("RefDes", BomText(instance->GetRefDes()));
            ref.children = {Row("packageRef", BomText(instance->GetPackageRef())),
                            Row("populate", instance->IsPopulate() ? "true" : "false"),
                            Row("layerRef", BomText(instance->GetLayerRef()))};
            row.children.push_back(std::move(ref));
        }
        // An item without characteristics gets no "Characteristics" row at all, rather than an
        // empty one.
        if (item->GetCharacteristicsCount() > 0) {
            auto first = item->GetFirstCharacteristic();
            // The group row takes its value from the first characteristic's category. The loop
            // below starts from a fresh iterator, so that first one is listed as well.
            tagBOMROW chars = Row("Characteristics", first && *first ? BomText((*first)->GetCategory()) : "");
            for (auto c = item->GetFirstCharacteristic(); c; ++c)
                if (*c)
                    AddCharacteristic(chars, **c);
            row.children.push_back(std::move(chars));
        }
        root.children.push_back(std::move(row));
    }
    return root;
}

// The starting row itself is not compared, just what lies below it. The result points into a
// children vector, so adding or removing rows there can leave it dangling.
tagBOMROW* FindRefDesRow(tagBOMROW& from, const std::string& refDes)
{
    for (tagBOMROW& c : from.children) {
        if (c.label == "RefDes" && c.value == refDes)
            return &c;
        if (tagBOMROW* found = FindRefDesRow(c, refDes))
            return found;
    }
    return nullptr;
}

// Changes the row's text and leaves the bom alone. A "RefDes" row that has no "populate" child
// also gives false.
bool SetBomRowPopulate(tagBOMROW& from, const std::string& refDes, bool populate)
{
    tagBOMROW* row = FindRefDesRow(from, refDes);
    if (!row)
        return false;
    for (tagBOMROW& c : row->children)
        if (c.label == "populate") {
            c.value = populate ? "true" : "false";
            return true;
        }
    return false;
}

// Unlike the search, this includes the starting row itself.
std::string BomRowsClipboardText(const tagBOMROW& from)
{
    std::string out;
    AppendText(from, out);
    return out;
}
