// The embedded-passive commands of the Tools menu: Find (2671), Mark Resistor Flashes (2672),
// Build Embedded Passive (2673) and Etch Compensation (2674), by pick, window or select group as
// each allows; and Build started on one given resistor (the navigator's "Construct").
#pragma once

class CDbItem;

constexpr int kCmdFindEmbeddedPassives = 2671;
constexpr int kCmdMarkResistorFlashes = 2672;
constexpr int kCmdBuildEmbeddedPassive = 2673;
constexpr int kCmdEtchCompensation = 2674;

// Build with the resistor taken: the user picks the two bars, then the command ends.
void BuildPassiveFromResistor(CDbItem* resistor);

void RegisterEmbeddedPassiveCommands();
