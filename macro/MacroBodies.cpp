// The control keywords, the math and variable keywords, and the dispatch of every line.
#include "macro/MacroBodies.h"

#include <climits>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "appsvc/Color.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/StringTable.h"
#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "macro/Macro.h"
#include "macro/MacroState.h"
#include "platform/Paths.h"

tagMACCONTEXT* InnermostMacroContextForUpdate();

namespace {

// The one dispatch table: (block id, keyword text) to the operation. A macro-level keyword is
// keyed by the macro context; a block's parameter keywords and GO by the block's id.
using DispatchKey = std::pair<int, std::string_view>;
std::map<DispatchKey, MacroBody>& Dispatch()
{
    // Wiring of the keyword texts to their operations: filled once, never reset.
    static std::map<DispatchKey, MacroBody> table;
    return table;
}

std::set<int>& BlocksWithoutCommand()
{
    // Wiring, as the table.
    static std::set<int> blocks;
    return blocks;
}

// GO and END of a block whose command this build does not run.
bool MacroBodyCommandNotAvailable(const tagMACKEYWORD&, std::string_view)
{
    const tagMACKEYWORD* opener = InnermostMacroContext().opener;
    MacroMessageError(std::string("The keyword ") + (opener ? opener->keyword : "GO") +
                      " is not available in this version");
    return false;
}

bool MacroBodyStop(const tagMACKEYWORD&, std::string_view args)
{
    std::string message;
    if (!args.empty()) {
        tagMACPARAMLIST list = MacroArgs(1, {0x29});
        if (ParseMacroArguments(list, args) > 0)
            message = list.params[0].value;
    }
    ShowMessage(MSGICON_EXCLAMATION, "MACRO STOPPED", message.empty() ? "Macro STOP command encountered" : message);
    MacroError(kMacroStopped);
    return false;
}

bool MacroBodyIf(const tagMACKEYWORD&, std::string_view args)
{
    PushMacroContext(InnermostMacroContext().id);
    const double v = EvaluateMacroExpression(args);
    if (IsMacroZero(v))
        SetCurrentMacroLineIndex(InnermostMacroContext().jumpTarget - 1);
    return true;
}

bool MacroBodyElse(const tagMACKEYWORD&, std::string_view)
{
    const tagMACRO* m = CurrentMacro();
    const int i = CurrentMacroLineIndex();
    if (m && i >= 0 && static_cast<size_t>(i) < m->lines.size())
        SetCurrentMacroLineIndex(m->lines[static_cast<size_t>(i)].jumpTarget - 1);
    return true;
}

bool MacroBodyRepeat(const tagMACKEYWORD&, std::string_view args)
{
    PushMacroContext(InnermostMacroContext().id);
    const double v = EvaluateMacroExpression(args);
    tagMACCONTEXT* c = InnermostMacroContextForUpdate();
    if (!c)
        return true;
    if (IsMacroZero(v)) {
        c->loop = false;
        SetCurrentMacroLineIndex(c->jumpTarget - 1);
    } else {
        c->loop = true;
        c->loopBackIndex = CurrentMacroLineIndex() - 1;
        c->loopBackLine = CurrentMacroLineNumber() - 1;
    }
    return true;
}

// The id of a block keyword as the table has it.
int BlockId(const char* keyword)
{
    const tagMACKEYWORD* k = FindMacroKeyword(keyword, kContextMacro, 1);
    return k && IsBlockKeywordId(k->id) ? k->id : -1;
}

// What closing a command block does. The other blocks' close actions belong to records that their
// bodies build (import, stencil shape, panel, design compare, layer sets); those bodies stop the
// macro before anything is built, so their blocks close with nothing yet.
void CloseCommandBlock(int block)
{
    static const int layerN = BlockId("LAYERN");
    static const int importFormat = BlockId("FORMAT");
    static const int exportFormat = BlockId("EXPORTFORMAT");
    if (block == layerN) {
        MacroRun().currentLayer = -1;
        ColorBarChanged(true);
    } else if (block == importFormat || block == exportFormat) {
        MacroRun().currentFormat = nullptr;
    }
}

// LAYERN n opens the block of layer n (1-based); a number naming no layer is a syntax error.
bool MacroBodyLayerN(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(EvaluateMacroExpression(args));
    const CLayerTable* design = GetLayerTable();
    if (!design || n < 1 || n > INT_MAX || !design->IsValidLayer(static_cast<int>(n - 1), false))
        MacroError(kMacroSyntax);
    MacroRun().currentLayer = static_cast<int>(n - 1);
    SetMacroStatus(1);
    return true;
}

// The layer of the LAYERN block a line stands in; null outside one.
CLayer* MacroBlockLayer()
{
    CLayerTable* design = GetLayerTable();
    const int n = MacroRun().currentLayer;
    return design && n >= 0 && design->IsValidLayer(n, false) ? design->GetLayer(n) : nullptr;
}

// VISIBILITY "On" shows the layer, "Ref" makes it a reference layer, anything else hides it.
bool MacroBodyLayerVisibility(const tagMACKEYWORD&, std::string_view args)
{
    if (CLayer* layer = MacroBlockLayer()) {
        const std::string shown = FirstMacroSetting(args).text;
        layer->Visibility = SameNoCase(shown, "ON") ? 1 : SameNoCase(shown, "REF") ? 2 : 0;
    }
    return true;
}

// FLASHCOLOR and DRAWCOLOR: a colour by its name (or 0xRRGGBB); a name of no colour stops the macro.
template <uint32_t CLayer::*Colour>
bool MacroBodyLayerColour(const tagMACKEYWORD&, std::string_view args)
{
    CLayer* layer = MacroBlockLayer();
    if (!layer)
        return true;
    const std::string name = FirstMacroSetting(args).text;
    const bool hex = name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X');
    if (!hex && !ProgramColors().FindName(name))
        MacroError(kMacroSyntax, "Invalid color name.");
    layer->*Colour = static_cast<uint32_t>(ProgramColors().IndexFromName(name.c_str()));
    return true;
}

// The whole text of a LAYERN line's one string argument.
std::string LayerNText(const tagMACKEYWORD& keyword, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    if (ParseMacroArguments(list, args) != 1)
        MacroError(kMacroSyntax, std::string("Invalid ") + keyword.keyword + " parameter");
    if (list.params[0].value.size() > kLayerTextLength)
        MacroError(kMacroSyntax, std::string(keyword.keyword) + ": text too long");
    return list.params[0].value;
}

// FILE and LYRNAME: the layer's file and name as written; LYRNAME "-" clears the name, as the
// recorder writes an empty one.
bool MacroBodyLayerFile(const tagMACKEYWORD& keyword, std::string_view args)
{
    const std::string text = LayerNText(keyword, args);
    if (CLayer* layer = MacroBlockLayer())
        layer->SetFile(text.c_str());
    return true;
}

bool MacroBodyLayerName(const tagMACKEYWORD& keyword, std::string_view args)
{
    const std::string text = LayerNText(keyword, args);
    if (CLayer* layer = MacroBlockLayer())
        layer->SetLyrName(text == "-" ? "" : text.c_str());
    return true;
}

// APLIST "<name>": the name of the layer's aperture list; "-" for none.
bool MacroBodyLayerApList(const tagMACKEYWORD& keyword, std::string_view args)
{
    const std::string text = LayerNText(keyword, args);
    if (CLayer* layer = MacroBlockLayer())
        layer->ApList = text.empty() || text == "-" ? 0 : StringId(text.c_str());
    return true;
}

// COMMENTS "<text>": the layer's comment lines become the text's lines, as PUTLAYERCOMMENTS does.
bool MacroBodyLayerComments(const tagMACKEYWORD& keyword, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    if (ParseMacroArguments(list, args) != 1)
        MacroError(kMacroSyntax, std::string("Invalid ") + keyword.keyword + " parameter");
    if (CLayer* layer = MacroBlockLayer())
        PutMacroLayerComments(layer->GetNumber(), list.params[0].value);
    return true;
}

// TYPE: a layer type name ("Top", "NC" ...) or its number 0-20.
bool MacroBodyLayerType(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int type = 0;
    if (s.isText) {
        type = ParseLayerType(s.text);
    } else {
        const std::int64_t n = RoundMacroValue(s.number);
        if (!s.given || n < 0 || n > LT_EXTERNAL_NET)
            MacroError(kMacroSyntax, "Invalid layer type specified.");
        type = static_cast<int>(n);
    }
    if (CLayer* layer = MacroBlockLayer())
        layer->Type = type;
    return true;
}

// POLARITY "Dark" or "Clear" (the first letter decides).
bool MacroBodyLayerPolarity(const tagMACKEYWORD&, std::string_view args)
{
    const std::string text = FirstMacroSetting(args).text;
    const char c = text.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (c != 'D' && c != 'C')
        MacroError(kMacroSyntax, "Invalid POLARITY value");
    if (CLayer* layer = MacroBlockLayer())
        layer->Polarity = c == 'D' ? 1 : 0;
    return true;
}

// KEY n: the composite key, written one above the stored key (0: none); NETID n the layer's net id.
bool MacroBodyLayerKey(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < 0 || n > INT_MAX)
        MacroError(kMacroSyntax, "Invalid KEY value");
    if (CLayer* layer = MacroBlockLayer())
        layer->Key = static_cast<int>(n - 1);
    return true;
}

bool MacroBodyLayerNetId(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < 0 || n > INT_MAX)
        MacroError(kMacroSyntax, "Invalid NETID value");
    if (CLayer* layer = MacroBlockLayer())
        layer->NetID = static_cast<int>(n);
    return true;
}

bool MacroBodyLayerVirtual(const tagMACKEYWORD&, std::string_view args)
{
    if (CLayer* layer = MacroBlockLayer())
        layer->Virtual = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// NCTOOLTABLE "<name>": one of the design's NC tool tables becomes the layer's; a name of no
// table stops the macro.
bool MacroBodyLayerToolTable(const tagMACKEYWORD& keyword, std::string_view args)
{
    const std::string name = LayerNText(keyword, args);
    CLayerTable* design = GetLayerTable();
    INcToolTable* table = design ? design->FindToolTableEntry(name.c_str()) : nullptr;
    if (!table)
        MacroError(kMacroSyntax, "NC Tool Table not found: " + name);
    if (CLayer* layer = MacroBlockLayer())
        layer->SetNCToolTable(table);
    return true;
}

bool MacroBodyEnd(const tagMACKEYWORD& keyword, std::string_view args)
{
    // IF and REPEAT frames carry their parent's id: closing them closes no command block.
    const std::vector<tagMACCONTEXT>& stack = MacroRun().stack;
    if (stack.size() >= 2 && stack.back().id != stack[stack.size() - 2].id) {
        // A block's own END action from the table comes first; it may stop the macro.
        const auto it = stack.back().id == kContextMacro ? Dispatch().end()
                                                         : Dispatch().find({stack.back().id, std::string_view("END")});
        if (it != Dispatch().end() && !it->second(keyword, args))
            return false;
        CloseCommandBlock(stack.back().id);
    }
    PopMacroContext();
    const int depth = MacroDepthIndex();
    if (depth < 0)
        MacroError(kMacroNesting);
    return depth != 0;
}

bool MacroBodyDebug(const tagMACKEYWORD&, std::string_view args)
{
    tagMACRUN& run = MacroRun();
    const char c = args.empty() ? 0 : args[0] == '"' && args.size() > 1 ? args[1] : args[0];
    if (run.trace) {
        std::fclose(run.trace);
        run.trace = nullptr;
    }
    if (c == '1' || c == 'Y' || c == 'y') {
        // The trace goes into the per-user session folder, never into the current folder.
        const std::string path = SessionTempPath("_macro_.deb");
        run.trace = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
        if (run.trace) {
            run.tracePath = path;
            AddLogLine("Macro trace file: " + path, LOG_INFORMATION);
        } else {
            AddLogLine("Can't open the macro trace file.", LOG_WARNING);
        }
    }
    return true;
}

bool MacroBodyAbortRate(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t v = RoundMacroValue(std::trunc(EvaluateMacroExpression(args)));
    MacroRun().abortRate = v < 1 ? 200 : static_cast<int>(std::min<std::int64_t>(v, 3'600'000));
    return true;
}

bool MacroBodySet(const tagMACKEYWORD&, std::string_view args)
{
    EvaluateMacroExpression(args);
    return true;
}

bool MacroBodySetGlobal(const tagMACKEYWORD&, std::string_view args)
{
    tagMACRUN& run = MacroRun();
    if (run.callDepth != 0 || run.variables.size() != run.globalBase)
        MacroError(kMacroBadGlobal);
    EvaluateMacroExpression(args);
    run.globalBase = run.variables.size();
    return true;
}

template <char Code>
bool MacroBodyFunction(const tagMACKEYWORD&, std::string_view args)
{
    ApplyMacroFunction(args, Code);
    return true;
}

bool MacroBodyArray(const tagMACKEYWORD& k, std::string_view args)
{
    DeclareMacroArray(std::string_view(k.keyword) == "ARRAY" ? kVarReal : kVarString, args);
    return true;
}

bool ArrayQuery(std::string_view args, bool size)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarString | kVarReal | kArgMustExist});
    ParseMacroArguments(list, args);
    const CMacroVariable& v = MacroVariableAt(list.params[0].variable);
    SetMacroStatus(v.array ? (size ? v.count : 1) : 0);
    return true;
}

bool MacroBodyIsArray(const tagMACKEYWORD&, std::string_view args) { return ArrayQuery(args, false); }
bool MacroBodyArraySize(const tagMACKEYWORD&, std::string_view args) { return ArrayQuery(args, true); }

bool MacroBodyLoadMacro(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {0x29});
    const int n = ParseMacroArguments(list, args);
    if (n < 1)
        MacroError(kMacroSyntax);
    const std::string file = list.params[0].value;
    const std::string name = n > 1 ? list.params[1].value : std::string();
    LoadMacroFile(file, name);
    return true;
}

void RegisterAll()
{
    static const bool done = [] {
        AddMacroBody("STOP", MacroBodyStop);
        AddMacroBody("IF", MacroBodyIf);
        AddMacroBody("ELSE", MacroBodyElse);
        AddMacroBody("REPEAT", MacroBodyRepeat);
        AddMacroBody("END", MacroBodyEnd);
        AddMacroBody("LAYERN", MacroBodyLayerN);
        AddBlockBody(0xB00C, "VISIBILITY", MacroBodyLayerVisibility);
        AddBlockBody(0xB00C, "FLASHCOLOR", MacroBodyLayerColour<&CLayer::FlashColor>);
        AddBlockBody(0xB00C, "DRAWCOLOR", MacroBodyLayerColour<&CLayer::DrawColor>);
        AddBlockBody(0xB00C, "FILE", MacroBodyLayerFile);
        AddBlockBody(0xB00C, "LYRNAME", MacroBodyLayerName);
        AddBlockBody(0xB00C, "COMMENTS", MacroBodyLayerComments);
        AddBlockBody(0xB00C, "APLIST", MacroBodyLayerApList);
        AddBlockBody(0xB00C, "TYPE", MacroBodyLayerType);
        AddBlockBody(0xB00C, "POLARITY", MacroBodyLayerPolarity);
        AddBlockBody(0xB00C, "KEY", MacroBodyLayerKey);
        AddBlockBody(0xB00C, "NETID", MacroBodyLayerNetId);
        AddBlockBody(0xB00C, "VIRTUAL", MacroBodyLayerVirtual);
        AddBlockBody(0xB00C, "NCTOOLTABLE", MacroBodyLayerToolTable);
        AddMacroBody("ENDMACRO", MacroBodyEnd);
        AddMacroBody("DEBUG", MacroBodyDebug);
        AddMacroBody("ABORTCHECKRATE", MacroBodyAbortRate);
        AddMacroBody("SET", MacroBodySet);
        AddMacroBody("CALC", MacroBodySet);
        AddMacroBody("SETGLOBAL", MacroBodySetGlobal);
        AddMacroBody("SQRT", MacroBodyFunction<'['>);
        AddMacroBody("SIN", MacroBodyFunction<'~'>);
        AddMacroBody("CSIN", MacroBodyFunction<'@'>);
        AddMacroBody("TAN", MacroBodyFunction<'E'>);
        AddMacroBody("ASIN", MacroBodyFunction<'\\'>);
        AddMacroBody("ACSIN", MacroBodyFunction<'?'>);
        AddMacroBody("ATAN", MacroBodyFunction<'F'>);
        AddMacroBody("ABS", MacroBodyFunction<'G'>);
        AddMacroBody("FLOOR", MacroBodyFunction<'A'>);
        AddMacroBody("CEIL", MacroBodyFunction<'B'>);
        AddMacroBody("ROUND", MacroBodyFunction<'C'>);
        AddMacroBody("ROUNDMN", MacroBodyFunction<'D'>);
        AddMacroBody("ARRAY", MacroBodyArray);
        AddMacroBody("STRARRAY", MacroBodyArray);
        AddMacroBody("ISARRAY", MacroBodyIsArray);
        AddMacroBody("GETARRAYSIZE", MacroBodyArraySize);
        AddMacroBody("LOADMACRO", MacroBodyLoadMacro);
        // First: a block's own body for one of these lines replaces the shared one.
        RegisterSelectionBodies();
        RegisterTextBodies();
        RegisterFileBodies();
        RegisterDesktopBodies();
        RegisterPrintBodies();
        RegisterConversionBodies();
        RegisterCompositeBodies();
        RegisterFormatBodies();
        RegisterExportBodies();
        RegisterPanelizeBodies();
        RegisterAnnealBodies();
        RegisterAotBodies();
        RegisterIpc356ExportBodies();
        RegisterNetlistBodies();
        RegisterPlotBodies();
        RegisterDrcBodies();
        RegisterDffBodies();
        RegisterSettingBodies();
        RegisterPasteReportBodies();
        RegisterMillFromBodies();
        RegisterBreakTabBodies();
        RegisterFootPrintLibraryBodies();
        RegisterPartIdBodies();
        RegisterPartDataBodies();
        RegisterItemWalkBodies();
        RegisterCommandRunnerBodies();
        RegisterLayerQueryBodies();
        RegisterViewTabBodies();
        RegisterViewBodies();
        RegisterGerberExportBodies();
        RegisterDpfExportBodies();
        RegisterNcExportBodies();
        RegisterEnvironmentBodies();
        RegisterApertureListBodies();
        RegisterOdbImportBodies();
        RegisterLayerSetBodies();
        RegisterLayerSetWalkBodies();
        RegisterLayerOpBodies();
        RegisterItemQueryBodies();
        RegisterClipLayerBodies();
        RegisterCopperAreaBodies();
        RegisterCleanupBodies();
        RegisterAutoDrawnPadsBodies();
        RegisterDavaziBodies();
        RegisterTeardropBodies();
        RegisterDCodeMergeBodies();
        RegisterIntrinsicBodies();
        RegisterFlashInfoBodies();
        RegisterApToolDataBodies();
        RegisterDesignPropertyBodies();
        RegisterSelectGroupBodies();
        RegisterReportBodies();
        RegisterScaleLayerBodies();
        RegisterUnsegmentBodies();
        RegisterDxfImportBodies();
        RegisterDxfExportBodies();
        RegisterDesignBodies();
        RegisterTextBlockBodies();
        RegisterHpglImportBodies();
        RegisterEditBlockBodies();
        RegisterLayerConversionBodies();
        RegisterPsPlotBodies();
        RegisterPourBodies();
        RegisterPanelEditBodies();
        RegisterPanelToolingBodies();
        RegisterDisplaySettingBodies();
        RegisterSelectionItemBodies();
        RegisterRedlineBodies();
        RegisterFormBodies();
        RegisterAnalysisCheckBodies();
        RegisterDocumentationBodies();
        RegisterTestPointFixtureBodies();
        RegisterPanelImageBodies();
        RegisterAdvPanelBodies();
        RegisterRunUidBodies();
        RegisterPartStackupBodies();
        RegisterStencilPasteBodies();
        RegisterCopyMoveBodies();
        RegisterUnmeantLineBodies();
        RegisterPadRemovalBodies();
        return true;
    }();
    (void)done;
}

}  // namespace

int MacroLayerOrAllSetting(std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    const CLayerTable* table = GetLayerTable();
    if (!s.given || s.isText || n < 0 || n > INT_MAX ||
        (n > 0 && (!table || !table->IsValidLayer(static_cast<int>(n - 1), false))))
        MacroError(kMacroSyntax, "Invalid layer specified.");
    return static_cast<int>(n) - 1;
}

std::string MacroReportFileSetting(std::string_view args)
{
    constexpr size_t kPathMax = 260;
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    if (list.params[0].value.size() > kPathMax)
        MacroError(kMacroSyntax, "REPFILE: path too long");
    return list.params[0].value;
}

tagMACSETTING FirstMacroSetting(std::string_view args, int slots)
{
    constexpr size_t kTextMax = 512;
    tagMACPARAMLIST list = MacroArgs(slots, {kArgAnyGiven});
    tagMACSETTING s;
    if (ParseMacroArguments(list, args) < 1)
        return s;
    const tagMACPARAM& p = list.params[0];
    s.given = true;
    s.isText = (p.kind & 7) == kVarString || p.kind == kArgQuoted;
    if (s.isText) {
        s.text = p.value.substr(0, kTextMax);
        s.number = static_cast<double>(std::strtol(s.text.c_str(), nullptr, 10));
        s.truth = IsYes(s.text);
    } else {
        s.number = p.number;
        s.text = std::to_string(RoundMacroValue(p.number));
        // A length below one database unit counts as no.
        s.truth = (p.kind & 7) == kVarInteger ? p.number != 0 : ToDbUnits(p.number, false, 0) != 0;
    }
    return s;
}

void AddMacroBody(const char* keyword, MacroBody body) { Dispatch()[{kContextMacro, keyword}] = body; }

bool IsMacroBlockBuilt(const tagMACKEYWORD& keyword)
{
    RegisterAll();
    if (Dispatch().count({kContextMacro, keyword.keyword}))
        return true;
    // A block whose body is its sub-keywords (a GO line runs it) is built when any of them is.
    const auto it = Dispatch().lower_bound({keyword.id, std::string_view()});
    return it != Dispatch().end() && it->first.first == keyword.id;
}

bool IsMacroKeywordBuilt(const tagMACKEYWORD& keyword)
{
    RegisterAll();
    // The run loop calls the macro a CALLMACRO line names itself.
    if (keyword.id == kKeywordCallMacro)
        return true;
    if (IsBlockKeywordId(keyword.id))
        return IsMacroBlockBuilt(keyword) && !BlocksWithoutCommand().count(keyword.id);
    return Dispatch().count({kContextMacro, keyword.keyword}) != 0;
}

void AddBlockBody(int blockId, const char* keyword, MacroBody body) { Dispatch()[{blockId, keyword}] = body; }

void AddBlockBodyUnlessServed(int blockId, const char* keyword, MacroBody body)
{
    Dispatch().emplace(DispatchKey{blockId, keyword}, body);
}

void AddBlockWithoutCommand(int blockId)
{
    BlocksWithoutCommand().insert(blockId);
    AddBlockBody(blockId, "GO", MacroBodyCommandNotAvailable);
    AddBlockBody(blockId, "END", MacroBodyCommandNotAvailable);
}

void AddBlockCommand(int blockId)
{
    BlocksWithoutCommand().erase(blockId);
    for (const char* line : {"GO", "END"}) {
        const auto it = Dispatch().find({blockId, std::string_view(line)});
        if (it != Dispatch().end() && it->second == MacroBodyCommandNotAvailable)
            Dispatch().erase(it);
    }
}

bool HasMacroLineBody(int contextId, const tagMACKEYWORD& keyword)
{
    RegisterAll();
    if (contextId == kContextMacro)
        return IsMacroKeywordBuilt(keyword);
    // As the dispatch looks: the block's own body, then a macro-level object's shared one.
    const auto own = Dispatch().find({contextId, std::string_view(keyword.keyword)});
    if (own != Dispatch().end())
        return own->second != MacroBodyCommandNotAvailable &&
            (!IsBlockKeywordId(keyword.id) || !BlocksWithoutCommand().count(keyword.id));
    bool topLevel = false;
    for (const int* c = keyword.contexts; *c != -1; ++c)
        topLevel = topLevel || *c == kContextMacro || *c == kContextFile;
    if (topLevel && Dispatch().count({kContextMacro, std::string_view(keyword.keyword)}))
        return true;
    // A block opened inside another runs through its own lines.
    return IsBlockKeywordId(keyword.id) && IsMacroKeywordBuilt(keyword);
}

bool ExecuteMacroKeyword(const tagMACKEYWORD& keyword, std::string_view arguments)
{
    RegisterAll();
    const bool block = IsBlockKeywordId(keyword.id);
    const bool controls = keyword.id == kKeywordIf || keyword.id == kKeywordRepeat || keyword.id == kKeywordElse ||
        keyword.id == kKeywordEnd;
    const int enclosing = InnermostMacroContext().id;
    // A block without a body stops at its first line, not silently at its END.
    if (block && !controls && keyword.id != kKeywordMacro && !IsMacroBlockBuilt(keyword))
        MacroMessageError(std::string("The keyword ") + keyword.keyword + " is not available in this version");
    if (block && !controls) {
        PushMacroContext(keyword.id);
        if (tagMACCONTEXT* c = InnermostMacroContextForUpdate(); c && c->id == keyword.id)
            c->opener = &keyword;
    }
    if (!controls) {
        const auto it = Dispatch().find({enclosing, std::string_view(keyword.keyword)});
        if (it != Dispatch().end())
            return it->second(keyword, arguments);
    }
    // Sub-keywords of blocks share texts with top-level keywords; only macro-level objects have
    // bodies here.
    bool topLevel = false;
    for (const int* c = keyword.contexts; *c != -1; ++c)
        topLevel = topLevel || *c == kContextMacro || *c == kContextFile;
    if (topLevel) {
        const auto it = Dispatch().find({kContextMacro, std::string_view(keyword.keyword)});
        if (it != Dispatch().end())
            return it->second(keyword, arguments);
    }
    if (block)
        return true;  // a block built through its sub-keywords alone
    MacroMessageError(std::string("The keyword ") + keyword.keyword + " is not available in this version");
    return true;
}
