// Identifying parts from the reference designators printed on the silkscreen, the decisions that
// need no window: which texts are designators and their prefixes, the designators a run collects
// from the silkscreen layers in their order, the groups of equal designators reported instead of
// offered, and the dialog's settings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TRct.h"

class CAnalysisErrorList;
class CDbFlash;
class CDbText;
class CDevice;
class CFlashIndex;
class CFootPrint;
class CLayer;
class CLayerTable;

// Letters, then digits, then optional letters, nothing else (ASCII): the number of leading
// letters; 0 when the text has another form.
int RefDesPrefixLength(std::string_view text);

// One silkscreen text as a designator candidate.
struct CSSRefDes {
    CDbText* item = nullptr;
    std::string text;  // the item's text when it has exactly one line, else empty
    std::string prefix;
    bool hasPrefix = false;
};
CSSRefDes MakeSilkRefDes(CDbText& item);

// Every text of the layer that has the designator form; with skipExisting those that already name
// a part of the design are left out. Appended to the list in layer order.
void CollectSilkRefDes(CLayer& layer, const CLayerTable& design, bool skipExisting, std::vector<CSSRefDes>& list);
// Ascending by natural comparison of the texts; equal texts keep their order.
void SortRefDes(std::vector<CSSRefDes>& list);
// Runs of equal texts in the sorted list leave it, each run as one duplicate error in the list;
// single designators stay in order. The number of groups.
int RemoveDuplicateRefDes(std::vector<CSSRefDes>& list, CAnalysisErrorList& errors);

// "Part Identification (SilkScreen Layer)": the settings of section "Silk Screen Part
// Identification" (Tolerance 2540, Top Layer 1, Bottom Layer 0, Find Additional 0); a side is
// offered only where the design has both its copper and its silkscreen layer.
struct SilkscreenIdSettings {
    int tolerance = 2540;
    bool useTop = true;
    bool useBottom = false;
    bool findAdditional = false;
    bool topOffered = false;
    bool bottomOffered = false;
    int drillLayer = -1;  // thru-hole drill layer of new footprints (0-based NC layer, -1 none)
    // Read from the settings for the design: a side not offered is off.
    static SilkscreenIdSettings Load(const CLayerTable& design);
    void Save() const;
};

// The designators of the run: collected from the first silkscreen layer of each side used, sorted
// and rid of duplicates (their errors in the list). Empty: warning says why ("No reference
// designators on silk screen layer(s)!").
struct SilkscreenRunStart {
    std::vector<CSSRefDes> designators;
    std::string warning;
};
SilkscreenRunStart StartSilkscreenRun(const CLayerTable& design, const SilkscreenIdSettings& settings,
                                      bool skipExisting, CAnalysisErrorList& errors);

// "Part Identification (SilkScreen Layer)" without its widgets: the tolerance in the current unit,
// the thru-hole drill layer as its 1-based number or "None", the two sides (each offered only
// where the design has its copper and its silkscreen layer) and the further-instances switch.
class CPartIdUseSilkScreenDlg {
public:
    explicit CPartIdUseSilkScreenDlg(CLayerTable& design);
    static constexpr const char* kCaption = "Part Identification (SilkScreen Layer)";

    // The settings read, the drill layer the current NC layer (else the first one), the sides.
    void Open();

    std::string toleranceText;
    std::string drillLayerText = "None";
    bool useTop = false;
    bool useBottom = false;
    bool findAdditional = false;
    bool TopEnabled() const { return m_settings.topOffered; }
    bool BottomEnabled() const { return m_settings.bottomOffered; }

    // The drop button's rows: the NC layers (0-based), then -1 for "None".
    std::vector<int> DrillChoices() const;
    void PickDrillLayer(int layer);
    // The layer the text names (0-based NC layer), -1 for "None" or anything else.
    int DrillLayer() const;

    // OK: the values read and written to the settings; a tolerance that is no number or is
    // negative is refused with "Tolerance must be a positive value!" and nothing is written.
    std::optional<std::string> Ok();
    // What the run takes (valid after an accepted OK).
    const SilkscreenIdSettings& Settings() const { return m_settings; }

private:
    CLayerTable& m_design;
    SilkscreenIdSettings m_settings;
};

// --- further instances of a designator prefix

// The confirmation of one find: the candidate pads, the device (the dialog may choose or make
// another) and the rotation (in: the candidate's; out: the extra rotation chosen). 0 Yes, 1 No,
// 2 Skip, 3 Cancel.
using SilkInstanceQuestion = std::function<int(const CSSRefDes& refDes, const std::vector<CDbFlash*>& pads,
                                               CDevice*& device, int& rotation)>;

struct SilkInstanceSearch {
    CLayerTable& design;
    int tolerance = 2540;
    CAnalysisErrorList* errors = nullptr;
    SilkInstanceQuestion confirm;  // none: every find is taken
};

// The free flashes of the index in the window whose aperture the footprint pin's pad matches
// within the tolerance at any rotation, in layer order.
std::vector<CDbFlash*> CollectMatchingPads(const CFlashIndex& index, const TRct<int>& window, const CFootPrint& fp,
                                           int pin, int tolerance);
// Around the designator's text: pin 1 anchors nearest the text first, the partners for the pin
// farthest from pin 1 closest to its distance first; each fit is confirmed. 0 part made, 1 nothing
// found (or not made), 2 Skip, 3 Cancel.
int FindInstanceNearRefDes(SilkInstanceSearch& search, CDevice& device, const CSSRefDes& refDes);
// A one-pin footprint: the window grows by the text's own larger side plus the tolerance.
int FindSinglePinInstance(SilkInstanceSearch& search, CDevice& device, const CSSRefDes& refDes, CFootPrint& fp,
                          const CFlashIndex& index);

struct SilkInstanceCount {
    int found = 0;
    int tried = 0;
    bool cancelled = false;
};
// Every pending designator of the prefix (case counts) in list order: a part made takes it out of
// the list, Cancel empties the list and stops, nothing found and Skip leave it for the pass.
SilkInstanceCount FindAdditionalSilkInstances(SilkInstanceSearch& search, CDevice& device, const std::string& prefix,
                                              std::vector<CSSRefDes>& pending);
// "Found %d of %d additional instances of "%sxxx"."
std::string SilkInstancesText(const SilkInstanceCount& count, const std::string& prefix);
