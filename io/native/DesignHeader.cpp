/*
 * Translates between the text header of a design file and the program's state, in both directions.
 * WalkHeaderKeys turns lines into key codes and values and hands them to a callback;
 * ApplyDesignKey is the handler for a whole design, ApplyBlockDesignKey the one ReadBlockHeader
 * uses for a design block. A tagHEADERSTATE lives through one header and remembers which layer and
 * which format the next keys belong to, so keys mean something only in file order.
 * WriteDesignHeader appends the same blocks from the environment and the context's table. Lengths
 * are inches in the text and integer database units in memory; layer numbers count from 1 in the
 * text and from 0 in memory.
 */
#include "io/native/DesignHeader.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSection.h"
#include "analysis/AnalysisSetup.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/AsciiText.h"
#include "io/gerber/FileFormat.h"
#include "io/native/CommandBlocks.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignReader.h"
#include "io/native/DesignRecords.h"
#include "io/native/HeaderToken.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"

namespace {

// Database units in one inch, so one unit is 0.00001 mm: 25.4 / 2540000.
constexpr double kDbPerInch = 2540000.0;
constexpr double kPi = 3.14159265358979;
// Layer flag bits of NC layers read as Drill or Mill.
constexpr uint32_t kLayerDrillFlag = 0x80;
constexpr uint32_t kLayerMillFlag = 0x100;

std::string Upper(std::string_view t)
{
    std::string s(t);
    // The cast matters: toupper is undefined for a negative char, which a byte above 127 is where
    // char is signed.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Inches to the nearest database unit: 1.5 becomes 3810000. An int reaches to about 845.466 inches
// in either direction, and a value beyond that gives 0 instead of an undefined conversion.
int ToDb(double inches)
{
    const double v = std::round(inches * kDbPerInch);
    // Written as a negated test so that NaN, which fails every comparison, also ends in 0; strtod
    // in ReadReals does accept "nan" and "inf".
    if (!(v > INT_MIN && v < INT_MAX))
        return 0;
    return static_cast<int>(v);
}

// Up to n reals separated by commas or blanks; how many were read.
int ReadReals(std::string_view text, double* out, int n)
{
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    std::string s(text);
    const char* p = s.c_str();
    int k = 0;
    // Stops at the first text that is not a number and leaves the remaining places of out
    // untouched. Callers therefore compare the count before they use an array they did not fill:
    // "1.0, 2.5 x" gives 2, and out[2] stays as it was.
    while (k < n) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        out[k++] = v;
        p = end;
    }
    return k;
}

// Decimal, 0x hexadecimal or leading-0 octal.
long CNumber(std::string_view text) { return std::strtol(std::string(text).c_str(), nullptr, 0); }

// The format may use up to four doubles; surplus ones are ignored by snprintf. Callers print
// inches with three decimals, so views and extents come back from a file rounded to 0.001 inch,
// which is 2540 units.
std::string Fmt(const char* format, double a, double b, double c, double d)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

// Hexadecimal with its prefix, as 26 gives "0x1a", while zero is a bare "0". CNumber takes the
// base from the prefix and so reads both.
std::string Hash(unsigned v)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%#x", v);
    return buffer;
}

double Inch(int db) { return db / kDbPerInch; }

std::string ColorText(int index)
{
    std::string name = ColorName(index);
    // A colour index without a name is written as black, so that the line still has a value.
    return name.empty() ? "black" : name;
}

int ColorIndex(const std::string& value) { return ProgramColors().IndexFromName(value.c_str()); }

void SetBit(uint32_t& flags, uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

// A key whose target does not exist yet: its value is kept for the next save.
void Keep(CDesignFileContext& ctx, const char* key, const std::string& value) { ctx.Kept().values[key] = value; }

std::string Kept(const CDesignFileContext& ctx, const char* key, const char* fallback)
{
    // Looks at the table's kept text without creating it; a design that never had the key gives
    // the fallback.
    const auto& kept = ctx.Table().keptText;
    if (kept)
        if (auto it = kept->values.find(key); it != kept->values.end())
            return it->second;
    return fallback;
}

// The program option that keeps a highlight colour of the Highlights block.
const char* HighlightOption(int code)
{
    // Any code other than Query and Select is taken as DRC, so callers pass only the three
    // highlight keys.
    return code == kKeyQuery ? "Highlight Normal" : code == kKeySelect ? "Highlight Select" : "Highlight DRC";
}

// The option's text goes through the palette index and back to a name, so the file gets the
// palette's own spelling, or "black" when the index has no name.
std::string HighlightText(int code) { return ColorText(ColorIndex(Options().display.Text(HighlightOption(code)))); }

// Applies one key of a Layer block. The Layer key itself moves state.layer, and the keys after it
// go to that layer until the next Layer key. The result is 1 in all cases: a bad number or value
// is passed over and does not stop the header.
int ApplyLayerKey(CLayerTable& table, tagHEADERSTATE& state, int code, std::string& value)
{
    if (code == kKeyLayer) {
        const long n = std::atol(value.c_str());
        // Cleared before the number is checked, so that the keys of a block with an unusable
        // number are dropped and do not land in the layer of the block before it.
        state.layer = -1;
        if (n < 1 || n > kMaxLayerCount)
            return 1;
        if (n > table.GetCount())
            table.Grow(static_cast<int>(n));
        // The count is tested again after Grow, so a table that did not reach the wanted size
        // leaves no current layer. "Layer 3" in a table of three or more gives index 2.
        if (n <= table.GetCount())
            state.layer = static_cast<int>(n - 1);
        if (CLayer* layer = state.layer >= 0 ? table.GetLayer(state.layer) : nullptr) {
            // Its id comes with the block; one the block lacks is given after the header, so the
            // design's id counter stays as the file has it, and no id the table had before the
            // read survives.
            if (!layer->HasStorage()) {
                CEnvironment& env = GetEnvironment();
                const uint32_t counter = env.NextUniqueId(true);
                layer->Init(false);
                env.SetUniqueIdCounter(counter);
            }
            layer->ID = 0;
        }
        return 1;
    }
    CLayer* layer = state.layer >= 0 && state.layer < table.GetCount() ? table.GetLayer(state.layer) : nullptr;
    if (!layer)
        return 1;
    switch (code) {
    case kKeyFile: {
        // A path keeps its case: only names the program derives follow the lower-case option.
        const std::string file = ReadHeaderValueText(value);
        layer->File = file;
        if (state.layer > 0) {
            CLayer* before = table.GetLayer(state.layer - 1);
            // Counts neighbouring layers made from one file: when the layer before is a composite
            // of the same file, this one gets its mark plus one, so a mark of 0 is followed by 1
            // and then 2. This relies on Layer blocks arriving in ascending order, with File and
            // Type of the previous one already read.
            if (before && before->Type == LT_COMPOSITE && SameNoCase(before->File, file))
                layer->repeatMark = before->repeatMark + 1;
        }
        break;
    }
    case kKeyLyrName:
        // "-" is how WriteLayerFiles writes an unnamed layer, so it is turned back into an empty
        // name.
        layer->LyrName = value == "-" ? std::string() : ReadHeaderValueText(value);
        break;
    case kKeyAotFile:
        layer->AOTFile = ReadHeaderValueText(value);
        break;
    case kKeyVisibility: {
        const std::string v = Upper(value);
        // Case does not matter, and a word other than ON or REF switches the layer off.
        layer->Visibility = v == "ON" ? 1 : v == "REF" ? 2 : 0;
        break;
    }
    case kKeyFlashColor:
        layer->FlashColor = static_cast<uint32_t>(ColorIndex(value));
        break;
    case kKeyDrawColor:
        layer->DrawColor = static_cast<uint32_t>(ColorIndex(value));
        break;
    case kKeyLayerType: {
        const int type = ParseLayerType(value);
        layer->SetType(type, false);
        layer->Type = type;
        // Drill and Mill are not types of their own here but flags on an NC layer. Both flags are
        // set or cleared each time, so reading "Mill" over a former drill layer leaves only the
        // mill flag.
        if (type == LT_NC) {
            SetBit(layer->flags, kLayerDrillFlag, IsDrillName(value) || SameNoCase(value, "Drill"));
            SetBit(layer->flags, kLayerMillFlag, SameNoCase(value, "Mill"));
        }
        break;
    }
    case kKeyFunction:
        // A leading digit means the plain number that WriteLayerBlocks writes when the function
        // has no name. An empty value is fine here: value[0] is then the terminating zero, and the
        // name parser gets it.
        layer->Function = std::isdigit(static_cast<unsigned char>(value[0])) ? std::atoi(value.c_str())
                                                                             : ParseLayerFunction(value.c_str());
        break;
    case kKeySide:
        layer->Side = std::isdigit(static_cast<unsigned char>(value[0])) ? std::atoi(value.c_str())
                                                                         : ParseLayerSide(value.c_str());
        break;
    case kKeyPolarity:
        // Only the first letter counts; whatever does not begin with D, an empty value included,
        // is clear.
        layer->Polarity = (value[0] == 'D' || value[0] == 'd') ? 1 : 0;
        break;
    case kKeyKey:
        layer->Key = std::atoi(value.c_str()) - 1;
        break;
    case kKeyFtype:
        layer->Ftype = ParseFileKind(value);
        break;
    case kKeyExtents: {
        double r[4] = {0, 0, 0, 0};
        // The extents are replaced only when all four numbers are there; a shorter list keeps the
        // old ones.
        if (ReadReals(value, r, 4) == 4)
            layer->extents = TRct<int>(ToDb(r[0]), ToDb(r[1]), ToDb(r[2]), ToDb(r[3]));
        break;
    }
    case kKeyId:
        layer->ID = static_cast<uint32_t>(CNumber(value));
        break;
    case kKeyLayerNetId:
        layer->NetID = static_cast<int>(CNumber(value));
        break;
    case kKeyVirtual:
        layer->Virtual = std::atoi(value.c_str());
        break;
    case kKeyEpCondLyr:
        layer->GetPassiveInfo()->EPCondLyr = static_cast<uint32_t>(CNumber(value));
        break;
    case kKeyEpMatConst:
        layer->GetPassiveInfo()->EPMatConst = std::atof(value.c_str());
        break;
    case kKeyEpValid:
        layer->GetPassiveInfo()->EPValid = IsYes(value) ? 1 : 0;
        break;
    case kKeyEpShowMark:
        layer->GetPassiveInfo()->EPShowMark = IsYes(value) ? 1 : 0;
        break;
    case kKeyEpShowOutline:
        layer->GetPassiveInfo()->EPShowOutline = IsYes(value) ? 1 : 0;
        break;
    default:
        break;
    }
    return 1;
}

// Applies one key of a Format block. The Format key picks an entry, and the keys after it change
// that entry; with none picked they are ignored.
void ApplyFormatKey(tagHEADERSTATE& state, int code, const std::string& value)
{
    if (code == kKeyFormat) {
        if (SameNoCase(value, "MILL"))
            return;
        const int kind = ParseFileKind(value);
        // Points straight into the environment's input formats, so these keys change program-wide
        // settings and not the layer table. An unknown kind gives null, which drops the keys that
        // follow.
        state.format = kind >= 0 && kind < kFormatKinds ? &EnvFormats().Input(kind) : nullptr;
        return;
    }
    tagFILEFORMAT* f = state.format;
    if (!f)
        return;
    switch (code) {
    case kKeyDialect:
        f->dialect = ParseFormatType(value);
        break;
    case kKeyDigits: {
        int m = 0, n = 0;
        // Both parts must parse and lie within range, or the entry keeps its digits altogether.
        // "2.4" gives 2 integer digits and 4 for both decimal counts.
        if (std::sscanf(value.c_str(), "%d.%d", &m, &n) == 2 && m >= 0 && m <= kMaxFormatDigits && n >= 0 &&
            n <= kMaxFormatDigits) {
            f->integerDigits = m;
            f->decimalDigits = n;
            f->decimalDigits2 = n;
        }
        break;
    }
    case kKeyMode:
        f->mode = (value[0] == 'A' || value[0] == 'a') ? kModeAbsolute : kModeIncremental;
        break;
    case kKeyZeroSuppression:
        // Decided by the first letter, L or T in either case; other text means that no zeros are
        // suppressed.
        f->zeroSuppression = (value[0] == 'L' || value[0] == 'l') ? kZeroLeading
            : (value[0] == 'T' || value[0] == 't')                ? kZeroTrailing
                                                                  : kZeroNone;
        break;
    case kKeyTerminator:
        f->SetTerminator(ParseTerminatorList(value));
        break;
    case kKeyMetric:
        f->metric = IsYes(value);
        break;
    case kKeyModal:
        f->modal = IsYes(value);
        break;
    case kKeyUserData:
        f->userData = IsYes(value);
        break;
    case kKeyNets:
        f->nets = IsYes(value);
        break;
    case kKeyGcmds:
        f->gCommands = IsYes(value);
        break;
    case kKeyCharSet:
        f->characterSet = ParseDataCode(value);
        break;
    case kKeyArcs360:
        f->allArcs360 = IsYes(value);
        break;
    case kKeyArcsModal:
        // The field has the opposite sense of the key: "Yes" for modal arcs stores false.
        f->arcsNotModal = !IsYes(value);
        break;
    case kKeyHonorCrLf:
        f->honorCrLf = IsYes(value);
        break;
    case kKeyComments:
        f->comments = IsYes(value);
        break;
    default:
        break;
    }
}

// Adds one layer set from a Set line, in either of two forms: "number name number contents", or
// "kind name contents", which is what WriteLayerBlocks writes. The first character decides, a
// digit meaning the numbered form.
void ApplySet(CDesignFileContext& ctx, const std::string& value)
{
    CLayerSetList* sets = ctx.Table().GetLayerSets();
    if (!sets)
        return;
    std::string_view v = value;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    if (v.empty())
        return;
    char name[256] = {};
    char kind[256] = {};
    char contents[4096] = {};
    // Cut to 4000 characters, so what is left for the contents fits its buffer; the field widths
    // in the sscanf formats guard the two shorter ones.
    const std::string text(v.substr(0, 4000));
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        int number = 0, unused = 0;
        // Two fields are enough: the contents may be missing, and the set is then filled from an
        // empty text.
        if (std::sscanf(text.c_str(), " %d %255s %d %4095[^\n]", &number, name, &unused, contents) < 2)
            return;
        // Accepts 1 to 100. The number serves only as a check; it is not handed to Create, so it
        // does not choose the set's place.
        if (number - 1 < 0 || number - 1 > 99)
            return;
        if (CLayerSet* set = sets->Create(LSK_NORMAL, name))
            set->FromText(contents);
        return;
    }
    if (std::sscanf(text.c_str(), " %255s %255s %4095[^\n]", kind, name, contents) < 2)
        return;
    // The first set of a name wins; a later one of this form is logged and dropped.
    if (sets->FindByName(name)) {
        AddLogLine(std::string("Duplicate Layer Set \"") + name + "\" found and ignored.", 1);
        return;
    }
    const int k = ParseLayerSetKind(kind);
    // A kind word that does not parse to one of these five drops the line without a message.
    if (k != LSK_NORMAL && k != LSK_DRILL && k != LSK_PANEL && k != LSK_COMPOSITE && k != LSK_MCM)
        return;
    if (CLayerSet* set = sets->Create(k, name))
        set->FromText(contents);
}

// A Program naming an importer marks the design as imported (ODB++ unless its source says more).
void NoteImporterProgram(CDesignFileContext& ctx, const std::string& value)
{
    // Once a source flag in this test is set, a further Program line changes nothing.
    if (value.find("Importer") != std::string::npos &&
        !(ctx.odbImport || ctx.padsImport || ctx.ipc2581Import || ctx.gencadImport)) {
        ctx.importer = true;
        ctx.odbImport = true;
    }
}

void ApplySourceFormat(CDesignFileContext& ctx, CLayerTable& table, const std::string& value)
{
    // The name is parsed and then written back from the parsed value, so the table holds the
    // standard spelling and not the file's.
    const int source = SourceFormatFromName(value);
    ctx.sourceFormat = source;
    table.SetSourceFormat(SourceFormatName(source));
    // Only an importer's file sets the flags below, and ctx.importer comes from the Program line,
    // so Program has to precede SourceFormat. The odbImport flag set there as the default stays on
    // beside the more exact one.
    if (!ctx.importer)
        return;
    if (source == kSourceGenCad)
        ctx.gencadImport = true;
    else if (source == kSourcePadsAscii)
        ctx.padsImport = true;
    else if (source == kSourceOdb)
        ctx.odbImport = true;
    else if (source == kSourceOdbX)
        ctx.odbxImport = true;
    else if (source == kSourceIpc2581)
        ctx.ipc2581Import = ctx.odbImport = true;
}

// "major.minor" into the table; a part that does not parse keeps what the table had.
void ReadVersion(CLayerTable& table, const std::string& value)
{
    // major starts at the table's value and is stored only when it parsed. "16" alone therefore
    // changes the major part and leaves the table's minor one.
    int major = table.versionMajor, minor = 0;
    const int got = std::sscanf(value.c_str(), "%d.%d", &major, &minor);
    if (got >= 1)
        table.versionMajor = major;
    if (got == 2)
        table.versionMinor = minor;
}

// The net-list keys that a design and a design block both read; false for any other key.
bool ApplyNetListKey(CLayerTable& table, int code, const std::string& value)
{
    tagNETLIST_SETTINGS& nl = GetEnvironment().Design().Netlists[0];
    switch (code) {
    case kKeyClean:
        // Stored the other way round: a clean net list is one that is not out of date.
        table.netsOutOfDate = IsYes(value) ? 0 : 1;
        return true;
    case kKeyIsoPadsTagged:
        table.netlistFlag = IsYes(value) ? 1 : 0;
        return true;
    case kKeyDrillLayer:
        // Counted from 1 in the file, so 0 there stands for -1 in memory; WriteDesignHeader adds
        // the 1 again.
        nl.DrillLayer = std::atoi(value.c_str()) - 1;
        return true;
    case kKeyWellBehaved:
        SetBit(nl.Flags, 0x2, IsYes(value));
        return true;
    default:
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------

const char* GetYesNoName(bool on) { return on ? "Yes" : "No"; }

// Closes the analysis reader that ApplyDesignKey opened at the first analysis key; to be called
// once the header's keys are through. Without such keys, or on a second call, it does nothing,
// because the pointer is empty.
void FinishAnalysisKeys(tagHEADERSTATE& state)
{
    if (state.analysis)
        state.analysis->Finish();
    state.analysis.reset();
}

// Applies one header key to the context's design and the environment. 1 means go on, 0 an error
// already shown, -1 a file of an earlier version and -2 one of a later version; only the Version
// key gives the last two here. Whole ranges of codes are handed on first, the switch takes the
// single keys, and a code nobody knows counts as accepted.
int ApplyDesignKey(CDesignFileContext& ctx, tagHEADERSTATE& state, int code, std::string& value, int line)
{
    CEnvironment& env = GetEnvironment();
    tagDESIGNENV& design = env.Design();
    CLayerTable& table = ctx.Table();
    if (code == -2) {
        ShowMessage(48, "Warning", "Database file error at line: " + std::to_string(line) + "\n");
        return 0;
    }
    if (IsAnalysisSectionKey(code)) {
        // The analysis belongs to the current design: a file read into another table (a copy, a
        // design compared) leaves it alone.
        if (&table != GetLayerTable())
            return 1;
        // Made at the first analysis key and held in the state, so that the following keys reach
        // the same reader and build on what it has.
        if (!state.analysis)
            state.analysis = std::make_shared<CAnalysisSectionReader>(AnalysisSetup(), AnalysisResults(), &table);
        state.analysis->Apply(code, value);
        return 1;
    }
    // The ranges rest on the order of the key constants: from kKeyLayer up to kKeyFormat belongs
    // to layers, from kKeyFormat up to kKeyLayerSets to formats. A new key must be placed inside
    // its own range to arrive at the right function.
    if (code >= kKeyLayer && code < kKeyFormat) {
        const int result = ApplyLayerKey(table, state, code, value);
        // Records which layers the header named, for the id pass after it; a block with an
        // unusable number has no index and is left out.
        if (code == kKeyLayer && state.layer >= 0)
            ctx.headerLayers.push_back(state.layer);
        return result;
    }
    if (code >= kKeyFormat && code < kKeyLayerSets)
        return ApplyFormatKey(state, code, value), 1;
    if (IsCommandKey(code))
        return ApplyCommandKey(ctx, state, code, value);
    if (code > kKeyViews && code <= kKeyViews + 8) {
        double r[4];
        // r is not initialised, which is fine only because it is read after all four numbers
        // arrived; otherwise the saved view stays.
        if (ReadReals(value, r, 4) == 4) {
            tagVIEWWINDOWS& v = design.SavedViews[static_cast<std::size_t>(code - kKeyView1)];
            v.x1 = ToDb(r[0]);
            v.y1 = ToDb(r[1]);
            v.x2 = ToDb(r[2]);
            v.y2 = ToDb(r[3]);
        }
        return 1;
    }
    if (ApplyNetListKey(table, code, value))
        return 1;
    tagNETLIST_SETTINGS& nl = design.Netlists[0];
    switch (code) {
    case kKeyProgram: {
        NoteImporterProgram(ctx, value);
        std::string_view v = value;
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
            v.remove_prefix(1);
        // The producer is the text up to the first bracket, hyphen or blank: "Tool-16 (x)" gives
        // "Tool". Without any of these the whole value is taken.
        const std::size_t cut = v.find_first_of("()- ");
        ctx.SetProducerName(v.substr(0, cut));
        return 1;
    }
    case kKeyVersion: {
        ReadVersion(table, value);
        const int major = table.versionMajor, minor = table.versionMinor;
        // Compared against the version this program writes: lower gives -1, equal 1, higher -2.
        // The table keeps the file's version in each case, so a caller can still read it there.
        if (major < kDesignVersionMajor || (major == kDesignVersionMajor && minor < kDesignVersionMinor))
            return -1;
        if (major == kDesignVersionMajor && minor == kDesignVersionMinor)
            return 1;
        return -2;
    }
    case kKeyCreated:
        ctx.created = value;
        return 1;
    case kKeySourceFormat:
        ApplySourceFormat(ctx, table, value);
        return 1;
    case kKeySketchMode:
        design.SketchMode = IsYes(value);
        return 1;
    case kKeyOverlayMode:
        design.OverlayMode = IsYes(value);
        return 1;
    case kKeyShowErrors:
        design.ShowErrors = IsYes(value);
        return 1;
    case kKeyViewComposites:
        design.ViewComposites = IsYes(value);
        return 1;
    case kKeyGridSize: {
        double r[2] = {0, 0};
        ReadReals(value, r, 2);
        // A missing, zero or negative step becomes 100 inches, since the array starts at 0. "0.05"
        // alone gives 127000 units in X and 254000000 in Y, which still fits an int.
        design.Grid.GridX = ToDb(r[0] <= 0 ? 100 : r[0]);
        design.Grid.GridY = ToDb(r[1] <= 0 ? 100 : r[1]);
        return 1;
    }
    case kKeyGridSnap:
        design.Grid.GridSnap = IsYes(value);
        return 1;
    case kKeyGridVisible:
        design.Grid.GridVisible = IsYes(value);
        return 1;
    case kKeyOrthoSnap:
        design.Ortho.OrthoSnap = IsYes(value);
        return 1;
    case kKeySnapAngle:
        // Degrees in the file, radians in memory: 45 becomes about 0.7854.
        design.Ortho.SnapAngle = std::atof(value.c_str()) * kPi / 180;
        return 1;
    case kKeyActiveLayer: {
        long n = std::atol(value.c_str()) - 1;
        const int last = table.GetCount() - 1;
        // Held between the first and the last layer of the table as it is now. For an empty table
        // last is -1, and the lower bound then brings the result back to 0.
        if (n > last)
            n = last;
        design.ActiveLayer = static_cast<int>(n < 0 ? 0 : n);
        return 1;
    }
    case kKeyCurrentDcode:
        design.CurrentDcode = std::atoi(value.c_str());
        return 1;
    case kKeyPreviousView: {
        double r[4];
        if (ReadReals(value, r, 4) == 4) {
            design.PreviousView.x1 = ToDb(r[0]);
            design.PreviousView.y1 = ToDb(r[1]);
            design.PreviousView.x2 = ToDb(r[2]);
            design.PreviousView.y2 = ToDb(r[3]);
        }
        return 1;
    }
    case kKeyFilmBox: {
        double r[2];
        if (ReadReals(value, r, 2) == 2) {
            design.FilmBox.Width = ToDb(r[0]);
            design.FilmBox.Height = ToDb(r[1]);
        }
        // The colour is whatever follows the last comma, as in "16.000, 20.000, black".
        const std::size_t comma = value.rfind(',');
        if (comma != std::string::npos) {
            std::string_view colour = std::string_view(value).substr(comma + 1);
            while (!colour.empty() && colour.front() == ' ')
                colour.remove_prefix(1);
            // When the colour is missing, the last comma stands before the height; the digit test
            // keeps "20.000" from being looked up as a colour name.
            if (!colour.empty() && !std::isdigit(static_cast<unsigned char>(colour.front())))
                design.FilmBox.Color = ColorIndex(std::string(colour));
        }
        return 1;
    }
    case kKeyDesignId:
        env.SetDesignId(static_cast<uint32_t>(CNumber(value)));
        return 1;
    case kKeyUniqId:
        env.SetUniqueIdCounter(static_cast<uint32_t>(CNumber(value)));
        return 1;
    case kKeyEnvNetId:
        // The net id is held both in the environment and in the table; both are set so that they
        // agree after a read.
        design.NetID = static_cast<int>(CNumber(value));
        table.netId = design.NetID;
        return 1;
    // Recognised but not applied: the environment keeps its own flags, and those are what a save
    // writes.
    case kKeyEnvFlags:
        return 1;
    case kKeyNetCompareOk:
        env.NetCompareOk = IsYes(value);
        return 1;
    case kKeyGenAutoDrills:
        env.GenAutoDrills = IsYes(value);
        return 1;
    case kKeyCustomsUpdated:
        env.CustomsUpdated = IsYes(value);
        return 1;
    case kKeyImplicitMirrorBottom:
        ctx.Table().implicitMirrorBottom = IsYes(value);
        return 1;
    case kKeyPasteLyrRepThickness:
        // Nothing here uses this value; it is kept as text and WriteDesignHeader writes it out
        // again unchanged.
        Keep(ctx, "PasteLyrRepThickness", value);
        return 1;
    case kKeyIncludeSinglePointNets:
        SetBit(nl.Flags, 0x4000, IsYes(value));
        return 1;
    case kKeyIgnoreSelectGroup:
        SetBit(nl.Flags, 0x4, IsYes(value));
        return 1;
    case kKeyPreserveNetNames:
        SetBit(nl.Flags, 0x8000, IsYes(value));
        return 1;
    case kKeyGenUsing32Bit:
        SetBit(nl.Flags, 0x20000, IsYes(value));
        return 1;
    case kKeyNetDigits: {
        int m = 0, n = 0;
        if (std::sscanf(value.c_str(), "%d.%d", &m, &n) == 2 && m >= 0 && m <= kMaxFormatDigits && n >= 0 &&
            n <= kMaxFormatDigits) {
            nl.IntDigits = static_cast<std::int16_t>(m);
            nl.DecDigits = static_cast<std::int16_t>(n);
        }
        return 1;
    }
    case kKeyNetMetric:
        nl.Metric = IsYes(value) ? 1 : 0;
        return 1;
    case kKeyGenByVersion: {
        int major = 0, minor = 0;
        // Packed as major * 100 + minor: "16.9" becomes 1609, and the writer splits it by / 100
        // and % 100 into 16 and 9. A minor part of 100 or more would not survive this.
        if (std::sscanf(value.c_str(), "%d.%d", &major, &minor) == 2)
            nl.Version = major * 100 + minor;
        return 1;
    }
    case kKeySet:
        ApplySet(ctx, value);
        return 1;
    case kKeyQuery:
    case kKeySelect:
    case kKeyDrc:
        // A palette name or "0x" and an RGB value, which the colour table adds when it lacks it.
        Options().display.SetText(HighlightOption(code), ColorText(ColorIndex(value)));
        return 1;
    // Keys without a case are accepted silently, so an unfamiliar one does not stop the read.
    default:
        return 1;
    }
}

namespace {

// A name from outside (a file's, a layer's) as a line's value, quoted where it must be.
std::string OutsideName(const std::string& name) { return HeaderValueText(name); }

// File to Type of a Layer block.
void WriteLayerFiles(const CLayer& layer, std::string& out)
{
    if (!layer.File.empty())
        out += "\tFile\t\t" + OutsideName(layer.File) + "\n";
    if (!layer.AOTFile.empty())
        out += "\tAOTFile\t\t" + OutsideName(layer.AOTFile) + "\n";
    // This line is written even without a name, as "-", which ApplyLayerKey reads as empty.
    out += "\tLyrName\t" + (layer.LyrName.empty() ? std::string("-") : OutsideName(layer.LyrName)) + "\n";
    out += std::string("\tVisibility\t") + GetVisibilityName(layer.Visibility) + "\n";
    out += "\tFlashColor\t" + ColorText(static_cast<int>(layer.FlashColor)) + "\n";
    out += "\tDrawColor\t" + ColorText(static_cast<int>(layer.DrawColor)) + "\n";
    // When both flags are set the drill one is tested first, so the layer is written as Drill.
    std::string type = LayerTypeName(layer.Type);
    // The drill and mill flags of NC layers travel in the type's name.
    if (layer.Type == LT_NC && (layer.flags & kLayerDrillFlag))
        type = "Drill";
    else if (layer.Type == LT_NC && (layer.flags & kLayerMillFlag))
        type = "Mill";
    out += "\tType\t\t" + type + "\n";
}

void WriteLayerLook(const CLayer& layer, std::string& out)
{
    out += std::string("\tPolarity\t") + (layer.Polarity ? "Dark" : "Clear") + "\n";
    out += "\tKey\t\t" + std::to_string(layer.Key + 1) + "\n";
}

// The reduced Layer block of a copy to the clipboard.
void WriteLayerIdentity(const CLayer& layer, std::string& out)
{
    WriteLayerFiles(layer, out);
    WriteLayerLook(layer, out);
}

}  // namespace

// The counterpart of ApplyDesignKey for a design block: layers and source go into the target
// table, and keys of the view, grid or film fall through to the end and are ignored. 1 means go
// on; -1 is given only for a version that is refused.
int ApplyBlockDesignKey(CDesignFileContext& ctx, tagHEADERSTATE& state, int code, std::string& value, int line,
                        CLayerTable& target)
{
    (void)line;
    if (ApplyNetListKey(target, code, value))
        return 1;
    // Mill keys get the target passed along, so that they work on the block's table.
    if (code == kKeyMillTab || code == kKeyMillPath || code == kKeyMillPaths)
        return ApplyMillBlockKey(ctx, code, value, target), 1;
    switch (code) {
    case kKeyProgram:
        // Only where the design came from; the producer stays the current design's.
        NoteImporterProgram(ctx, value);
        return 1;
    case kKeySourceFormat:
        ApplySourceFormat(ctx, target, value);
        return 1;
    case kKeyVersion:
        ReadVersion(target, value);
        // Major version 16 and up passes. An older one passes too when the context is marked as an
        // import or busy; otherwise the user is told and -1 goes back, which ends the read only if
        // ReadBlockHeader was asked to stop on refusal.
        if (target.versionMajor > 15)
            return 1;
        if (ctx.odbImport || ctx.odbxImport || ctx.padsImport || ctx.gencadImport || ctx.busy)
            return 1;
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "Design file created with an earlier version of Brindlex.\nConvert to " +
                        std::to_string(kDesignVersionMajor) + "." + std::to_string(kDesignVersionMinor) +
                        " format and try again.");
        return -1;
    case kKeyCreated:
        ctx.created = value;
        return 1;
    case kKeyEnvNetId:
        target.netId = static_cast<int>(CNumber(value));
        return 1;
    // These cases must stay ahead of the default, which hands the layer range to ApplyLayerKey;
    // without them a block's Function, Side, Virtual and AOTFile would be set on the target's
    // layers.
    case kKeyAotFile:
    case kKeyApList:
    case kKeyFunction:
    case kKeySide:
    case kKeyVirtual:
        return 1;
    default:
        if (code >= kKeyLayer && code < kKeyFormat) {
            const int result = ApplyLayerKey(target, state, code, value);
            if (code == kKeyLayer && state.layer >= 0)
                ctx.headerLayers.push_back(state.layer);
            return result;
        }
        return 1;
    }
}

// Takes a whole header block as text, from its opening line to the "$End" that matches it, with
// any blocks nested inside. Each "$" line other than "$End" opens a level: "$A", "$B", "$End",
// "$End" runs through depths 1, 2, 1, 0.
std::string TakeHeaderBlock(CDesignReader& reader, const std::string& first)
{
    const std::string_view t = designtext::Trim(first);
    // A plain key line, a lone "$" or a stray "$End" opens no block; the result is empty and
    // nothing more is read.
    if (t.size() < 2 || t.front() != '$' || SameNoCase(t, "$End"))
        return {};
    std::string text = first + "\n";
    int depth = 1;
    std::string line;
    while (depth > 0 && reader.ReadLine(line)) {
        const std::string_view l = designtext::Trim(line);
        // The header ends inside an unclosed block. The line goes back to the reader, because
        // WalkHeaderKeys still has to see it to finish.
        if (SameNoCase(l, "$EndHeader")) {
            reader.PushBackLine(line);
            break;
        }
        text += line + "\n";
        if (l.empty() || l.front() != '$')
            continue;
        if (SameNoCase(l, "$End"))
            --depth;
        else
            ++depth;
    }
    // Closed here, so that a file written again does not take its "$End" from the block after it.
    for (; depth > 0; --depth)
        text += "$End\n";
    // Ends with as many "$End" lines as it has openings, also after a cut-off block, so
    // WriteDesignHeader can append kept blocks one after another as they are.
    return text;
}

// Finds the "$Header" line, skipping what stands before it, and applies the keys up to the
// header's end to the target. True only when "$EndHeader" was reached. With stopOnRefusal false, a
// refused version still shows its message but the keys after it are read. Top-level unknown blocks
// are added to kept when it is given.
bool ReadBlockHeader(CDesignFileContext& ctx, CDesignReader& reader, CLayerTable& target, bool stopOnRefusal,
                     std::vector<std::string>* kept)
{
    std::string line;
    bool found = false;
    while (!found && reader.ReadLine(line)) {
        const std::string_view t = designtext::Trim(line);
        found = SameNoCase(t, "$Header");
        if (!found && (t.rfind("{Program", 0) == 0 || t.rfind("{Environment", 0) == 0)) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning",
                        "Design file created with an earlier version of Pradelix.\nConvert to 16.9 format and try "
                        "again.");
            AddLogLine("Design file created with an earlier version.", LOG_WARNING);
            // Read to its end: nothing of a brace file is taken as a header.
            while (reader.ReadLine(line)) {}
            return false;
        }
    }
    if (!found)
        return false;
    // New for each header, so neither a layer nor a format chosen in an earlier one can receive
    // keys here.
    tagHEADERSTATE state;
    return WalkHeaderKeys(reader, kept, [&](int code, std::string& value, int at) {
               return ApplyBlockDesignKey(ctx, state, code, value, at, target) > 0 || !stopOnRefusal;
           }) == 1;
}

// Feeds the callback one key at a time until the header ends. 1 means "$EndHeader" was reached, 0
// that the callback returned false, -1 that the file ended first; after 0 the reader stands in the
// middle of the header.
int WalkHeaderKeys(CDesignReader& reader, std::vector<std::string>* kept,
                   const std::function<bool(int code, std::string& value, int line)>& key)
{
    CDesignHeaderSource source(reader);
    CHeaderContext hc(source);
    std::string value;
    for (;;) {
        value.clear();
        // Remembered before the token is read, since a grown depth is the only sign that an
        // invalid token did open a block.
        const int depth = hc.depth;
        const int code = ReadHeaderToken(hc, value, -1);
        if (code == kTokenEndHeader)
            return 1;
        if (code == kTokenEndOfFile)
            return -1;
        if (code == kTokenInvalid) {
            // A known block without its value stays open (the tokeniser pushed it); another one is
            // taken whole, so that its "$End" does not close the block around it.
            if (hc.depth <= depth) {
                // Starts from the line the tokeniser has just turned down. If that is no block
                // opening, the result is empty and only this line is passed over.
                std::string block = TakeHeaderBlock(reader, reader.LastLine());
                // Only blocks at the top level of the header are kept. One nested in a known block
                // is read past and dropped, because it could not be written back into its place.
                if (kept && hc.depth == 0 && !block.empty())
                    kept->push_back(std::move(block));
            }
            continue;
        }
        // Codes of 0 or less that were not handled above are skipped and never reach the callback.
        if (code > 0 && !key(code, value, hc.line))
            return 0;
    }
}

// Appends the short Layer blocks. With mark 0 each layer that has content or a name is written;
// otherwise only those with at least one live item carrying a bit of the mark. The numbers are
// table positions, so they may have gaps.
void WriteLayerHeaders(CLayerTable& table, std::string& out, uint32_t mark)
{
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        // Unlike WritesLayerBlock, a type alone is not enough here: an empty layer without a name
        // is left out.
        if (!layer || (layer->IsEmpty(true) && layer->LyrName.empty()))
            continue;
        if (mark != 0) {
            bool marked = false;
            if (const CItemStore* store = layer->GetStore())
                for (int64_t i = 0; i < store->GetCount() && !marked; ++i) {
                    const CItemSlot* slot = store->SlotAt(i);
                    // The bit may sit on the item or on its slot, and either is enough; the loop
                    // ends at the first hit.
                    marked = slot && slot->HasLiveItem() &&
                        ((slot->item->GetFlags() & mark) != 0 || (slot->state & mark) != 0);
                }
            if (!marked)
                continue;
        }
        out += "$Layer\t" + std::to_string(n + 1) + "\n";
        WriteLayerIdentity(*layer, out);
        out += "$End\n";
    }
}

// A layer is written when it has content, a name or a defined type. WriteLayerBlocks goes by this
// test, so a change here changes which layers survive a save.
bool WritesLayerBlock(const CLayer& layer)
{
    return !(layer.IsEmpty(true) && layer.LyrName.empty() && layer.Type == LT_UNDEFINED);
}

namespace {

void WriteLayerBlocks(CDesignFileContext& ctx, std::string& out)
{
    CLayerTable& table = ctx.Table();
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer)
            continue;
        if (!WritesLayerBlock(*layer))
            continue;
        out += "$Layer\t" + std::to_string(n + 1) + "\n";
        WriteLayerFiles(*layer, out);
        // A function or side without a name is written as its number, which ApplyLayerKey tells
        // apart by the leading digit.
        const char* function = CLayerFunctionName(layer->Function);
        const char* side = LayerSideName(layer->Side);
        out +=
            "\tFunction\t\t" + (function && *function ? std::string(function) : std::to_string(layer->Function)) + "\n";
        out += "\tSide\t\t" + (side && *side ? std::string(side) : std::to_string(layer->Side)) + "\n";
        WriteLayerLook(*layer, out);
        const TRct<int> e = layer->extents;
        // Extents that hold nothing are written as zeros; an x1 of INT_MAX would otherwise appear
        // as 845.466 inches.
        if (e.IsEmpty() || e.x1 == INT_MAX)
            out += "\tExtents\t0.000, 0.000, 0.000, 0.000\n";
        else
            out += Fmt("\tExtents\t%.3lf, %.3lf, %.3lf, %.3lf\n", Inch(e.x1), Inch(e.y1), Inch(e.x2), Inch(e.y2));
        out += "\tID\t\t" + Hash(layer->ID) + "\n";
        out += "\tNetID\t\t" + Hash(static_cast<unsigned>(layer->NetID)) + "\n";
        out += "\tVirtual\t" + std::to_string(layer->Virtual) + "\n";
        if (layer->HasPassiveInfo()) {
            // A layer of another type may still own this record; its lines are then written with
            // zeros and "No", so left-over values do not reach the file.
            const bool passive = layer->Type == LT_PASSIVE_SUB || layer->Type == LT_PASSIVE_ADD;
            const tagPASSIVEINFO& p = *layer->GetPassiveInfo();
            char mat[40];
            std::snprintf(mat, sizeof mat, "%.3lf", passive ? p.EPMatConst : 0.0);
            out += "\tEPCondLyr\t" + Hash(passive ? p.EPCondLyr : 0) + "\n";
            out += std::string("\tEPMatConst\t") + mat + "\n";
            out += std::string("\tEPValid\t") + GetYesNoName(passive && p.EPValid) + "\n";
            out += std::string("\tEPShowMark\t") + GetYesNoName(passive && p.EPShowMark) + "\n";
            out += std::string("\tEPShowOutline\t") + GetYesNoName(passive && p.EPShowOutline) + "\n";
        }
        out += "$End\n";
    }
    // Written even when there are no sets. The kind comes first in each line, which sends ApplySet
    // into its second form.
    out += "$LayerSets\n";
    if (const CLayerSetList* sets = table.GetLayerSets())
        for (int i = 0; i < sets->GetCount(); ++i) {
            const CLayerSet* s = sets->GetAt(i);
            out += "\tSet " + s->GetKindName() + " " + s->GetNameText() + " " + s->ToText() + "\n";
        }
    out += "$End\n";
}

}  // namespace

// Appends the header's blocks in a fixed order to out. The order matters on reading: Program comes
// before SourceFormat, and each Layer or Format line before the keys that belong to it.
void WriteDesignHeader(CDesignFileContext& ctx, std::string& out)
{
    CEnvironment& env = GetEnvironment();
    tagDESIGNENV& design = env.Design();
    CLayerTable& table = ctx.Table();
    // The suffix starts with a blank, where the reader cuts the producer's name, so it never
    // becomes part of that name.
    out += "$Program\t" + GetTitleText() + (ctx.brindlexSave ? " [Brindlex Export]" : "") + "\n";
    out += "\tVersion\t" + std::to_string(kDesignVersionMajor) + "." + std::to_string(kDesignVersionMinor) + "\n";
    if (ctx.sourceFormat != kSourceNone)
        out += std::string("\tSourceFormat\t") + SourceFormatName(ctx.sourceFormat) + "\n";
    out += "\tCreated\t" + GetTimeText() + "\n$End\n";

    out += "$Environment\n";
    out += std::string("\tSketchMode\t") + GetYesNoName(design.SketchMode) + "\n";
    out += std::string("\tOverlayMode\t") + GetYesNoName(design.OverlayMode) + "\n";
    out += std::string("\tShowErrors\t") + GetYesNoName(design.ShowErrors) + "\n";
    out += std::string("\tViewComposites\t") + GetYesNoName(design.ViewComposites) + "\n";
    out += std::string("\tOrthoSnap\t") + GetYesNoName(design.Ortho.OrthoSnap) + "\n";
    char angle[40];
    std::snprintf(angle, sizeof angle, "%3.4lf", design.Ortho.SnapAngle * 180 / kPi);
    out += std::string("\tSnapAngle\t") + angle + "\n";
    out += "\tActiveLayer\t" + std::to_string(design.ActiveLayer + 1) + "\n";
    out += "\tCurrentDcode\t" + std::to_string(design.CurrentDcode) + "\n";
    // Without a previous view the line is left out, and a read then leaves the view as it was.
    if (!design.PreviousView.IsEmpty())
        out += Fmt("\tPreviousView\t%.3lf, %.3lf, %.3lf, %.3lf\n", Inch(design.PreviousView.x1),
                   Inch(design.PreviousView.y1), Inch(design.PreviousView.x2), Inch(design.PreviousView.y2));
    char film[120];
    // Ends after the second comma on purpose: the colour's name follows, and the reader looks for
    // it behind the last comma.
    std::snprintf(film, sizeof film, "\tFilmBox\t%.3lf, %.3lf, ", Inch(design.FilmBox.Width),
                  Inch(design.FilmBox.Height));
    out += film + ColorText(design.FilmBox.Color) + "\n";
    out += "\tDesignID\t\t" + Hash(env.DesignID) + "\n";
    out += "\tUniqID\t\t" + Hash(env.UniqID) + "\n";
    out += "\tNetID\t\t" + Hash(static_cast<unsigned>(design.NetID)) + "\n";
    out += "\tFlags\t\t" + Hash(env.Flags) + "\n";
    out += std::string("\tNetCompareOk\t\t") + GetYesNoName(env.NetCompareOk) + "\n";
    out += std::string("\tGenAutoDrills\t\t") + GetYesNoName(env.GenAutoDrills) + "\n";
    out += std::string("\tImplicitMirrorBottom\t\t") + GetYesNoName(ctx.Table().implicitMirrorBottom) + "\n";
    out += std::string("\tCustomsUpdated\t\t") + GetYesNoName(env.CustomsUpdated) + "\n";
    out += "\tPasteLyrRepThickness\t\t" + Kept(ctx, "PasteLyrRepThickness", "0") + "\n";
    out += "$End\n";

    const tagNETLIST_SETTINGS& nl = design.Netlists[0];
    out += "$Netlist\n";
    out += "\tDrillLayer\t" + std::to_string(nl.DrillLayer + 1) + "\n";
    out += std::string("\tWellBehaved\t") + GetYesNoName(nl.Flags & 0x2) + "\n";
    out += std::string("\tIncludeSinglePointNets\t") + GetYesNoName(nl.Flags & 0x4000) + "\n";
    out += std::string("\tIgnoreSelectGroup\t") + GetYesNoName(nl.Flags & 0x4) + "\n";
    out += std::string("\tPreserveNetNames\t") + GetYesNoName(nl.Flags & 0x8000) + "\n";
    out += "\tGenByVersion\t" + std::to_string(nl.Version / 100) + "." + std::to_string(nl.Version % 100) + "\n";
    out += std::string("\tClean\t\t") + GetYesNoName(!table.netsOutOfDate) + "\n";
    // "Yes" needs a net id, an up-to-date net list and the flag itself; tags of an outdated net
    // list are written as "No".
    out += std::string("\tIsoPadsTagged\t") +
        GetYesNoName(table.netId != 0 && !table.netsOutOfDate && table.netlistFlag) + "\n";
    out += std::string("\tGenUsing32Bit\t") + GetYesNoName(nl.Flags & 0x20000) + "\n";
    // The coordinate format of Netlist Save; a design that never set it writes what it wrote before.
    if (nl.IntDigits != 0 || nl.DecDigits != 0 || nl.Metric != 0) {
        out += "\tm.n\t" + std::to_string(nl.IntDigits) + "." + std::to_string(nl.DecDigits) + "\n";
        out += std::string("\tMetric\t") + GetYesNoName(nl.Metric != 0) + "\n";
    }
    out += "$End\n";

    out += "$Views\n";
    for (int i = 0; i < 8; ++i) {
        const tagVIEWWINDOWS& v = design.SavedViews[static_cast<std::size_t>(i)];
        // Empty slots are skipped and the others keep their number, so the view in slot 2 is
        // written as "3" even when it is the only one.
        if (!v.IsEmpty())
            out += "\t" + std::to_string(i + 1) +
                Fmt(" %.3lf, %.3lf, %.3lf, %.3lf\n", Inch(v.x1), Inch(v.y1), Inch(v.x2), Inch(v.y2));
    }
    out += "$End\n";

    WriteLayerBlocks(ctx, out);
    WriteCommandBlocksBefore(ctx, out);
    // The blocks no library reads yet (the analysis set-up and runs, the hole charts), as they
    // were read.
    if (table.keptText)
        for (const std::string& block : table.keptText->headerBlocks)
            out += block;
    // The analysis set-up and results stand between the Spread block and the settings blocks
    // after it.
    if (&table == GetLayerTable() && HasAnalysisToKeep(AnalysisSetup(), AnalysisResults()))
        out += WriteAnalysisSection(AnalysisSetup(), &AnalysisResults(), &table, false, false);
    WriteCommandBlocksAfter(ctx, out);
    // These colours come from the program's options and not from the design, and reading a design
    // sets the same options.
    out += "$Highlights\n\tQuery\t\t" + HighlightText(kKeyQuery) + "\n\tSelect\t\t" + HighlightText(kKeySelect) +
        "\n\tDRC\t\t" + HighlightText(kKeyDrc) + "\n$End\n";
    // Composing the header clears the flag as a side effect; a caller that needs its former value
    // has to take it before the call.
    design.Modified = 0;
}

// ---------------------------------------------------------------------------------------
// name tables

const char* GetVisibilityName(int value) { return value == 0 ? "Off" : value == 1 ? "On" : "Ref"; }
// Exact case only; ApplyLayerKey adds a comparison of its own to accept other spellings of the
// word.
bool IsDrillName(std::string_view text) { return text == "Drill"; }
bool IsMillName(std::string_view text) { return text == "Mill"; }

// Turns a list of character codes into the characters themselves, at most 32. Base 0 accepts
// decimal, 0x and leading-0 octal: "0x0d, 10" gives carriage return and line feed.
std::string ParseTerminatorList(std::string_view text)
{
    std::string s(text);
    std::string out;
    const char* p = s.c_str();
    while (out.size() < 32) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        char* end = nullptr;
        const long code = std::strtol(p, &end, 0);
        if (end == p)
            break;
        // Only the low byte is kept, so 256 becomes 0. A zero byte is a proper part of the result,
        // whose length must therefore come from size() and not from a search for the terminator.
        out += static_cast<char>(code & 0xFF);
        p = end;
    }
    return out;
}
