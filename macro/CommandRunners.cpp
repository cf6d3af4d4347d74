// Keywords that run one of the program's interactive commands and hand it the line's coordinates
// in place of the user's clicks: the add commands (ADDSLOT with its block too), ORIGIN, ALIGNLAYERS
// and the view's zoom and pan commands (a zoom at each point, the view centred on each point). The numbers are the
// program's command numbers; the shell starts the command and takes the points.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "appsvc/Units.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace runners {
namespace {

struct tagMACRUNNER {
    const char* keyword;
    int command;
};

constexpr tagMACRUNNER kRunners[] = {
    {"ADDFLASH", 1310},    {"ADDDRILL", 1290},  {"ADDDRAW", 1280},   {"ADDPOLYLINE", 1285}, {"ADDMILLPATH", 1311},
    {"ADDRECT", 1330},     {"ADDROUT", 1340},   {"ADDVERTEX", 1370}, {"ADDCIRCLE", 1270},   {"ADDARC", 1250},
    {"ADD3PTARC", 1240},   {"ORIGIN", 1550},    {"ALIGNLAYERS", 1385}, {"ZOOMIN", 3010},     {"ZOOMOUT", 3020},
    {"VIEWPAN", 2760},
};

template <size_t Index>
bool Run(const tagMACKEYWORD&, std::string_view args)
{
    RunInteractiveFromMacro(kRunners[Index].command, args, false);
    return true;
}

constexpr int kMillBlock = 0xB054;
constexpr int kCmdAddMillTab = 2524;

// MILL GO mode[, coordinates]: 0 reads the mill tool file, 2 places mill tabs at the points, 3
// writes the NC export layer; the mill path from an item (1) is not in this build; another mode is
// the syntax error.
bool MillGo(const tagMACKEYWORD&, std::string_view args)
{
    const size_t comma = args.find(',');
    const std::string_view first = args.substr(0, comma);
    const std::string_view rest = comma == std::string_view::npos ? std::string_view() : args.substr(comma + 1);
    if (first.empty())
        MacroError(kMacroSyntax, "MILL: Invalid 'GO' value");
    const std::int64_t mode = RoundMacroValue(EvaluateMacroExpression(first));
    switch (mode) {
    case 0:
        SetMacroStatus(ReadMacroMillToolFile() ? 1 : 0);
        break;
    case 2:
        RunInteractiveFromMacro(kCmdAddMillTab, rest, false);
        break;
    case 3:
        SetMacroStatus(ExportMacroNcLayer() ? 1 : 0);
        break;
    case 1:
        MacroMessageError("The keyword MILL is not available in this version");
        break;
    default:
        MacroError(kMacroSyntax, "MILL: Invalid 'GO' value");
    }
    return true;
}

constexpr int kAddSlotBlock = 0xB07B;
constexpr int kCmdAddSlot = 1657;

// ADDSLOT with points on its line (as Add Slot records it) runs the command there and opens no
// block; ADDSLOT alone opens the block whose SLOTWIDTH and SLOTDEPTH set the slot and whose GO
// runs it.
bool AddSlot(const tagMACKEYWORD&, std::string_view args)
{
    if (args.find_first_not_of(" \t") == std::string_view::npos)
        return true;
    PopMacroContext();
    RunInteractiveFromMacro(kCmdAddSlot, args, false);
    return true;
}

bool AddSlotGo(const tagMACKEYWORD&, std::string_view args)
{
    RunInteractiveFromMacro(kCmdAddSlot, args, false);
    return true;
}

template <bool Depth>
bool SlotSize(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    int db = 0;
    if (!std::isfinite(v) || v <= 0 || !ToDbUnitsChecked(v, false, 0, db) || db <= 0)
        MacroError(kMacroSyntax, Depth ? "ADDSLOT: Invalid 'SLOTDEPTH' value" : "ADDSLOT: Invalid 'SLOTWIDTH' value");
    MacroShell().SetSlotSize(Depth, db);
    return true;
}

constexpr int kCmdAddRectangle = 1330;

// ADDRECTROUNDED radius[, points]: the corner radius (inches) of the rectangles that Add Rectangle
// then adds at the points.
bool AddRectRounded(const tagMACKEYWORD&, std::string_view args)
{
    const size_t begin = args.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        MacroError(kMacroSyntax, "Corner radius must be specified");
    args.remove_prefix(begin);
    const size_t comma = args.find(',');
    std::string_view radius = args.substr(0, comma);
    while (!radius.empty() && (radius.back() == ' ' || radius.back() == '\t'))
        radius.remove_suffix(1);
    std::string_view rest = comma == std::string_view::npos ? std::string_view() : args.substr(comma + 1);
    const size_t restBegin = rest.find_first_not_of(" \t");
    rest = restBegin == std::string_view::npos ? std::string_view() : rest.substr(restBegin);
    if (radius.empty())
        MacroError(kMacroSyntax, "Corner radius must be specified");
    const double v = EvaluateMacroExpression(radius);
    int db = 0;
    if (!std::isfinite(v) || v < 0 || !ToDbUnitsChecked(v, false, 0, db))
        MacroError(kMacroSyntax, "ADDRECTROUNDED: Invalid corner radius");
    MacroShell().SetRectangleCornerRadius(db);
    RunInteractiveFromMacro(kCmdAddRectangle, rest, false);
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
    AddBlockBody(runners::kMillBlock, "GO", runners::MillGo);
    AddMacroBody("ADDSLOT", runners::AddSlot);
    AddMacroBody("ADDRECTROUNDED", runners::AddRectRounded);
    AddBlockBody(runners::kAddSlotBlock, "GO", runners::AddSlotGo);
    AddBlockBody(runners::kAddSlotBlock, "SLOTWIDTH", runners::SlotSize<false>);
    AddBlockBody(runners::kAddSlotBlock, "SLOTDEPTH", runners::SlotSize<true>);
}
