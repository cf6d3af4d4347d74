// Finding the pads of a part's pins among the flashes and drill hits near them: the candidate list
// the free slots of pin records are filled from, the nearest item in a tolerance square, the pins
// whose pads lie off their footprint positions, and where a compound flash goes.
#pragma once

#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

struct PadCandidate {
    TPt<int> centre;
    TRct<int> extents;
    int item = -1;  // the caller's handle
};

// Candidates ordered by x and, where x differs by no more than the tolerance, by y; one per
// position: a candidate within the tolerance of a listed one in x and y is not added (the first
// one stays).
class CPadCandidateList {
public:
    explicit CPadCandidateList(int tolerance) : m_tol(tolerance) {}
    // False when a listed candidate already holds that position.
    bool Add(const PadCandidate& c);
    // The pad at the pin's pad centre, taken off the list: the first candidate within the tolerance
    // in x and y, competing with every later one also that near (the larger extents win); else the
    // candidates whose extents contain the point, all taken off, the one containing the others or
    // the largest. Item -1 when none.
    int TakeAt(const TPt<int>& p);
    // Takes every candidate whose centre lies inside the pad or whose extents contain its centre.
    std::vector<PadCandidate> TakeOnPad(const TRct<int>& pad);
    bool Empty() const { return m_list.empty(); }
    const std::vector<PadCandidate>& Items() const { return m_list; }

private:
    bool Near(const TPt<int>& a, const TPt<int>& b) const;
    int m_tol;
    std::vector<PadCandidate> m_list;
};

// Of two extents: a that contains b wins, else the larger area; b when neither.
bool ExtentsOutrank(const TRct<int>& a, const TRct<int>& b);

// The item nearest to the point (centre distance, the first of equals) among those whose extents
// meet the square of the given size centred on the point; -1 when none. The size is the whole
// square's side: a tolerance of 2540 reaches 1270 each way.
int NearestInSquare(const TPt<int>& point, int size, const std::vector<PadCandidate>& items);

// Pins from the second on whose pad centre lies farther than the tolerance from the expected
// position; pins without a pad (no centre given) are not listed. Pin 1 is never checked: it is
// where the part is placed from.
std::vector<int> MisalignedPins(const std::vector<TPt<int>>& expected, const std::vector<const TPt<int>*>& padCentres,
                                int tolerance);

// The centre of a compound flash replacing flashes whose united extents are given: each coordinate
// the integer half of the sum of the two bounds.
TPt<int> CompoundFlashCentre(const TRct<int>& united);
