// Transcode, Polarity and Bring To Front: Gerber items get a new D-code, become dark or clear,
// or move to the end of their layer's drawing order, without moving.
#pragma once

#include <string>
#include <vector>

#include "core/TRct.h"

class CDbItem;
class CLayer;
class CLayerTable;

constexpr int kCmdEditTranscode = 1440;
constexpr int kCmdEditPolarity = 1420;

// The session's Transcode and Polarity values.
struct tagTRANSCODESTATE {
    int newDcode = 10;
    bool noPrompt = false;  // "Don't prompt after each selection"
    int polarity = 0;  // 0 dark, 128 clear
};
tagTRANSCODESTATE& TranscodeState();

// The "Transcode" dialog's model (resource 5395).
class CTranscodeDialog {
public:
    // The stored D-code, or the design's first user D-code (10 when it has none) when the stored
    // one is not defined.
    void Open();
    // The edit left: a number that is no defined user D-code is refused ("Invalid D-Code: %d") and
    // both controls show the stored values again.
    bool LeaveEdit();
    // OK: false after "Invalid D-Code: %d" for a number that is no defined user D-code (10-9999).
    bool Accept();
    std::string dcodeText;
    bool noPrompt = false;
};

// The "Polarity" dialog's model (resource 5290).
class CPolarityDialog {
public:
    void Open();
    void Accept();
    bool clear = false;
};

// The items that take a D-code (flash, draw, arc, polygon, text).
bool TakesTranscode(const CDbItem& item);
// The list in one frame with the caption: every Gerber item gets the new D-code. The number
// changed; `area` gets the union of the items' extents before and after.
int TranscodeList(CLayerTable& design, const std::vector<CDbItem*>& items, const char* caption, TRct<int>* area);
// Every Gerber select-group item of the layers that are not NC layers in one frame "Transcode Group".
int TranscodeGroup(CLayerTable& design);
// The list dark (0) or clear (128) in one frame with the caption; the number changed.
int ApplyPolarity(CLayerTable& design, const std::vector<CDbItem*>& items, int polarity, const char* caption);
// The item appended anew and the old one deleted, in one frame "Bring Item To Front".
bool BringItemToFront(CLayer& layer, CDbItem& item);
