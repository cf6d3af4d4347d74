// Keywords that run one of the program's interactive commands and hand it the line's coordinates
// in place of the user's clicks: the add commands, ORIGIN and ALIGNLAYERS. The numbers are the
// program's command numbers; the shell starts the command and takes the points.
#include <iterator>
#include <string_view>
#include <utility>

#include "macro/CoordinateList.h"
#include "macro/MacroBodies.h"

namespace runners {
namespace {

struct tagMACRUNNER {
    const char* keyword;
    int command;
};

constexpr tagMACRUNNER kRunners[] = {
    {"ADDFLASH", 1310},    {"ADDDRILL", 1290},  {"ADDDRAW", 1280},   {"ADDPOLYLINE", 1285}, {"ADDMILLPATH", 1311},
    {"ADDRECT", 1330},     {"ADDROUT", 1340},   {"ADDVERTEX", 1370}, {"ADDCIRCLE", 1270},   {"ADDARC", 1250},
    {"ADD3PTARC", 1240},   {"ORIGIN", 1550},    {"ALIGNLAYERS", 1385},
};

template <size_t Index>
bool Run(const tagMACKEYWORD&, std::string_view args)
{
    RunInteractiveFromMacro(kRunners[Index].command, args, false);
    return true;
}

template <size_t... I>
void RegisterAll(std::index_sequence<I...>)
{
    (AddMacroBody(kRunners[I].keyword, Run<I>), ...);
}

}  // namespace
}  // namespace runners

void RegisterCommandRunnerBodies()
{
    runners::RegisterAll(std::make_index_sequence<std::size(runners::kRunners)>());
}
