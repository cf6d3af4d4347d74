// The fixes of the embedded-passive errors: they resize and move the resistor flash and its bars
// with the aperture list and the layer updates, which the passive tools own, so the analysis
// reaches them through this port (installed by the composition root).
#pragma once

class CEPError;

class IEPFix {
public:
    virtual ~IEPFix();
    // Repairs the design for the error, whose flash and bars resolve; the error's new fix state
    // (2 fixed, 0 not fixable, the state it had when a question was cancelled or the fix refused).
    virtual int Fix(CEPError& error) = 0;
    // The error's fix was taken back.
    virtual void FixUndone(CEPError& error) = 0;
};
// Null uninstalls: the errors then keep their state and nothing changes.
void SetEPFix(IEPFix* fix);
