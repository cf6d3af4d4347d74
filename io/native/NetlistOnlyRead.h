#pragma once
// Reading a design file into a side design for its nets alone (the netlist import commands).
#include <string>

class CDesignFileContext;

// Reads the file into the context's table without taking the lock; with logSections one log
// line per section loaded and "<file>: Read nets - Successful." at the end. 1 read, 0 not.
int ReadDesignFileNetsOnly(CDesignFileContext& ctx, const std::string& path, bool logSections);
