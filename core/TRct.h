#pragma once
// Rectangle {min x, min y, max x, max y} over int or double. The empty value is
// (INT_MAX, INT_MAX, -INT_MAX, -INT_MAX); a default rectangle is all zeros.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/C2D.h"
#include "core/TPt.h"

template <class T>
class TRct : public C2D {
public:
    T x1{};
    T y1{};
    T x2{};
    T y2{};

    static constexpr T EMPTY_MIN = (T)INT_MAX;
    static constexpr T EMPTY_MAX = (T)-INT_MAX;

    TRct() = default;
    TRct(T ax1, T ay1, T ax2, T ay2) : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}
    TRct(const TPt<T>& a, const TPt<T>& b) : x1(a.x), y1(a.y), x2(b.x), y2(b.y) {}
    TRct(const TRct&) = default;
    TRct& operator=(const TRct&) = default;
    template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>>
    explicit TRct(const TRct<U>& o)
    {
        if (o.IsEmptyValue())
            SetEmpty();
        else
            Set(CoordFromDouble<T>((double)o.x1), CoordFromDouble<T>((double)o.y1), CoordFromDouble<T>((double)o.x2),
                CoordFromDouble<T>((double)o.y2));
    }

    const char* GetClassName() const override { return "TRct"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    int GetShape() const override { return C2D_RECTANGLE; }

    static TRct Empty() { return TRct(EMPTY_MIN, EMPTY_MIN, EMPTY_MAX, EMPTY_MAX); }
    void SetEmpty() { Set(EMPTY_MIN, EMPTY_MIN, EMPTY_MAX, EMPTY_MAX); }
    void Set(T ax1, T ay1, T ax2, T ay2)
    {
        x1 = ax1;
        y1 = ay1;
        x2 = ax2;
        y2 = ay2;
    }
    // Exactly the empty value.
    bool IsEmptyValue() const { return x1 == EMPTY_MIN && y1 == EMPTY_MIN && x2 == EMPTY_MAX && y2 == EMPTY_MAX; }
    // Holds no point: minimum above maximum in either direction (the empty value included).
    bool IsEmpty() const { return x1 > x2 || y1 > y2; }
    bool IsZero() const { return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0; }

    bool operator==(const TRct& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
    bool operator!=(const TRct& o) const { return !(*this == o); }

    T Width() const { return x2 - x1; }
    T Height() const { return y2 - y1; }
    TPt<T> GetMin() const { return TPt<T>(x1, y1); }
    TPt<T> GetMax() const { return TPt<T>(x2, y2); }
    // Centre with integer halves for int rectangles.
    TPt<T> GetCenter() const
    {
        if constexpr (std::is_integral_v<T>)
            return TPt<T>((T)(((long long)x1 + x2) / 2), (T)(((long long)y1 + y2) / 2));
        else
            return TPt<T>((x1 + x2) / 2, (y1 + y2) / 2);
    }
    void GetCenter(TPt<T>& out) const { out = GetCenter(); }
    // 0 (min x, min y), 1 (max x, min y), 2 (max x, max y), 3 (min x, max y); other indices
    // are taken modulo 4.
    TPt<T> GetCorner(int i) const
    {
        switch (((i % 4) + 4) % 4) {
        case 0:
            return TPt<T>(x1, y1);
        case 1:
            return TPt<T>(x2, y1);
        case 2:
            return TPt<T>(x2, y2);
        default:
            return TPt<T>(x1, y2);
        }
    }

    // Puts the corners in order (min not above max), unless the rectangle is the empty value.
    void Normalize()
    {
        if (IsEmptyValue())
            return;
        if (x1 > x2)
            std::swap(x1, x2);
        if (y1 > y2)
            std::swap(y1, y2);
    }

    // Grows to cover other. An empty argument is ignored; an all-zero target takes the
    // argument whole.
    void Union(const TRct& o)
    {
        if (o.IsEmpty())
            return;
        if (IsZero() || IsEmpty()) {
            Set(o.x1, o.y1, o.x2, o.y2);
            return;
        }
        x1 = std::min(x1, o.x1);
        y1 = std::min(y1, o.y1);
        x2 = std::max(x2, o.x2);
        y2 = std::max(y2, o.y2);
    }
    // Grows to cover other, as a union of item boxes starting from Empty() needs it: an empty
    // argument is ignored, an empty target takes the argument whole, and an all-zero target is
    // the point box of an item at the origin (not nothing, as Union takes it).
    void Cover(const TRct& o)
    {
        if (o.IsEmpty())
            return;
        if (IsEmpty()) {
            Set(o.x1, o.y1, o.x2, o.y2);
            return;
        }
        x1 = std::min(x1, o.x1);
        y1 = std::min(y1, o.y1);
        x2 = std::max(x2, o.x2);
        y2 = std::max(y2, o.y2);
    }
    // Grows to cover a point (an empty target becomes the point).
    void Union(const TPt<T>& p)
    {
        if (IsEmpty()) {
            Set(p.x, p.y, p.x, p.y);
            return;
        }
        x1 = std::min(x1, p.x);
        y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x);
        y2 = std::max(y2, p.y);
    }
    // True when the rectangles overlap or touch (bounds inclusive); an empty rectangle
    // never intersects.
    bool Intersect(const TRct& o) const
    {
        if (IsEmpty() || o.IsEmpty())
            return false;
        return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2;
    }
    static bool Intersect(const TRct& a, const TRct& b) { return a.Intersect(b); }
    // The common part of two rectangles; the empty value when they do not intersect.
    TRct Intersection(const TRct& o) const
    {
        if (!Intersect(o))
            return Empty();
        return TRct(std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2));
    }
    // Point inside or on the boundary.
    bool Contains(const TPt<T>& p) const { return !IsEmpty() && p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
    bool Contains(T px, T py) const { return Contains(TPt<T>(px, py)); }
    // Other lies inside (boundary included).
    bool Contains(const TRct& o) const
    {
        return !IsEmpty() && !o.IsEmpty() && o.x1 >= x1 && o.x2 <= x2 && o.y1 >= y1 && o.y2 <= y2;
    }
    // Moves by (dx, dy); an empty rectangle stays empty. Int rectangles stop at the coordinate
    // range instead of wrapping.
    void Offset(T dx, T dy)
    {
        if (IsEmptyValue())
            return;
        x1 = Add(x1, dx);
        x2 = Add(x2, dx);
        y1 = Add(y1, dy);
        y2 = Add(y2, dy);
    }
    void Offset(const TPt<T>& d) { Offset(d.x, d.y); }
    // Grows by d on all four sides (shrinks for negative d); an empty rectangle stays empty. Int
    // rectangles stop at the coordinate range instead of wrapping.
    void Inflate(T d) { Inflate(d, d); }
    void Inflate(T dx, T dy)
    {
        if (IsEmptyValue())
            return;
        x1 = Sub(x1, dx);
        x2 = Add(x2, dx);
        y1 = Sub(y1, dy);
        y2 = Add(y2, dy);
    }
    // Turns by an angle (thousandths of a degree). An empty rectangle stays empty. The
    // angle's remainder by 360000 (with the angle's sign) of 0 changes nothing; 90000,
    // 180000 and 270000 turn the rectangle exactly about the origin; any other angle turns
    // the four corners about the centre (integer half-width and half-height) and takes
    // their bounding box. The result is normalised.
    void Rotate(int angle)
    {
        if (IsEmptyValue())
            return;
        int a = angle % 360000;
        switch (a) {
        case 0:
            break;
        case 90000:
            Set(-y2, x1, -y1, x2);
            break;
        case 180000:
            Set(-x2, -y2, -x1, -y1);
            break;
        case 270000:
            Set(y1, -x2, y2, -x1);
            break;
        default: {
            T hw = (x2 - x1) / 2, hh = (y2 - y1) / 2;
            TPt<T> c(x1 + hw, y1 + hh);
            TRct out = Empty();
            const TPt<T> rel[4] = {TPt<T>(-hw, -hh), TPt<T>(hw, -hh), TPt<T>(hw, hh), TPt<T>(-hw, hh)};
            for (TPt<T> p : rel) {
                p.Rotate(a);
                out.Union(p + c);
            }
            Set(out.x1, out.y1, out.x2, out.y2);
        }
        }
        if (x1 > x2)
            std::swap(x1, x2);
        if (y1 > y2)
            std::swap(y1, y2);
    }

    // Both sizes within tol of each other's, corner by corner.
    bool EqualWithin(const TRct& o, T tol) const
    {
        auto near = [tol](T a, T b) { return (a > b ? a - b : b - a) <= tol; };
        return near(x1, o.x1) && near(y1, o.y1) && near(x2, o.x2) && near(y2, o.y2);
    }

private:
    // A sum of a coordinate and a size: for int and narrower, worked out in 64 bits and held to +-INT_MAX.
    static T Add(T a, T b)
    {
        if constexpr (std::is_integral_v<T> && sizeof(T) <= sizeof(int))
            return (T)SaturateCoord((long long)a + (long long)b);
        else
            return a + b;
    }
    static T Sub(T a, T b)
    {
        if constexpr (std::is_integral_v<T> && sizeof(T) <= sizeof(int))
            return (T)SaturateCoord((long long)a - (long long)b);
        else
            return a - b;
    }
};

using TRctI = TRct<int>;
using TRctD = TRct<double>;
