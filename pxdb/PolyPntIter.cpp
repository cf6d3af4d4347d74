/*
 * Flattens a polygon outline into points on demand. Next hands out plain corners directly; at an
 * arc centre it has FillArc put chord points into a small buffer, which it drains before moving
 * on. The last plain corner is kept as the start of a following arc.
 */
#include "pxdb/PolyPntIter.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "pxdb/Geometry.h"

namespace pxdb {

CPolyPntIter::CPolyPntIter(CPolygon& polygon) : m_polygon(&polygon), m_corner(polygon.GetFirstCrn()) { Rewind(); }

void CPolyPntIter::Rewind()
{
    m_corner = m_polygon->GetFirstCrn();
    m_first = m_corner ? *m_corner : nullptr;
    m_bufferCount = m_bufferPos = 0;
    m_havePoint = false;
}

void CPolyPntIter::FillArc(const CPolyCrn& centre)
{
    // The corner after the arc: the next one, or the first when the arc closes the outline.
    TIter<CPolyCrn*> after = m_corner;
    after.Next();
    const CPolyCrn* end = after ? *after : m_first;
    m_bufferCount = m_bufferPos = 0;
    if (!end || !m_havePoint || end->IsArc())
        return;
    const TPt<int> ctr = centre.GetLoc();
    const TPt<int> to = end->GetLoc();
    const double r = std::hypot((double)m_last.x - ctr.x, (double)m_last.y - ctr.y);
    const double a0 = std::atan2((double)m_last.y - ctr.y, (double)m_last.x - ctr.x);
    // The raw difference can have either sign, so it is turned to the arc's direction. From 0 to
    // 90 degrees it stays 90 counter-clockwise but becomes -270 clockwise; equal start and end
    // angles give a full circle.
    double sweep = std::atan2((double)to.y - ctr.y, (double)to.x - ctr.x) - a0;
    if (centre.IsCW()) {
        if (sweep >= 0)
            sweep -= 2 * M_PI;
    } else if (sweep <= 0) {
        sweep += 2 * M_PI;
    }
    // A sweep of 47 degrees gives 10 steps and 9 buffered points, since both ends are corners. The
    // cap of 73 steps keeps the points within the 72 slots.
    const int steps = std::clamp((int)std::ceil(std::fabs(sweep) / (M_PI / 36)), 1, BUFFER + 1);
    auto clamp = [](double v) { return (int)std::lround(std::clamp<double>(v, -INT_MAX, INT_MAX)); };
    for (int s = 1; s < steps; ++s) {
        const double a = a0 + sweep * s / steps;
        m_buffer[m_bufferCount++] = TPt<int>(clamp(ctr.x + r * std::cos(a)), clamp(ctr.y + r * std::sin(a)));
    }
}

bool CPolyPntIter::Next(TPt<int>& point)
{
    for (;;) {
        if (m_bufferPos < m_bufferCount) {
            point = m_buffer[m_bufferPos++];
            return true;
        }
        if (!m_corner)
            return false;
        const CPolyCrn* c = *m_corner;
        if (c && c->IsArc()) {
            // FillArc looks for the corner after m_corner, so the advance must follow it.
            FillArc(*c);
            m_corner.Next();
            continue;
        }
        m_corner.Next();
        if (!c)
            continue;
        point = m_last = c->GetLoc();
        m_havePoint = true;
        return true;
    }
}

}  // namespace pxdb
