// The format blocks: FORMAT (IMPORTFORMAT) and EXPORTFORMAT make a format record current, the
// environment's default of the kind they name or, inside LAYERN, the layer's; their parameter
// lines set its dialect, digits, units and options. The recorder writes the same lines back.
#include <cmath>
#include <string>

#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroState.h"

namespace {

constexpr int kImportFormatBlock = 0xB00E;
constexpr int kExportFormatBlock = 0xB00F;
constexpr int kLayerNBlock = 0xB00C;

// The record the block's lines write; a line outside a block has none and changes nothing.
tagFILEFORMAT* Current() { return MacroRun().currentFormat; }

// FORMAT ["<kind>"]: the file kind by name (Gerber when none is given), or inside LAYERN the
// layer's own record (the environment's of its kind when it has none).
bool OpenFormat(bool output, std::string_view args)
{
    tagMACRUN& run = MacroRun();
    CLayerTable* design = GetLayerTable();
    if (run.currentLayer >= 0 && design && design->IsValidLayer(run.currentLayer, false)) {
        CLayer& layer = *design->GetLayer(run.currentLayer);
        run.currentFormat = output ? &GetLayerOutputFormat(layer) : &GetLayerInputFormat(layer);
        return true;
    }
    const tagMACSETTING kind = FirstMacroSetting(args);
    const int k = kind.given ? ParseFileKind(kind.text) : kFormatKindGerber;
    if (k < 0 || k >= kFormatKinds)
        MacroError(kMacroSyntax, "FORMAT: Invalid file kind \"" + kind.text + "\"");
    run.currentFormat = output ? &EnvFormats().Output(k) : &EnvFormats().Input(k);
    return true;
}

bool OpenImportFormat(const tagMACKEYWORD&, std::string_view args) { return OpenFormat(false, args); }
bool OpenExportFormat(const tagMACKEYWORD&, std::string_view args) { return OpenFormat(true, args); }

bool Dialect(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const int dialect = s.isText ? ParseFormatType(s.text) : static_cast<int>(RoundMacroValue(s.number));
    if (GetFormatTypeName(dialect) == std::string_view("-"))
        MacroError(kMacroSyntax, "FORMAT: Unknown dialect \"" + s.text + "\"");
    if (tagFILEFORMAT* f = Current())
        f->dialect = dialect;
    return true;
}

// M.N m, n: the integer and decimal digits of a coordinate, 0 to 6 each.
bool Digits(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgNumber});
    ParseMacroArguments(list, args);
    const std::int64_t m = RoundMacroValue(list.params[0].number);
    const std::int64_t n = RoundMacroValue(list.params[1].number);
    if (m < 0 || m > kMaxFormatDigits || n < 0 || n > kMaxFormatDigits)
        MacroError(kMacroDataError, "Value out of range");
    if (tagFILEFORMAT* f = Current()) {
        f->integerDigits = static_cast<int>(m);
        f->decimalDigits = static_cast<int>(n);
    }
    return true;
}

// The first letter picks: A absolute, anything else incremental.
bool Mode(const tagMACKEYWORD&, std::string_view args)
{
    const std::string text = FirstMacroSetting(args).text;
    if (tagFILEFORMAT* f = Current())
        f->mode = !text.empty() && (text[0] == 'A' || text[0] == 'a') ? kModeAbsolute : kModeIncremental;
    return true;
}

// L leading, T trailing, anything else none.
bool ZeroSuppression(const tagMACKEYWORD&, std::string_view args)
{
    const std::string text = FirstMacroSetting(args).text;
    const char c = text.empty() ? 0 : static_cast<char>(text[0] & ~0x20);
    if (tagFILEFORMAT* f = Current())
        f->zeroSuppression = c == 'L' ? kZeroLeading : c == 'T' ? kZeroTrailing : kZeroNone;
    return true;
}

template <int tagFILEFORMATFIELDS::*Field>
bool Switch(const tagMACKEYWORD&, std::string_view args)
{
    const bool on = FirstMacroSetting(args).truth;
    if (tagFILEFORMAT* f = Current())
        f->*Field = on ? 1 : 0;
    return true;
}

// ARCSMODAL stores the inverse: the record keeps whether arcs are not modal.
bool ArcsModal(const tagMACKEYWORD&, std::string_view args)
{
    const bool on = FirstMacroSetting(args).truth;
    if (tagFILEFORMAT* f = Current())
        f->arcsNotModal = on ? 0 : 1;
    return true;
}

bool FlattenCustoms(const tagMACKEYWORD&, std::string_view args)
{
    const bool on = FirstMacroSetting(args).truth;
    if (tagFILEFORMAT* f = Current())
        f->SetFlag(kFmtFlattenCustoms, on);
    return true;
}

bool CharSet(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (tagFILEFORMAT* f = Current())
        f->characterSet = s.isText ? ParseDataCode(s.text) : static_cast<int>(RoundMacroValue(s.number));
    return true;
}

// $$LAYERCOMPOSITES (1) makes composite layers of polarity changes, $$INDIVIDUALITEMS (0) marks
// the items.
bool Polarity(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (tagFILEFORMAT* f = Current())
        f->createComposites = s.number != 0 ? 1 : 0;
    return true;
}

// TERMINATOR "<text>": as the settings store it (\r, \n, \<code>), at most 35 characters.
bool Terminator(const tagMACKEYWORD&, std::string_view args)
{
    const std::string text = UnescapeTerminator(FirstMacroSetting(args).text);
    if (tagFILEFORMAT* f = Current(); f && !f->SetTerminator(text))
        MacroError(kMacroDataError, "Value out of range");
    return true;
}

// FLAGS n: the option bits; whether the record is a layer's own copy is not the macro's to change.
bool Flags(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    if (!std::isfinite(v) || v < 0 || v > 4294967295.0)
        MacroError(kMacroDataError, "Value out of range");
    if (tagFILEFORMAT* f = Current()) {
        const auto bits = static_cast<std::uint32_t>(RoundMacroValue(v));
        f->formatFlags = (bits & ~kFmtOwnCopy) | (f->formatFlags & kFmtOwnCopy);
    }
    return true;
}

void AddBoth(const char* keyword, MacroBody body)
{
    AddBlockBody(kImportFormatBlock, keyword, body);
    AddBlockBody(kExportFormatBlock, keyword, body);
}

}  // namespace

void RegisterFormatBodies()
{
    AddMacroBody("FORMAT", OpenImportFormat);
    AddMacroBody("IMPORTFORMAT", OpenImportFormat);
    AddMacroBody("EXPORTFORMAT", OpenExportFormat);
    AddBlockBody(kLayerNBlock, "FORMAT", OpenImportFormat);
    AddBlockBody(kLayerNBlock, "IMPORTFORMAT", OpenImportFormat);
    AddBlockBody(kLayerNBlock, "EXPORTFORMAT", OpenExportFormat);
    AddBoth("DIALECT", Dialect);
    AddBoth("M.N", Digits);
    AddBoth("MODE", Mode);
    AddBoth("ZEROSUPPRESSION", ZeroSuppression);
    AddBoth("METRIC", Switch<&tagFILEFORMATFIELDS::metric>);
    AddBoth("MODAL", Switch<&tagFILEFORMATFIELDS::modal>);
    AddBoth("USERDATA", Switch<&tagFILEFORMATFIELDS::userData>);
    AddBoth("NETS", Switch<&tagFILEFORMATFIELDS::nets>);
    AddBoth("FLATTENCUSTOMS", FlattenCustoms);
    AddBoth("GCMDS", Switch<&tagFILEFORMATFIELDS::gCommands>);
    AddBoth("CHARSET", CharSet);
    AddBoth("ARCS360", Switch<&tagFILEFORMATFIELDS::allArcs360>);
    AddBoth("ARCSMODAL", ArcsModal);
    AddBoth("HONORCRLF", Switch<&tagFILEFORMATFIELDS::honorCrLf>);
    AddBoth("COMMENTS", Switch<&tagFILEFORMATFIELDS::comments>);
    AddBoth("TERMINATOR", Terminator);
    AddBoth("FLAGS", Flags);
    AddBlockBody(kImportFormatBlock, "DECRNM02", Switch<&tagFILEFORMATFIELDS::rnM02Decrement>);
    AddBlockBody(kImportFormatBlock, "POLARITY", Polarity);
}
