/*
 * Holds the shared format descriptors, picks the one a layer works with, and moves descriptors to
 * and from the saved settings. EnvFormats builds one set on first use and hands out references
 * into it, so a change made through one reference is seen by the other users of that descriptor. A
 * layer with an importFormat of its own bypasses the set. Loading and storing each end in one
 * helper, and the two must agree on entry names; the terminator is escaped on the way out and
 * unescaped on the way in. The last part converts between names and numbers.
 */
#include "io/gerber/FileFormat.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "platform/Settings.h"

// ---- The descriptor ---------------------------------------------------------------------------

tagFILEFORMAT::tagFILEFORMAT(const tagFILEFORMAT& other) : tagCOMMANDSTRUCT(other)
{
    // operator= keeps the own-copy bit it finds in the target, so the flags need a value without
    // that bit before it runs.
    formatFlags = 0;
    *this = other;
}

tagFILEFORMAT& tagFILEFORMAT::operator=(const tagFILEFORMAT& other)
{
    if (this == &other)
        return *this;
    // Read before the fields are assigned, since that overwrites formatFlags. Target 0x8 with
    // source 0x12 gives 0x1A; target 0x2 with source 0x1A gives 0x12.
    const std::uint32_t ownCopy = formatFlags & kFmtOwnCopy;
    // The base struct's own assignment does the copying, so a field added to tagFILEFORMATFIELDS
    // is copied without a change here, while a member declared in tagFILEFORMAT itself is left
    // alone.
    static_cast<tagFILEFORMATFIELDS&>(*this) = other;
    formatFlags = (formatFlags & ~kFmtOwnCopy) | ownCopy;
    return *this;
}

bool tagFILEFORMAT::SetTerminator(std::string_view text)
{
    const std::size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    if (text.size() > kTerminatorMax)
        return false;
    // Zeroing the whole array removes the tail of a longer old terminator and supplies the closing
    // zero, which copy() does not write; with 35 characters the 36th byte stays zero. The text
    // must not be a view of this same array, which is emptied before the copy.
    std::memset(terminator, 0, sizeof terminator);
    text.copy(terminator, text.size());
    return true;
}

void tagFILEFORMAT::ClearWriterState()
{
    endOfBlockRest.clear();
    endOfBlockFirst.clear();
    degenerateArcWarned = false;
}

// ---- The environment's descriptors -----------------------------------------------------------

namespace {

// Keeps the index used by Input and Output inside their arrays. Kind 8, which ParseFileKind can
// return, is logged and becomes 0, so the caller gets the Gerber descriptor and no failure result.
int CheckedKind(int kind)
{
    if (kind < 0 || kind >= kFormatKinds) {
        LogError("FileFormat.cpp", __LINE__);
        return 0;
    }
    return kind;
}

}  // namespace

tagFILEFORMAT& tagENVFORMATS::Input(int kind) { return input[CheckedKind(kind)]; }
tagFILEFORMAT& tagENVFORMATS::Output(int kind) { return output[CheckedKind(kind)]; }

void tagENVFORMATS::SetStartupDefaults()
{
    tagFILEFORMAT nc;
    nc.kind = kFormatKindDrill;
    nc.dialect = kNcExcellon2;
    nc.integerDigits = 2;
    nc.decimalDigits = 4;
    nc.zeroSuppression = kZeroLeading;
    nc.mode = kModeAbsolute;
    nc.SetTerminator("\r\n");

    // Starts from the drill values, so the 2 and 4 digits, leading zero suppression and absolute
    // mode set above hold for Gerber too. A change to nc below this line would not reach it.
    tagFILEFORMAT gerber = nc;
    gerber.kind = kFormatKindGerber;
    gerber.direction = kFormatImport;
    gerber.dialect = kDialectRS274X;
    gerber.comments = 1;
    gerber.gCommands = 1;
    gerber.userData = 1;
    gerber.decimalDigits2 = 4;
    gerber.convertSmallArcs = 0;
    // 5 degrees, which the settings hold as 50 tenths.
    gerber.minArcAngle = 5000;
    gerber.minArcDelta = kDbUnitsPerInch / 1000;
    gerber.SetTerminator("*\r\n");
    gerber.mergePolys = false;

    for (int k = 0; k < kFormatKinds; ++k) {
        // Assigning into the existing elements keeps references to them valid when a session reset
        // runs this again. Assignment skips the writer's members, which is why ClearWriterState
        // follows. Kinds 2 and 3 stay at these plain values with just the kind set.
        input[k] = tagFILEFORMAT();
        output[k] = tagFILEFORMAT();
        input[k].kind = output[k].kind = k;
        input[k].ClearWriterState();
        output[k].ClearWriterState();
    }
    input[kFormatKindDrill] = nc;
    input[kFormatKindGerber] = gerber;
    output[kFormatKindGerber] = gerber;
    output[kFormatKindGerber].direction = kFormatExport;
    output[kFormatKindDrill] = nc;
    output[kFormatKindDrill].direction = kFormatExport;
}

tagENVFORMATS& EnvFormats()
{
    struct Holder {
        tagENVFORMATS formats;
        int handle;
        Holder()
        {
            formats.SetStartupDefaults();
            // The callback captures this, which works because the static Holder never moves; the
            // destructor unregisters it before formats is destroyed. A reset brings back the
            // defaults but does not load the saved settings.
            handle = RegisterSessionReset(SessionTier::Domain, "gerber.envFormats",
                                          [this] { formats.SetStartupDefaults(); });
        }
        ~Holder() { UnregisterSessionReset(handle); }
    };
    static Holder h;
    return h.formats;
}

void ReloadFormatSettings()
{
    // Loads over the present values without resetting them first. The kind and direction in each
    // descriptor choose its settings section, so those two must still be what SetStartupDefaults
    // gave them.
    tagENVFORMATS& f = EnvFormats();
    LoadFormatSettings(f.input[kFormatKindGerber]);
    LoadFormatSettings(f.output[kFormatKindGerber]);
    LoadFormatSettings(f.input[kFormatKindDrill]);
    LoadFormatSettings(f.output[kFormatKindDrill]);
}

// Compares addresses, not values: a copy of an environment descriptor is not shared. The
// descriptor's kind selects the two candidates, so the answer relies on environment descriptors
// keeping a kind equal to their index. Null or a kind outside 0-3 gives false.
bool IsSharedFormat(const tagFILEFORMAT* format)
{
    if (!format || format->kind < 0 || format->kind >= kFormatKinds)
        return false;
    tagENVFORMATS& f = EnvFormats();
    return format == &f.input[format->kind] || format == &f.output[format->kind];
}

std::shared_ptr<tagFILEFORMAT> CloneReaderFormat(const tagFILEFORMAT& source)
{
    auto copy = std::make_shared<tagFILEFORMAT>(source);
    // Set after the copy, because the copy constructor clears this bit whatever the source holds.
    copy->formatFlags |= kFmtOwnCopy;
    return copy;
}

bool OwnsFormat(const CLayer& layer)
{
    const tagFILEFORMAT* f = layer.importFormat.get();
    // Flag and address must both agree: a held descriptor with the flag clear does not count, nor
    // does an environment descriptor that has it set.
    return f && (f->formatFlags & kFmtOwnCopy) && !IsSharedFormat(f);
}

namespace {

// Ftype decides whenever it is 0-3; IsNCLayer is asked only for other values. Ftype 2 gives 2 even
// on an NC layer, while Ftype -1 on an NC layer gives 1.
int LayerKind(const CLayer& layer)
{
    if (layer.Ftype >= 0 && layer.Ftype < kFormatKinds)
        return layer.Ftype;
    return layer.IsNCLayer() ? kFormatKindDrill : kFormatKindGerber;
}

}  // namespace

tagFILEFORMAT& GetLayerInputFormat(CLayer& layer)
{
    if (layer.importFormat)
        return *layer.importFormat;
    return EnvFormats().Input(LayerKind(layer));
}

// A layer with its own descriptor gets the same one here as from GetLayerInputFormat, so a change
// made for output also alters its input format. Otherwise the reference is to the shared
// environment descriptor, and a change reaches the other layers of that kind that have none.
tagFILEFORMAT& GetLayerOutputFormat(CLayer& layer)
{
    if (layer.importFormat)
        return *layer.importFormat;
    return EnvFormats().Output(LayerKind(layer));
}

int GetLayerInputFormatKind(CLayer& layer) { return GetLayerInputFormat(layer).kind; }

// ---- Saved settings ---------------------------------------------------------------------------

std::string FormatSettingsSection(const tagFILEFORMAT& format)
{
    const bool out = format.direction == kFormatExport;
    if (format.kind == kFormatKindGerber)
        return out ? "Gerber Export Format" : "Gerber Import Format";
    if (format.kind == kFormatKindDrill)
        return out ? "Drill Export Format" : "Drill Import Format";
    return {};
}

std::string EscapeTerminator(std::string_view terminator)
{
    std::string out;
    bool afterCode = false;
    // Unsigned, so that bytes from 128 up give the codes 128-255; a negative number would not read
    // back in UnescapeTerminator.
    for (unsigned char c : terminator) {
        // A digit right after a "\<code>" would read as part of the code: it gets a code of its own;
        // a backslash of the text itself gets its code too, or it would start an escape.
        const bool digitAfterCode = afterCode && c >= '0' && c <= '9';
        afterCode = false;
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7f && c != '\\' && !digitAfterCode) {
            out += static_cast<char>(c);
        } else {
            // Character 1 followed by the digit 5 becomes "\1\53", 53 being the code of '5'; as
            // "\15" it would read back as the single character 15. The digit's own code sets
            // afterCode again, so a whole run of digits is escaped.
            out += "\\" + std::to_string(c);
            afterCode = true;
        }
    }
    return out;
}

std::string UnescapeTerminator(std::string_view text, bool forDialog)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            break;  // the terminator is a text: a zero character ends it however it came
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= text.size()) {
            if (forDialog)
                break;
            return out;  // a zero character ends the text
        }
        const char n = text[++i];
        if (n == 'r') {
            out += '\r';
        } else if (n == 'n') {
            out += '\n';
        } else if (n >= '0' && n <= '9') {
            unsigned code = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                // Stops adding once past 255, so a long run of digits cannot overflow: the largest
                // value reached is 255 * 10 + 9 = 2559.
                if (code <= 255)
                    code = code * 10 + static_cast<unsigned>(text[i] - '0');
                ++i;
            }
            // The inner loop ends one past the last digit; stepping back lets the outer ++i land
            // on that character. In "\10*", LF is added and '*' is read next.
            --i;
            if (code == 0 || code > 255)
                return out;
            out += static_cast<char>(code);
        } else if (!forDialog) {
            // The stored text "*\x\n" therefore gives '*' alone, while with forDialog the "\x" is
            // dropped and the result is '*' and LF.
            return out;
        }
    }
    return out;
}

namespace {

void Refused(const std::string& section, const char* entry, const std::string& value)
{
    AddLogLine("Format setting \"" + section + "\", \"" + entry + "\" refused: " + value + "\n", LOG_WARNING);
}

// Coordinate digits from the settings: 0-6, else refused.
void LoadDigits(const std::string& section, const char* entry, int& field)
{
    // A missing entry reads back as the field's own value and a refused one leaves the field
    // alone, so nothing outside 0-6 is ever written to it.
    const int v = ProfileGetInt(section, entry, field);
    if (v < 0 || v > kMaxFormatDigits) {
        Refused(section, entry, std::to_string(v));
        return;
    }
    field = v;
}

void LoadInt(const std::string& section, const char* entry, int& field)
{
    field = ProfileGetInt(section, entry, field);
}

// A value of a small closed range: outside it refused, the descriptor keeps its own.
void LoadRange(const std::string& section, const char* entry, int& field, int lo, int hi)
{
    const int v = ProfileGetInt(section, entry, field);
    if (v < lo || v > hi) {
        Refused(section, entry, std::to_string(v));
        return;
    }
    field = v;
}

// Settings keep the arc angle in tenths, the descriptor in thousandths, so an angle comes back
// from a save rounded: 5049 is stored as 50 and loaded as 5000, 5050 is stored as 51. The wider
// type keeps the added 50 and the negation from overflowing at the ends of the int range.
int RoundTenths(int thousandths)
{
    // Thousandths of a degree to tenths, halves away from zero.
    const long long v = thousandths;
    return static_cast<int>(v >= 0 ? (v + 50) / 100 : -((-v + 50) / 100));
}

}  // namespace

namespace {

// Reads under the entry names that StoreFormatTo writes, so a name changed in one must change in
// the other. A refused value is logged and the rest are still read; the result is true even then.
// defaultTerminator must be in escaped form, as it takes the same path as a stored one.
bool LoadFormatFrom(tagFILEFORMAT& f, const std::string& s, const std::string& defaultTerminator)
{
    const bool gerber = f.kind == kFormatKindGerber;
    if (gerber)
        f.formatFlags = static_cast<std::uint32_t>(ProfileGetInt(s, "Flags", static_cast<int>(f.formatFlags)));
    LoadInt(s, "Dialect", f.dialect);
    LoadInt(s, "Metric", f.metric);
    LoadDigits(s, "M", f.integerDigits);
    LoadDigits(s, "N", f.decimalDigits);
    LoadRange(s, "Mode", f.mode, kModeAbsolute, kModeIncremental);
    LoadRange(s, "Zero Suppression", f.zeroSuppression, kZeroNone, kZeroTrailing);
    if (gerber) {
        LoadInt(s, "User Data", f.userData);
        LoadInt(s, "Nets", f.nets);
        // Must come after "Flags", which replaces all the bits. The bit just loaded is the default
        // here, and an entry of its own overrides it: "Flags" without 0x20 and "FlattenCustoms" 1
        // leave the bit set.
        f.SetFlag(kFmtFlattenCustoms, ProfileGetInt(s, "FlattenCustoms", f.HasFlag(kFmtFlattenCustoms)) != 0);
        LoadInt(s, "G Commands", f.gCommands);
        LoadInt(s, "Comments", f.comments);
    }
    LoadInt(s, "Modal", f.modal);
    if (gerber) {
        LoadInt(s, "All Arcs 360", f.allArcs360);
        LoadInt(s, "Arcs Not Modal", f.arcsNotModal);
    }
    LoadInt(s, "Honor CrLf", f.honorCrLf);
    LoadRange(s, "Character Set", f.characterSet, kCharsetAscii, kCharsetEia);
    if (gerber) {
        LoadInt(s, "Convert Small Arcs", f.convertSmallArcs);
        LoadInt(s, "Short X Macro Names", f.shortMacroNames);
        LoadInt(s, "Include Unused Apertures", f.includeUnusedApertures);
        f.createComposites = ProfileGetInt(s, "Create Composites", f.createComposites != 0) != 0;
        f.mergePolys = ProfileGetInt(s, "Merge Polys", f.mergePolys) != 0;
    }
    LoadRange(s, "Max Board Size", f.maxBoardSize, 0, INT_MAX);
    // Zero passes the range check but stands for no size given, and becomes 25 inches. The
    // start-up defaults leave the field at zero, so this also applies when nothing has been saved.
    if (f.maxBoardSize == 0)
        f.maxBoardSize = 25 * kDbUnitsPerInch;
    // An empty stored value is an empty terminator; only a missing one keeps the default.
    const std::string stored = AppSettings().Find(s, "Terminator").value_or(defaultTerminator);
    // The limit of 35 counts decoded characters: a stored "\r" is one, not two.
    if (!f.SetTerminator(UnescapeTerminator(stored)))
        Refused(s, "Terminator", stored);
    if (gerber) {
        const int tenths = ProfileGetInt(s, "Min Arc Angle", RoundTenths(f.minArcAngle));
        // Checked before multiplying: 21474836 tenths make 2147483600, which fits a 32-bit int,
        // while 21474837 would overflow.
        if (tenths > INT_MAX / 100 || tenths < INT_MIN / 100)
            Refused(s, "Min Arc Angle", std::to_string(tenths));
        else
            f.minArcAngle = tenths * 100;
        LoadInt(s, "Min Arc Delta", f.minArcDelta);
    }
    if (f.kind == kFormatKindDrill && f.direction == kFormatImport)
        LoadInt(s, "RnM02 Decrement", f.rnM02Decrement);
    return true;
}

// Writes the same entries under the same kind and direction conditions as LoadFormatFrom reads
// them. Nothing between BeginBatch and EndBatch may return early, or the batch would stay open.
bool StoreFormatTo(const tagFILEFORMAT& f, const std::string& s)
{
    const bool gerber = f.kind == kFormatKindGerber;
    bool ok = true;
    AppSettings().BeginBatch();  // one write of the file for all values
    // The write stands to the left of &&, so later values are still written after one has failed,
    // and ok stays false from then on.
    auto put = [&](const char* entry, int value) { ok = ProfilePutInt(s, entry, value) && ok; };
    if (gerber)
        put("Flags", static_cast<int>(f.formatFlags));
    put("Dialect", f.dialect);
    put("Metric", f.metric);
    put("M", f.integerDigits);
    put("N", f.decimalDigits);
    put("Mode", f.mode);
    put("Zero Suppression", f.zeroSuppression);
    if (gerber) {
        put("User Data", f.userData);
        put("Nets", f.nets);
        put("FlattenCustoms", f.HasFlag(kFmtFlattenCustoms) ? 1 : 0);
        put("G Commands", f.gCommands);
        put("Comments", f.comments);
    }
    put("Modal", f.modal);
    if (gerber) {
        put("All Arcs 360", f.allArcs360);
        put("Arcs Not Modal", f.arcsNotModal);
    }
    put("Honor CrLf", f.honorCrLf);
    put("Character Set", f.characterSet);
    if (gerber) {
        put("Convert Small Arcs", f.convertSmallArcs);
        put("Short X Macro Names", f.shortMacroNames);
        put("Include Unused Apertures", f.includeUnusedApertures);
        put("Create Composites", f.createComposites ? 1 : 0);
        put("Merge Polys", f.mergePolys ? 1 : 0);
    }
    put("Max Board Size", f.maxBoardSize);
    // The escaped string is a temporary that lives to the end of this statement, long enough for
    // the view passed to the call.
    ok = ProfilePutString(s, "Terminator", std::string_view(EscapeTerminator(f.Terminator()))) && ok;
    if (gerber) {
        put("Min Arc Angle", RoundTenths(f.minArcAngle));
        put("Min Arc Delta", f.minArcDelta);
    }
    if (f.kind == kFormatKindDrill && f.direction == kFormatImport)
        put("RnM02 Decrement", f.rnM02Decrement);
    // EndBatch stands first so that it runs even when ok is already false.
    return AppSettings().EndBatch() && ok;
}

}  // namespace

bool LoadFormatSettings(tagFILEFORMAT& f)
{
    const std::string s = FormatSettingsSection(f);
    if (s.empty())
        return false;
    // A missing terminator entry gives this fixed text, not the one the descriptor holds. The
    // doubled backslashes make it the escaped form that LoadFormatFrom expects.
    return LoadFormatFrom(f, s, f.kind == kFormatKindGerber ? "*\\r\\n" : "\\r\\n");
}

bool LoadFormatSettings(tagFILEFORMAT& f, const std::string& section)
{
    // The caller names the section, so the empty name that turns away kinds 2 and 3 in the other
    // overload does not arise; the kind is tested directly.
    if (section.empty() || (f.kind != kFormatKindGerber && f.kind != kFormatKindDrill))
        return false;
    // Escaped because LoadFormatFrom unescapes its default: a terminator holding a real backslash
    // followed by 'n' would otherwise turn into LF.
    return LoadFormatFrom(f, section, EscapeTerminator(f.Terminator()));
}

bool StoreFormatSettings(const tagFILEFORMAT& f)
{
    const std::string s = FormatSettingsSection(f);
    if (s.empty())
        return false;
    return StoreFormatTo(f, s);
}

bool StoreFormatSettings(const tagFILEFORMAT& f, const std::string& section)
{
    if (section.empty() || (f.kind != kFormatKindGerber && f.kind != kFormatKindDrill))
        return false;
    return StoreFormatTo(f, section);
}

// ---- The environment's port -------------------------------------------------------------------

namespace {

class CFormatSettings final : public IFormatSettings {
public:
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    void ReloadFormatSettings() override { ::ReloadFormatSettings(); }
};

}  // namespace

IFormatSettings& ProgramFormatSettings()
{
    static CFormatSettings* provider = new CFormatSettings;  // wiring: lives until the process ends
    return *provider;
}

// ---- Names ----

int ParseFileKind(std::string_view text)
{
    if (text.size() > 255)
        return 0;
    if (SameNoCase(text, "DRILL") || SameNoCase(text, "MILL") || SameNoCase(text, "NC"))
        return 1;
    if (SameNoCase(text, "HPGL"))
        return 2;
    // 8 lies outside the environment's kinds 0-3: FormatSettingsSection has no section for it, and
    // tagENVFORMATS answers it with kind 0.
    if (SameNoCase(text, "IPCD350"))
        return 8;
    return 0;
}

// Not an exact inverse of ParseFileKind: "MILL" parses to 1 and comes back as "Drill". Numbers
// without a case here, 3 among them, read as "Gerber".
const char* GetFileKindName(int kind)
{
    switch (kind) {
    case 1:
        return "Drill";
    case 2:
        return "HPGL";
    case 8:
        return "IPCD350";
    default:
        return "Gerber";
    }
}

int ParseFormatType(std::string_view text)
{
    // Drill dialects come out as 1-5 and Gerber dialects as 101-104, so the number also tells the
    // two families apart. The name is not checked against a descriptor's kind.
    if (text.size() > 255)
        return 0;
    if (SameNoCase(text, "EXCELLON") || SameNoCase(text, "EXCELLON 1"))
        return 1;
    if (SameNoCase(text, "EXCELLON2") || SameNoCase(text, "EXCELLON 2"))
        return 2;
    if (SameNoCase(text, "SIEB&MEYER 1000") || SameNoCase(text, "S&M 1000"))
        return 3;
    // The 3000 and 5000 names share number 4, so a 5000 name comes back from GetFormatTypeName as
    // the 3000 one.
    if (SameNoCase(text, "SIEB&MEYER 3000") || SameNoCase(text, "S&M 3000") || SameNoCase(text, "SIEB&MEYER 5000") ||
        SameNoCase(text, "S&M 5000"))
        return 4;
    if (SameNoCase(text, "TAKEUCHI"))
        return 5;
    if (SameNoCase(text, "RS274D"))
        return kDialectRS274D;
    if (SameNoCase(text, "RS274X"))
        return kDialectRS274X;
    if (SameNoCase(text, "FIRE9000"))
        return kDialectFire9000;
    if (SameNoCase(text, "EIE"))
        return kDialectEIE;
    return 0;
}

const char* GetFormatTypeName(int dialect)
{
    switch (dialect) {
    case 1:
        return "Excellon";
    case 2:
        return "Excellon 2";
    case 3:
        return "Sieb&Meyer 1000";
    case 4:
        return "Sieb&Meyer 3000";
    case 5:
        return "Takeuchi";
    case kDialectRS274D:
        return "RS274D";
    case kDialectRS274X:
        return "RS274X";
    case kDialectFire9000:
        return "FIRE9000";
    case kDialectEIE:
        return "EIE";
    default:
        return "-";
    }
}

int ParseDataCode(std::string_view text)
{
    // Both spellings are accepted. Any text that matches no name, an empty one included, falls
    // through to ASCII without a report.
    if (SameNoCase(text, "EBCDIC") || SameNoCase(text, "EBCIDIC"))
        return kCharsetEbcdic;
    if (SameNoCase(text, "EIA"))
        return kCharsetEia;
    return kCharsetAscii;
}

const char* GetDataCodeName(int characterSet)
{
    switch (characterSet) {
    case 0:
    // 3 is named like 0, although ParseDataCode never returns it and LoadFormatFrom refuses it
    // from the settings.
    case 3:
        return "ASCII";
    case 1:
        return "EBCDIC";
    case 2:
        return "EIA";
    default:
        return "-";
    }
}

// The argument is a zeroSuppression value, not the descriptor's mode field, where 1 and 2 mean
// absolute and incremental. Anything but 1 or 2 reads as "None".
const char* GetZeroSuppressionName(int mode) { return mode == 1 ? "Leading" : mode == 2 ? "Trailing" : "None"; }
