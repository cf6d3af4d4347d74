// The errors of the device-spacing analysis: two parts (by part-block id) closer than the check's
// spacing, pad to pad, pad to outline or outline to outline, with the two closest points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "model/Browse.h"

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
    // The markers (a cross on each point and the line between them) registered; the slot, -1
    // when a part is gone.
    int CreateHighlight() override;
    // The markers shown, the view brought to both parts' extents (pins and outline) grown by a
    // quarter inch unless they fill it; the extents, empty when a part is gone.
    TRct<int> Highlight() override;
    void Unhighlight() override;
    // The markers' items deleted (the shared marker layer goes with its last item).
    void ReleaseItems() override;
    ~CAASpacingError() override;
    int MarkerCount() const { return static_cast<int>(m_markers.size()); }
    bool IsValid() override;
    // The same place and the same two parts.
    bool Matches(CAnalysisError& other) override;

protected:
    // A copy starts without markers.
    CAASpacingError(const CAASpacingError& o) : CAAError(o) {}
    CPartBlock* Part(int32_t id) const;
    // The name of the first pin within 2540 units of the point; empty without one.
    std::string PinNameAt(const CPartBlock& part, const TPt<int>& at) const;

private:
    std::vector<class CDbItem*> m_markers;
    CDbSelectedList m_registered;
};

// The design whose parts the errors name (the current one while none is set).
void SetAssemblyErrorDesign(CLayerTable* design);

// The three error classes by type number.
void RegisterAssemblyErrors();
