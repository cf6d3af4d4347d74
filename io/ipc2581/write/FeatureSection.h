#pragma once
// The LayerFeature of one layer: its items as features, grouped into Sets that share colour, net,
// polarity, set attributes, tool reference, pad usage, V-cut requirement set and geometry.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "io/ipc2581/write/Ipc2581Sections.h"
#include "model/MillRout.h"

class CDbItem;
class CPropertyList;

// Pad-usage value: the usage code in the low byte; plated and test-point bits.
constexpr int kPadUsagePlated = 0x100;
constexpr int kPadUsageTestPoint = 0x200;

// What makes one Set differ from the next.
struct CFeatureSetKey {
    int colour = 0;  // RGB: red in the low byte
    std::string net;
    bool dark = true;
    std::string toolIdRef;
    int padUsage = 0;
    int vcutIndex = -1;
    STRID geometry = 0;
};

// A new LayerFeature's open-set state: no Color written yet, polarity dark, no tool.
void ResetFeatureSets(CIpc2581Context& context);
// Makes sure a Set of this key and these "daz" properties is open (the context's open set).
void BeginFeatureSet(CIpc2581Context& context, const CFeatureSetKey& key, const CPropertyList* props);
// Ends the open Set; true when one was open.
bool EndFeatureSet(CIpc2581Context& context);

void WriteLineFeature(CIpc2581Context& context, const TPt<int>& start, const TPt<int>& end, int width, int shapeCode);
void WriteArcFeature(CIpc2581Context& context, const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre,
                     bool clockwise, int width, int shapeCode);

// The pad element of a flash: Pad, LocalFiducial or GlobalFiducial, with its PinRef.
void WritePadFeature(CIpc2581Context& context, CDbItem& flash, int padUsage);
// The usage code of a flash: 11 for a part fiducial, 12 for a board fiducial, else 0.
int FlashPadUsage(const CDbItem& flash);

// Mill paths: their moves as Features (one per sub-path), a closed single path as an Outline
// with a Polygon, else Polylines, each with the tool's LineDesc.
bool IsClosedSinglePath(const std::vector<tagMILLMOVE>& moves);
void WriteMillPathFeatures(CIpc2581Context& context, const std::vector<tagMILLMOVE>& moves, int toolDiameter);
// The number of Features a mill path or mill circle writes.
int MillPathFeatureCount(const CDbItem& item);

// Writers that replace the built-in ones of texts (strokes) and mill paths (their compensated
// path), called inside the layer's Sets. Polled between items: checkAbort, which throws.
struct CIpc2581ItemWriters {
    std::function<void(CIpc2581Context&, CDbItem&, const CLayer&)> text;
    std::function<void(CIpc2581Context&, CDbItem&, const CLayer&)> millPath;
    std::function<void()> checkAbort;
};

// The whole LayerFeature of one layer; nothing for a layer without items of the exported kinds.
// A text that cannot be stroked is left out with a log line.
void WriteLayerFeatures(CIpc2581Context& context, CLayer& layer, const CIpc2581ItemWriters& writers);
