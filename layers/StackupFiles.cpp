/*
 * Loads and saves the stack-up editor's lists, names, colours, impedance definitions and notes as
 * line-based text files. Files with a fixed role get their path from StackupDataFilePath, while
 * definition and note files are named by the caller. Reading goes through ReadLines, and writing
 * builds the whole text first and hands it to WriteText, so a failed save leaves the old file in
 * place. Materials, finishes and colours live in the shared StackupLists value, where the first
 * two are appended to and the colours are replaced on load. The definition and note readers stop
 * at the first malformed record and keep the complete ones before it.
 */
#include "layers/StackupFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ShellUtils.h"
#include "core/Session.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

using namespace pxdb;

namespace {

// Data files larger than this are not read.
constexpr std::streamoff kMaxDataFile = std::streamoff(64) << 20;
// ReadImpedanceDefFile looks for this text and the next one at the start of two consecutive lines,
// so changing either makes files already written unreadable.
constexpr const char* kDefHeader = "Pradelix(tm) Impedance Definition File";
constexpr const char* kDefFormat = "Format 1.0";

// Gives an empty string for id 0 and for an id without text, so callers can append the result
// unchecked.
const char* FileText(STRID id)
{
    const char* t = id ? StringPtr(id) : nullptr;
    return t ? t : "";
}

// The result is a view into the caller's text and must not outlive it.
std::string_view TrimField(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    return t;
}

bool StartsWith(std::string_view t, std::string_view p) { return t.substr(0, p.size()) == p; }

// A text read from a file ends at a NUL in it, as every later use of it sees it.
STRID TextId(std::string_view text) { return StringId(text.data(), text.size()); }

// An unquoted text: up to a NUL and without the blanks around what is left, as the line it is
// written on reads back.
STRID BareTextId(std::string_view text) { return TextId(TrimField(text.substr(0, text.find('\0')))); }

// The lines of a file without their line ends; false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    if (path.empty())
        return false;
    // Opened as binary so that the size matches the bytes read; the carriage returns are dropped
    // by hand below.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 when the position cannot be told, which is refused here as well.
    if (size < 0 || size > kMaxDataFile)
        return false;
    in.seekg(0);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t pos = 0;
    // A line end after the last line adds no empty line: "a\nb\n" gives two lines. Empty lines in
    // between are kept.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // Every carriage return at the end goes: a name kept with one would lose it when written.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return true;
}

// Returns false so that a caller can report and fail in one statement.
bool CantOpen(const std::string& path)
{
    ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't open " + path);
    return false;
}

// Writes through a temporary file; the old file stays on failure, which is reported.
bool WriteText(const std::string& path, const std::string& text)
{
    if (!path.empty() && WriteFileAtomically(path, text))
        return true;
    return CantOpen(path);
}

// Only fields that are set get a line. The reader starts each note from a default property, so a
// missing line leaves that field at its default.
void WritePropertyBlock(std::string& out, const CReqSetProperty& p)
{
    // The same block the stack-up section writes, without an indent.
    out += "$Property\n";
    auto line = [&out](const char* key, const std::string& value) {
        out += std::string("\t") + key + "\t" + value + "\n";
    };
    if (p.name)
        line("Name", QuoteString(FileText(p.name)));
    if (IsReqSetSet(p.value))
        line("Value", ReqSetRealText(p.value));
    if (p.text)
        line("Text", QuoteString(FileText(p.text)));
    if (p.unit)
        line("Unit", UnitName(p.unit));
    // Either tolerance brings a TolPercent line with it, even if only to say "No": a lone tolPlus
    // of 5 gives "TolPlus" and "TolPercent No".
    bool tol = false;
    if (IsReqSetSet(p.tolPlus)) {
        line("TolPlus", ReqSetRealText(p.tolPlus));
        tol = true;
    }
    if (IsReqSetSet(p.tolMinus)) {
        line("TolMinus", ReqSetRealText(p.tolMinus));
        tol = true;
    }
    if (tol || p.tolPercent)
        line("TolPercent", p.tolPercent ? "Yes" : "No");
    if (p.refUnit)
        line("RefUnit", UnitName(p.refUnit));
    if (IsReqSetSet(p.refValue))
        line("RefValue", ReqSetRealText(p.refValue));
    if (p.refText)
        line("RefText", QuoteString(FileText(p.refText)));
    if (p.layerOrGroupRef)
        line("LayerOrGroupRef", FileText(p.layerOrGroupRef));
    if (p.comment)
        line("Comment", FileText(p.comment));
    out += "$End\n";
}

// A number of the base at p (blanks before it skipped) within lo-hi, p moved past it; false when
// there is none or it is out of range.
bool TakeNumber(const char*& p, int base, long long lo, long long hi, long long& out)
{
    char* end = nullptr;
    // strtoll signals overflow through errno but does not clear it on success, so a leftover
    // ERANGE would make a good number fail.
    errno = 0;
    const long long v = std::strtoll(p, &end, base);
    if (end == p || errno == ERANGE || v < lo || v > hi)
        return false;
    // `out` and `p` change only on success, so after a false the caller still stands at the
    // refused text.
    out = v;
    p = end;
    return true;
}

// The separator after a number: blanks, the character, blanks.
bool TakeSeparator(const char*& p, char c)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != c)
        return false;
    // Blanks after the character are left for the next TakeNumber, as strtoll skips them.
    ++p;
    return true;
}

// Digits at the start are enough: "3 x" gives 3, while "x3" and an empty text fail. The text is
// copied because strtol needs a closing NUL, which a view into a line does not have.
bool ParseStackupInt(std::string_view t, long& out)
{
    t = TrimField(t);
    if (t.empty())
        return false;
    char* end = nullptr;
    const std::string s(t);
    out = std::strtol(s.c_str(), &end, 10);
    return end != s.c_str();
}

}  // namespace

// LoadLineColors builds a fresh object to get these colours back, so they are also what a code
// missing from its file falls back to.
tagSTACKUPLISTS::tagSTACKUPLISTS()
{
    for (int i = 0; i < kLineColorCount; ++i) {
        lineColors[i] = 0x00FFFFFF;
        textColors[i] = 0;
    }
}

tagSTACKUPLISTS& StackupLists()
{
    static CSessionValue<tagSTACKUPLISTS> lists(SessionTier::Layers, "layers.stackupLists");
    return *lists;
}

// Takes the first folder that is set, in the order site, appData, ApplicationDataFolder, and adds
// "Stackup" and the file name; a path stored under `key` replaces all of that. With `ask`, that
// path only prefills the dialog. An empty result means the dialog was left without a choice, so a
// caller has to test for it before writing.
std::string StackupDataFilePath(bool load, bool ask, const char* key, const char* fileName)
{
    const ProgramFolders& folders = Options().folders;
    const std::string folder = !folders.site.empty() ? folders.site
        : !folders.appData.empty()                   ? folders.appData
                                                     : ApplicationDataFolder();
    std::string path = JoinPath(JoinPath(folder, "Stackup"), fileName);
    // The built path is the default, so it stands when nothing is stored; an entry stored as empty
    // is passed over too.
    const std::string kept = ProfileGetString(kStackupEditorSection, key, path);
    if (!kept.empty())
        path = ToDiskPath(kept);
    if (!ask)
        return path;
    FileDialogRequest request;
    request.title = std::string(load ? "Load" : "Save") + " " + key;
    request.folder = FolderOf(path);
    request.fileName = NameOf(path);
    request.defaultExtension = "txt";
    request.filter = std::string(key) + "(*.txt)|*.txt|All Files(*.*)|*.*||";
    request.save = !load;
    const std::optional<std::string> chosen = UiPort().FileDialog(request);
    if (!chosen || chosen->empty())
        return "";
    // Stored only after a choice, so a cancelled dialog leaves the earlier path in force for the
    // next call.
    ProfilePutString(kStackupEditorSection, key, std::string_view(*chosen));
    return *chosen;
}

// With `clear` the list is emptied even when no file can be read afterwards. Without it the lines
// are added to the present ones, duplicates included.
void LoadMaterials(bool clear, bool ask)
{
    const std::string path = StackupDataFilePath(true, ask, "Materials File", "Materials.txt");
    std::vector<std::string> lines;
    if (clear)
        StackupLists().materials.clear();
    if (ReadLines(path, lines))
        for (std::string& l : lines)
            StackupLists().materials.push_back(std::move(l));
}

bool SaveMaterials(bool ask)
{
    const std::string path = StackupDataFilePath(false, ask, "Materials File", "Materials.txt");
    // No path means the dialog was cancelled. Going on would make WriteText report a file that
    // cannot be opened.
    if (path.empty())
        return false;
    std::string out;
    for (const std::string& m : StackupLists().materials)
        out += m + "\n";
    return WriteText(path, out);
}

// Compares the exact text, so "FR4" and "fr4" are two entries.
void AddMaterial(const std::string& text)
{
    auto& list = StackupLists().materials;
    for (const std::string& m : list)
        if (m == text)
            return;
    list.push_back(text);
}

// Adds each line as it stands to the present list; only AddSurfaceFinish checks for duplicates.
void LoadSurfaceFinishes(bool ask)
{
    const std::string path = StackupDataFilePath(true, ask, "Surface Finish File", "SurfaceFinishes.txt");
    std::vector<std::string> lines;
    if (ReadLines(path, lines))
        for (std::string& l : lines)
            StackupLists().surfaceFinishes.push_back(std::move(l));
}

bool SaveSurfaceFinishes(bool ask)
{
    const std::string path = StackupDataFilePath(false, ask, "Surface Finish File", "SurfaceFinishes.txt");
    if (path.empty())
        return false;
    std::string out;
    for (const std::string& m : StackupLists().surfaceFinishes)
        out += m + "\n";
    return WriteText(path, out);
}

// An id without text counts as the empty string, which is added once like any other entry.
void AddSurfaceFinish(STRID text)
{
    const std::string t = FileText(text);
    auto& list = StackupLists().surfaceFinishes;
    for (const std::string& m : list)
        if (m == t)
            return;
    list.push_back(t);
}

// A name the file does not mention keeps the value the caller passed in, and so do all four when
// the file cannot be read.
void LoadReqSetNames(tagREQSETNAMES& names)
{
    std::vector<std::string> lines;
    if (!ReadLines(StackupDataFilePath(true, false, "Stackup Spec Names", "StackupSpecNames.txt"), lines))
        return;
    for (const std::string& line : lines) {
        // Only the first colon splits the line, so a name may hold colons itself: "Designer: A:B"
        // gives "A:B".
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        // The blank after the colon is optional: a name written without it keeps its first letter.
        std::string_view name = std::string_view(line).substr(colon + 1);
        if (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        // A name is one line: a stray carriage return or NUL ends it, as it would on the way back.
        name = name.substr(0, name.find_first_of(std::string_view("\r\n\0", 3)));
        const STRID id = TextId(name);
        if (key == "Standard")
            names.standard = id;
        else if (key == "Designer")
            names.designer = id;
        else if (key == "Compliance")
            names.compliance = id;
        else if (key == "BoardInfo")
            names.boardInfo = id;
    }
}

bool SaveReqSetNames(const tagREQSETNAMES& names)
{
    const std::string path = StackupDataFilePath(false, false, "Stackup Spec Names", "StackupSpecNames.txt");
    // Each name is written as the one line it reads back as.
    const auto line = [](STRID id) {
        const std::string_view t = FileText(id);
        // Without a line break the search gives npos and the whole name is taken; "A\nB" is
        // written as "A". A break left in would start a line of its own and be read as another
        // entry.
        return std::string(t.substr(0, t.find_first_of("\r\n")));
    };
    std::string out;
    out += "Standard: " + line(names.standard) + "\n";
    out += "Designer: " + line(names.designer) + "\n";
    out += "Compliance: " + line(names.compliance) + "\n";
    out += "BoardInfo: " + line(names.boardInfo) + "\n";
    return WriteText(path, out);
}

void LoadLineColors()
{
    tagSTACKUPLISTS& lists = StackupLists();
    // The defaults go back first, even if the file then cannot be read, so no colour of an earlier
    // load survives for a code the file leaves out. The materials and finishes in the same object
    // are not touched.
    const tagSTACKUPLISTS defaults;
    std::copy(std::begin(defaults.lineColors), std::end(defaults.lineColors), lists.lineColors);
    std::copy(std::begin(defaults.textColors), std::end(defaults.textColors), lists.textColors);
    std::vector<std::string> lines;
    if (!ReadLines(StackupDataFilePath(true, false, "Stackup Line Colors", "StackupLineColors.txt"), lines))
        return;
    for (const std::string& line : lines) {
        // "code line-colour text-colour", the colours in hexadecimal.
        const char* p = line.c_str();
        long long code = 0, lineColor = 0, textColor = 0;
        // The range on the code keeps the array index below valid. "3 ff 0" sets line colour 3 to
        // 255 and text colour 3 to 0, while a line that does not fit is skipped on its own and the
        // rest still load.
        if (!TakeNumber(p, 10, 0, kLineColorCount - 1, code) || !TakeNumber(p, 16, 0, 0xFFFFFFFFLL, lineColor) ||
            !TakeNumber(p, 16, 0, 0xFFFFFFFFLL, textColor))
            continue;
        lists.lineColors[code] = static_cast<unsigned>(lineColor);
        lists.textColors[code] = static_cast<unsigned>(textColor);
    }
}

// Writes every code, defaults included, in the layout LoadLineColors parses: the code in decimal,
// both colours in hexadecimal without a prefix.
bool SaveLineColors()
{
    const tagSTACKUPLISTS& lists = StackupLists();
    std::string out;
    char buf[64];
    for (int i = 0; i < kLineColorCount; ++i) {
        std::snprintf(buf, sizeof buf, "%d %x %x\n", i, lists.lineColors[i], lists.textColors[i]);
        out += buf;
    }
    return WriteText(StackupDataFilePath(false, false, "Stackup Line Colors", "StackupLineColors.txt"), out);
}

bool WriteImpedanceDefFile(const std::string& path, std::vector<CSUEImpDef*>& defs)
{
    std::string out;
    const std::time_t now = std::time(nullptr);
    char when[64] = "";
    // localtime may give null, and then the date stays empty. The reader compares only the start
    // of the title line, so the file still loads.
    if (const std::tm* local = std::localtime(&now))
        std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", local);
    out += std::string(kDefHeader) + " - " + when + "\n";
    out += std::string(kDefFormat) + "\n";
    for (const CSUEImpDef* d : defs) {
        // The name comes last because the reader splits at the first two commas only: "1, 2, A,B"
        // comes back with the name "A,B".
        out += "Impedance Definition " + std::to_string(d->transmission) + ", " + std::to_string(d->structure) + ", " +
            FileText(d->name) + "\n";
        out += "\tImpedance: " + d->impedance.ToText() + "\n";
        out += "\tLineWidth: " + d->lineWidth.ToText() + "\n";
        out += "\tDiffPairSpacing: " + d->diffPairSpacing.ToText() + "\n";
        out += "\tCoplanarSpacing: " + d->coplanarSpacing.ToText() + "\n";
        out += "\tComment: " + d->comment + "\n";
        out += "End\n";
    }
    if (!WriteText(path, out))
        return false;
    // The marks are cleared only after the file is written, so after a failed save the definitions
    // still count as changed.
    for (CSUEImpDef* d : defs)
        d->changed = false;
    return true;
}

// False means the file could not be read or has no header. A malformed definition ends the reading
// with true, and what was added before it stays. `read` counts complete definitions, `added` those
// that had no equal in `defs`. The new objects are handed over as raw pointers in `defs`, and
// nothing here frees them.
bool ReadImpedanceDefFile(const std::string& path, std::vector<CSUEImpDef*>& defs, int& read, int& added)
{
    read = added = 0;
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return CantOpen(path);
    std::size_t i = 0;
    bool header = false;
    // The title and the format must stand on consecutive lines; anything before them is skipped.
    // `afterTitle` is updated after the test, so it speaks of the previous line. The loop still
    // steps once after a match, which leaves `i` on the first line behind the header.
    for (bool afterTitle = false; i < lines.size() && !header; ++i) {
        if (afterTitle && StartsWith(lines[i], kDefFormat))
            header = true;
        afterTitle = StartsWith(lines[i], kDefHeader);
    }
    if (!header)
        return false;
    for (;;) {
        // A blank one for each round, so a field that a definition leaves out does not carry over
        // from the one before.
        CSUEImpDef def = CSUEImpDef::Blank();
        bool done = false;
        while (i < lines.size() && !done) {
            std::string_view line = TrimField(lines[i++]);
            // Gives an empty view for a line that ends early, where a plain substr past the end
            // would throw.
            auto after = [&line](std::size_t n) { return line.size() > n ? line.substr(n) : std::string_view(); };
            // Has to come before the field table: this line also starts with "Impedance" and would
            // otherwise be read as that value.
            if (StartsWith(line, "Impedance Definition")) {
                std::string_view rest = after(std::string_view("Impedance Definition").size() + 1);
                const std::size_t c1 = rest.find(',');
                // A missing first comma makes c2 npos too, so the single test below covers both.
                // For "1, 2, Z50" the commas are at 1 and 4, which gives "1", " 2" and the name
                // "Z50".
                const std::size_t c2 = c1 == std::string_view::npos ? c1 : rest.find(',', c1 + 1);
                long t = 0, s = 0;
                if (c2 == std::string_view::npos || !ParseStackupInt(rest.substr(0, c1), t) ||
                    !ParseStackupInt(rest.substr(c1 + 1, c2 - c1 - 1), s))
                    return true;
                // Transmission and structure have 4 and 12 words; anything beyond is no definition.
                if (t < 0 || t >= kTransmissionCount || s < 0 || s >= kStructureCount)
                    return true;
                def.transmission = static_cast<int>(t);
                def.structure = static_cast<int>(s);
                def.name = BareTextId(rest.substr(c2 + 1));
                continue;
            }
            struct Field {
                const char* key;
                SUEValue* value;
            } const fields[] = {{"Impedance", &def.impedance},
                                {"LineWidth", &def.lineWidth},
                                {"DiffPairSpacing", &def.diffPairSpacing},
                                {"CoplanarSpacing", &def.coplanarSpacing}};
            bool matched = false;
            for (const Field& f : fields)
                if (StartsWith(line, f.key)) {
                    // The 2 stands for the colon and the blank after the key: "LineWidth: 5"
                    // leaves "5". A value that FromText refuses ends the whole reading, and the
                    // definition in progress is dropped.
                    if (!f.value->FromText(after(std::string_view(f.key).size() + 2)))
                        return true;
                    matched = true;
                    break;
                }
            if (matched)
                continue;
            if (StartsWith(line, "Comment")) {
                def.comment = std::string(after(std::string_view("Comment").size() + 2));
                continue;
            }
            if (StartsWith(line, "End")) {
                def.changed = false;
                done = true;
                continue;
            }
            // Any other line ends the reading, a blank one included.
            return true;
        }
        // The lines ran out before an "End". This is also the normal way out after the last
        // definition, when the inner loop has nothing left to read.
        if (!done)
            return true;
        ++read;
        // `defs` already holds what this file has added, so a definition that occurs twice in it
        // is added once but counted twice in `read`.
        if (!FindEqualDef(defs, def)) {
            defs.push_back(new CSUEImpDef(def));
            ++added;
        }
    }
}

bool WriteNotesFile(const std::string& path, const std::vector<std::unique_ptr<CSUENote>>& notes)
{
    std::string out;
    for (const auto& n : notes) {
        out += "Note: " + std::to_string(n->kind) + ", " + std::to_string(n->generalType) + ", " +
            std::to_string(n->complianceType) + "\n";
        WritePropertyBlock(out, n->property);
    }
    return WriteText(path, out);
}

// Appends to `notes` and gives false only when the file cannot be read. A bad head line or a block
// without "$End" stops the reading, and the notes before it stay.
bool ReadNotesFile(const std::string& path, std::vector<std::unique_ptr<CSUENote>>& notes)
{
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return CantOpen(path);
    std::size_t i = 0;
    while (i < lines.size()) {
        std::string_view head = TrimField(lines[i++]);
        if (!StartsWith(head, "Note"))
            break;
        // Five characters cover "Note" and its colon: "Note: 1, 2, 3" leaves "1, 2, 3".
        head = TrimField(head.size() > 5 ? head.substr(5) : std::string_view());
        // "kind, general type, compliance type".
        const std::string fields(head);
        const char* p = fields.c_str();
        long long kind = 0, general = 0, compliance = 0;
        // The int limits make sure the casts below keep the value; a number beyond them ends the
        // reading.
        if (!TakeNumber(p, 10, INT_MIN, INT_MAX, kind) || !TakeSeparator(p, ',') ||
            !TakeNumber(p, 10, INT_MIN, INT_MAX, general) || !TakeSeparator(p, ',') ||
            !TakeNumber(p, 10, INT_MIN, INT_MAX, compliance))
            break;
        auto note = std::make_unique<CSUENote>(static_cast<int>(kind));
        note->generalType = static_cast<int>(general);
        note->complianceType = static_cast<int>(compliance);
        // Replaces whatever the constructor set up, so that only the lines of the block fill the
        // property.
        note->property = CReqSetProperty();
        bool ended = false;
        while (i < lines.size() && !ended) {
            std::string_view line = TrimField(lines[i++]);
            // `line` must already be known to start with `key`, as in each use below; on a shorter
            // line substr could throw.
            auto rest = [&line](const char* key) { return TrimField(line.substr(std::string_view(key).size())); };
            auto text = [&](const char* key) { return TextId(StripQuotes(rest(key))); };
            // atof gives 0 for a text that is no number, so such a line sets the field to 0.
            auto real = [&](const char* key) { return std::atof(std::string(rest(key)).c_str()); };
            CReqSetProperty& p = note->property;
            if (StartsWith(line, "$Property"))
                continue;
            // A line that matches no key falls through the whole chain and is skipped, unlike in
            // the definition reader, which stops there.
            if (StartsWith(line, "$End"))
                ended = true;
            else if (StartsWith(line, "Name"))
                p.name = text("Name");
            else if (StartsWith(line, "TolPercent"))
                p.tolPercent = rest("TolPercent") == "Yes";
            else if (StartsWith(line, "TolPlus"))
                p.tolPlus = real("TolPlus");
            else if (StartsWith(line, "TolMinus"))
                p.tolMinus = real("TolMinus");
            else if (StartsWith(line, "Text"))
                p.text = text("Text");
            else if (StartsWith(line, "RefText"))
                p.refText = text("RefText");
            else if (StartsWith(line, "RefValue"))
                p.refValue = real("RefValue");
            else if (StartsWith(line, "RefUnit"))
                p.refUnit = ParseUnit(rest("RefUnit"));
            else if (StartsWith(line, "Value"))
                p.value = real("Value");
            else if (StartsWith(line, "Unit"))
                p.unit = ParseUnit(rest("Unit"));
            else if (StartsWith(line, "LayerOrGroupRef"))
                p.layerOrGroupRef = BareTextId(rest("LayerOrGroupRef"));
            else if (StartsWith(line, "Comment"))
                p.comment = BareTextId(rest("Comment"));
        }
        // The file ended inside the block, so the partly filled note is dropped.
        if (!ended)
            break;
        note->flag = true;
        notes.push_back(std::move(note));
    }
    return true;
}

// With `decimals` at -1 the three values come from the settings and the other arguments are
// ignored; if nothing is stored, that gives 9, 2 and trimming on. Any other value puts all three
// arguments in force.
void LoadValueFormat(int decimals, int minDecimals, bool trim)
{
    tagSUEFORMAT& f = SUEFormat();
    if (decimals == -1) {
        f.decimals = ProfileGetInt(kStackupEditorSection, "Precision", 9);
        f.minDecimals = ProfileGetInt(kStackupEditorSection, "Minimum Precision", 2);
        f.trim = ProfileGetInt(kStackupEditorSection, "Trailing Zeros", 1) != 0;
    } else {
        f.decimals = decimals;
        f.minDecimals = minDecimals;
        f.trim = trim;
    }
    // Written back in both cases, so the settings hold the values in force, and a first call with
    // -1 also stores the defaults.
    ProfilePutInt(kStackupEditorSection, "Precision", f.decimals);
    ProfilePutInt(kStackupEditorSection, "Minimum Precision", f.minDecimals);
    ProfilePutInt(kStackupEditorSection, "Trailing Zeros", f.trim ? 1 : 0);
}
