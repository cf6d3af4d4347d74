/*
 * Keeps named sets of paste-opening shapes, writes them as keyword text, reads that text back and
 * imports sets from files. A set owns its shapes and copies those handed to it, so callers keep
 * their own. Custom aperture definitions live in the design's aperture list: writing marks the
 * ones in use and puts them ahead of the sets, and reading adds them there and notes renames for
 * the shape records that follow. Loading tries the set text first, then a CStencilFile, whose file
 * stem names the new set. Import adds a name-conflict question and an optional conversion of match
 * rules, both through a replaceable port.
 */
#include "stencil/StencilShapeSet.h"
#include "stencil/ShapeSetDialogs.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <cstdio>
#include <optional>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Messages.h"
#include "appsvc/ShellUtils.h"
#include "core/Log.h"
#include "core/Port.h"
#include "core/Quoting.h"
#include "core/Session.h"
#include "appsvc/Env.h"
#include "platform/UiPort.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "stencil/StencilFile.h"

namespace {

// Turns a null StringPtr result into an empty text, because callers build a std::string from the
// result and that must not be done from a null pointer.
const char* SetNameText(STRID id)
{
    const char* s = StringPtr(id);
    return s ? s : "";
}

std::unique_ptr<CStencilShape> CopyShape(const CStencilShape& src)
{
    // The copy constructor takes a new id and clears the deletion mark.
    return std::make_unique<CStencilShape>(src);
}

// A text of blanks only gives an empty string: the first loop stops at b, and the second then has
// nothing left to remove.
std::string TrimSet(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return std::string(s.substr(a, b - a));
}

// The first word of a line and the rest after it.
bool SplitWord(const std::string& line, std::string& word, std::string& rest)
{
    std::size_t a = 0;
    while (a < line.size() && (line[a] == ' ' || line[a] == '\t')) ++a;
    std::size_t b = a;
    while (b < line.size() && line[b] != ' ' && line[b] != '\t') ++b;
    // No word, or one of more than 1024 characters, is refused. ReadShapeSetCustoms skips such a
    // line, while NextWord stops on it.
    if (a == b || b - a > 1024) return false;
    word = line.substr(a, b - a);
    // The rest keeps its leading separator; NameOf trims it. A line of tab, $Shape2, space, "A"
    // gives the word $Shape2 and a rest that starts with the space.
    rest = line.substr(b);
    return true;
}

// The next line that holds a word; false at the end.
bool NextWord(CApLineSource& src, std::string& word, std::string& rest)
{
    std::string line;
    while (src.ReadLine(line)) {
        std::string_view v = line;
        while (!v.empty() && (v.back() == '\r' || v.back() == '\n')) v.remove_suffix(1);
        bool blank = true;
        for (char c : v)
            if (c != ' ' && c != '\t') blank = false;
        if (blank) continue;
        // The line is known to hold a word, so SplitWord fails here just for an overlong one. The
        // caller then gets the same false as at the end of the input.
        return SplitWord(std::string(v), word, rest);
    }
    return false;
}

// The first trim brings the quotes to the ends for StripQuotes; the second drops blanks that stood
// inside them, so a name does not keep outer blanks through a write and a read.
std::string NameOf(const std::string& rest) { return TrimSet(StripQuotes(TrimSet(rest))); }

// The definitions of a "$CustomApertureData" section, added to the design's list; renamed ones
// are recorded.
bool ReadShapeSetCustoms(CApLineSource& src, StencilRenames& renames)
{
    // Definitions go straight into the design's list and stay there even when a later line of the
    // section, or of the set, fails to read.
    CApertureList* list = GetDesignApertureList();
    std::string line;
    while (src.ReadLine(line)) {
        std::string word, rest;
        if (!SplitWord(line, word, rest)) continue;
        while (!word.empty() && word.back() == '\r') word.pop_back();
        // Checked before the list is needed, so an empty section reads well without a design list.
        // Running out of lines before this word is a failure.
        if (word == "$End") return true;
        CCustomAp def;
        def.name = word;
        if (!list) return false;
        if (!ReadCustomGraphic(src, *list, def) || !def.graphic) {
            LogMessage(LOG_WARNING, "Stencil shape set: the custom aperture \"" + word.substr(0, 80) + "\" does not read");
            return false;
        }
        std::string unique = word;
        // A taken name gets a numbered suffix: with Pad in the list the new definition becomes
        // PadN1, and with PadN1 there as well, PadN2. Existing definitions are left as they are.
        for (int i = 1; list->FindCustomAp(unique) >= 0 && i < 1000000; ++i) unique = word + "N" + std::to_string(i);
        const int index = list->AddCustomAp(unique, *def.graphic);
        if (index < 0) return false;
        // The pair goes to ParseShapeRecord with each later record, so a section has to come
        // before the shapes that refer to its definitions.
        if (unique != word) renames.emplace_back(StringId(word), StringId(unique));
    }
    return false;
}

}  // namespace

// ---- one set

CStencilShapeSet::CStencilShapeSet(const StencilShapeSets& sets)
    : name(MakeUniqueShapeSetName(sets, "StencilShapeSet_", true))
{}

CStencilShapeSet::CStencilShapeSet(std::string n) : name(std::move(n)) {}

CStencilShapeSet::CStencilShapeSet(const CStencilFile& file, std::string n) : name(std::move(n))
{
    for (const CStencilShape& s : file.shapes) shapes.push_back(CopyShape(s));
}

// Replaces the contents with copies of the source's shapes, so pointers to this set's former
// shapes must not be used afterwards. The name, used mark and pending name are taken over;
// deleteMark, mark1 and mark2 keep this set's values.
CStencilShapeSet& CStencilShapeSet::operator=(const CStencilShapeSet& src)
{
    // Assigning a set to itself has to stop here, or its shapes would be deleted before they are
    // copied.
    if (this == &src) return *this;
    DeleteShapes();
    name = src.name;
    usedMark = src.usedMark;
    pendingName = src.pendingName;
    for (const auto& s : src.shapes) shapes.push_back(CopyShape(*s));
    return *this;
}

// Names are compared by string id and the first match in list order wins. The id 0 stands for no
// name and matches nothing, even a shape whose own name is 0.
CStencilShape* CStencilShapeSet::FindShape(STRID shapeName) const
{
    if (shapeName == 0) return nullptr;
    for (const auto& s : shapes)
        if (s->name == shapeName) return s.get();
    return nullptr;
}

// Looks for equal geometry, not for the name: the shape returned may bear another name than the
// one passed in. The set owns the result; it stays put when the vector grows, since the vector
// holds pointers.
CStencilShape* CStencilShapeSet::FindOrAddShape(const CStencilShape& shape, bool add)
{
    for (const auto& s : shapes)
        if (s->IsSameGeometry(shape)) return s.get();
    if (!add) return nullptr;
    shapes.push_back(CopyShape(shape));
    return shapes.back().get();
}

// Matches by name, unlike FindOrAddShape. True means the set changed; false means an identical
// shape was there already, or the name was not found and add is off.
bool CStencilShapeSet::AddOrUpdateShape(const CStencilShape& shape, bool add)
{
    if (CStencilShape* found = FindShape(shape.name)) {
        if (found->IsIdentical(shape)) return false;
        *found = shape;
        return true;
    }
    if (!add) return false;
    shapes.push_back(CopyShape(shape));
    return true;
}

// Unnumbered, the base itself is tried first and numbering goes on from 2: with Pad taken the
// result is Pad2. Numbered, the first try is already Pad1, then Pad2. The candidate is not
// reserved; it counts as taken once a shape with it is in the set.
std::string CStencilShapeSet::MakeUniqueShapeName(const std::string& base, bool numbered) const
{
    std::string candidate = numbered ? base + "1" : base;
    for (int n = 2; n < 1000000 && FindShape(StringId(candidate)); ++n) candidate = base + std::to_string(n);
    return candidate;
}

// Brings in shapes of the source one by one. A new name is copied in, and an equal shape of the
// same name is passed over. For a differing shape of the same name, mode 0 overwrites the present
// one, mode 2 adds the source's under a new name (Pad becomes Pad2), and other modes keep the
// present one.
void CStencilShapeSet::Merge(const CStencilShapeSet& source, int mode, StencilNameMaps& renames)
{
    for (const auto& s : source.shapes) {
        CStencilShape* found = FindShape(s->name);
        if (!found) {
            shapes.push_back(CopyShape(*s));
            continue;
        }
        if (found->IsSameShapeAndName(*s)) continue;
        if (mode == 0) {
            *found = *s;
        } else if (mode == 2) {
            const STRID newName = StringId(MakeUniqueShapeName(SetNameText(s->name), false));
            auto copy = CopyShape(*s);
            copy->name = newName;
            shapes.push_back(std::move(copy));
            // Records old and new name so that ImportStencilFile can pass the pairs on with the
            // match rules, which come from the same source file.
            renames.push_back({s->name, newName});
        }
    }
}

void CStencilShapeSet::SortShapes()
{
    // The stable sort leaves shapes whose names compare equal in their former order.
    std::stable_sort(shapes.begin(), shapes.end(), [](const auto& a, const auto& b) {
        return CompareNatural(SetNameText(a->name), SetNameText(b->name)) < 0;
    });
}

// First half of a two-step rename: the pending names start as the current ones, may be edited, and
// take effect together in ApplyRename. Entries nobody edits thus come out unchanged, and two
// shapes can swap names without a temporary one.
void CStencilShapeSet::BeginRename()
{
    pendingName = StringId(name);
    for (auto& s : shapes) s->pendingName = s->name;
}

// A pending name of 0 leaves the name alone. Uniqueness is not checked here, so the pending names
// must be settled before the call.
void CStencilShapeSet::ApplyRename()
{
    if (pendingName) name = SetNameText(pendingName);
    for (auto& s : shapes)
        if (s->pendingName && s->pendingName != s->name) s->name = s->pendingName;
}

void CStencilShapeSet::ClearDeletionMarks()
{
    deleteMark = 0;
    for (auto& s : shapes) s->deleteMark = 0;
}

void CStencilShapeSet::ClearMark1()
{
    mark1 = 0;
    for (auto& s : shapes) s->mark2 = 0;
}

void CStencilShapeSet::ClearMark2()
{
    mark2 = 0;
    for (auto& s : shapes) s->mark1 = 0;
}

void CStencilShapeSet::ClearUsedMarks()
{
    usedMark = 0;
    for (auto& s : shapes) s->usedMark = 0;
}

void CStencilShapeSet::DeleteMarkedShapes()
{
    shapes.erase(std::remove_if(shapes.begin(), shapes.end(), [](const auto& s) { return s->deleteMark != 0; }),
                 shapes.end());
}

// Marks in the design's list the custom definitions that shapes of the aperture kind refer to, and
// tells whether there were any. The set is const, yet the shared list's marks change. With
// clearFirst off, marks add up over several sets.
bool CStencilShapeSet::MarkUsedCustomApertures(bool clearFirst) const
{
    CApertureList* list = GetDesignApertureList();
    if (!list) return false;
    if (clearFirst)
        for (int i = 0; i < list->GetCustomApCount(); ++i)
            if (CCustomAp* c = list->GetCustomApAt(i)) c->mark = 0;
    bool any = false;
    for (const auto& s : shapes) {
        // The D-code -1 means no aperture was chosen.
        if (s->kind != kShapeAperture || s->apertureDCode == -1) continue;
        CAperture* ap = list->GetAt(s->apertureDCode);
        const auto* custom = ap && ap->IsCustom() ? dynamic_cast<const CApCustom*>(ap) : nullptr;
        if (CCustomAp* def = custom ? custom->GetCustomAp() : nullptr) {
            def->mark = 1;
            any = true;
        }
    }
    return any;
}

namespace {

// Writes just the marked definitions, so a marking pass must run right before it. Without a design
// list the section is still complete, but empty.
std::string UsedCustomSection()
{
    CApertureList* list = GetDesignApertureList();
    std::string out = "$CustomApertureData\n";
    for (int i = 0; list && i < list->GetCustomApCount(); ++i) {
        const CCustomAp* c = list->GetCustomApAt(i);
        if (!c || !c->graphic || !c->mark) continue;
        std::string text;
        c->Write(text, "");
        // Carriage returns are dropped so the section has the same bare newlines as the rest of
        // the text.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        out += text;
    }
    return out + "$End\n";
}

std::string HeaderLines(const char* label)
{
    std::string out = std::string(label) + "\tPradelix(tm) 16.9\nVersion\t16.9\n";
    std::tm t = Clock().LocalTime();
    char buf[64];
    // The ctime text: "Www Mmm dd hh:mm:ss yyyy\n".
    std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &t);
    // The time text already ends in a newline, so the added one leaves a blank line, which
    // NextWord skips.
    return out + "Created\t" + buf + "\n";
}

}  // namespace

std::string CStencilShapeSet::Write(const std::string& prefix, bool header, bool customs) const
{
    std::string out;
    if (header) {
        out += HeaderLines("Stencil Shape Set:");
        // The marking must come first, since the section goes by the marks. Old marks are cleared,
        // and when no shape uses a custom aperture no section is written.
        if (customs && MarkUsedCustomApertures(true)) out += UsedCustomSection();
    }
    out += prefix + "$StencilShapeSet " + QuoteString(name) + "\n";
    for (const auto& s : shapes) {
        out += prefix + "\t$Shape2 " + QuoteString(SetNameText(s->name)) + "\n";
        // No newline is added after the record, so FormatShapeRecord has to end the line itself;
        // Read expects the record on the one line after the name.
        out += prefix + "\t\t" + FormatShapeRecord(*s);
    }
    out += prefix + "$End\n";
    return out;
}

// Reads up to the set's own $End and appends the shapes to those present; input that ends earlier
// is a failure. Header lines such as Version and Created are unknown words here, so reading a
// whole file needs skipUnknown.
bool CStencilShapeSet::Read(CApLineSource& src, StencilRenames& renames, bool skipUnknown)
{
    std::string word, rest;
    while (NextWord(src, word, rest)) {
        if (word == "$End") return true;
        if (word == "$CustomApertureData") {
            if (!ReadShapeSetCustoms(src, renames)) return false;
        } else if (word.compare(0, 6, "$Shape") == 0) {
            // The record layout follows from the keyword: $Shape2 is version 2, $Shape1 version 1,
            // and any other word that begins with $Shape is version 0.
            const int version = word == "$Shape2" ? 2 : word == "$Shape1" ? 1 : 0;
            std::string shapeName = NameOf(rest);
            if (shapeName.empty()) shapeName = MakeUniqueShapeName("DefShape", true);
            auto shape = std::make_unique<CStencilShape>();
            shape->name = StringId(shapeName);
            std::string record;
            // Taken with ReadLine rather than NextWord, so a blank record line is not skipped and
            // the next shape's line is not mistaken for this record.
            if (!src.ReadLine(record)) return false;
            while (!record.empty() && (record.back() == '\n' || record.back() == '\r')) record.pop_back();
            if (!ParseShapeRecord(*shape, version, TrimSet(record), &renames)) {
                LogMessage(LOG_WARNING, "Stencil shape set: the record of shape \"" + shapeName.substr(0, 80) +
                                            "\" holds no numbers");
                return false;
            }
            shapes.push_back(std::move(shape));
        } else if (word == "$StencilShapeSet") {
            // Replaces the name given at construction. When ReadShapeSets calls, it has already
            // consumed this line and passed the name to the constructor.
            name = NameOf(rest);
        } else if (!skipUnknown) {
            LogMessage(LOG_WARNING, "Stencil shape set: unknown word \"" + word.substr(0, 80) + "\"");
            return false;
        }
    }
    return false;
}

// ---- lists of sets

CStencilShapeSet* FindShapeSet(const StencilShapeSets& sets, STRID n)
{
    for (const auto& s : sets)
        if (StringId(s->name) == n) return s.get();
    return nullptr;
}

std::string MakeUniqueShapeSetName(const StencilShapeSets& sets, const std::string& base, bool numbered)
{
    std::string candidate = numbered ? base + "1" : base;
    for (int n = 2; n < 1000000 && FindShapeSet(sets, StringId(candidate)); ++n) candidate = base + std::to_string(n);
    return candidate;
}

void DeleteShapeSets(StencilShapeSets& sets) { sets.clear(); }

// Deep copy: the target's former sets are destroyed, so pointers into it end here. Copying a list
// onto itself must return first, as clear would empty the source too.
void CopyShapeSets(StencilShapeSets& target, const StencilShapeSets& source)
{
    if (&target == &source) return;
    target.clear();
    for (const auto& s : source) {
        auto copy = std::make_unique<CStencilShapeSet>(s->name);
        *copy = *s;
        target.push_back(std::move(copy));
    }
}

// Finds the set by name without regard to case and overwrites it in place, so a pointer to the set
// stays valid while pointers to its shapes do not. The name takes on the new spelling. False means
// no match and add off.
bool ReplaceOrAddShapeSet(StencilShapeSets& sets, const CStencilShapeSet& set, bool add)
{
    auto lower = [](std::string s) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, which bytes above 127 give where char is signed.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string key = lower(set.name);
    for (auto& s : sets)
        if (lower(s->name) == key) {
            *s = set;
            return true;
        }
    if (!add) return false;
    auto copy = std::make_unique<CStencilShapeSet>(std::string());
    *copy = set;
    sets.push_back(std::move(copy));
    return true;
}

void ClearShapeSetDeletionMarks(StencilShapeSets& sets)
{
    for (auto& s : sets) s->ClearDeletionMarks();
}

void ClearShapeSetMark1(StencilShapeSets& sets)
{
    for (auto& s : sets) s->ClearMark1();
}

void ClearShapeSetMark2(StencilShapeSets& sets)
{
    for (auto& s : sets) s->ClearMark2();
}

void DeleteMarkedShapeSets(StencilShapeSets& sets)
{
    // Marked sets go first, along with all their shapes, so the loop below only has to look
    // through the sets that remain.
    sets.erase(std::remove_if(sets.begin(), sets.end(), [](const auto& s) { return s->deleteMark != 0; }), sets.end());
    for (auto& s : sets) s->DeleteMarkedShapes();
}

void BeginShapeSetRenames(StencilShapeSets& sets)
{
    for (auto& s : sets) s->BeginRename();
}

void ApplyShapeSetRenames(StencilShapeSets& sets)
{
    for (auto& s : sets) s->ApplyRename();
}

bool MarkShapeSetsCustomApertures(const StencilShapeSets& sets)
{
    bool any = false;
    // The call stands before the || so that it runs for every set; the other way round, the first
    // hit would keep later sets from being marked.
    for (const auto& s : sets) any = s->MarkUsedCustomApertures(false) || any;
    return any;
}

std::string WriteShapeSetsCustomApertures(const StencilShapeSets& sets)
{
    // Cleared once here, since MarkShapeSetsCustomApertures adds up the marks of all sets without
    // clearing. A definition used by two sets is thus written once.
    if (CApertureList* list = GetDesignApertureList())
        for (int i = 0; i < list->GetCustomApCount(); ++i)
            if (CCustomAp* c = list->GetCustomApAt(i)) c->mark = 0;
    return MarkShapeSetsCustomApertures(sets) ? UsedCustomSection() : std::string();
}

std::string WriteShapeSets(const StencilShapeSets& sets, const std::string& prefix, bool header, bool customs)
{
    std::string out;
    if (header) {
        out += HeaderLines("Stencil Shape Sets:");
        if (customs) out += WriteShapeSetsCustomApertures(sets);
    }
    out += prefix + "$StencilShapeSets\n";
    // The sets are written without header or customs of their own, because those stand once at the
    // top for the whole list.
    for (const auto& s : sets) out += s->Write(prefix + "\t", false, false);
    return out + prefix + "$End\n";
}

// The caller must have consumed the header and the $StencilShapeSets line, as both would count as
// unknown words here. skipUnknown reaches only into the sets. Sets read before a failure stay in
// the list.
bool ReadShapeSets(StencilShapeSets& sets, CApLineSource& src, StencilRenames& renames, bool skipUnknown)
{
    std::string word, rest;
    while (NextWord(src, word, rest)) {
        if (word == "$End") return true;
        if (word == "$CustomApertureData") {
            if (!ReadShapeSetCustoms(src, renames)) return false;
        } else if (word == "$StencilShapeSet") {
            std::string n = NameOf(rest);
            if (n.empty()) n = MakeUniqueShapeSetName(sets, "DefShapeSet", true);
            auto set = std::make_unique<CStencilShapeSet>(n);
            // Consumes the set's own $End, so the one seen by this loop closes the list.
            if (!set->Read(src, renames, skipUnknown)) return false;
            sets.push_back(std::move(set));
        } else {
            LogMessage(LOG_WARNING, "Stencil shape sets: unknown word \"" + word.substr(0, 80) + "\"");
            return false;
        }
    }
    return false;
}

bool LoadShapeSetFile(StencilShapeSets& sets, const std::string& path, bool merge, int mergeMode)
{
    if (path.empty()) return false;
    std::unique_ptr<CStencilShapeSet> loaded;
    if (std::optional<CApTextFile> file = CApTextFile::Open(path)) {
        // Starts with a free default name, which stays if the file has no $StencilShapeSet line.
        loaded = std::make_unique<CStencilShapeSet>(sets);
        StencilRenames renames;
        if (!loaded->Read(*file, renames, true)) loaded.reset();
    }
    // Not readable as set text, so the path is tried as a stencil file. Here a file without shapes
    // is refused, while a set text without shapes is accepted.
    if (!loaded) {
        CStencilFile info;
        if (!info.Read(path) || info.shapes.empty()) return false;
        std::string stem;
        SplitFilePath(info.GetPath(), nullptr, &stem, nullptr);
        loaded = std::make_unique<CStencilShapeSet>(info, stem);
    }
    // The target is decided by the name in the loaded set, not by the path. With merge on,
    // mergeMode settles shapes of the same name; otherwise the existing set's contents are
    // replaced.
    if (CStencilShapeSet* existing = FindShapeSet(sets, StringId(loaded->name))) {
        if (merge) {
            StencilNameMaps renames;
            existing->Merge(*loaded, mergeMode, renames);
        } else {
            *existing = *loaded;
        }
        return true;
    }
    sets.push_back(std::move(loaded));
    return true;
}

bool ExportShapeSet(const StencilShapeSets& sets, const std::string& path, const std::string& setName)
{
    const CStencilShapeSet* set = FindShapeSet(sets, StringId(setName));
    if (!set) return false;
    CAtomicFile file;
    // The short circuit stops at the first failed step, so Commit is reached only after the whole
    // text was written. The text carries header and customs, which LoadShapeSetFile can read back.
    if (!file.Open(path) || !file.Write(set->Write("", true, true)) || !file.Commit()) {
        LogMessage(LOG_ERROR, "Stencil shape set: could not write \"" + path + "\": " + file.Error());
        return false;
    }
    return true;
}

// ---- import

namespace {

// Stands in until a port is installed: name conflicts go to the dialog, and match rules are only
// counted in the log.
class CNoStencilImport : public IStencilImportPort {
public:
    bool AskNameConflict(const std::string& original, const std::string& proposed,
                         tagSHAPESETCONFLICT& answer) override
    {
        return AskShapeSetConflict(original, proposed, answer);
    }
    void ConvertMatchCriteria(const CStencilFile& file, const std::string& setName, const StencilNameMaps&) override
    {
        LogMessage(LOG_INFORMATION, "Stencil import: " + std::to_string(file.criteria.size()) +
                                        " match rules of shape set \"" + setName +
                                        "\" not converted to footprints (no footprint library)");
    }
};

// constinit makes this ready before dynamic initialization, so the port can be used from other
// static initializers.
constinit TPort<IStencilImportPort, CNoStencilImport> stencilImportPort;

}  // namespace

void SetStencilImportPort(IStencilImportPort* port) { stencilImportPort.Install(port); }
IStencilImportPort& StencilImportPort() { return stencilImportPort.Get(); }

tagSHAPESETCONFLICT& RememberedShapeSetConflict()
{
    static CSessionValue<tagSHAPESETCONFLICT> v(SessionTier::Domain, "stencil.shapeSetConflict");
    return *v;
}

// Returns the set that received the shapes, owned by the list, or null when nothing loads or the
// conflict question is cancelled; outcome is then left untouched.
CStencilShapeSet* ImportStencilFile(StencilShapeSets& sets, const std::string& path, tagSHAPESETIMPORT* outcome)
{
    tagSHAPESETIMPORT how;
    std::unique_ptr<CStencilShapeSet> loaded;
    if (!path.empty()) {
        if (std::optional<CApTextFile> file = CApTextFile::Open(path)) {
            loaded = std::make_unique<CStencilShapeSet>(sets);
            StencilRenames renames;
            if (!loaded->Read(*file, renames, true)) loaded.reset();
        }
    }
    CStencilFile info;
    bool fromInfo = false;
    if (!loaded) {
        // An empty path is allowed here and stands for the default stencil file, so the set's name
        // is taken from info.GetPath() rather than from path.
        if (!LoadStencilInfoFile(info, path) || info.shapes.empty()) return nullptr;
        std::string stem;
        SplitFilePath(info.GetPath(), nullptr, &stem, nullptr);
        loaded = std::make_unique<CStencilShapeSet>(info, stem);
        fromInfo = true;
    }
    CStencilShapeSet* result = nullptr;
    StencilNameMaps renames;
    if (CStencilShapeSet* existing = FindShapeSet(sets, StringId(loaded->name))) {
        // The last answer serves as the preset, but without its new name, which belonged to
        // another set.
        tagSHAPESETCONFLICT answer = RememberedShapeSetConflict();
        answer.newName.clear();
        const std::string proposed = MakeUniqueShapeSetName(sets, loaded->name, true);
        if (!StencilImportPort().AskNameConflict(loaded->name, proposed, answer) ||
            answer.action == tagSHAPESETCONFLICT::Cancel)
            return nullptr;
        // Stored only after the question was answered, so a cancelled import leaves the remembered
        // choice as it was. The new name is not kept.
        tagSHAPESETCONFLICT& kept = RememberedShapeSetConflict();
        kept.action = answer.action;
        kept.mergeMode = answer.mergeMode;
        how.conflict = true;
        how.action = answer.action;
        how.mergeMode = answer.mergeMode;
        switch (answer.action) {
        case tagSHAPESETCONFLICT::Rename: {
            // A typed name may itself be taken, so it is made unique again: Top becomes Top2 if a
            // set Top exists.
            loaded->name = MakeUniqueShapeSetName(sets, answer.newName.empty() ? proposed : answer.newName, false);
            // Copied before the move, after which loaded is null and its name can no longer be
            // read.
            const std::string finalName = loaded->name;
            sets.push_back(std::move(loaded));
            result = FindShapeSet(sets, StringId(finalName));
            break;
        }
        case tagSHAPESETCONFLICT::Merge:
            existing->Merge(*loaded, answer.mergeMode, renames);
            result = existing;
            break;
        default:
            ReplaceOrAddShapeSet(sets, *loaded, false);
            result = existing;
            break;
        }
    } else {
        sets.push_back(std::move(loaded));
        result = sets.back().get();
    }
    // Match rules come only with a CStencilFile; a set read from text has none to convert.
    if (fromInfo && !info.criteria.empty() && result) {
        char question[700];
        if (path.empty())
            std::snprintf(question, sizeof question, "Loading default stencil file, convert match rules to footprints?");
        else
            std::snprintf(question, sizeof question, "Loading %s stencil file, convert match rules to footprints?",
                          path.c_str());
        // A running macro counts as yes and, through the short circuit, no message box opens to
        // hold it up.
        const bool yes = GetDesignEnv().MacroRunning ||
                         UiPort().ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", question) == IdYes;
        if (yes) {
            // Uses the result's name, which may differ from the file's after a rename, and the
            // shape renames of a mode 2 merge, so rules can be tied to the shapes as they are now
            // named.
            StencilImportPort().ConvertMatchCriteria(info, result->name, renames);
            how.rulesConverted = true;
        }
    }
    if (outcome && result) *outcome = how;
    return result;
}
