// Which drill sits at a place: lookups over the drill data of the NC layers for the checks, the
// netlist and the writers; the clean-up of duplicate drills; and the association of plated drills
// with the flashes on them (the "DRILLID" property, alive only for one data-information run).
#pragma once

#include <cstdint>

#include "nc/DrillData.h"

class CAnalysisPass;
class CDbItem;
class CLayerTable;

// The drill item of a record of the entry (null for synthesized hits or a gone item).
CDbItem* DrillRecordItem(const CLayerTable* table, const tagDRILLDATAENTRY& entry, const tagDRILLREC& rec);

// Lookups over one entry.
class CDrillLayerData {
public:
    CDrillLayerData(const CLayerTable* table, tagDRILLDATAENTRY& entry) : m_table(table), m_entry(entry) {}

    // The drill at the position (the drill match tolerance on both axes), or null.
    const tagDRILLREC* FindRecord(const TPt<int>& p) const;
    const tagDRILLREC* FindItemDrill(const CDbItem* ncItem) const;
    // The plated drill a flash sits on (D-code 0; non-plated hits carry 1): the one at its centre
    // when that is plated and the flash
    // overlaps it (no further search); else the first drill of D-code 0 found by the cell search
    // whose extents meet the flash's and which the flash overlaps.
    const tagDRILLREC* FindPadDrill(CDbItem* flash);
    // A through entry spans every layer; another one the layers of its drill layer sets.
    bool SpansLayer(int layer) const;
    // Of neighbours in x order, a drill lying wholly inside the next kept one (or the later of two
    // equal concentric ones) is dropped; the number dropped.
    int RemoveDuplicateDrills();

private:
    void EnsureCells();
    const CLayerTable* m_table;
    tagDRILLDATAENTRY& m_entry;
};

// The first drill found at the position among the entries whose kind (1 through, 0 other) is the
// one given (-1: every entry), in entry order.
const tagDRILLREC* FindDrillRecord(CDrillData& data, const TPt<int>& p, int kind);
const tagDRILLREC* FindItemDrill(CDrillData& data, const CDbItem* ncItem, int kind);
// A drill joining the layers of two items at exactly the same position: a through entry's drill,
// or one of an entry with a drill layer set listing both layers.
bool FindDrillSpanning(CDrillData& data, const CDbItem* a, const CDbItem* b, const tagDRILLREC** out);
// The drill of the first entry spanning the flash's layer that finds one.
const tagDRILLREC* FindPadDrill(CDrillData& data, CDbItem* flash);
// Every entry's duplicates dropped; the number dropped.
int RemoveDuplicateDrills(CDrillData& data);

// Each flash of the pass's non-empty copper layers that sits on a drill gets "DRILLID" (the
// drill item's $$UID); flashes on none lose it.
void AssociatePTHDrills(CAnalysisPass& pass);
// Every flash of the non-empty copper layers loses "DRILLID".
void RemovePTHDrillIds(CLayerTable* table);
// The $$UID a flash was associated with, 0 when none.
uint32_t GetPadDrillId(const CDbItem* flash);
