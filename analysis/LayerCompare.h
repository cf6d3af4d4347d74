// The compare runs the layer and design compare dialogs hand their pairs to, the other design a
// design compare works on, and the port of the compare core (the polygon work lies above the
// analysis library).
#pragma once

#include <string>
#include <vector>

#include "core/TRct.h"
#include "layers/LayerCompareEntries.h"

class CAnalysisErrorList;
class CLayer;
class CLayerTable;

// The other design of a design compare: its layers, read apart from the current design, and the
// file they were read from.
class CDesignCompareContext {
public:
    CDesignCompareContext(CLayerTable* layers, std::string path) : m_layers(layers), m_path(std::move(path)) {}
    CLayerTable* Layers() const { return m_layers; }
    const std::string& Path() const { return m_path; }
    // The file name without its folder; without folder and extension.
    std::string FileName() const;
    std::string BaseName() const;

private:
    CLayerTable* m_layers;
    std::string m_path;
};

// The compare core: the regions where the two layers differ that are wider than the tolerance,
// each one error of a new list in the design's results (none when nothing differs). Answered by
// the DRC library, installed by the composition root.
class ILayerCompare {
public:
    virtual ~ILayerCompare();
    // The number of differences kept (more than the maximum once it was passed), -1 on failure,
    // -2 when the user aborted. The first layer is one of the current design; with designCompare
    // the second is one of the other design, named designName, and the list is also appended to
    // designLists (which does not own it). windowRect is used with the window flag only.
    virtual int CompareLayers(CLayer& first, CLayer& second, int tolerance, int& ignored, int maximumErrors,
                              bool window, bool selectGroup, const TRct<int>* windowRect, bool designCompare,
                              std::vector<CAnalysisErrorList*>* designLists, const std::string& designName) = 0;
};
// Null uninstalls: a compare then reports that it is not available.
void SetLayerCompare(ILayerCompare* compare);

// Two layers of the current design compared; 0 without comparing when either number names no
// layer (the work layer allowed).
int CompareLayerPair(int source, int comparison, int tolerance, int& ignored, int maximumErrors, bool window,
                     bool selectGroup, const TRct<int>* windowRect);

// "Compare Layers": the pair, tolerance and maximum of the environment's compare settings.
void RunCompareLayers();

// The multi-pair layer compare: each entry's pair compared in order, inside the window when one
// is given with the window flag, else within the select group when that flag is set.
void RunLayerCompareEntries(const CLayerComparisonEntries& entries, bool window, bool selectGroup,
                            const TRct<int>* windowRect);

// A layer of the current design against one of the other design of a design compare; the list
// made is also appended to designLists. 0 without comparing when either number names no layer of
// its design (the macro language passes its numbers as given).
int CompareDesignLayerPair(int source, const CDesignCompareContext& other, int comparison, int tolerance,
                           int& ignored, int maximumErrors, std::vector<CAnalysisErrorList*>& designLists);

// Design compare reads the other design with the native reader and starts a second instance of
// the program, both above the analysis library: the run is installed by the composition root.
class IDesignCompareRun {
public:
    virtual ~IDesignCompareRun();
    virtual bool Run(const std::string* path, const CLayerComparisonEntries* entries) = 0;
};
// Null uninstalls: a design compare then reports that it is not available.
void SetDesignCompareRun(IDesignCompareRun* run);

// Design compare against the design file (asked for when null), over the entries (the dialog is
// shown when null); false when no file was chosen, it could not be read or the dialog was not
// ended with Run.
bool RunDesignCompare(const std::string* path, const CLayerComparisonEntries* entries);
