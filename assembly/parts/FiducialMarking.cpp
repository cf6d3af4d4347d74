/*
 * Turns a flash on outer copper into a board or part fiducial and keeps the board names counting
 * up. A proposed name is the run-wide prefix plus one more than the highest number in the design;
 * marking a board fiducial takes the prefix anew from its name, so the next proposal follows the
 * user's naming. The dialog model prepares its choices in the constructor and hands the chosen one
 * to MarkFiducial, which does the checking.
 */
#include "assembly/parts/FiducialMarking.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "appsvc/Messages.h"
#include "assembly/parts/FiducialList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kFiducialIdSection = "Fiducial Identification";

// The cast matters: isdigit is undefined for a negative char other than EOF.
bool IsFiducialDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The square orders points as the distance would, and double keeps the differences of far-apart
// coordinates from overflowing.
double FiducialDistance2(const TPt<int>& a, const TPt<int>& b)
{
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

std::string& BoardFiducialPrefix()
{
    static std::string prefix = "BRD_";
    return prefix;
}

int HighestBoardFiducialNumber(const std::vector<std::string>& names, std::string_view prefix)
{
    if (prefix.empty())
        return 0;
    int highest = 0;
    for (const std::string& name : names) {
        // A bare prefix must be skipped here, since all_of is true for no digits. With "BRD_", the
        // name "BRD_12" counts as 12 and "BRD_12A" not at all.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string_view digits = std::string_view(name).substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), IsFiducialDigit))
            continue;
        // A run of digits past int's range counts as the largest number, not as a wrap.
        long long n = 0;
        for (char c : digits) {
            n = n * 10 + (c - '0');
            // INT_MAX - 1 leaves room for the + 1 in ProposedBoardFiducialName.
            if (n > INT_MAX - 1) {
                n = INT_MAX - 1;
                break;
            }
        }
        highest = std::max(highest, static_cast<int>(n));
    }
    return highest;
}

int HighestBoardFiducialNumber(const CLayerTable& design, std::string_view prefix)
{
    std::vector<std::string> names;
    for (const tagFiducialEntry& f : DesignFiducials(design)) {
        if (f.board) {
            const char* name = f.flash->GetFiducialName();
            names.emplace_back(name ? name : "");
        }
    }
    return HighestBoardFiducialNumber(names, prefix);
}

std::string ProposedBoardFiducialName(const CLayerTable& design)
{
    const std::string& prefix = BoardFiducialPrefix();
    return prefix + std::to_string(HighestBoardFiducialNumber(design, prefix) + 1);
}

std::string PrefixAfterBoardName(std::string_view name, std::string_view current)
{
    // "FID12" gives "FID", while "7A" and "FID" both leave the current prefix.
    const auto digit = std::find_if(name.begin(), name.end(), IsFiducialDigit);
    if (digit == name.end() || digit == name.begin())
        return std::string(current);
    return std::string(name.begin(), digit);
}

FiducialMark MarkFiducial(const CLayer& layer, CDbFlash& flash, bool board, std::string_view name)
{
    if (layer.Type != LT_TOP && layer.Type != LT_BOTTOM)
        return FiducialMark::NotCopper;
    if (flash.GetPartId() >= 0) {
        ShowMessage(48, "Warning", "Part pins may not be defined as fiducials!");
        return FiducialMark::PartPin;
    }
    if (name.empty()) {
        ShowMessage(48, "Warning",
                    board ? "Board fiducial name must be specified!"
                          : "Part fiducial reference designator must be selected!");
        return FiducialMark::NoName;
    }
    const std::string text(name);
    if (board) {
        flash.SetBoardFiducial(text.c_str());
        BoardFiducialPrefix() = PrefixAfterBoardName(name, BoardFiducialPrefix());
    } else {
        flash.SetPartFiducial(text.c_str());
    }
    return FiducialMark::Marked;
}

std::vector<CPartBlock*> SidePartsByRefDes(const CLayerTable& design, bool top)
{
    std::vector<CPartBlock*> parts;
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->Top == top)
            parts.push_back(part);
    std::stable_sort(parts.begin(), parts.end(), [](const CPartBlock* a, const CPartBlock* b) {
        return CompareNatural(a->RefDes, b->RefDes) < 0;
    });
    return parts;
}

CFiducialIdModel::CFiducialIdModel(CLayerTable& design, const CLayer& layer, CDbFlash& flash)
    : m_layer(layer), m_flash(flash)
{
    part = AppSettings().GetInt(kFiducialIdSection, "Part", 1) != 0;
    double best = 0;
    // Any layer but the bottom one lists the top side's parts here; MarkFiducial still refuses a
    // layer that is not outer copper.
    for (const CPartBlock* p : SidePartsByRefDes(design, layer.Type != LT_BOTTOM)) {
        const double d = FiducialDistance2(p->Location, flash.GetPoint());
        // The first part is taken whatever its distance, and the strict comparison keeps the
        // earlier of two equally near. The index is read before the push_back below, so it is the
        // one this part is about to get.
        if (chosen < 0 || d < best) {
            best = d;
            chosen = static_cast<int>(refDes.size());
        }
        refDes.push_back(p->RefDes);
    }
    if (refDes.empty()) {
        part = false;
        typeEnabled = false;
    }
    name = ProposedBoardFiducialName(design);
}

bool CFiducialIdModel::Ok()
{
    // An index out of range becomes an empty name, which MarkFiducial refuses with its warning.
    const std::string chosenName =
        part ? (chosen >= 0 && chosen < static_cast<int>(refDes.size()) ? refDes[chosen] : std::string()) : name;
    AppSettings().PutInt(kFiducialIdSection, "Part", part ? 1 : 0);
    return MarkFiducial(m_layer, m_flash, !part, chosenName) == FiducialMark::Marked;
}
