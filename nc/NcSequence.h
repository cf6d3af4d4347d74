// Sequence numbers of an NC layer, for stepping through its drill and rout order: the NC items on
// the layer and the instances whose block holds items of the layer, each with its 32-bit
// sequence number.
#pragma once

class CDbItem;
class CLayer;

// The lowest number; INT_MAX when the layer has none.
int FirstSequenceNumber(CLayer& layer);
// The highest; INT_MIN when none.
int LastSequenceNumber(CLayer& layer);
// The smallest number above `number`; `number` itself when there is none.
int NextSequenceNumber(CLayer& layer, int number);
// The largest number below `number`; `number` itself when there is none.
int PreviousSequenceNumber(CLayer& layer, int number);
// The first NC item with the number, else the first instance with it, else null.
CDbItem* FindBySequenceNumber(CLayer& layer, int number);
