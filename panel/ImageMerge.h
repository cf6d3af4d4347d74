// Merging an image design's apertures, custom definitions, NC tools and mill tabs into the panel
// design that takes copies of its items (flatten, promote, copy of an image layer).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CApertureList;
class CCustomAp;
class CLayer;
class CLayerTable;

// The work mark of an aperture that a merge put into the list; it lives until the unused ones
// are deleted.
constexpr int64_t kMergedApertureMark = 0x4D45524745;

// Image D-code -> panel D-code of one merge (identity where nothing was merged).
class CApMergeTable {
public:
    void Reset();
    int Translate(int d) const;
    void Set(int from, int to);

private:
    std::vector<int> m_map;  // index d - 10000 is never held: hidden D-codes translate apart
};

// A custom definition of the image taken into the target by its name: added under it when the
// name is free; nothing when the definition of that name is equal; else the name is linked to an
// equal "<name>-FP1" or "<name>-M<n>" (n from 2), or to a copy added under the first free
// "<name>-M<n>". The links last until ClearCustomApLinks.
void MergeCustomAp(CApertureList& target, const CCustomAp& def);
// d itself when it is a free user D-code of the list, else the first free user D-code; -1 when
// none is free.
int FindFreeMergeDCode(const CApertureList& list, int d);
// The same over any set of taken D-codes (a file's, say): d itself when it is a user D-code not
// taken, else the first user D-code not taken; -1 when all are.
int FindFreeMergeDCode(int d, const std::function<bool(int)>& taken);
// One image D-code into the target for items turned by the angle; false when it needs a D-code
// of its own and none is free (nothing is added then).
bool MergeAperture(const CApertureList& image, CApertureList& target, int d, int angle, CApMergeTable& table);
// The custom definitions, then every used user D-code of the image; false when a D-code found no
// free place (callers check CanMergeApertures first, so that nothing is half merged).
bool MergeApertures(const CApertureList& image, CApertureList& target, int angle, CApMergeTable& table);
// The number of new user D-codes merging the image for items at each of the angles would need at
// most, and whether the target has that many free.
int CountMergeDCodesNeeded(const CApertureList& image, const CApertureList& target, const std::vector<int>& angles);
int CountFreeUserDCodes(const CApertureList& list);
bool CanMergeApertures(const CApertureList& image, const CApertureList& target, const std::vector<int>& angles);
// A hidden D-code (10000 and above) of the image: the panel's hidden D-code of an equal aperture
// turned by the angle, added when missing; d itself when the image has none there or the panel
// cannot take it.
int MergeHiddenAperture(const CApertureList& image, CApertureList& target, int d, int angle);
// Deletes every user D-code that a merge added and no item uses; the others lose the merge mark.
void DeleteUnusedMergedApertures(CApertureList& list);
void ClearCustomApLinks(CApertureList& list);

// The image layer's tools matched against the target layer's table: each image tool records the
// number of the target tool that serves it (an equal tool of that number, else the first that
// matches within the size tolerance); a tool without one is added to the target table marked new
// (under its own number while that is free). Nothing without both tables.
void MergeLayerNCTools(CLayer& image, CLayer& target);
// The target tool number that the image tool number recorded (its own when unknown).
int MergedToolNumber(CLayer& image, int tool);
// Tool hits counted again; tools marked new that have no hits leave every table of the design.
void PruneNewUnusedTools(CLayerTable& design);
// The mill paths from slot `first` on (the copies just added) that name the source design's mill
// tabs name the tabs those were merged into.
void RelinkMillPaths(CLayer& layer, const CLayerTable& source, int64_t first);
// The merged mill tabs that no mill path of the design uses are deleted; the source design's
// tabs forget the names they were merged under.
void DeleteUnusedMillTabs(CLayerTable& design, CLayerTable& source);
