// Over/undersize of filled polygon items: the outline by one amount and the voids, on their own
// choice, by the same amount grown or shrunk. The amount is a length or a percentage of each
// item's extents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDbItem;

constexpr int kCmdPolyOverUnder = 1585;

// The program-wide settings (section "Polygon Oversize/Undersize Parameters").
struct tagPOLYOVERUNDER {
    uint8_t outerOversize = 1;  // 1 grows the outline
    uint8_t voidOversize = 0;  // 1 grows the voids
    uint8_t byAmount = 1;  // 1 by the amount, 0 by the percentage
    int amount = 25400;  // database units
    double percent = 10.0;
    int basis = 0;  // 0 area of the extents, 1 minimum extent, 2 maximum extent
};

// The session's record.
tagPOLYOVERUNDER& PolyOverUnderSettings();
// From the settings file: flags read as 0 or 1, a basis other than 1 or 2 as 0, and an amount or
// percentage that is not positive keeps the default.
void LoadPolyOverUnderSettings();
// The percentage is kept as thousandths, rounded half away from zero.
void SavePolyOverUnderSettings();

// The macro's basis word by its first three letters, without case: "MAX" 2, "MIN" 1, else 0.
int PolyOverUnderBasisFromWord(std::string_view word);
// The word the recorder writes: "Area", "Minimum" or "Maximum".
const char* PolyOverUnderBasisWord(int basis);

// The signed per-edge amount for an item of these extents: negative grows the outline. 0 does
// nothing; none when the area basis has no solution (zero width or height).
std::optional<int> PolyOverUnderEdgeAmount(const tagPOLYOVERUNDER& settings, int width, int height);

// Sizes one filled polygon item by the session's record inside the caller's frame: the item is
// replaced by the polygons of the result, clear when it was clear. True when nothing is left
// (the item imploded and is gone); other items and a zero amount are left alone.
bool SizePolygonItemByRecord(CDbItem& item);

struct PolyOverUnderCounts {
    int selected = 0;
    int imploded = 0;
};
// The items in one undo frame with the caption; an implosion is logged as a warning with the
// report text.
PolyOverUnderCounts SizePolygonItems(const std::vector<CDbItem*>& items, const char* caption);
// "The selected polygon imploded." for one of one, else "%d of the %d selected polygons imploded.".
std::string ImplosionReport(int imploded, int selected);

// The "Polygon Oversize/Undersize" dialog's model (resource 602).
class CPolyOverUnderDlg {
public:
    explicit CPolyOverUnderDlg(const tagPOLYOVERUNDER& settings);
    // "Oversize by" or "Undersize by" with the outer choice.
    std::string GroupTitle() const;
    bool AmountEnabled() const { return byAmount != 0; }
    bool PercentEnabled() const { return byAmount == 0; }
    // Leaving the fields: a value not above 0 warns and restores the stored one; false then.
    bool LeaveAmount();
    bool LeavePercent();
    // OK: the choices, the amount in database units, the percentage and the basis.
    tagPOLYOVERUNDER Accept();

    uint8_t outerOversize, voidOversize, byAmount;
    int basis;
    std::string amountText, percentText;

private:
    tagPOLYOVERUNDER m_value;
};
