/*
 * Keeps a position-sorted list of pad candidates without near-duplicates and hands them out by pin
 * position or by pad area. What is handed out leaves the list, so one candidate cannot serve two
 * requests. Where candidates compete for a pin, ExtentsOutrank decides. The free functions work
 * without the list, on plain points and extents.
 */
#include "assembly/parts/PadSearch.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {

double Area(const TRct<int>& r) { return r.IsEmpty() ? 0.0 : (double(r.x2) - r.x1) * (double(r.y2) - r.y1); }

double Distance(const TPt<int>& a, const TPt<int>& b)
{
    double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

bool ExtentsOutrank(const TRct<int>& a, const TRct<int>& b)
{
    if (a.Contains(b))
        return true;
    if (b.Contains(a))
        return false;
    // Equal areas give false, so in TakeAt the candidate found first stays.
    return Area(a) > Area(b);
}

bool CPadCandidateList::Near(const TPt<int>& a, const TPt<int>& b) const
{
    // Tested per axis and in 64 bits, because the difference of two int coordinates can overflow.
    return std::llabs((long long)a.x - b.x) <= m_tol && std::llabs((long long)a.y - b.y) <= m_tol;
}

bool CPadCandidateList::Add(const PadCandidate& c)
{
    size_t at = m_list.size();
    for (size_t i = 0; i < m_list.size(); ++i) {
        const TPt<int>& e = m_list[i].centre;
        // Checked against the whole list, even once the insertion place is known: a later entry
        // may still hold this position.
        if (Near(c.centre, e))
            return false;
        long long dx = (long long)c.centre.x - e.x;
        // With tolerance 10 and entries at (0,0) and (100,0), a candidate at (5,50) compares by y
        // with the first and by x with the second, and goes between them.
        bool before = std::llabs(dx) <= m_tol ? c.centre.y < e.y : dx < 0;
        if (before && at == m_list.size())
            at = i;
    }
    m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(at), c);
    return true;
}

int CPadCandidateList::TakeAt(const TPt<int>& p)
{
    int found = -1;
    TRct<int> best;
    for (size_t i = 0; i < m_list.size();) {
        if (!Near(m_list[i].centre, p)) {
            ++i;
            continue;
        }
        // Several can be near although Add keeps them apart: with tolerance 10, centres at x 0 and
        // 15 are both near x 8. The losers leave the list too.
        if (found < 0 || ExtentsOutrank(m_list[i].extents, best)) {
            found = m_list[i].item;
            best = m_list[i].extents;
        }
        m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (found >= 0)
        return found;
    for (size_t i = 0; i < m_list.size();) {
        if (!m_list[i].extents.Contains(p)) {
            ++i;
            continue;
        }
        if (found < 0 || ExtentsOutrank(m_list[i].extents, best)) {
            found = m_list[i].item;
            best = m_list[i].extents;
        }
        m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return found;
}

std::vector<PadCandidate> CPadCandidateList::TakeOnPad(const TRct<int>& pad)
{
    std::vector<PadCandidate> taken;
    TPt<int> c = pad.GetCenter();
    for (size_t i = 0; i < m_list.size();) {
        if (pad.Contains(m_list[i].centre) || m_list[i].extents.Contains(c)) {
            taken.push_back(m_list[i]);
            m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
        } else
            ++i;
    }
    return taken;
}

int NearestInSquare(const TPt<int>& point, int size, const std::vector<PadCandidate>& items)
{
    int half = size / 2;
    TRct<int> square(point.x - half, point.y - half, point.x + half, point.y + half);
    int best = -1;
    double bestDist = 0.0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!square.Intersect(items[i].extents))
            continue;
        double d = Distance(items[i].centre, point);
        if (best < 0 || d < bestDist) {
            best = static_cast<int>(i);
            bestDist = d;
        }
    }
    return best;
}

std::vector<int> MisalignedPins(const std::vector<TPt<int>>& expected, const std::vector<const TPt<int>*>& padCentres,
                                int tolerance)
{
    std::vector<int> out;
    for (size_t i = 1; i < expected.size() && i < padCentres.size(); ++i) {
        // Straight distance counts here, not each axis: an offset of (8,8) is about 11.3 and
        // exceeds a tolerance of 10.
        if (padCentres[i] && Distance(*padCentres[i], expected[i]) > tolerance)
            out.push_back(static_cast<int>(i));
    }
    return out;
}

TPt<int> CompoundFlashCentre(const TRct<int>& united)
{
    // The sum is 64-bit to avoid overflow, and halves are cut toward zero: 3 gives 1, -3 gives -1.
    return TPt<int>(static_cast<int>(((long long)united.x1 + united.x2) / 2),
                    static_cast<int>(((long long)united.y1 + united.y2) / 2));
}
