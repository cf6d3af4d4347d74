#pragma once
// Start-up: the program fills its tables before any design exists (environment defaults, format
// descriptors, settings, the layer table, item kinds, stroke fonts, the working folder) and then
// builds the user menu. Subsystems that join later start through the start-up listener list.

#include <array>
#include <vector>

#include "core/TRct.h"

// The steps at which the start-up tells its listeners, in this order.
enum class StartStep {
    CommandRecords,  // default records of the netlist, dimension, hole-chart, stencil and drill-path settings
    LanguageTables,  // the macro language's tables, before the settings load
    DrawingTools,  // pens and brushes of the drawing, after the layer table exists
};

class IProgramStartListener {
public:
    virtual ~IProgramStartListener() = default;
    virtual void ProgramStarting(StartStep step) = 0;
};
// A listener is added once and told in the order added.
void AddProgramStartListener(IProgramStartListener* listener);
void RemoveProgramStartListener(IProgramStartListener* listener);

// Values the start-up sets for the rest of the run.
struct tagSTARTUPVALUES {
    std::array<int, 5> gridPresets{};  // database units
    int smallLength = 0;  // 0.016 inch
    TRct<int> viewWindow{0, 0, 0, 0};  // the default film box
    double degreesPerRadian = 0.0;
    int viewSectors = 0;  // "Display", "ShowViewSectors"
    bool japaneseKeyboard = false;
    bool initialized = false;
    std::vector<int> defaultItemKinds;  // 255 flags: item kinds 1-7 and 12-16
};
tagSTARTUPVALUES& StartupValues();

// Runs the start-up once; false only when the layer table cannot be made.
bool InitializeProgram();
bool IsProgramInitialized();
