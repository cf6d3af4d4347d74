#include "app/shell/Ports.h"

#include <mutex>

namespace {

void InstallAll()
{
}

}  // namespace

void InstallProgramPorts()
{
    static std::once_flag once;
    std::call_once(once, InstallAll);
}
