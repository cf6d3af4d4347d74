/*
 * Turns the match rules of an imported stencil file into footprints of the open design's library.
 * ConvertMatchCriteria finds the design, hands the work to ConvertMatchCriteriaToFootPrints and
 * logs the counts it returns. Each rule with items is built as a footprint and compared with those
 * in the library: a new land pattern is added, and a known one gets at most one further device for
 * the shape. The rename maps must belong to the same file, since shapes are looked up by their old
 * names.
 */
#include "assembly/footprints/FootPrintStencilImport.h"

#include <memory>
#include <string>

#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "stencil/ShapeSetDialogs.h"
#include "stencil/StencilFile.h"

namespace {

// The rule's shape name, as the merge renamed it.
STRID RuleShapeName(const CStencilFile& file, const CStencilMatchCriteria& rule, const StencilNameMaps& renames)
{
    // An index outside the file's shapes gives 0, which the conversion treats as no shape.
    if (rule.shapeIndex < 0 || static_cast<size_t>(rule.shapeIndex) >= file.shapes.size())
        return 0;
    const STRID name = file.shapes[static_cast<size_t>(rule.shapeIndex)].name;
    for (const tagNameMap& map : renames)
        if (map.oldName == name)
            return map.newName;
    return name;
}

// The same land pattern: pins, outline and centroid; the shapes the pins carry do not count,
// since an equal footprint takes another shape as a device of its own.
bool SameLandPattern(const CFootPrint& a, const CFootPrint& b)
{
    return a.GetPinCount() == b.GetPinCount() && a.centroid == b.centroid && a.outline == b.outline && a.PinsEqual(b);
}

bool DeviceUsesShapeEverywhere(const CDevice& device, int pins, STRID set, STRID shape)
{
    // With no pins the loop does not run and the answer is true for any shape.
    for (int j = 0; j < pins; ++j)
        if (device.pasteShapes.GetShape(j, set) != shape)
            return false;
    return true;
}

}  // namespace

tagMATCHCONVERSION ConvertMatchCriteriaToFootPrints(CFootPrintLibrary& library, const CStencilFile& file,
                                                    const std::string& setName, const StencilNameMaps& renames)
{
    const STRID set = StringId(setName);
    tagMATCHCONVERSION result;
    for (const CStencilMatchCriteria& rule : file.criteria) {
        if (rule.items.empty()) {
            ++result.empty;
            continue;
        }
        const STRID shape = RuleShapeName(file, rule, renames);
        // Such a rule is still converted, so it can be counted here and again as a footprint or
        // device.
        if (shape == 0)
            ++result.unnamed;
        std::unique_ptr<CFootPrint> built = CFootPrint::FromStencilMatch(rule, set, shape, &library);
        CFootPrint* same = nullptr;
        // The search includes footprints added by earlier rules of this run. Two rules with one
        // land pattern but different shapes thus give one footprint and one device, not two
        // footprints.
        for (const auto& fp : library.footprints)
            if (fp && !fp->deleted && SameLandPattern(*fp, *built)) {
                same = fp.get();
                break;
            }
        if (!same) {
            // The library takes ownership and built is null afterwards. When an equal footprint
            // exists, built is freed at the end of the pass.
            library.AddFootPrint(std::move(built));
            ++result.footprints;
            continue;
        }
        const int pins = same->GetPinCount();
        // Without pins no shape can be set, so an existing device is enough. A pinless footprint
        // without devices still gets one.
        bool covered = pins == 0 && !same->devices.empty();
        for (const auto& device : same->devices)
            if (device && DeviceUsesShapeEverywhere(*device, pins, set, shape))
                covered = true;
        if (covered)
            continue;
        CDevice* device = same->NewDevice();
        for (int j = 0; j < pins; ++j)
            device->pasteShapes.SetShape(j, set, shape);
        ++result.devices;
    }
    return result;
}

bool CFootPrintStencilImport::AskNameConflict(const std::string& originalName, const std::string& proposedName,
                                              tagSHAPESETCONFLICT& answer)
{
    return AskShapeSetConflict(originalName, proposedName, answer);
}

void CFootPrintStencilImport::ConvertMatchCriteria(const CStencilFile& file, const std::string& setName,
                                                   const StencilNameMaps& renames)
{
    CLayerTable* design = GetLayerTable();
    // Without a design there is no library to fill, so the rules are dropped with a warning that
    // gives their number.
    if (!design) {
        LogMessage(LOG_WARNING,
                   "Stencil import: no design is open, " + std::to_string(file.criteria.size()) +
                       " match rules of shape set \"" + setName + "\" not converted to footprints");
        return;
    }
    const tagMATCHCONVERSION made =
        ConvertMatchCriteriaToFootPrints(GetFootPrintLibrary(*design), file, setName, renames);
    std::string text = "Stencil import: match rules of shape set \"" + setName + "\" gave " +
        std::to_string(made.footprints) + " new footprint(s) and " + std::to_string(made.devices) + " new device(s)";
    if (made.empty > 0)
        text += "; " + std::to_string(made.empty) + " rule(s) without items passed over";
    if (made.unnamed > 0)
        text += "; " + std::to_string(made.unnamed) + " rule(s) name no shape of the file, their pins carry none";
    // Logged as a warning if a rule was empty or named no shape, even when others were converted.
    LogMessage(made.empty > 0 || made.unnamed > 0 ? LOG_WARNING : LOG_INFORMATION, text);
}
