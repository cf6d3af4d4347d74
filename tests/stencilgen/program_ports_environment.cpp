// The program's ports are installed once per process, before the first test: a fixture that keeps
// a port and puts it back at its end then always puts back the program's own wiring, whichever
// test happens to install the program's ports first.
#include <gtest/gtest.h>

#include "shell/Ports.h"

namespace {

class ProgramPortsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { InstallProgramPorts(); }
};

[[maybe_unused]] const ::testing::Environment* const kProgramPorts =
    ::testing::AddGlobalTestEnvironment(new ProgramPortsEnvironment);

}  // namespace
