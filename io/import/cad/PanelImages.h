#pragma once
// The panel image files of a panel import: each board step of the job becomes a design file of
// its own, which waits in the session folder until the panel design's first save moves it beside
// the design. Only one set waits at a time; each set has a serial so that a design owns only the
// set its import made.
#include <string>
#include <vector>

#include "core/TList.h"

namespace pxdb {
class CPcbDomain;
}

struct tagPANELIMAGES {
    bool pending = false;
    std::string folder;  // the folder holding the files, ending in '/'
    std::vector<std::string> names;
    unsigned set = 0;  // serial of the pending set
    bool claimed = false;  // an opened design took the set
};
const tagPANELIMAGES& PanelImageRecord();

// Writes a panel job: the first domain (the panel) to the temporary path, each board step to its
// safe bare name with ".prdx" beside it, a further panel likewise; the earlier set is discarded
// first. False when a step cannot be written (the files written so far stay listed).
bool EmitPanelSteps(TList<pxdb::CPcbDomain*>& domains, const std::string& tempPath);
// True when the first domain is a panel: its panel object has step-and-repeat entries.
bool IsPanelJob(TList<pxdb::CPcbDomain*>& domains);

// The set a design just opened takes (0 when none is pending or another design took it).
unsigned ClaimPanelImages();
// Before the design's save: when files of the listed names exist in its folder, asks whether to
// replace them; false only for No.
bool ConfirmPanelImageReplace(const std::string& designPath);
// After the save: each file moved into the design's folder; one that cannot be moved stays where
// it is, with a warning. The set is no longer pending.
void MovePanelImages(const std::string& designPath);
// Deletes the pending files; nothing is pending afterwards.
void DiscardPanelImages();
// The same for the set a design owned, when it is still the pending one.
void DiscardPanelImages(unsigned set);
