// The edit commands beside Delete: Rotate (1570), Scale (1580), Segment Arcs (2263), Transcode
// (1440), Scale D-Code (1430), Polarity (1420), Change Origin (1550), Add Array (1260), Delete Vertex (1645) and
// Delete Segment (1647): their starters, view handlers and ends, and the pop-up menu's picked-item
// operations (Rotate..., Transcode..., Bring To Front, Dark and Clear).
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

class CDbItem;

int StartRotate(std::intptr_t restart);
int StartScale(std::intptr_t restart);
int StartSegmentArcs(std::intptr_t restart);
int StartTranscode(std::intptr_t restart);
// Edit > D-Code > Scale (1430): "Scale D-Code", then the filter "Dcode Scale"; RunDCodeScale runs
// the mode chosen there (layer, select group, or windows), also from DCODESCALE's GO.
void ScaleDCodeCommand();
int RunDCodeScale(std::intptr_t restart);
// Edit > D-Code > Explode Customs (1410): "Explode Custom D-Codes", then the filter's customs expanded.
void ExplodeCustomsCommand();
int StartPolarity(std::intptr_t restart);
int StartDeleteVertex(std::intptr_t restart);
int StartDeleteSegment(std::intptr_t restart);
int StartChangeOrigin(std::intptr_t restart);
int StartAddArray(std::intptr_t restart);

// The pop-up menu's operations on the item under the cursor.
void RotatePickedItem(CDbItem& item);
void TranscodePickedItem(CDbItem& item);
void SetPickedItemPolarity(CDbItem& item, int polarity);
void BringPickedItemToFront(CDbItem& item);
// The navigator's "Rotate Design..." and its external-net node's "Rotate...".
void RotateDesignCommand();
void RotateExternalNetsCommand();

void RegisterEditCommands();
