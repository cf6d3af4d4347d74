// What the design's footprint library holds after the writer's text was read, in plain values:
// the writer's tests see the writer's own names for the model's classes.
#pragma once

#include <cstddef>
#include <string>

class CLayerTable;

struct tagLIBRARYSUMMARY {
    bool present = false;
    std::size_t footprints = 0;
    // Of the footprint asked for by number.
    bool found = false;
    std::string name;
    std::size_t pins = 0;
    bool firstPinHasHiddenPad = false;
    int firstPinMount = -1;
    int tolerance = 0;
    std::size_t devices = 0;
    int firstDevice = -1;
};

tagLIBRARYSUMMARY SummarizeLibrary(const CLayerTable& design, int footprint);
