#pragma once
// What a keyword that stands for an interactive pick needs of the select filter above the macro
// language: the filter set up and shown on its bar as the pick's command shows it, so that the
// keyword takes the items the command would. The shell installs the provider; without one the
// filter is left as it is and the keyword chooses its layers itself.

class CLayer;

// The picks whose filter a keyword sets up.
enum class MacroPickFilter {
    FootprintIdentification,  // FOOTPRINTID: flashes of one layer, taken by windows
};

class IMacroSelectFilter {
public:
    virtual ~IMacroSelectFilter();
    // The current select filter set up for the pick and the filter bar refreshed; the one layer the
    // filter shows, or null when it shows none.
    virtual CLayer* SetUpFilter(MacroPickFilter pick) = 0;
};

// Null uninstalls.
void SetMacroSelectFilter(IMacroSelectFilter* port);
// The installed provider, or null.
IMacroSelectFilter* MacroSelectFilter();
