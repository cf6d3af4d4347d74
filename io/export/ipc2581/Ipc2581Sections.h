#pragma once
// The section writers of an IPC-2581 document, in the order the document frame and the step
// writer call them. Each writes through the context's XML writer and reads the current step.
#include "io/export/ipc2581/Ipc2581Context.h"

#include <string>
#include <vector>

class CLayer;
class CLayerTable;
class CPanelBlock;

// Before the file is opened: throws COffspringExportException for drill layer sets that cannot
// be written.
void CheckDrillLayerSets(CIpc2581Context& cx);

// Content's dictionaries, for the current step.
void WriteStandardDictionary(CIpc2581Context& cx);
void WriteUserDictionary(CIpc2581Context& cx);

// Top-level sections after Content.
void WriteLogisticHeader(CIpc2581Context& cx);
void WriteHistoryRecord(CIpc2581Context& cx);
void WriteBomSection(CIpc2581Context& cx);
// Ecad: CadHeader, CadData with its layers, stackup and every Step.
void WriteEcad(CIpc2581Context& cx);
// Every Step of the list, with its content.
void WriteSteps(CIpc2581Context& cx);

// Step content, for the current step, in this order.
void WritePadStackDefs(CIpc2581Context& cx);
// Packages, components and logical nets.
void WriteAssembly(CIpc2581Context& cx);
void WritePhyNetGroup(CIpc2581Context& cx);
void WriteLayerFeatures(CIpc2581Context& cx, CLayer* layer);

// --- step list and layers
// The design's profile layer gets scratch mark 1 ("PanelProfile" with panel instances, else
// "BoardProfile", the first non-empty border layer of that name).
void MarkProfileLayer(CIpc2581Context& cx);
// The first "NS%d" no step uses.
std::string NextNamespace(const CIpc2581Context& cx);
// A step of the block's name already maps every layer of the block's design as the blocks of
// the walk (innermost last) do.
bool IsRepeatedPanelStep(const CIpc2581Context& cx, const std::vector<CPanelBlock*>& walk, CPanelBlock* block);
bool IsProfileLayer(const CLayer* layer);
// By the layer's type or function and the optional sections.
bool IsLayerExported(const CIpc2581Context& cx, const CLayer* layer);
// The layer's number in the outermost design through the block stack; -1 when a map lacks it.
int MappedLayerNumber(const CIpc2581Context& cx, const CLayer* layer);
// The Layer element's name of a layer, and its polarity.
std::string LayerName(const CIpc2581Context& cx, const CLayer* layer);
const char* LayerPolarityName(const CLayer* layer);
// The design's own "Bom_name" property, "" without one.
std::string DesignBomName(const CLayerTable& design);

// "StandardPrimitiveRef" or "UserPrimitiveRef" with the D-code's identifier.
void WritePrimitiveRef(CIpc2581Context& cx, int dcode);
