#pragma once
// Polygon of points (closing edge implied from the last point to the first).
#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/C2D.h"
#include "core/Log.h"
#include "core/TPt.h"
#include "core/TRct.h"

template <class T>
class TPoly : public C2D {
public:
    TPoly() = default;
    explicit TPoly(const TRct<T>& r)
    {
        for (int i = 0; i < 4; ++i)
            m_pts.push_back(r.GetCorner(i));
    }
    const char* GetClassName() const override { return "TPoly"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    int GetShape() const override { return C2D_POLYGON; }

    int GetCount() const { return (int)m_pts.size(); }
    bool IsEmpty() const { return m_pts.empty(); }
    void Add(const TPt<T>& p) { m_pts.push_back(p); }
    void Add(T x, T y) { m_pts.push_back(TPt<T>(x, y)); }
    void RemoveAll() { m_pts.clear(); }
    // Checked access; a bad index is reported and gives a scratch point.
    TPt<T>& GetAt(int i)
    {
        if (i < 0 || i >= (int)m_pts.size()) {
            TRELIS_LOG_ERROR();
            static thread_local TPt<T> s_none;
            s_none = TPt<T>();
            return s_none;
        }
        return m_pts[(std::size_t)i];
    }
    const TPt<T>& GetAt(int i) const { return const_cast<TPoly*>(this)->GetAt(i); }
    TPt<T>& operator[](int i) { return GetAt(i); }
    const TPt<T>& operator[](int i) const { return GetAt(i); }
    const std::vector<TPt<T>>& GetPoints() const { return m_pts; }
    std::vector<TPt<T>>& GetPoints() { return m_pts; }

    // Bounding rectangle; the empty value for no points.
    TRct<T> GetExtents() const
    {
        TRct<T> r = TRct<T>::Empty();
        for (const auto& p : m_pts)
            r.Union(p);
        return r;
    }
    // Signed area (positive counter-clockwise), as a double.
    double SignedArea() const
    {
        double a = 0;
        std::size_t n = m_pts.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto& p = m_pts[i];
            const auto& q = m_pts[(i + 1) % n];
            a += (double)p.x * (double)q.y - (double)q.x * (double)p.y;
        }
        return a / 2;
    }
    // Point inside (even-odd rule); points on the boundary count as inside.
    bool Contains(const TPt<T>& pt) const
    {
        std::size_t n = m_pts.size();
        if (n == 0)
            return false;
        bool in = false;
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            double xi = m_pts[i].x, yi = m_pts[i].y, xj = m_pts[j].x, yj = m_pts[j].y;
            double px = pt.x, py = pt.y;
            // On the edge?
            double cross = (xj - xi) * (py - yi) - (yj - yi) * (px - xi);
            if (cross == 0 && px >= std::min(xi, xj) && px <= std::max(xi, xj) && py >= std::min(yi, yj) &&
                py <= std::max(yi, yj))
                return true;
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    }

private:
    std::vector<TPt<T>> m_pts;
};
