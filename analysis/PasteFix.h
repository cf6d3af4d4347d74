// The repairs of the paste-mask errors change apertures, fine-pitch rows and the paste layers,
// which stand above the analysis: the paste library answers them through this port (installed by
// the composition root).
#pragma once

class CPasteMaskError;

class IPasteFix {
public:
    virtual ~IPasteFix();
    // Repairs the paste layer for the error; the error's new state (2 fixed, 0 not fixable, the
    // old state when the side's paste layer is missing).
    virtual int Fix(CPasteMaskError& error) = 0;
};
// Null uninstalls: the errors then keep their state and nothing changes.
void SetPasteFix(IPasteFix* fix);
