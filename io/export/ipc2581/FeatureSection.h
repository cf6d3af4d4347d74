#pragma once
// The LayerFeature of one layer: its items as features, grouped into Sets that share colour, net,
// polarity, set attributes, tool reference, pad usage, specification and geometry.
#include <cstdint>
#include <string>
#include <vector>

#include "io/export/ipc2581/SectionContext.h"

class CDbItem;
class CPropertyList;
class CUserProp;

// Pad-usage value: the usage code in the low byte; plated and test-point bits.
constexpr int kPadUsagePlated = 0x100;
constexpr int kPadUsageTestPoint = 0x200;

// "NONE" ... "TESTPOINT" for 0-15, "OTHER" else.
const char* PadUsageName(int code);
// At B1 the name; at the others only 0, 1, 2, 3, 4 and 6 keep theirs, the rest "NONE".
const char* PadUsageText(int code, int revision);
// "SQUARE" for square and rectangle shape codes, else "ROUND".
const char* DrillShapeName(int shapeCode);

// What makes one Set differ from the next.
struct CFeatureSetKey {
    std::uint32_t colour = 0;  // RGB: red in the low byte
    std::string net;
    bool dark = true;
    std::string toolIdRef;
    int padUsage = 0;
    int specIndex = -1;
    STRID geometry = 0;
};

class CFeatureSetWriter {
public:
    explicit CFeatureSetWriter(CIpc2581Context& context) : m_c(context) {}

    // A new LayerFeature: no Color written yet, polarity dark, no tool.
    void BeginLayer();
    // Ends the open Set; true when one was open.
    bool EndLayer();
    // Makes sure a Set of this key and these "daz" properties is open.
    void Begin(const CFeatureSetKey& key, const CPropertyList* props);
    // The name of a specification index; the frame's V-cut names.
    std::function<std::string(int)> specName;

private:
    bool SameAttributes(const CPropertyList* props) const;
    void TakeAttributes(const CPropertyList* props);

    CIpc2581Context& m_c;
    bool m_open = false;
    bool m_colourWritten = false;
    std::uint32_t m_colour = 0;
    CFeatureSetKey m_key;
    // name and value texts of the held "daz" properties
    std::vector<std::pair<std::string, std::string>> m_attributes;
};

// The "daz" properties of a list as (name without "daz", value text).
std::vector<std::pair<std::string, std::string>> DazProperties(const CPropertyList* props);
void WriteNonstandardAttributes(CIpc2581Context& context, const std::vector<std::pair<std::string, std::string>>& list);

void WriteLineFeature(CIpc2581Context& context, const TPt<int>& start, const TPt<int>& end, int width, int shapeCode);
void WriteArcFeature(CIpc2581Context& context, const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre,
                     bool clockwise, int width, int shapeCode);

// The pad element of a flash: Pad, LocalFiducial or GlobalFiducial, with its PinRef.
void WritePadFeature(CIpc2581Context& context, CDbItem& flash, int padUsage);
// The usage code of a flash: 11 for a part fiducial, 12 for a board fiducial, else 0.
int FlashPadUsage(const CDbItem& flash);

// Writers of item kinds that the frame owns (polygons, text, mill paths): called inside the
// layer's Set logic.
struct CIpc2581ItemWriters {
    std::function<void(CFeatureSetWriter&, CDbItem&, const CLayer&)> polygon;
    std::function<void(CFeatureSetWriter&, CDbItem&, const CLayer&)> text;
    std::function<void(CFeatureSetWriter&, CDbItem&, const CLayer&)> millPath;
    std::function<void(CFeatureSetWriter&, CDbItem&, const CLayer&)> drilledHits;
    // Polled between items; throws to abort.
    std::function<void()> checkAbort;
};

// The whole LayerFeature of one layer; nothing for a layer without items of the exported kinds.
// An item kind with no writer is left out and counted in one log line.
void WriteLayerFeatures(CIpc2581Context& context, CLayer& layer, const CIpc2581ItemWriters& writers);
