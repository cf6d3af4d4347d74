// The links of embedded passives: a resistor element on a passive layer (type "Passive Sub" or
// "Passive Add") and its two termination bars on the copper layer that the passive layer's link
// names. Both carry item flag 0x400000; the element names its bars by unique id and store index
// ("EPTBar1UId", "EPTBar1Idx", "EPTBar2UId", "EPTBar2Idx") and its designator ("EPRefDes"), each
// bar names the passive layer ("EPPassiveLyrId") and its element ("EPResistorUId"). Every change
// replaces the item with a changed copy through its layer's update.
#pragma once

#include <string>

class CDbItem;
class CLayerTable;

// Where an element with no designator of its own gets the next free one (the embedded-passive
// tools). Without it the element keeps none.
class IPassiveDesignators {
public:
    virtual ~IPassiveDesignators();
    virtual std::string NextFreeDesignator(CLayerTable* design) = 0;
};

class CNullPassiveDesignators : public IPassiveDesignators {
public:
    std::string NextFreeDesignator(CLayerTable*) override { return {}; }
};

IPassiveDesignators& PassiveDesignators();
// Installs them; null uninstalls. The caller keeps ownership.
void SetPassiveDesignators(IPassiveDesignators* designators);

// Links the element (on a passive layer) with two bars on its copper layer; nothing happens
// (false) unless both bars lie on that layer. An empty designator keeps the element's own.
bool LinkResistor(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, const std::string& refDes);
// The element of a linked bar, when it is a flash; null otherwise.
CDbItem* GetResistorOfBar(const CDbItem* bar);
// A bar of a linked element, by its unique id; a stale index hint is rewritten. Null when gone.
CDbItem* GetBar(CDbItem* resistor, const char* uidName, const char* idxName);
// A bar's element, or both of an element's bars, are there.
bool PassiveLinksExist(CDbItem* item);
// The element without its four bar properties.
void ClearBarLinks(CDbItem* resistor);
// The bar without its link and flag.
void ClearResistorLink(CDbItem* bar);
// The element without its designator, bar properties and flag.
void ClearResistor(CDbItem* resistor);
// Undoes the links an edited item takes part in: of an element, its bars' links and its bar
// properties; of a bar, those of its element (or, without one, its own link). The item form
// clears an element given directly completely (ClearResistor).
void UnlinkPassive(CDbItem* item);
void UnlinkPassiveItem(CDbItem* item);

// The electrical width and length of a resistor flash between two bars, in database units; -1
// unless the resistor and both bars have apertures and the bars share one square or rectangular
// aperture. Rectangles at quarter turns with the bars on one horizontal or vertical line are
// measured from their sizes; otherwise through the polygons: the width of the resistor clipped to
// the band between the bar centres (as wide as the first bar across their line) along the bars'
// perpendicular bisector, the length as the resistor's extent along the bar line ("Passive Add":
// the gap between the bars).
double GetPassiveWidth(const CDbItem* resistor, const CDbItem* bar1, const CDbItem* bar2);
double GetPassiveLength(const CDbItem* resistor, const CDbItem* bar1, const CDbItem* bar2);
// Length / width x the passive layer's sheet value (0 without the layer's link record): 0 for an
// item that is not a linked element on a passive layer, -1 when a bar is gone or the width or
// length cannot be measured.
double GetResistance(CDbItem* resistor);
// The resistance as "%.2lf", or "Uncomputable" when it cannot be measured.
std::string GetResistanceText(CDbItem* resistor);
