// The package-definition identification run: the file's definitions, chosen in the part
// identification window (or as they stand in a macro run), built under the run's tolerance,
// ordered and searched on the top and bottom pad layers, then the common finish.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assembly/identify/PackageSearch.h"
#include "assembly/identify/PartIdentification.h"

struct PackageDefinitionSet;

struct PackageIdPorts {
    // The part identification window in its package-definition mode over the file's lines (its
    // "Select Packages" button changes the selected ones); false when cancelled. Not shown while a
    // macro runs.
    std::function<bool(PackageDefinitionSet& set, CPartIdDlg& settings)> dialog;
    PartQuestion ask;
    std::function<bool(CFootPrint& footprint)> footprintInfo;
    std::function<CDevice*(CFootPrint& footprint, bool& cancelled)> selectDevice;
    // The ambiguous two-pin question offers Interactive: the user's run, never a macro's.
    bool offerInteractive = false;
};

struct PackageIdResult {
    PartIdSummary summary;
    bool stoppedEarly = false;
    int searched = 0;  // definitions whose search ran
    int definitions = 0;  // definitions after ordering
};

// Steps after the dialog: ordering, then each definition on the searched layers with the prompt
// "processing %d of %d packages" (two-pin ones set aside when the two-pin check is on) and the
// abort check after each. The number of definitions searched comes back.
int RunPackageDefinitions(PackageDefinitionSet& set, CPackageSearch& search, std::vector<const CPackageDef*>& twoPin);

// With the two-pin check: neighbouring square or rectangular flashes at 0 or 90 degrees that a two-pin
// definition fits give footprints, which are then placed on both sides by the footprint search.
void IdentifyTwoPinFootprints(const std::vector<const CPackageDef*>& defs, CPackageSearch& search);

// The whole command. Nothing comes back when the file could not be read (its warning shown), held
// no definition, or the window was cancelled. When the user answered Interactive the summary is
// marked interactivePending: the run's finish (its list, its unused footprints, its report) waits
// for the pick.
std::optional<PackageIdResult> IdentifyPartsByPackageDefinitions(CLayerTable& design, const PackageIdPorts& ports,
                                                                 const std::string& path = {});
