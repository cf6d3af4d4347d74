#pragma once
// Point {x, y} over int (database units) or double.
#include <climits>
#include <cmath>
#include <type_traits>

// Rounds to the nearest integer, halves away from zero; saturates at the int range (NaN
// gives 0).
inline int RoundHalfAway(double v)
{
    if (!(v == v))
        return 0;
    double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    if (r >= (double)INT_MAX)
        return INT_MAX;
    if (r <= (double)INT_MIN)
        return INT_MIN;
    return (int)r;
}

// Truncates toward zero; saturates at the int range (NaN gives 0).
inline int TruncToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= (double)INT_MAX)
        return INT_MAX;
    if (v <= (double)INT_MIN)
        return INT_MIN;
    return (int)v;
}

// A sum of coordinates and sizes worked out in 64 bits, held to the coordinate range
// (+-INT_MAX, so that its negation is a coordinate too).
inline int SaturateCoord(long long v)
{
    return v > (long long)INT_MAX ? INT_MAX : v < -(long long)INT_MAX ? -INT_MAX : (int)v;
}

// Converts a double to a coordinate type: rounded for int, as is for double.
template <class T>
inline T CoordFromDouble(double v)
{
    if constexpr (std::is_integral_v<T>)
        return (T)RoundHalfAway(v);
    else
        return (T)v;
}

template <class T>
struct TPt {
    T x{};
    T y{};

    constexpr TPt() = default;
    constexpr TPt(T ax, T ay) : x(ax), y(ay) {}
    template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>>
    explicit TPt(const TPt<U>& o) : x(CoordFromDouble<T>((double)o.x)), y(CoordFromDouble<T>((double)o.y))
    {}

    void Set(T ax, T ay)
    {
        x = ax;
        y = ay;
    }
    constexpr bool operator==(const TPt& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const TPt& o) const { return !(*this == o); }
    constexpr TPt operator+(const TPt& o) const { return TPt(x + o.x, y + o.y); }
    constexpr TPt operator-(const TPt& o) const { return TPt(x - o.x, y - o.y); }
    constexpr TPt operator-() const { return TPt(-x, -y); }
    TPt& operator+=(const TPt& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    TPt& operator-=(const TPt& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    void Offset(T dx, T dy)
    {
        x += dx;
        y += dy;
    }

    // Rotates about the origin by an angle in thousandths of a degree, counter-clockwise.
    // 0 and 360000 leave the point; 90000 and -270000 give (-y, x); 180000 and -180000
    // give (-x, -y); 270000 and -90000 give (y, -x); any other angle uses sine and cosine
    // and, for integer points, truncates each result.
    void Rotate(int angle)
    {
        switch (angle) {
        case 0:
        case 360000:
            return;
        case 90000:
        case -270000:
            Set(-y, x);
            return;
        case 180000:
        case -180000:
            Set(-x, -y);
            return;
        case 270000:
        case -90000:
            Set(y, -x);
            return;
        default:
            break;
        }
        double t = angle * 3.14159265358979323846 / 180000.0;
        double c = std::cos(t), s = std::sin(t);
        double rx = (double)x * c - (double)y * s;
        double ry = (double)y * c + (double)x * s;
        if constexpr (std::is_integral_v<T>) {
            x = (T)TruncToInt(rx);
            y = (T)TruncToInt(ry);
        } else {
            x = (T)rx;
            y = (T)ry;
        }
    }
};

using TPtI = TPt<int>;
using TPtD = TPt<double>;
