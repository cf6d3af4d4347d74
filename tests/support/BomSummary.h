/*
 * Walks the bill from the top down and appends to one string: the header, the step references,
 * then each item followed by its designators and characteristics. String ids go through
 * BomSummaryText, so an id without text doesn't break the line. Nothing is sorted, so the same
 * entries in another order give a different summary.
 */
#pragma once
// A bill of materials as text, one line per header, item, designator and characteristic, so that
// two bills compare in one assertion that shows where they differ. Items of no BOM entry (the
// ones the design writer adds for unlisted parts) are left out, as the file leaves them out.
#include <string>

#include "core/StringTable.h"
#include "pxdb/Bom.h"

// Id 0 is not looked up, and a lookup that yields null becomes an empty string, since a
// std::string can't be built from a null pointer.
inline std::string BomSummaryText(STRID id)
{
    const char* text = id ? StringPtr(id) : nullptr;
    return text ? text : "";
}

inline std::string BomSummary(pxdb::CBom& bom)
{
    // std::to_string prints six decimals, so 0.1 becomes 0.100000 and values that differ only
    // beyond the sixth decimal look alike.
    auto number = [](double v) { return std::to_string(v); };
    std::string out = "Bom " + BomSummaryText(bom.GetName()) + " assembly=" + BomSummaryText(bom.GetAssembly()) +
        " revision=" + BomSummaryText(bom.GetRevision()) + " affecting=" + (bom.GetAffecting() ? "1" : "0") + "\n";
    for (auto s = bom.GetFirstStepRef(); s; ++s)
        out += " step " + BomSummaryText(*s) + "\n";
    for (auto i = bom.GetFirstBomItem(); i; ++i) {
        pxdb::CBomItem& item = **i;
        // The phrase may stand anywhere in the part number. Skipping here also drops the item's
        // designators and characteristics.
        if (BomSummaryText(item.GetInternalPartNumber()).find("no BOM entry") != std::string::npos)
            continue;
        out += " item oem=" + BomSummaryText(item.GetOEMDesignNumberRef()) + " qty=" +
            BomSummaryText(item.GetQuantity()) + " pins=" + std::to_string(item.GetNumberIO()) +
            " category=" + BomSummaryText(item.GetCategory()) + " ipn=" + BomSummaryText(item.GetInternalPartNumber()) +
            " description=" + BomSummaryText(item.GetDescription()) + "\n";
        for (auto r = item.GetFirstRefDes(); r; ++r)
            out += "  refdes " + BomSummaryText((*r)->GetRefDes()) + " package=" + BomSummaryText((*r)->GetPackageRef()) +
                " populate=" + ((*r)->IsPopulate() ? "1" : "0") + " layer=" + BomSummaryText((*r)->GetLayerRef()) + "\n";
        for (auto c = item.GetFirstCharacteristic(); c; ++c) {
            pxdb::CBomItemCharacteristic* ch = *c;
            out += "  char type=" + std::to_string(ch->GetType()) + " category=" + BomSummaryText(ch->GetCategory()) +
                " source=" + BomSummaryText(ch->GetSource()) + " name=" + BomSummaryText(ch->GetName());
            // The type decides the cast, which is unchecked, so the test must come first.
            // Tolerances print as negative/positive, for instance tol=0.100000/0.200000.
            if (ch->IsType(pxdb::CT_RANGED)) {
                auto* r = static_cast<pxdb::CBomItemRangedCharacteristic*>(ch);
                out += " lower=" + number(r->GetLowerValue()) + " upper=" + number(r->GetUpperValue()) +
                    " unit=" + BomSummaryText(r->GetUnitOfMeasure()) + " tol=" + number(r->GetNegTol()) + "/" +
                    number(r->GetPosTol());
            } else if (ch->IsType(pxdb::CT_MEASURED)) {
                auto* m = static_cast<pxdb::CBomItemMeasuredCharacteristic*>(ch);
                out += " value=" + number(m->GetValue()) + " unit=" + BomSummaryText(m->GetUnitOfMeasure()) +
                    " tol=" + number(m->GetNegTol()) + "/" + number(m->GetPosTol());
            } else {
                // Characteristics of other types carry their value as a string id rather than a
                // number.
                out += " value=" + BomSummaryText(ch->GetValue());
            }
            out += "\n";
        }
    }
    return out;
}
