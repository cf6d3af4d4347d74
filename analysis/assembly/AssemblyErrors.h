// The errors of the device-spacing analysis: two parts (by part-block id) closer than the check's
// spacing, pad to pad, pad to outline or outline to outline, with the two closest points.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CLayerTable;
class CPartBlock;

constexpr int kAAPinToPinError = 150;
constexpr int kAAPinToOutlineError = 151;
constexpr int kAAOutlineToOutlineError = 152;

// The analysis's record of the error (its fields and rule text) with the measure, the description
// and the part look-ups of the spacing check.
class CAASpacingError : public CAAError {
public:
    explicit CAASpacingError(int type) : CAAError(type) {}
    // The extents are both parts' pin extents.
    CAASpacingError(int type, const CPartBlock& p1, const CPartBlock& p2, int distance, int spacing, TPt<int> pt1,
                    TPt<int> pt2);

    CAnalysisError* Clone() const override { return new CAASpacingError(*this); }
    // The eight fields in hexadecimal; the extents become all zeros.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int option) override;
    // Both parts' extents (pins and outline); empty when a part is gone.
    TRct<int> Highlight() override;
    bool IsValid() override;
    // The same place and the same two parts.
    bool Matches(CAnalysisError& other) override;

protected:
    CAASpacingError(const CAASpacingError& o) : CAAError(o) {}
    CPartBlock* Part(int32_t id) const;
    // The name of the first pin within 2540 units of the point; empty without one.
    std::string PinNameAt(const CPartBlock& part, const TPt<int>& at) const;
};

// The design whose parts the errors name (the current one while none is set).
void SetAssemblyErrorDesign(CLayerTable* design);

// The three error classes by type number.
void RegisterAssemblyErrors();
