// Silkscreen and part-information layers drawn from the placed parts: per board side the part
// outlines with reference designators and pin-1 markers, or the outlines with up to three lines of
// text (reference designator, device name, part number). The macro language fills the settings
// and runs the generation.
#pragma once

#include <cstdint>
#include <string>

class CLayerTable;

struct tagGENSILKFROMPARTS {
    bool top = true;
    bool bottom = true;
    bool centreRefDes = true;
    bool mirrorBottomRefDes = true;
    bool mirrorNow = false;  // set only while the bottom side is generated with mirroring on
    bool pin1Markers = true;
    int outlineThickness = -1;  // database units; -1: not given
    int refDesHeight = -1;
    int refDesWidth = -1;
    int refDesThickness = -1;
};

struct tagGENPARTINFOLAYER {
    bool top = true;
    bool bottom = true;
    bool centreText = true;
    bool mirrorBottomText = true;
    bool mirrorNow = false;
    bool refDes = true;
    bool deviceName = true;
    bool partNumber = true;
    std::string topLayerName;
    std::string bottomLayerName;
    int topLayerNumber = -1;  // zero-based index into the design; -1: none given, a free layer
    int bottomLayerNumber = -1;
    uint32_t topLayerId = 0;  // the destinations once resolved, by layer id (0: none yet)
    uint32_t bottomLayerId = 0;
    int outlineThickness = 10000;
};

// The process-wide records, reset by their macro keywords.
tagGENSILKFROMPARTS& SilkFromPartsSettings();
tagGENPARTINFOLAYER& PartInfoSettings();

// The first failure's message in "message"; true when the settings can run.
bool ValidateSilkFromParts(const tagGENSILKFROMPARTS& s, std::string& message);
bool ValidatePartInfo(const tagGENPARTINFOLAYER& s, const CLayerTable& design, std::string& message);

// The size of a part's information text: n lines, the longest L characters, the part's rotation
// (thousandths of a degree) and, when the part's footprint has an outline, its width and height.
struct tagPARTINFOTEXT {
    int height = 25400;
    int width = 20320;
    int rotation = 0;
    int strokeDiameter = 0;  // 0: a hidden zero-size round
};
tagPARTINFOTEXT PartInfoTextSize(int lines, int longest, int partRotation, bool hasOutline, int outlineWidth,
                                 int outlineHeight);

// The generations: false when the settings fail their check or no destination layer can be had
// (a side already generated stays).
bool GenerateSilkFromParts(CLayerTable& design, tagGENSILKFROMPARTS& s);
bool GeneratePartInfo(CLayerTable& design, tagGENPARTINFOLAYER& s);
