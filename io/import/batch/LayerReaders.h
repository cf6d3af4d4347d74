// The readers the batch import and the pending import read one Gerber or NC file onto a layer
// with: the program's registered "Gerber Layer" and "NC Layer", or, in a program that registered
// none (one without the composition root, as the import's own tests), readers of their own.
#pragma once

class CLayer;
class CLayerTable;
class IFormatReader;

IFormatReader& GerberLayerReader();
IFormatReader& NcLayerReader();

// The layer's number in the design, as a read request names it; -1 when the design does not hold it.
int IndexOfLayer(const CLayerTable& design, const CLayer& layer);
