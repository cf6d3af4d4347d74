// The fixes of the fabrication (DFF) errors: they change the design with the polygon library and
// the layer commands, which stand above the analysis, so the DFF library answers them through this
// port (installed by the composition root).
#pragma once

class CAnalysisError;

class IDffFix {
public:
    virtual ~IDffFix();
    // Repairs the design for the error; the error's new fix state (2 fixed, 0 not fixable, 1 when
    // the fix was declined or taken back).
    virtual int Fix(CAnalysisError& error) = 0;
};
// Null uninstalls: the errors then keep their state and nothing changes.
void SetDffFix(IDffFix* fix);
