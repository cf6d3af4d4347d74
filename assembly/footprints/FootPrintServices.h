// Queries of the footprint library that live outside the model classes: a pad's user pin data.
// The lookups, pin accessors and measures themselves are members of CFootPrintLibrary,
// CFootPrint and CDevice.
#pragma once

#include <string>

class CDbItem;

// The pin reference a CAD import left on a pad: "PinRef" (designator:pin;rest), else a string
// "$$UD" (designator:pin). True when designator and pin are both there; otherwise false with all
// three empty. A field longer than 255 characters refuses the text.
bool GetUserPinData(const CDbItem& item, std::string& designator, std::string& pin, std::string& rest);
