#pragma once
// Analysis > Design Compare: layers of the current design against those of another design file,
// the differences handed to a second instance of the program that opens the other design.

#include <string>
#include <vector>

// Starts the second instance with its argument vector (program, design path, "-IDCANALYSIS");
// false, with the reason, when it could not be started.
class IInstanceStart {
public:
    virtual ~IInstanceStart();
    virtual bool Start(const std::vector<std::string>& argv, std::string& error) = 0;
};
// The composition root installs the program's own start; null leaves no instance to start.
void SetInstanceStart(IInstanceStart* start);
IInstanceStart& ProgramInstanceStart();

// Installs the run behind RunDesignCompare and registers the menu command.
void RegisterDesignCompareCommand();
