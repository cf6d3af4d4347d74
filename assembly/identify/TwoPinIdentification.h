// Two-pin footprints (resistors, capacitors): any two free pads at the pin distance with the pins'
// shapes can pass for one, and one pad can belong to several pairs. The pairs are collected as
// candidates in a session-wide set, one list per board side, and resolved: greedily, by the best
// footprint for a pad pair, by the silkscreen, or by the user. Candidates hold item references
// (layer number and store index), never pointers, so that the design can change between picks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CAnalysisErrorList;
class CDbFlash;
class CFlashIndex;
class CFootPrint;
class CLayer;
class CLayerTable;
class CSilkIndex;

// A flash of the design by its layer number and its index in the layer's store.
struct PadRef {
    int layer = -1;
    std::int64_t index = -1;
    bool IsSet() const { return layer >= 0 && index >= 0; }
    bool operator==(const PadRef& o) const { return layer == o.layer && index == o.index; }
    bool operator!=(const PadRef& o) const { return !(*this == o); }
};
PadRef RefOfFlash(const CDbFlash* flash);
// The live flash the reference names; null when it was deleted or is no flash.
CDbFlash* ResolvePad(const CLayerTable& design, const PadRef& ref);

// One pad pair that may be a two-pin part.
struct CFP2Pins {
    PadRef padA, padB;
    int footprint = -1;  // the footprint's number in the design's library
    int rotation = 0;  // as seen in the search (the footprint mirrored on the bottom side)
    bool mirrored = false;  // found with the footprint mirrored for the bottom side
    bool top = true;
    bool silkOutline = false;
    int group = 0;  // pad-sharing group, numbered when the review starts
    TRct<int> extents;  // the union of both pads' boxes

    bool SharesPad(const CFP2Pins& o) const
    {
        return padA == o.padA || padA == o.padB || padB == o.padA || padB == o.padB;
    }
    bool SamePads(const CFP2Pins& o) const
    {
        return (padA == o.padA && padB == o.padB) || (padA == o.padB && padB == o.padA);
    }
};

// The candidate set: a list per side and the review's miss counter; a session value.
struct CFP2PinsSet {
    std::vector<CFP2Pins> top, bottom;
    int misses = 0;
    bool Empty() const { return top.empty() && bottom.empty(); }
    std::vector<CFP2Pins>& ListOf(const CFP2Pins& c) { return c.top ? top : bottom; }
};
CFP2PinsSet& TwoPinCandidates();
// Takes the first candidate of the top list, else of the bottom list; none when both are empty.
std::optional<CFP2Pins> TakeNextCandidate(CFP2PinsSet& set);
void ClearTwoPinCandidates(CFP2PinsSet& set);

// The run's switches the two-pin search reads (do not prompt, two-pin check, silk check); a
// session value, set by the run.
struct TwoPinSwitches {
    bool doNotPrompt = false;
    bool twoPinCheck = false;
    bool silkCheck = false;
};
TwoPinSwitches& TwoPinRunSwitches();

// The pad order of candidates: the smaller x, then the smaller or equal y.
bool PadComesFirst(const TPt<int>& pad, const TPt<int>& other);
// The candidate of footprint fp on flashes a and b at the rotation, normalised: when the pins are
// alike the left (or lower) pad becomes pad A; the rotation turns a half turn in its vertical
// ranges (45000..135000 and 225000..315000, ends included) when the pair was exchanged on the top
// side or not exchanged on the bottom side.
CFP2Pins MakeTwoPinCandidate(const CFootPrint& fp, CDbFlash* a, CDbFlash* b, int rotation, bool mirrored);
// Appends by side. Sorted, a list has candidates without footprint first, then by the first pad
// (smaller y, then x; the same first pad or place: the greater direction first).
void AddTwoPinCandidate(CFP2PinsSet& set, const CFP2Pins& c);
bool CompareTwoPinCandidates(const CFP2Pins& a, const CFP2Pins& b, const CLayerTable& design);
void SortCandidateLists(CFP2PinsSet& set, const CLayerTable& design);
// The angle of the vector from pad A to pad B (0..359999); 0 when a pad is missing.
int CandidateDirection(const CFP2Pins& c, const CLayerTable& design);
bool CandidateSharesPad(const std::vector<CFP2Pins>& list, const CFP2Pins& c);
// Of candidates with the same pad pair in one list the last one stays.
void RemoveDuplicateCandidates(CFP2PinsSet& set);
// Deletes from the candidate's side list every candidate holding one of its pads.
void RemoveConflictingCandidates(CFP2PinsSet& set, const CFP2Pins& c);

// A third pad of the layer that is not round and that the segment between the two pads crosses
// (its aperture box at its place) blocks the pair; flashes stacked on either pad do not.
bool IsPathBlocked(const CFlashIndex& index, const CDbFlash& a, const CDbFlash& b);
// The two-pin fit: the distance within the tolerance of the pin distance, both pins' shapes at the
// angle (the direction from a to b less the pin angle), and no pad between them.
bool MatchesPadPair(const CFootPrint& fp, const CFlashIndex& index, CDbFlash& a, CDbFlash& b, long long pinDistance,
                    int pinAngle, int tolerance, int& angle);

// Collects the footprint's pairs on the index's layer into the set. Each flash that can take pin
// 1 asks the index for the flashes within the pin distance plus the tolerance: no pair test over
// all flashes. Duplicates are removed and, with the silk check on, the pairs judged by the silk
// layer of the side. The count of candidates added comes back.
int CollectTwoPinCandidatesOnLayer(CFootPrint& fp, const CFlashIndex& index, int tolerance, CFP2PinsSet& set,
                                   bool silkCheck);

// Makes the candidate's part: the footprint's first device, a generated designator.
bool MakeTwoPinPart(const CFP2Pins& c, CLayerTable& design, CAnalysisErrorList* errors);
// The first candidate in list order wins: top list, then bottom list.
int ResolveTwoPinCandidates(CFP2PinsSet& set, CLayerTable& design, CAnalysisErrorList* errors);
// Makes the candidates that share no pad with another of their list; the others stay.
int MakeUnambiguousTwoPinParts(CFP2PinsSet& set, CLayerTable& design, CAnalysisErrorList* errors);

// Silk-confirmed candidates become parts, and of candidates on the same pad pair the best
// footprint stays (the smallest pin-distance mismatch, then the smallest pad-size difference).
int TwoPinPhase2(CFP2PinsSet& set, CLayerTable& design, CAnalysisErrorList* errors);
// The ambiguity question: 0 part, 1 not a part, 2 interactive, 3 cancel.
using TwoPinQuestion = std::function<int(const CFP2Pins& candidate, bool interactive)>;
// "Are the selected pins a part instance?" (Yes, No, Interactive when asked for, Cancel) through
// the message port; closing the box without a button answers No. Phase 3 shows the pair first:
// its side, its two pads highlighted, the view on it.
int AskIsPart(const CFP2Pins& candidate, bool interactive);
// The rest become parts; an ambiguous one (no silk outline, a pad shared) only when the question
// answers 0; 3 empties the set. Without a question installed, AskIsPart asks. With offerInteractive
// the question offers Interactive: answer 2 stops there, that candidate and every one not yet
// decided stay in the set for the interactive pick, and wentInteractive is set.
int TwoPinPhase3(CFP2PinsSet& set, CLayerTable& design, CAnalysisErrorList* errors, const TwoPinQuestion& ask = {},
                 bool offerInteractive = false, bool* wentInteractive = nullptr);

// Numbers the groups of pad-sharing candidates (directly or through others) from 1, top list
// first; the count of groups.
int NumberTwoPinGroups(CFP2PinsSet& set);
// The group shown after n, forward or backward, wrapping at the ends; n when the set is empty.
int NextTwoPinGroup(const CFP2PinsSet& set, int n, bool forward);
// The outline a review draws round a candidate: its pads' box grown by 2540.
TRct<int> CandidateOutline(const CFP2Pins& c);
// A click of the interactive review: the candidates whose box holds the point (edges included)
// on the visible sides, top first; several are offered to the chooser (their index among those
// offered; -1 takes none). The taken one becomes a part and its pad-sharing rivals go; every
// third miss warns "Click within the highlighted outline of a candidate part.". True when a
// candidate was taken.
using TwoPinChooser = std::function<int(const std::vector<const CFP2Pins*>& offered)>;
bool PickTwoPinCandidate(CFP2PinsSet& set, const TPt<int>& point, CLayerTable& design, CAnalysisErrorList* errors,
                         const TwoPinChooser& choose = {});

// A two-pin footprint on one layer outside the three-phase run: with doNotPrompt collected and
// resolved at once (or left in the set when the footprint defers resolution); otherwise each pair
// asked through the question.
using TwoPinPartQuestion = std::function<int(CDbFlash* a, CDbFlash* b, int& rotation, std::string& refDes)>;
int IdentifyTwoPin(CFootPrint& fp, const CFlashIndex& index, CLayerTable& design, int tolerance,
                   CAnalysisErrorList* errors, bool doNotPrompt, const TwoPinPartQuestion& ask);

// Phase 1 of the three-phase run: every two-pin footprint of the work list (taken out of it, in
// order) collects its candidates on both sides; then phase 2. Its parts come back; cancelled is
// set when a footprint's stop flag was.
int IdentifyTwoPinFootprintsPhase1(std::vector<CFootPrint*>& work, const CFlashIndex* top, const CFlashIndex* bottom,
                                   CLayerTable& design, int tolerance, CAnalysisErrorList* errors, bool& cancelled);

// One-pin footprints the three-phase run leaves to the end: their numbers, in the order deferred.
std::vector<int>& DeferredOnePinFootprints();
// Identifies the deferred one-pin footprints (top layer, then bottom) under their own tolerance
// and empties the list; the parts made.
int ProcessDeferredOnePinFootprints(CLayerTable& design, CAnalysisErrorList* errors);

// Flashes naming a part that the design no longer holds are freed on the first top and bottom
// layers; the count freed (logged when not 0).
int ReleaseStalePartPads(CLayerTable& design);
// "There are %d unassociated parts, what should be done with them?": 1 associate, 2 go on
// (Delete deletes them first, Ignore), 3 cancel; 2 without asking when there are none. Nobody to
// answer is Ignore.
int AskUnassociatedParts(CLayerTable& design);
