// The drawing limits of the view, which window scans narrow to their window so that items test
// their segments against it. Without a view the built-in limits below keep the rectangle and
// its saved predecessors (a session value).
#pragma once

#include "core/TPt.h"
#include "core/TRct.h"

class IViewState {
public:
    virtual ~IViewState();
    virtual bool SegmentCrossesDrawLimits(const TPt<int>& a, const TPt<int>& b) = 0;
    // Saves the limits and narrows them to the rectangle; RestoreDrawLimits takes the saved back.
    virtual void SetDrawLimitsToRect(const TRct<int>& r) = 0;
    virtual void RestoreDrawLimits() = 0;
};

class CNullViewState : public IViewState {
public:
    bool SegmentCrossesDrawLimits(const TPt<int>& a, const TPt<int>& b) override;
    void SetDrawLimitsToRect(const TRct<int>& r) override;
    void RestoreDrawLimits() override;
};

// True when the segment a-b meets the rectangle (bounds inclusive).
bool SegmentMeetsRect(const TPt<int>& a, const TPt<int>& b, const TRct<int>& r);

// The installed view state (never null).
IViewState& ViewState();
// Installs it; null uninstalls. The caller keeps ownership.
void SetViewState(IViewState* view);
