// The step areas of a stepped stencil, held by the stencil subsystem and looked up by the items
// that belong to one. Without it no step area exists.
#pragma once

class CLayerTable;

class IStepAreas {
public:
    virtual ~IStepAreas();
    // The step area of an index in the design's list; null when none.
    virtual void* FindStepArea(CLayerTable* owner, int stepIndex) = 0;
};

class CNullStepAreas : public IStepAreas {
public:
    void* FindStepArea(CLayerTable*, int) override { return nullptr; }
};

// The installed lookup (never null).
IStepAreas& StepAreas();
// Installs the lookup; null uninstalls. The caller keeps ownership.
void SetStepAreas(IStepAreas* areas);
