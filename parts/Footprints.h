// The design's footprint library as the part drawing reads it: for each footprint its pins
// (name, place, pad size, mount type), outline, centroid, insertion point, reference-designator
// place, the assembly and silkscreen drawings, and its devices (number, name, colour). Read from
// the library's section of the design file ("$FootPrintLibrary"); the section itself stays with
// the design file as it was read, so reading here never changes what is saved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "core/Transform.h"

// A polygon's corners in footprint coordinates (arcs taken through their corners).
using FootprintPolygon = std::vector<TPt<int>>;

struct tagFOOTPRINTPIN {
    std::string name;
    TPt<int> location;  // without the pad's own placement
    CTransform transform;  // the pad's placement relative to the location
    int width = 0, height = 0;  // the pad's size; 0: no pad
    int mountType = 0;  // 0 not known, 1 through, 2 blind, 3 surface
    // The location with the pad's own offset.
    TPt<int> Placed() const { return TPt<int>(location.x + transform.GetX(), location.y + transform.GetY()); }
};

struct tagFOOTPRINTMARKING {
    int usage = 0;  // 0 NONE ... 6 PIN_ONE
    TPt<int> location;
    CTransform transform;
    FootprintPolygon outline;  // empty for a marking drawn by an aperture
};

struct tagFOOTPRINTDRAWING {
    std::vector<FootprintPolygon> outlines;
    std::vector<tagFOOTPRINTMARKING> markings;
};

struct tagFOOTPRINTDEVICE {
    uint32_t id = 0xFFFFFFFFu;
    std::string name;
    int colour = -1;  // -1: none read
};

struct tagFOOTPRINT {
    uint32_t id = 0;
    std::string name;
    TPt<int> centroid, insertion, refDesLocation;
    FootprintPolygon outline;
    std::vector<tagFOOTPRINTPIN> pins;
    tagFOOTPRINTDRAWING assembly, silkscreen;
    std::vector<tagFOOTPRINTDEVICE> devices;
    // The largest and smallest width or height of the pins' pads (0 without pads).
    int LargestPadSize() const;
    int SmallestPadSize() const;
    // 1 through-hole pins only, 2 mixed, 0 no through-hole pin.
    int MountType() const;
};

class CFootprintLibrary {
public:
    // Limits on what a section may hold; more is refused.
    static constexpr size_t kMaxFootprints = 100000;
    static constexpr size_t kMaxPins = 100000;
    static constexpr size_t kMaxCorners = 1000000;
    static constexpr size_t kMaxLine = 1023;

    // Reads the section (from its "$FootPrintLibrary" line, or from the line after it); false when
    // it is not well formed: the footprints read before the fault are kept.
    bool Read(std::string_view text);

    const std::vector<tagFOOTPRINT>& Footprints() const { return m_footprints; }
    const tagFOOTPRINT* FindFootprint(uint32_t id) const;
    // The device with that number and its footprint (null when none).
    const tagFOOTPRINTDEVICE* FindDevice(uint32_t id, const tagFOOTPRINT** footprint) const;

private:
    void Index();

    std::vector<tagFOOTPRINT> m_footprints;
    // Places by id, the first of an id taken: a design of a part per footprint holds 10^5 of them,
    // and every part looks its device up.
    std::unordered_map<uint32_t, size_t> m_footprintAt;
    std::unordered_map<uint32_t, std::pair<size_t, size_t>> m_deviceAt;
};
