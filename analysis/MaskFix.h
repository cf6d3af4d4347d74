// The fixes of the solder-mask errors change apertures, rows and openings with the polygon
// library and the fine-pitch rows, which stand above the analysis: the mask library answers them
// through this port (installed by the composition root).
#pragma once

class CMaskError;

class IMaskFix {
public:
    virtual ~IMaskFix();
    // Repairs the mask for the error; the error's new state (2 fixed, 0 not fixable, the old
    // state when the user declined).
    virtual int Fix(CMaskError& error) = 0;
};
// Null uninstalls: the errors then keep their state and nothing changes.
void SetMaskFix(IMaskFix* fix);
