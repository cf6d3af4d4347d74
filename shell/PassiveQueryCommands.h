// Query > Embedded Passive (2195) and Documentation > Reports > Embedded Passives (1235). The
// query picks in the view beside its modeless dialog, which stays open while the command runs
// (pick after pick); ending the command closes it. The report is a modal list that saves or
// prints its text report.
#pragma once

#include <cstdint>

struct tagVIEWEVENT;

int StartQueryPassive(std::intptr_t restart);
void EndQueryPassive(std::intptr_t argument);
int QueryPassiveViewInput(const tagVIEWEVENT& event);
// The report dialog over the current design's passive layers, in the busy state.
void ShowEPReport();
void RegisterPassiveQueryCommands();
