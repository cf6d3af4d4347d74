// Drawn pads matched by their image: the items of one net inside a pattern-sized window are drawn
// into a one-bit picture and compared with the pattern's; 98 % of the pixels must agree. Finds
// pads painted with other strokes than the example. Nets come from the netlist on copper, from a
// netlist of the layer alone elsewhere.
#pragma once

#include <cstdint>
#include <vector>

#include "fab/DrawToFlash.h"
#include "fab/drawn/DrawnPadImage.h"

struct tagDPC;

class CDpConvert : public CDrawToFlash {
public:
    // From the settings: the layer converted is the first ticked in the global select filter.
    CDpConvert(CLayerTable& design, const tagDPC& settings);
    ~CDpConvert() override;

    // One item, or items forming one polygon; else a warning and false.
    bool CheckSingleShape();
    // The bitmap passes: rotation 0, then 1-3 with replace rotated. True when any found a match.
    virtual bool FindPads();
    // One undo frame "Drawn Pad Conversion" around the engine's replacement.
    int ReplaceMatches() override;

    int Resolution() const { return m_resolution; }
    const tagDRAWNPADSIZE& ImageSize() const { return m_size; }
    int64_t AllowedDifference() const { return m_allowed; }
    bool IncludeIsolated() const { return m_includeIsolated != 0; }

protected:
    virtual bool MatchByBitmap(const char* caption);

private:
    // False with a message when the pictures cannot be had: too large for the band memory, no
    // drawing, or no memory.
    bool SetUpImages();
    void ReleaseImages();
    void RenderPattern();
    bool RenderGroup(const std::vector<const CDbItem*>& group, const TRct<int>& window);
    void CollectCandidates();

    int m_resolution = 1000;
    double m_ratio = 0.98;
    int m_includeIsolated = 0;
    CLayer* m_patternLayer = nullptr;
    tagDRAWNPADSIZE m_size;
    int64_t m_allowed = 0;
    tagDRAWNPADIMAGE m_patternImage;
    tagDRAWNPADIMAGE m_candidateImage;
    bool m_imagesReady = false;
    bool m_trueSizeWas = false;
};

// Layer flag: the layer's nets were built for a drawn-pad conversion and go when the command ends.
inline constexpr uint32_t kLayerTemporaryNets = 0x40000000u;

// The conversion of Convert Drawn Pads with "Use net connectivity" on the environment's settings;
// the number of matches.
int RunNetDrawnPadConversion(CLayerTable& design);

// Every layer flagged as carrying temporary nets loses them: item nets cleared, flag and net id 0.
void ClearTemporaryNets(CLayerTable& design);
