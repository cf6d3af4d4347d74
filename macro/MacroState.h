#pragma once
// The interpreter's run-long state: the variable table, the store and the running levels.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "macro/Macro.h"

struct tagFILEFORMAT;

struct tagMACFILE {
    std::FILE* stream = nullptr;
    std::string path;
};

// The caller's state kept while a called macro runs.
struct tagMACFRAME {
    std::vector<tagMACCONTEXT> stack;
    std::vector<CMacroVariable> variables;
    int lineNumber = 0;
    int lineIndex = -1;
    tagMACRO* macro = nullptr;
    std::vector<tagMACFILE> files;
    tagMACPARAMLIST arguments;
    int argumentCount = 0;
};

struct tagMACRUN {
    // Variables: system variables and globals below the base, then the running level's.
    std::vector<CMacroVariable> variables;
    size_t globalBase = 0;
    bool systemDefined = false;

    std::vector<std::unique_ptr<tagMACRO>> store;

    int lineIndex = -1;
    int lineNumber = 0;
    int jumpTarget = 0;
    tagMACRO* macro = nullptr;
    tagMACRO* outermost = nullptr;
    std::vector<tagMACCONTEXT> stack;
    std::vector<tagMACFILE> files;  // 32 slots of the running level
    int callDepth = -1;
    // Each level (outermost run or called macro) gets a serial of its own, so that what holds a
    // local variable's index can tell whether its level is still the running one.
    std::uint64_t levelSerial = 0;
    std::uint64_t levelSerials = 0;
    bool stopRequest = false;
    std::FILE* trace = nullptr;
    std::string tracePath;
    std::vector<std::unique_ptr<tagMACFRAME>> frames;
    int abortRate = 200;
    std::chrono::steady_clock::time_point lastAbortPoll{};
    bool exitRequest = false;
    bool exitSave = false;
    std::string tempFolder;  // made by the program for this run; deleted at its end
    int lastError = 0;
    std::string lastErrorMessage;
    // STRTOK goes on in its last source, whichever macro gave it.
    std::string tokenSource;
    size_t tokenPosition = 0;
    // The layer a LAYERN block works on (-1 outside one) and the format record that FORMAT,
    // IMPORTFORMAT and EXPORTFORMAT made current; the recorder reads its FORMAT rows from it too.
    int currentLayer = -1;
    tagFILEFORMAT* currentFormat = nullptr;

    tagMACRUN() = default;
    tagMACRUN(const tagMACRUN&) = delete;
    tagMACRUN& operator=(const tagMACRUN&) = delete;
    tagMACRUN(tagMACRUN&&) = default;
    tagMACRUN& operator=(tagMACRUN&&) = default;
    ~tagMACRUN();
};

tagMACRUN& MacroRun();
