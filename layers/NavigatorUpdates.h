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
