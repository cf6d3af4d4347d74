// The impedance definitions the coupon window offers to the empty slots of impedance coupons:
// the window's own list (from the design's impedance requirement sets and from definition files)
// and the "Impedance Definition Selection" dialog's model.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class CCoupon;
class CSUEImpDef;
class CZCoupon;

// Owns its definitions; while it holds some, empty slots of impedance coupons offer them.
class CCouponImpedanceDefs {
public:
    CCouponImpedanceDefs() = default;
    CCouponImpedanceDefs(const CCouponImpedanceDefs&) = delete;
    CCouponImpedanceDefs& operator=(const CCouponImpedanceDefs&) = delete;
    ~CCouponImpedanceDefs();

    std::vector<CSUEImpDef*>& List() { return m_defs; }
    const std::vector<CSUEImpDef*>& List() const { return m_defs; }
    // Appends the definitions of the design's requirement sets (equal ones once).
    void FillFromDesign();

    struct SLoadResult {
        bool read = false;  // the file was read
        int count = 0;  // definitions read
        int added = 0;  // of them new
        bool firstDefinitions = false;  // the list was empty before and is not now
    };
    // "Load Impedance Defs...": the stack-up editor's definition file choice, then the file. A
    // note in a box when some definitions were duplicates; none when every one was new.
    SLoadResult Load();
    SLoadResult LoadFile(const std::string& path);

private:
    std::vector<CSUEImpDef*> m_defs;
};

// After the first definitions arrive: every empty slot of every impedance coupon offers "<Set From>"
// (unless it serves as a reference plane or broadside partner).
void RefreshEmptySlotOffers(const std::vector<CCoupon*>& coupons);

// The transmission types 1-3 the slot can take, in that order.
std::vector<int> AllowedTransmissions(const CZCoupon& coupon, int slot);

class CImpDefSelectionDlg {
public:
    static constexpr const char* kCaption = "Impedance Definition Selection";
    static constexpr std::size_t kColumns = 6;
    struct SColumn {
        const char* title;
        int width;  // pixels
        bool rightAligned;
    };
    static const std::array<SColumn, kColumns>& Columns();

    struct SRow {
        CSUEImpDef* def = nullptr;
        bool chosen = false;  // state 2
        std::array<std::string, kColumns> texts;
    };

    // One row per definition, in list order, whose transmission type is allowed.
    CImpDefSelectionDlg(const std::vector<CSUEImpDef*>& defs, const std::vector<int>& allowed);

    // A click on a row's check box: toggles it; every other row is cleared.
    void ClickCheckBox(std::size_t row);
    // A click elsewhere on a row: a chosen row is cleared; another becomes the only chosen one.
    void ClickRow(std::size_t row);
    // OK: the first chosen row's definition; false (as Cancel) when none is chosen.
    bool Ok();

    std::vector<SRow> rows;
    CSUEImpDef* chosen = nullptr;

private:
    void OnlyThis(std::size_t row);
};
