// The select-group commands with the view: add and remove in the group filter's mode (item, net,
// window, user data, item index), invert, clear and show selections. They carry out the
// dispatcher's selection operations (ISelectionCommands).
#pragma once

#include <cstdint>

#include "shell/ShellOperations.h"

struct tagVIEWEVENT;

// The select-group command numbers.
constexpr int kCmdSelectAdd = 1590;
constexpr int kCmdSelectInvert = 1600;
constexpr int kCmdSelectNew = 1610;
constexpr int kCmdSelectOff = 1620;
constexpr int kCmdSelectRemove = 1630;

// Add (1590) and remove (1630): the group filter's mode starts its pick, with the command as
// its restart. An add with no mode is an internal error.
int StartGroupAdd(std::intptr_t argument);
int StartGroupRemove(std::intptr_t argument);
int RestartGroupCommand(int number);

int SelectGroupItemInput(const tagVIEWEVENT& event);
int SelectGroupNetInput(const tagVIEWEVENT& event);
int SelectGroupWindowInput(const tagVIEWEVENT& event);
// Whether the window pick holds its first corner (for the tests and the view).
bool SelectGroupWindowHasFirstCorner();

// The dispatcher's selection operations, as the program runs them.
ISelectionCommands& ProgramSelectionCommands();
// Invert (1600) and show selections (2970) with the dispatcher.
void RegisterSelectGroupCommands();
