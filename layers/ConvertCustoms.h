#pragma once
// Custom D-codes of the current design made into the standard apertures they draw.

// The customs used on the layer (-1: none, or an invalid layer), else those of used D-codes when
// usedOnly, else every custom definition; tolerance in percent. The number of D-codes replaced.
int ConvertCustomDCodes(double tolerance, int layer, bool usedOnly);
