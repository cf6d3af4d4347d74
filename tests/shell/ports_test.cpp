// The program's own wiring: what the composition root installs reaches the libraries below it.
#include <gtest/gtest.h>

#include "app/shell/Ports.h"

TEST(ProgramPortsTest, InstallingTwiceIsHarmless)
{
    InstallProgramPorts();
    InstallProgramPorts();
}
