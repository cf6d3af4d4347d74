// The navigator's update operations: whoever changed some of the design's data tells the
// navigator which branch to rebuild. The window that shows the navigator answers (installed by
// the composition root); without it the calls do nothing.
#pragma once

class INavigatorUpdates {
public:
    virtual ~INavigatorUpdates();
    // The whole navigator: every branch, the stack-up, analysis and BOM trees.
    virtual void Reload() {}
    virtual void UpdateLayers() {}
    virtual void UpdateApertures() {}
    virtual void UpdateCustomApertures() {}
    // With a name only that tool table's entry; without one the whole branch.
    virtual void UpdateToolTables(const char* /*toolTable*/) {}
    virtual void UpdateNets() {}
    virtual void UpdateParts() {}
    virtual void UpdateFiducials() {}
    virtual void UpdateExternalNets() {}
    virtual void UpdateComposites() {}
    virtual void UpdateLayerSets() {}
    virtual void UpdateEmbeddedPassives() {}
    virtual void UpdateEmbeddedPassiveLayer(int /*layer*/) {}
    virtual void UpdateAnalysis() {}
    virtual void UpdateStackup() {}
    virtual void HideAnalysisProperties() {}
};

// Null uninstalls.
void SetNavigatorUpdates(INavigatorUpdates* navigator);
INavigatorUpdates& NavigatorUpdates();

// While navigator updates are off the callers' forms below do nothing (a paste of many error
// lists rebuilds the tree once at its end). Scoped, nesting.
bool NavigatorUpdatesOn();
class CNavigatorUpdatesOff {
public:
    CNavigatorUpdatesOff();
    ~CNavigatorUpdatesOff();
    CNavigatorUpdatesOff(const CNavigatorUpdatesOff&) = delete;
    CNavigatorUpdatesOff& operator=(const CNavigatorUpdatesOff&) = delete;
};

// The callers' forms.
void ReloadNavigator();
void UpdateNavigatorApertures();
void UpdateNavigatorCustomApertures();
void UpdateNavigatorToolTables(const char* toolTable = nullptr);
// The Parts branch, then the Nets branch.
void UpdateNavigatorPartsAndNets();
void UpdateNavigatorNets();
void UpdateNavigatorFiducials();
void UpdateNavigatorExternalNets();
void UpdateNavigatorComposites();
void UpdateNavigatorLayerSets();
void UpdateNavigatorEmbeddedPassives();
void UpdateNavigatorAnalysis();
// UpdateNavigatorLayers and UpdateNavigatorStackup: layers/Stackup.h.
