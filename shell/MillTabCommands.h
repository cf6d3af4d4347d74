// Adding break tabs to mill paths and mill circles (2524).
#pragma once

constexpr int kCmdAddNcMillTab = 2524;

// The remembered answers of the perforation tool question and the perforation error message
// (their "Display this dialog only if shift key is pressed." boxes), for the session.
struct tagMILLTABANSWERS {
    bool toolBoxTicked = false;
    bool toolBoxOk = false;
    bool errorBoxTicked = false;
};
tagMILLTABANSWERS& MillTabAnswers();

void RegisterMillTabCommands();
