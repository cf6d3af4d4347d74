/*
 * Builds, splits and checks the names of footprints, devices and pins, and stores note lines as
 * numbered text properties. Unique names share one search: the library gathers the names in use in
 * a set, and FirstFreeName tries one candidate after another against it. Generated footprint names
 * end in an underscore and a counter text; BaseFootPrintName cuts that ending off again, so both
 * sides have to follow the same two suffix settings. SplitName breaks a pin name into letters and
 * number, SetGridPinName puts one together from them, and nameKind records the form. The pin check
 * compares the names GetPinName gives, cut to a length, and appends what it finds to the caller's
 * error list.
 */
#include "assembly/footprints/FootPrintNaming.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/IdentificationSettings.h"
#include "assembly/footprints/PinNumbering.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "model/UserProp.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kBgaDefaultAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Plain ASCII ranges, independent of the locale: accented letters and bytes of multi-byte
// characters are no letters here.
bool NameIsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool NameIsDigit(char c) { return c >= '0' && c <= '9'; }
// The argument has to lie in 0 to 25; callers reduce it by modulo or test it first.
char CounterLetter(std::int64_t n) { return static_cast<char>('A' + n); }

std::string NamingText(STRID id)
{
    // Id 0 stands for no text. A null pointer must not reach the std::string constructor, so it
    // becomes an empty string too.
    const char* p = id ? StringPtr(id) : nullptr;
    return p ? std::string(p) : std::string();
}

// Every occurrence of what replaced by with.
std::string NameReplaceAll(std::string text, std::string_view what, std::string_view with)
{
    // An empty pattern is found at every position, so without this return the loop below would
    // never end. BaseFootPrintName relies on it when the suffix prefix setting is empty.
    if (what.empty())
        return text;
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not replaced again: QFP to LQFP turns "QFP_1" into "LQFP_1" and stops.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

bool IsNoteProperty(const char* name)
{
    if (!name || std::string_view(name).substr(0, 5) != "Note ")
        return false;
    // The prefix test above guarantees at least five characters, which keeps this substr in range.
    // "Note 12" passes; "Note " alone does not, because IsAllDigits refuses an empty text.
    return IsAllDigits(std::string_view(name).substr(5));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// counters and texts

std::string LetterCounterText(std::int64_t counter)
{
    if (counter < 0)
        return {};
    if (counter < 26)
        return std::string(1, CounterLetter(counter));
    // Two plain base-26 digits with A as 0. Since the counter is at least 26 the first digit is at
    // least 1: 26 gives 1 and 0, "BA".
    if (counter < 676)
        return {CounterLetter(counter / 26), CounterLetter(counter % 26)};
    // The leading run counts from A = 1 without a zero digit (A ... Z, AA ...), so it never runs
    // out of letters; the last two letters are the counter modulo 676 with A = 0.
    std::string lead;
    // Letters are found from the last to the first, hence the insertion at the front. Subtracting
    // 1 before each division removes the zero digit: counter 18,252 gives n = 27, then letter 26 %
    // 26 = A and n = 1, then another A, so the lead is "AA".
    for (std::int64_t n = counter / 676; n > 0; n = (n - 1) / 26)
        lead.insert(lead.begin(), CounterLetter((n - 1) % 26));
    const std::int64_t rest = counter % 676;
    return lead + CounterLetter(rest / 26) + CounterLetter(rest % 26);
}

std::string GetNameCounterText(std::int64_t counter)
{
    if (counter < 0)
        return {};
    // Numeric suffixes start at 1 while the counter starts at 0, so counter 0 gives "1" or "A"
    // behind the prefix.
    return GetFPNameSuffixPrefix() +
        (IsFPNameSuffixAlphabetic() ? LetterCounterText(counter) : std::to_string(counter + 1));
}

std::string GetBGARowName(std::int64_t row, const char* alphabet)
{
    return GetBGARowName(row, alphabet, IsBGADoubleLetterRows());
}

std::string GetBGARowName(std::int64_t row, const char* alphabet, bool doubleLetters)
{
    // The fallback also guarantees at least one letter, so the divisions by n below cannot divide
    // by zero.
    const std::string_view letters = alphabet && *alphabet ? alphabet : kBgaDefaultAlphabet;
    const auto n = static_cast<std::int64_t>(letters.size());
    if (row < 0)
        return {};
    // With 26 letters row 27 gives count 27 / 26 + 1 = 2 and letter 27 % 26 = 1, "BB".
    if (doubleLetters) {
        // A row far beyond any package would repeat its letter millions of times.
        const std::int64_t count = row / n + 1;
        if (count > static_cast<std::int64_t>(kMaxBGARowLetters))
            return {};
        return std::string(static_cast<std::size_t>(count), letters[static_cast<std::size_t>(row % n)]);
    }
    std::string out;
    // Taking 1 off after each division makes the carry start at the first letter again. Row 27
    // over 26 letters: 27 % 26 = 1 gives B, r becomes 0 and gives A, r becomes -1 and ends the
    // loop: "AB".
    for (std::int64_t r = row; r >= 0; r = r / n - 1)
        out.insert(out.begin(), letters[static_cast<std::size_t>(r % n)]);
    return out;
}

std::string GetLeadingLetters(std::string_view text)
{
    std::size_t n = 0;
    while (n < text.size() && NameIsLetter(text[n]))
        ++n;
    return std::string(text.substr(0, n));
}

bool IsAllLetters(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!NameIsLetter(c))
            return false;
    return true;
}

bool IsAllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!NameIsDigit(c))
            return false;
    return true;
}

std::string BaseFootPrintName(std::string_view name)
{
    return BaseFootPrintName(name, GetFPNameSuffixPrefix(), IsFPNameSuffixAlphabetic());
}

std::string BaseFootPrintName(std::string_view name, std::string_view suffixPrefix, bool alphabetic)
{
    const std::size_t last = name.rfind('_');
    if (last == std::string_view::npos || last == 0)
        return std::string(name);
    // With numeric suffixes and the prefix "V", "SO8_V2" leaves "2" to judge and comes back as
    // "SO8". A name ending in its underscore leaves an empty suffix, which fails both tests, so it
    // stays whole.
    const std::string suffix = NameReplaceAll(std::string(name.substr(last + 1)), suffixPrefix, "");
    if (alphabetic ? IsAllLetters(suffix) : IsAllDigits(suffix))
        return std::string(name.substr(0, last));
    return std::string(name);
}

std::string NamePrefix(std::string_view name)
{
    const std::size_t last = name.rfind('_');
    return std::string(last == std::string_view::npos ? name : name.substr(0, last));
}

std::optional<std::string> FirstFreeName(const std::function<std::string(std::int64_t)>& candidate,
                                         const std::function<bool(const std::string&)>& taken, std::int64_t tries,
                                         std::string_view base)
{
    // The candidates must differ from each other for the bound to work: with k names in the way, k
    // + 1 different candidates cannot all be taken. A bound of zero or less tries nothing and ends
    // in the log line.
    for (std::int64_t i = 0; i < tries; ++i) {
        std::string name = candidate(i);
        if (!taken(name))
            return name;
    }
    AddLogLine("No unique name found for \"" + std::string(base) + "\": the " + std::to_string(tries < 0 ? 0 : tries) +
                   " names tried are all taken.",
               LOG_ERROR);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// notes

std::string GetNotesText(const CPropertyManager& owner)
{
    const CPropertyList* list = owner.GetPropertyList();
    std::string out;
    if (!list)
        return out;
    // A flag rather than a test for empty output, because a first property with an empty value
    // still needs the separator after it.
    bool first = true;
    for (const auto& prop : *list) {
        if (!prop || prop->GetKind() != UPK_STRING)
            continue;
        if (!first)
            out += "\r\n";
        out += NamingText(prop->GetString());
        first = false;
    }
    return out;
}

bool SetNotesFromText(CPropertyManager& owner, std::string_view text)
{
    std::vector<std::string> lines;
    bool tooLong = false;
    std::size_t start = 0;
    // The condition admits start equal to the size, so a text that ends in a line break yields one
    // last empty line, dropped like other blank ones. An empty text gives no lines and thus
    // removes the existing notes.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        const std::size_t a = line.find_first_not_of(" \t\f\v");
        const std::size_t b = line.find_last_not_of(" \t\f\v");
        if (a != std::string_view::npos) {
            lines.emplace_back(line.substr(a, b - a + 1));
            tooLong = tooLong || lines.back().size() > kMaxNoteLength;
        }
        if (end == text.size())
            break;
        // One line end: CR LF, LF or CR.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    // The question comes before the first change to the properties, so that Cancel can leave the
    // owner as it was. While a macro runs, long lines are cut without asking.
    if (tooLong && !GetDesignEnv().MacroRunning) {
        char question[160];
        std::snprintf(question, sizeof question,
                      "One or more notes exceeds the maximum note length of %zu characters.\nTruncate the notes "
                      "that are too long?",
                      kMaxNoteLength);
        if (ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", question) != IdOk)
            return false;
    }
    if (CPropertyList* list = owner.GetPropertyList()) {
        // The names are gathered first and removed afterwards, since removing inside the loop
        // would change the list being walked.
        std::vector<STRID> notes;
        for (const auto& prop : *list)
            if (prop && IsNoteProperty(StringPtr(prop->GetName())))
                notes.push_back(prop->GetName());
        for (STRID name : notes)
            list->Remove(name);
    }
    // Numbering restarts at 1 without gaps, whatever numbers the removed notes had. The property
    // list is created only when there is a line to store.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > kMaxNoteLength)
            lines[i].resize(kMaxNoteLength);
        owner.EnsurePropertyList()->SetText(StringId("Note " + std::to_string(i + 1)), lines[i].c_str());
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// pins

void CPin::SplitName()
{
    // The kinds set here: 0 digits only ("12"), 1 letters then digits ("A12"), 2 digits then
    // letters ("12A"), 3 letters only ("GND"), 4 anything else ("A1B", "1A2", empty). numberPart
    // is -1 where no number was read, and for kind 4 letterPart holds the whole text.
    const std::string text = NamingText(name);
    const auto other = [&] {
        letterPart = text;
        nameKind = 4;
        numberPart = -1;
    };
    if (text.empty()) {
        letterPart.clear();
        nameKind = 4;
        numberPart = -1;
        return;
    }
    // A run of digits too long for the number part is no number: the name is of the other kind.
    const auto readNumber = [&](std::size_t from, std::size_t to, int32_t& out) {
        // from_chars reports a value beyond int32_t as an error, so "A99999999999" falls to kind 4
        // instead of getting a wrapped number.
        const auto r = std::from_chars(text.data() + from, text.data() + to, out);
        return r.ec == std::errc() && r.ptr == text.data() + to;
    };
    std::size_t n = 0;
    if (NameIsLetter(text[0])) {
        while (n < text.size() && NameIsLetter(text[n]))
            ++n;
        if (n == text.size()) {
            letterPart = text;
            nameKind = 3;
            numberPart = -1;
            return;
        }
        std::size_t d = n;
        while (d < text.size() && NameIsDigit(text[d]))
            ++d;
        int32_t number = -1;
        // Reached with at least one leading letter and something behind it; that rest has to be
        // digits up to the very end.
        if (d == n || d != text.size() || !readNumber(n, d, number))
            return other();
        letterPart = text.substr(0, n);
        numberPart = number;
        nameKind = 1;
        return;
    }
    if (NameIsDigit(text[0])) {
        while (n < text.size() && NameIsDigit(text[n]))
            ++n;
        int32_t number = -1;
        if (!readNumber(0, n, number))
            return other();
        std::size_t l = n;
        while (l < text.size() && NameIsLetter(text[l]))
            ++l;
        if (l != text.size())
            return other();
        numberPart = number;
        letterPart = text.substr(n);
        // No letters after the digits leaves l at n, with letterPart empty, which is kind 0.
        nameKind = l == n ? 0 : 2;
        return;
    }
    other();
}

// ---------------------------------------------------------------------------------------
// footprints

std::string CFootPrint::MakeUniqueName(const std::string& text) const
{
    // A footprint outside a library has no neighbours to clash with, so its text comes back as
    // given.
    return library ? library->UniqueFootPrintName(text) : text;
}

std::string CFootPrint::GetDefaultName()
{
    const int mount = GetMountType();
    const char* word = mount == 0 ? "SMD" : mount == 1 ? "THD" : mount == 2 ? "MIXED" : "";
    // Eight surface-mount pins give "SMD8", to which the library then adds a counter suffix. A
    // mount type outside 0 to 2 leaves just the pin count as the stem.
    return MakeUniqueName(word + std::to_string(GetPinCount()));
}

std::string CFootPrint::GetPinName(int index) const
{
    if (index < 0 || index >= GetPinCount())
        return {};
    // A pin without a name answers with its index counted from 0, so the result is empty only for
    // an index out of range.
    std::string text = NamingText(pins[static_cast<std::size_t>(index)].name);
    return text.empty() ? std::to_string(index) : text;
}

void CFootPrint::NumberPinNames()
{
    for (std::size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].nameKind = 5;
    }
}

bool CFootPrint::ApplyNamingScheme(int scheme)
{
    // Schemes 6 to 8 try the grid names; other schemes, and pins that form no grid, get plain
    // numbers. The result is therefore true on every path.
    if (scheme >= 6 && scheme <= 8) {
        if (NameGridPins(*this, GridLettersSetting()))
            return true;
        AddLogLine("Footprint " + name + ": the pins form no grid of one pin per cell; they are numbered instead.",
                   LOG_WARNING);
    }
    NumberPinNames();
    return true;
}

void CFootPrint::SetGridPinName(int index, const CPin& source, int row, int column, bool rowFirst,
                                const std::string& letters)
{
    if (index < 0 || index >= GetPinCount()) {
        AddLogLine("Footprint " + name + ": no pin " + std::to_string(index) + " to name.", LOG_ERROR);
        return;
    }
    CPin& pin = pins[static_cast<std::size_t>(index)];
    // The whole pin is overwritten by the source, so the name fields have to be set after this
    // line.
    pin = source;
    const int lettered = rowFirst ? row : column;
    const int numbered = rowFirst ? column : row;
    // The lettered coordinate counts from 0, while the numbered one is printed as given. Row 1,
    // column 3 over A-Z gives "B3" with rowFirst and "D1" without.
    pin.letterPart = GetBGARowName(lettered, letters.c_str());
    pin.numberPart = numbered;
    pin.name = StringId(pin.letterPart + std::to_string(numbered));
    pin.nameKind = 1;
}

void CFootPrint::Rename(const std::string& newName)
{
    if (newName == name)
        return;
    // The old name is kept because the devices are matched against it. Only devices whose name
    // begins with it follow the rename, and in those every occurrence is replaced. An empty old
    // name would match every device, so it is left out.
    const std::string old = name;
    if (!old.empty())
        for (const auto& device : devices)
            if (device && device->name.compare(0, old.size(), old) == 0)
                device->name = NameReplaceAll(device->name, old, newName);
    name = newName;
    modifiedTime = static_cast<std::int64_t>(std::time(nullptr));
    if (library)
        library->Resort(this);
}

bool CFootPrint::CheckUniquePinNames(CAnalysisErrorList& errors, int length) const
{
    // True means that clashing names were found, the reverse of the library's method of the same
    // name. A length of zero or less is logged and gives false.
    if (length <= 0) {
        AddLogLine("Footprint " + name + ": pin names cannot be compared in " + std::to_string(length) + " characters.",
                   LOG_ERROR);
        return false;
    }
    const auto cut = static_cast<std::size_t>(length);
    const int count = GetPinCount();
    // Pins grouped by their cut name: the pairs come out as a loop over i < j gives them, without
    // comparing every pin with every other.
    std::vector<std::string> cuts(static_cast<std::size_t>(count));
    std::unordered_map<std::string, std::vector<int>> groups;
    for (int i = 0; i < count; ++i) {
        std::string text = GetPinName(i);
        if (text.size() > cut)
            text.resize(cut);
        cuts[static_cast<std::size_t>(i)] = text;
        groups[text].push_back(i);
    }
    std::unique_ptr<CFPUniquePinNameError> error;
    std::size_t unlisted = 0;
    std::unordered_map<std::string, std::size_t> next;  // position of the next pin in each group
    for (int i = 0; i < count; ++i) {
        const std::vector<int>& group = groups[cuts[static_cast<std::size_t>(i)]];
        // A reference into the map, so the count lasts from one pin to the next. For a group
        // holding pins 0, 4 and 7 it is 1 at pin 0, listing (0,4) and (0,7), then 2 at pin 4,
        // listing (4,7), then 3 at pin 7, listing nothing.
        std::size_t& at = next[cuts[static_cast<std::size_t>(i)]];
        ++at;  // the pins before i and i itself
        for (std::size_t k = at; k < group.size(); ++k) {
            // The error object is created at the first pair, so a footprint without clashes
            // allocates none.
            if (!error)
                error = std::make_unique<CFPUniquePinNameError>(number, length, library ? library->owner : nullptr);
            if (error->pinPairs.size() < kMaxPinNamePairs)
                error->AddPinPair(i, group[k]);
            else
                ++unlisted;
        }
    }
    if (!error)
        return false;
    if (unlisted)
        AddLogLine("Footprint " + name + ": " + std::to_string(unlisted) +
                       " further pairs of pins whose names agree in " + "the first " + std::to_string(length) +
                       " characters are not listed (" + std::to_string(kMaxPinNamePairs) + " are).",
                   LOG_WARNING);
    // release gives up ownership here; this function must not touch the error afterwards.
    errors.Append(error.release());
    return true;
}

// ---------------------------------------------------------------------------------------
// the library

std::string CFootPrintLibrary::UniqueFootPrintName(const std::string& base) const
{
    // Deleted footprints do not block a name. The suffix is added even when the bare base is free,
    // so "SMD8" becomes "SMD8_1" with numeric suffixes and an empty prefix.
    std::unordered_set<std::string> names;
    for (const auto& fp : footprints)
        if (fp && !fp->deleted)
            names.insert(fp->name);
    // Each counter gives a name of its own, so one more try than there are footprints finds one.
    const auto found = FirstFreeName([&](std::int64_t i) { return base + "_" + GetNameCounterText(i); },
                                     [&](const std::string& n) { return names.count(n) != 0; },
                                     static_cast<std::int64_t>(names.size()) + 1, base);
    return found ? *found : std::string();
}

std::string CFootPrintLibrary::MakeFootPrintName(const std::string& text, bool surface, int pinCount) const
{
    // Cutting an old suffix first keeps suffixes from piling up: a copy of "SO8_1" is searched for
    // as "SO8" and not as "SO8_1_1". The result is empty only for an empty text, as a leading
    // underscore is never a cut point.
    std::string base = BaseFootPrintName(text);
    if (base.empty())
        base = (surface ? "SMD" : "THD") + std::to_string(pinCount);
    return UniqueFootPrintName(base);
}

std::string CFootPrintLibrary::UniqueDeviceName(const char* base, bool forceNumber) const
{
    const std::string stem = base && *base ? base : "Device";
    std::unordered_set<std::string> names;
    for (const auto& fp : footprints)
        if (fp && !fp->deleted)
            for (const auto& device : fp->devices)
                if (device)
                    names.insert(device->name);
    const auto found = FirstFreeName(
        [&](std::int64_t i) {
            // Unforced, the bare stem is tried first: with "R" and "R_1" taken the result is
            // "R_2". Forced, the search starts at "R_1" even if "R" is free.
            const std::int64_t n = forceNumber ? i + 1 : i;
            return n == 0 ? stem : stem + "_" + std::to_string(n);
        },
        [&](const std::string& n) { return names.count(n) != 0; }, static_cast<std::int64_t>(names.size()) + 1, stem);
    return found ? *found : std::string();
}

bool CFootPrintLibrary::HasUniqueNames() const
{
    std::unordered_set<std::string> names;
    // insert reports false in second when the name is already in the set, so the walk stops at the
    // first repeat.
    for (const auto& fp : footprints)
        if (fp && !names.insert(fp->name).second)
            return false;
    return true;
}

void CFootPrintLibrary::SetPinNumbersFromZero()
{
    // Rewrites orderIndex from each pin's place in the vector; pin names stay as they are.
    // SetPinNumbersFromOne writes the same field, so the later call of the two decides.
    for (const auto& fp : footprints)
        if (fp)
            for (std::size_t i = 0; i < fp->pins.size(); ++i)
                fp->pins[i].orderIndex = static_cast<int32_t>(i);
}

void CFootPrintLibrary::SetPinNumbersFromOne()
{
    for (const auto& fp : footprints)
        if (fp)
            for (std::size_t i = 0; i < fp->pins.size(); ++i)
                fp->pins[i].orderIndex = static_cast<int32_t>(i + 1);
}

bool CFootPrintLibrary::CheckUniquePinNames(CAnalysisErrorList& errors, int length) const
{
    // Success is judged by the growth of the list, so errors the caller collected earlier do not
    // count against this run.
    const int before = errors.GetCount();
    if (!owner)
        return true;
    std::unordered_set<int> used;
    // Only footprints that a part uses are checked. Parts holding 0xFFFFFFFF are left out, as the
    // cast would otherwise put -1 among the used numbers.
    for (const CPartBlock* part : owner->GetPartBlocks())
        if (part && part->FootPrintId != 0xFFFFFFFFu)
            used.insert(static_cast<int>(part->FootPrintId));
    for (const auto& fp : footprints)
        if (fp && !fp->deleted && used.count(fp->number))
            fp->CheckUniquePinNames(errors, length);
    return errors.GetCount() == before;
}
