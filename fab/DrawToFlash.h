// Pieces of the draw-to-flash pattern engine that stand alone: the match record, the angle of a
// rotation index and the reference point that orders patterns and candidates.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;

// One occurrence found: the centre of its group's extents, the rotation index (0-3) it matched at
// and the net of the group's first item (0: none).
struct CENTROID {
    int x = 0;
    int y = 0;
    int rotation = 0;
    uint64_t net = 0;
};

// Thousandths of a degree: 1 gives 90000, 2 180000, 3 270000, anything else 0.
int GetRotationAngle(int rotationIndex);

// Draw or arc: the end point smaller by x, then by y; polygon: the centre of its extents in
// integer halves; any other item: its location.
TPt<int> DrawToFlashReferencePoint(const CDbItem& item);

// Orders items by reference x, then reference y.
bool DrawToFlashRefLess(const CDbItem& a, const CDbItem& b);

// The pattern of one rotation as the scan compares it: its items sorted by reference point and
// its extents.
struct tagD2FPATTERN {
    std::vector<const CDbItem*> items;
    int xMin = 0, yMin = 0, width = 0, height = 0;
    int tolerance = 0;
};

// Whether two D-codes paint alike; the engine's own compare is ApertureMatches, derived
// matchers pass theirs.
using D2FApertureCompare = std::function<bool(int, int)>;

// Could the item be a member of an occurrence: no larger than the pattern plus the tolerance and
// shaped like one of its items up to a translation.
bool IsDrawToFlashCandidate(const CDbItem& item, const tagD2FPATTERN& pattern, const D2FApertureCompare& same);

// The group test: as many items as the pattern, extents within the tolerance of the pattern's,
// and every item, relative to the group's lower-left corner, on a distinct pattern item relative
// to the pattern's; exact matches are tried before matches within the tolerance.
bool MatchDrawToFlashGroup(const std::vector<const CDbItem*>& group, const TRct<int>& groupBox,
                           const tagD2FPATTERN& pattern, const D2FApertureCompare& same);

// A candidate of the scan: mark 0 free, negative the number of the match that claimed it.
struct tagD2FCANDIDATE {
    int mark = 0;
    const CDbItem* item = nullptr;
};

// Anchor offset of a sorted pattern: its lower-left corner minus the extents' lower-left corner
// of its first item.
TPt<int> DrawToFlashAnchor(const tagD2FPATTERN& pattern);

// Sorts the candidates by reference point and claims, for each free one in order, the window
// group it starts; every group that passes the group test becomes a match of the rotation.
// nextMatch runs -1, -2, ... across calls; `aborted` is polled per candidate and ends the scan
// with no match. Returns the number of matches found.
int ScanDrawToFlashCandidates(std::vector<tagD2FCANDIDATE>& candidates, const tagD2FPATTERN& pattern, int rotation,
                              int& nextMatch, const D2FApertureCompare& same, std::vector<CENTROID>& matches,
                              const std::function<bool()>& aborted);

// ---------------------------------------------------------------------------------------------
// The engine: finds every occurrence of the settings' pattern on the layer to convert, at 0
// degrees and, with replace rotated, at 90, 180 and 270, and replaces each by one flash.

#include <memory>

class CApertureList;
class CLayer;
class CLayerTable;
struct tagDPC;

// The settings' pattern layer holds a CLayer of copies of the pattern items; this stores one and
// sets the pattern count and extents from its items (null clears them).
void SetDrawToFlashPattern(tagDPC& settings, std::shared_ptr<CLayer> pattern);
CLayer* DrawToFlashPatternLayer(const tagDPC& settings);
// Copies of the items become the pattern (on a fresh scratch layer of the design) and the layer of
// the first is the layer to convert; no items clear the pattern.
void SetDrawToFlashExample(CLayerTable& design, tagDPC& settings, const std::vector<CDbItem*>& items);

class CDrawToFlash {
public:
    // From the settings: the pattern copied into the scratch layer of rotation 0; the layer
    // converted is the settings' layer to convert.
    CDrawToFlash(CLayerTable& design, const tagDPC& settings, bool quiet);
    // Without settings, for derived matchers: the environment's layer to convert, no pattern.
    CDrawToFlash(CLayerTable& design, bool quiet);
    virtual ~CDrawToFlash();
    CDrawToFlash(const CDrawToFlash&) = delete;
    CDrawToFlash& operator=(const CDrawToFlash&) = delete;

    // The items of the current rotation's scratch layer become the sorted pattern.
    void PreparePattern();
    virtual bool FindPatterns(bool skipSelectGroup, bool skipPartPins);
    virtual bool ScanLayer(const char* caption, bool skipSelectGroup, bool skipPartPins);
    // Deletes the matched items and adds the flashes; a match whose rotation has no replacement
    // D-code keeps its items (counted in SkippedMatches). Returns the flashes added.
    virtual int ReplaceMatches();

    bool IsCandidateItem(const CDbItem& item, const D2FApertureCompare& same) const;
    bool ApertureMatches(int a, int b) const;
    int GetMatchCount() const;
    // While a macro runs, true. Otherwise the matched items are highlighted and the question
    // "Confirm" shows the format filled with the match count; true on Yes.
    bool ConfirmMatches(const char* questionFormat);
    // The pattern of rotation 0 turned by GetRotationAngle(r) into scratch layer r, each item on
    // the internal D-code of its aperture turned likewise.
    void RotatePattern(int rotation);
    // Chosen once per rotation by the settings' method; -1 when none can be made.
    int GetReplacementDcode(int rotation);

    void NoteFirstFreeHiddenDCode();
    void RemoveTempHiddenDCodes();

    const std::vector<CENTROID>& Matches() const { return m_matches; }
    int MatchCount(int rotation) const { return m_matchCount[rotation & 3]; }
    int SkippedMatches() const { return m_skipped; }
    CLayer* ConvertedLayer() const { return m_layer; }
    CLayer* ScratchLayer(int rotation) const { return m_scratch[rotation & 3].get(); }
    const tagD2FPATTERN& Pattern() const { return m_pattern; }

protected:
    CLayerTable& m_design;
    CApertureList& m_apertures;
    std::unique_ptr<CLayer> m_scratch[4];
    std::vector<tagD2FCANDIDATE> m_candidates[4];
    int m_matchCount[4] = {0, 0, 0, 0};
    int m_replacement[4] = {-1, -1, -1, -1};
    bool m_replacementChosen[4] = {false, false, false, false};
    CLayer* m_layer = nullptr;
    tagD2FPATTERN m_pattern;
    std::vector<CENTROID> m_matches;
    int m_replaceRotated = 0;
    int m_method = 0;
    int m_customsOnly = 0;
    int m_nextMatch = -1;
    int m_apertureShape = -1;
    int m_newPadX = 0, m_newPadY = 0;
    int m_specifiedDcode = -1;
    int m_rotation = 0;
    bool m_quiet = false;
    bool m_owns = false;
    int m_firstHidden = -1;
    int m_skipped = 0;

private:
    void ClearClaimFlags();
    int MakeTrueShapeDcode(int rotation);
};

// The command's conversion on the environment's settings: the question "%d matching pads
// found.\nReplace?" and one undo frame "Drawn Pad Conversion". Returns the match count; replaced
// tells the caller to redraw.
int RunDrawnPadConversion(CLayerTable& design, bool* replaced = nullptr);
// The same without the question, the undo frame and the navigator (the caller's).
int RunDrawnPadConversionQuiet(CLayerTable& design);

// A custom aperture of the layer's items under the name at the first free user D-code, stored
// turned to its smallest bounding box when its outline is one polygon; -1 on failure.
int MakeTurnedCustomFromLayer(CLayer& layer, CApertureList& list, const char* name);
