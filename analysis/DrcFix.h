// The geometric fixes of the DRC spacing errors (pad to pad, pad to trace and their via twins):
// they cut copper with the polygon library, which stands above the analysis, so the DRC library
// answers them through this port (installed by the composition root).
#pragma once

class CDrcSpacingError;

class IDrcFix {
public:
    virtual ~IDrcFix();
    // Repairs the design for the error; the error's new fix state (2 fixed, 0 not fixable, 1 when
    // the fix was taken back).
    virtual int Fix(CDrcSpacingError& error) = 0;
};
// Null uninstalls: the errors then keep their state and nothing changes.
void SetDrcFix(IDrcFix* fix);
