// The FIRE9000 (AutoPlot) header: format parameters and aperture definitions that the file wraps in
// G04 comment blocks. When a layer's format has the FIRE9000 dialect and a comment block begins
// with G4% or G04%, the reader hands the rest of the block to ReadFire9000Header. Two sections:
//   PAR. ... EOP   KEY=VALUE pairs separated by ';' (mode, units, zeros, digits, polarity, film
//                  size, the next layer of a composite, the polygon D-code lists);
//   APR[,div] ... EOA   apertures A<n>, each followed by primitives (CIR, REC, SQR, DIA, LNE, REL,
//                  ARC, REA, POL) in 1/div inch (div 1,000 unless given).
// A section may be spread over several comment blocks: fragments collect until one ends with '.'.
// One object per outermost read holds the state across the comment blocks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "apertures/Graphic.h"

class CLayer;
struct tagFILEFORMAT;

// Longest header text collected before its closing full stop.
constexpr std::size_t kMaxFire9000Header = 1 << 20;
// Entries of each polygon D-code list, and points of a POL primitive.
constexpr std::size_t kMaxFire9000PolygonDcodes = 50;
constexpr std::size_t kMaxFire9000PolygonPoints = 250;

class CFire9000Header {
public:
    CFire9000Header();

    // -2 for an empty fragment, -1 while the section goes on in a later fragment, 0 after a section
    // was opened, otherwise the errors found (0 or 1). The format is the layer's own descriptor
    // (mode, units, zeros, digits); the layer gets its polarity, the NEXT layer and its aperture
    // list the apertures. With preview, NEXT changes no layers.
    int ReadFire9000Header(CLayer& layer, tagFILEFORMAT& format, std::string_view fragment, bool preview);

    // A D-code of the exposed-polygon list (filled polygons) or the inverse-polygon list (clear).
    bool IsExposedPolygonDCode(int dcode) const;
    bool IsInversePolygonDCode(int dcode) const;

    // Section state: -1 none, 100 parameters, 200 apertures.
    int Section() const { return m_section; }
    double Divisor() const { return m_divisor; }

private:
    void ReadParameters(CLayer& layer, tagFILEFORMAT& format, bool preview, int& errors);
    void ReadApertures(CLayer& layer, int& errors);
    void AddPrimitive(std::string_view token);
    void DefineFire9000Aperture(CLayer& layer);
    void SetNextLayer(CLayer& layer, std::string value);
    int Db(long long value) const;

    std::string m_buffer;
    int m_section = -1;
    bool m_parSeen = false;
    double m_divisor = 1000;
    int m_aperture = -1;
    CGraphic m_graphic;
    int m_primitives = 0;
    int m_subtype = -1;
    std::vector<int> m_exposed;
    std::vector<int> m_inverse;
};
