// External nets from imported data: the nets of a CAD database converted to external nets, the
// IPC-2581 physical-net section, and the mapping of an imported file's layers onto the design's.
#pragma once

#include <string_view>
#include <unordered_map>

#include "netlist/external/ExternalNetData.h"

class CExternalNets;
class CExternalNetPt;
class CLayer;
class CLayerTable;

// The design layer an imported layer stands for: Top and Bottom by type, inner and plane layers
// by name without case, else by rank among the layers of their type; null for other types.
CLayer* FindDesignLayerForImportLayer(const CLayerTable& design, const CLayer& imported);

// The mapping of one conversion: each imported layer is looked up (and, without a counterpart,
// reported) once.
class CImportLayerMap {
public:
    explicit CImportLayerMap(const CLayerTable& design) : m_design(design) {}
    CLayer* Map(const CLayer& imported);

private:
    const CLayerTable& m_design;
    std::unordered_map<const CLayer*, CLayer*> m_cache;
};

// The nets of the table (the design's, or an imported file's before it is merged; null: the
// design's) as the design's new external nets, written onto a new External Net layer. True when
// done, also when the table has no nets (the design's external nets then stay).
bool ConvertInternalNetsToExternal(CLayerTable* table);

// One P line of the physical-net section into the point (added to the nets' last net first).
bool ReadPhyNetPoint(CExternalNetPt& pt, CExternalNets& nets, const CLayerTable& table, std::string_view line);
// The body of one physical-net section ("N" net lines, "P" point lines) up to "$End"; the
// number of nets it added.
int ReadPhyNetSection(CExternalNets& nets, const CLayerTable& table, const ExNetLineSource& next);
