// Composite To Layer run from a record (a macro's, or the command's own): the checks, the command
// recorded while recording is on, then the conversion.
#pragma once

class CLayerTable;
struct tagCOMPO2LYRPARAMS;

// Layers 0-based, method 1-4. False when the source is no layer, no destination can be had or
// the conversion failed.
bool RunCompositeToLayerRecord(CLayerTable& design, tagCOMPO2LYRPARAMS& record);
