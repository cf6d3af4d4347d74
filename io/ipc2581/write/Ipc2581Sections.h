#pragma once
// The section writers of an IPC-2581 document, in the order the document frame and the step
// writer call them. Each writes through the context's XML writer and reads the current step.
#include "io/ipc2581/write/Ipc2581Context.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CAperture;
class CLayer;
class CLayerSet;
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
// Every Step of the list, with its content; one Step.
void WriteSteps(CIpc2581Context& cx);
void WriteStep(CIpc2581Context& cx, std::size_t index);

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
// The name of the current design's layer of the layer's number (through the block stack when
// mapped; "invalid_layer" for a number the design lacks), "L%d" when it has none.
std::string LayerName(const CIpc2581Context& cx, const CLayer* layer, bool mapped = false);
// "NEGATIVE" for a Plane Neg layer, else "POSITIVE".
const char* LayerPolarityName(const CLayer* layer);
// The first V-cut requirement set of that "^VCUT" text in the namespace, -1 for none.
int FindVCutRequirement(const CIpc2581Context& cx, STRID value, const std::string& nameSpace);
// The smallest and the largest layer number of a set, -1 for an empty one.
int LowestLayerNumber(const CLayerSet& set);
int HighestLayerNumber(const CLayerSet& set);

// The V-cut values of a "^VCUT" text ("%d %lf %lf" and six hexadecimal numbers); the fields
// from the first one that does not read keep their defaults. Only the first 256 bytes are read.
struct CVCutValues {
    int angle = 30000;
    double anglePlus = 1.0;
    double angleMinus = 1.0;
    int web = 20320;
    int webPlus = 5080;
    int webMinus = 5080;
    int offset = 0;
    int offsetPlus = 5080;
    int offsetMinus = 5080;
};
CVCutValues ParseVCutText(std::string_view text);
// The design's own "Bom_name" property, "" without one.
std::string DesignBomName(const CLayerTable& design);

// The aperture goes into the standard dictionary.
bool IsStandardPrimitive(const CAperture& aperture);
// A thermal that a standard Thermal primitive expresses: "ROUND", "SQUARE", "OCTAGON" or
// "HEXAGON"; null for any other aperture.
const char* ThermalShapeName(const CAperture& aperture);
// One standard entry; throws for a shape code outside 0-14.
void WriteStandardPrimitive(CIpc2581Context& cx, CAperture& aperture, int dcode);

// "StandardPrimitiveRef" or "UserPrimitiveRef" with the D-code's identifier.
void WritePrimitiveRef(CIpc2581Context& cx, int dcode);
