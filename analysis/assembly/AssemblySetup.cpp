/*
 * Keeps the assembly checks of a design in memory and turns them into text and back. Part lists
 * hold block ids, but the text holds part names, so writing and reading both need the layer table
 * of the design the ids belong to. Writing produces a fixed number of entries per list, and
 * reading counts on that number, so the two directions must be changed together. Loading a check
 * file compares the header, then hands the body to the same reader that serves the design-file
 * section. Reading adds to the set-up without clearing it first, and a failure part way leaves the
 * earlier checks in place.
 */
#include "analysis/assembly/AssemblySetup.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "appsvc/Units.h"
#include "assembly/parts/PartRecord.h"
#include "core/Quoting.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "platform/AtomicFile.h"

namespace {

// Indexed by the AACheckType values and also the names stored in files, so neither the order nor
// the spelling can change without old files reading back as type 0.
const char* const kTypeNames[] = {"Pin to Pin", "Pin to Outline", "Outline to Outline", "Validate"};
// LoadCheckText compares these lines byte for byte, without trimming, so changing a character here
// makes existing check files unreadable.
const char* const kFileHeader[] = {"Pradelix(tm) Assembly Analysis Checks", "Version 1.0", "Assembly Checks"};
// A check file is read whole; anything larger is not a set-up.
constexpr std::size_t kMaxCheckFileSize = 64u << 20;

// The result points into the input's memory and lives no longer than it. Input made up solely of
// characters from the set gives an empty view.
std::string_view Trim(std::string_view s, std::string_view set = " \t\r\n")
{
    const std::size_t b = s.find_first_not_of(set);
    if (b == std::string_view::npos)
        return {};
    const std::size_t e = s.find_last_not_of(set);
    return s.substr(b, e - b + 1);
}

// Lines ended by CR LF, LF or CR; each cut to the line bound.
class CLineSource {
public:
    explicit CLineSource(std::string_view text) : m_text(text) {}
    // Empty lines are handed out as empty views, but a line end at the very end of the text does
    // not add another line: "a\n" gives one line, "a\n\n" gives two.
    bool Next(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        std::size_t end = m_text.find_first_of("\r\n", m_pos);
        if (end == std::string_view::npos)
            end = m_text.size();
        line = m_text.substr(m_pos, std::min(end - m_pos, kAAMaxLine));
        // Moves to the uncut end, so the tail of a line beyond kAAMaxLine is dropped and does not
        // turn up as a line of its own.
        m_pos = end;
        if (m_pos < m_text.size() && m_text[m_pos] == '\r') {
            ++m_pos;
            if (m_pos < m_text.size() && m_text[m_pos] == '\n')
                ++m_pos;
        } else if (m_pos < m_text.size()) {
            ++m_pos;
        }
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The next text in single or double quotes, backslash escapes removed ("\xHH" as written by
// QuoteString); false without one.
bool TakeQuotedToken(std::string_view& rest, std::string& out)
{
    // Whichever quote comes first also has to close the text, so the other kind may stand inside
    // it. Without a closing quote the token runs to the end of the input, rest becomes empty and
    // the answer is still true.
    const std::size_t open = rest.find_first_of("\"'");
    if (open == std::string_view::npos)
        return false;
    const char quote = rest[open];
    out.clear();
    std::size_t i = open + 1;
    for (; i < rest.size() && rest[i] != quote; ++i) {
        char c = rest[i];
        if (c == '\\' && i + 1 < rest.size()) {
            c = rest[++i];
            if (c == 'x' && i + 2 < rest.size()) {
                unsigned v = 0;
                const auto r = std::from_chars(rest.data() + i + 1, rest.data() + i + 3, v, 16);
                // Both characters must be hexadecimal digits: \x41 becomes "A", while \x4g loses
                // its backslash and stays "x4g".
                if (r.ec == std::errc() && r.ptr == rest.data() + i + 3) {
                    c = static_cast<char>(v);
                    i += 2;
                }
            }
        }
        out += c;
    }
    rest = i < rest.size() ? rest.substr(i + 1) : std::string_view();
    return true;
}

// Decimal; characters that are not digits end it; beyond the int range saturates.
int ReadDecimal(std::string_view s)
{
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    long long v = 0;
    // The cap at 2^32 keeps v * 10 within long long however many digits follow, and still lies
    // beyond int, so the clamp below sees the overflow: "99999999999" is capped to 4294967296 and
    // returned as 2147483647. Text without a leading digit gives 0.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (s[i] - '0'), 1LL << 32);
    v = negative ? -v : v;
    return static_cast<int>(std::clamp<long long>(v, -2147483647LL - 1, 2147483647LL));
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool StartsWithNoCase(std::string_view s, std::string_view p)
{
    if (s.size() < p.size())
        return false;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(p[i])))
            return false;
    return true;
}

bool IsListedInPartialGroup(const CAAPartList& list, const CLayerTable& design, const CPartBlock& part)
{
    // Parts of a group that is wholly in the list are left out here, since WritePartListEntries
    // covers them with an "All ..." entry.
    if (!list.ContainsPart(part))
        return false;
    const bool smd = IsSmdPart(part);
    return smd ? !list.HasAllSmdParts(design) && list.HasAnySmdPart(design)
               : !list.HasAllThdParts(design) && list.HasAnyThdPart(design);
}

// Exactly two entries per list, whichever groups are partial: the SMD and THD entries, one of them
// replaced by the part list when a group is partial, and "No SMD Parts" (read as nothing) beside
// the part list when both are.
void WritePartListEntries(std::string& out, const CAAPartList& list, const CLayerTable& design, const char* keyword,
                          const char* eol)
{
    const auto entry = [&](const char* value) { out += std::string("\t") + keyword + ": " + value + eol; };
    // Partial means some but not all parts of the group are listed. An empty group counts as
    // complete, so a design without THD parts writes "All THD Parts", which adds nothing when read
    // back into that design.
    const bool smdPartial = !list.HasAllSmdParts(design) && list.HasAnySmdPart(design);
    const bool thdPartial = !list.HasAllThdParts(design) && list.HasAnyThdPart(design);
    if (!smdPartial)
        entry(list.HasAllSmdParts(design) ? "All SMD Parts" : "No SMD Parts");
    if (!thdPartial)
        entry(list.HasAllThdParts(design) ? "All THD Parts" : "No THD Parts");
    if (smdPartial || thdPartial) {
        out += std::string("\t") + keyword + ": Part List:" + eol;
        // Walks the design and not the id list, so names come out in block order and ids that the
        // design no longer has are not written.
        for (CPartBlock* part : design.GetPartBlocks())
            if (part && IsListedInPartialGroup(list, design, *part))
                out += "\t\t" + part->GetName() + eol;
        out += std::string("\tEnd Part List") + eol;
    }
    // With both groups partial the part list is a single entry, and this filler brings the count
    // to the two that ReadPartLists expects.
    if (smdPartial && thdPartial)
        entry("No SMD Parts");
}

bool ReadPartListEntry(CLineSource& lines, std::string_view value, CAAPartList& list, const CLayerTable& design)
{
    // These entries leave the list as it is. They must not clear it, because the filler "No SMD
    // Parts" follows a part list that may contain SMD parts.
    if (value == "No SMD Parts" || value == "No THD Parts")
        return true;
    if (value == "All SMD Parts") {
        list.AddAllSmdParts(design);
        return true;
    }
    if (value == "All THD Parts") {
        list.AddAllThdParts(design);
        return true;
    }
    if (!StartsWith(value, "Part List"))
        return false;
    std::string_view line;
    // Names the design does not know are skipped, so a file made for another design loads with the
    // parts both have. The end of the text closes the list just as "End Part List" does.
    while (lines.Next(line)) {
        const std::string_view name = Trim(line);
        if (StartsWith(name, "End Part List"))
            break;
        if (CPartBlock* part = design.FindPartBlockByName(std::string(name)))
            list.AddPart(*part);
    }
    return true;
}

bool ReadPartLists(CLineSource& lines, CAACheck& check, const CLayerTable& design)
{
    // Four entries are two for the checkees and two for the checkers. The keyword picks the list,
    // so their order is free, but a missing entry fails the whole check.
    for (int n = 0; n < 4; ++n) {
        std::string_view line;
        if (!lines.Next(line))
            return false;
        // The line is taken by column, untrimmed: in "\tCheckee: All SMD Parts" the tab and
        // keyword fill columns 0 to 7, the colon is column 8 and the value starts at 9. The length
        // test must come before substr(9), which throws on a shorter line.
        const std::string_view keyword = Trim(line.substr(0, 8));
        CAAPartList* list = keyword == "Checkee" ? &check.checkees : keyword == "Checker" ? &check.checkers : nullptr;
        if (!list || line.size() < 9)
            return false;
        if (!ReadPartListEntry(lines, Trim(line.substr(9)), *list, design))
            return false;
    }
    return true;
}

// name, type name, spacing (hexadecimal), enabled.
bool ReadCheckLine(std::string_view rest, CAACheck& check)
{
    // A line such as "Check_1", "Pin to Pin", c670, On gives the name, type 0, a spacing of 50800
    // and an enabled check. A type name that is not known is no error and also gives type 0.
    std::string typeName;
    if (!TakeQuotedToken(rest, check.name) || !TakeQuotedToken(rest, typeName))
        return false;
    // Escapes may make a name four times longer: cut so that its line still reads back.
    if (check.name.size() > kAAMaxName)
        check.name.resize(kAAMaxName);
    check.type = AACheckTypeFromName(typeName);
    // Takes off the separator left behind the type name, so that the next comma found is the one
    // between spacing and state.
    rest = Trim(rest, ", \t");
    const std::size_t comma = rest.find(',');
    const std::string_view spacing = Trim(rest.substr(0, comma));
    // Parsed as unsigned because Write prints the bits of the int: a spacing of -1 is stored as
    // ffffffff and comes back as -1. An empty field or a value of more than 32 bits fails the
    // check.
    uint32_t v = 0;
    const auto r = std::from_chars(spacing.data(), spacing.data() + spacing.size(), v, 16);
    if (r.ec != std::errc())
        return false;
    check.spacing = static_cast<int>(v);
    // A line that ends after the spacing gives a disabled check, although a newly made CAACheck
    // starts enabled.
    check.enabled = comma != std::string_view::npos && StartsWithNoCase(Trim(rest.substr(comma + 1)), "on");
    return true;
}

}  // namespace

const char* AACheckTypeName(int type)
{
    return type >= 1 && type <= 3 ? kTypeNames[type] : kTypeNames[0];
}

int AACheckTypeFromName(std::string_view name)
{
    // Type 0 needs no comparison, as it is also the answer for a name that matches nothing.
    for (int t = 1; t <= 3; ++t)
        if (name == kTypeNames[t])
            return t;
    return 0;
}

bool IsSmdPart(const CPartBlock& part) { return PartIsNotThruHole(part); }

// --- part lists

bool CAAPartList::Contains(int32_t id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }

void CAAPartList::AddId(int32_t id)
{
    // Keeps ids unique. New ids go to the end, and since list comparison follows the order, two
    // lists with the same ids added in a different order are unequal.
    if (!Contains(id))
        m_ids.push_back(id);
}

void CAAPartList::AddPart(const CPartBlock& part) { AddId(part.Id); }

bool CAAPartList::ContainsPart(const CPartBlock& part) const { return Contains(part.Id); }

void CAAPartList::RemovePart(const CPartBlock& part) { RemovePartId(part.Id); }

void CAAPartList::RemovePartId(int32_t id) { std::erase(m_ids, id); }

void CAAPartList::AddAllParts(const CLayerTable& design)
{
    // Clearing first also drops ids that the design does not have, which the group operations
    // leave in place.
    m_ids.clear();
    for (CPartBlock* part : design.GetPartBlocks())
        if (part)
            AddId(part->Id);
}

void CAAPartList::AddGroup(const CLayerTable& design, bool smd)
{
    // Removal first puts the group at the end: with SMD parts 1 and 2 and THD part 7, the list {2,
    // 7} becomes {7, 1, 2}.
    RemoveGroup(design, smd);
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && IsSmdPart(*part) == smd)
            AddId(part->Id);
}

void CAAPartList::RemoveGroup(const CLayerTable& design, bool smd)
{
    std::erase_if(m_ids, [&](int32_t id) {
        // An id that finds no part in the design belongs to neither group and stays in the list.
        const CPartBlock* part = design.FindPartBlock(id);
        return part && IsSmdPart(*part) == smd;
    });
}

void CAAPartList::AddDeviceParts(const CLayerTable& design, uint32_t device)
{
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->DeviceId == device)
            AddId(part->Id);
}

void CAAPartList::RemoveDeviceParts(const CLayerTable& design, uint32_t device)
{
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->DeviceId == device)
            RemovePartId(part->Id);
}

void CAAPartList::AddFootPrintParts(const CLayerTable& design, uint32_t footprint)
{
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->FootPrintId == footprint)
            AddId(part->Id);
}

void CAAPartList::RemoveFootPrintParts(const CLayerTable& design, uint32_t footprint)
{
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->FootPrintId == footprint)
            RemovePartId(part->Id);
}

bool CAAPartList::HasAllParts(const CLayerTable& design) const
{
    // A design without parts answers true here and false in HasAnyPart, so "all" does not imply
    // "any"; the other pairs behave alike for an empty group.
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && !ContainsPart(*part))
            return false;
    return true;
}

bool CAAPartList::HasAnyPart(const CLayerTable& design) const
{
    return HasAnySmdPart(design) || HasAnyThdPart(design);
}

bool CAAPartList::HasAllOfGroup(const CLayerTable& design, bool smd) const
{
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && IsSmdPart(*part) == smd && !ContainsPart(*part))
            return false;
    return true;
}

bool CAAPartList::HasAnyOfGroup(const CLayerTable& design, bool smd) const
{
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && IsSmdPart(*part) == smd && ContainsPart(*part))
            return true;
    return false;
}

bool CAAPartList::HasAllDeviceParts(const CLayerTable& design, uint32_t device) const
{
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->DeviceId == device && !ContainsPart(*part))
            return false;
    return true;
}

bool CAAPartList::HasAnyDevicePart(const CLayerTable& design, uint32_t device) const
{
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->DeviceId == device && ContainsPart(*part))
            return true;
    return false;
}

bool CAAPartList::HasAllFootPrintParts(const CLayerTable& design, uint32_t footprint) const
{
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->FootPrintId == footprint && !ContainsPart(*part))
            return false;
    return true;
}

bool CAAPartList::HasAnyFootPrintPart(const CLayerTable& design, uint32_t footprint) const
{
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->FootPrintId == footprint && ContainsPart(*part))
            return true;
    return false;
}

// --- checks and set-up

std::string CAACheck::GetSpacingText() const { return FormatCoord(spacing); }

CAACheck* CAASetup::AddCheck(const std::string& name, int type, int spacing)
{
    // Each check has its own allocation, so the returned pointer outlives later additions. It ends
    // with DeleteCheck, DeleteAllChecks, Reset or Assign. The name is not tested for duplicates;
    // MakeCheckName supplies a free one.
    m_checks.push_back(std::make_unique<CAACheck>(name, type, spacing));
    return m_checks.back().get();
}

CAACheck* CAASetup::DeleteCheck(CAACheck* check)
{
    // Found by address, not by content. With checks A, B and C, deleting B returns C, and deleting
    // C returns B. A pointer that is not in the set-up deletes nothing and gives null. The pointer
    // passed in is dangling after a deletion.
    const int at = IndexOf(check);
    if (at < 0)
        return nullptr;
    m_checks.erase(m_checks.begin() + at);
    if (at < CheckCount())
        return m_checks[at].get();
    return m_checks.empty() ? nullptr : m_checks.back().get();
}

CAACheck* CAASetup::FindCheck(std::string_view name) const
{
    for (const auto& c : m_checks)
        if (c->name == name)
            return c.get();
    return nullptr;
}

CAACheck* CAASetup::GetNextCheck(const CAACheck* check) const
{
    if (!check)
        return GetFirstCheck();
    // A check that is not in this set-up ends the walk with null, as the last one does, so fetch
    // the next check before deleting the current one.
    const int at = IndexOf(check);
    return at >= 0 && at + 1 < CheckCount() ? m_checks[at + 1].get() : nullptr;
}

int CAASetup::IndexOf(const CAACheck* check) const
{
    for (int i = 0; i < CheckCount(); ++i)
        if (m_checks[i].get() == check)
            return i;
    return -1;
}

bool CAASetup::HasEnabledCheck() const
{
    return std::any_of(m_checks.begin(), m_checks.end(), [](const auto& c) { return c->enabled; });
}

std::string CAASetup::MakeCheckName() const
{
    // Gaps are filled: with Check_1 and Check_3 present the result is Check_2. The loop ends
    // because a set-up of n checks can occupy at most n of the first n + 1 names.
    for (int n = 1;; ++n) {
        std::string name = "Check_" + std::to_string(n);
        if (!FindCheck(name))
            return name;
    }
}

void CAASetup::Assign(const CAASetup& other)
{
    // Without this test the clear below would destroy the checks about to be copied.
    if (this == &other)
        return;
    m_checks.clear();
    for (const auto& c : other.m_checks)
        m_checks.push_back(std::make_unique<CAACheck>(*c));
    maxErrors = other.maxErrors;
}

bool CAASetup::operator==(const CAASetup& other) const
{
    if (maxErrors != other.maxErrors || CheckCount() != other.CheckCount())
        return false;
    // Compares the checks' contents and not their pointers; the order of checks counts.
    for (int i = 0; i < CheckCount(); ++i)
        if (!(*m_checks[i] == *other.m_checks[i]))
            return false;
    return true;
}

std::string CAASetup::Write(const CLayerTable& design, bool checkFile) const
{
    const char* eol = checkFile ? "\r\n" : "\n";
    std::string out;
    if (checkFile)
        for (const char* line : kFileHeader)
            out += std::string(line) + eol;
    else
        out += std::string("$AssemblyAnalysis") + eol;
    out += "MaxErrors\t" + std::to_string(maxErrors) + eol;
    for (const auto& c : m_checks) {
        // A 32-bit value has at most 8 hexadecimal digits, so the buffer holds it with its
        // terminator.
        char spacing[16];
        std::snprintf(spacing, sizeof spacing, "%x", static_cast<unsigned>(c->spacing));
        out += "Check:\t" + QuoteString(c->name) + ", " + QuoteString(AACheckTypeName(c->type)) + ", " + spacing + ", " +
            (c->enabled ? "On" : "Off") + eol;
        WritePartListEntries(out, c->checkees, design, "Checkee", eol);
        WritePartListEntries(out, c->checkers, design, "Checker", eol);
    }
    out += std::string(checkFile ? "End Checks" : "$End") + eol;
    return out;
}

bool CAASetup::Read(const CLayerTable& design, std::string_view text)
{
    CLineSource lines(text);
    std::string_view line;
    if (!lines.Next(line))
        return false;
    line = Trim(line);
    // The text must begin at the "MaxErrors" line; the "$AssemblyAnalysis" line that Write puts
    // before it has to be consumed by the caller.
    if (!StartsWith(line, "MaxErrors"))
        return false;
    // Stored before the checks are read, so the new cap remains even when a later check makes the
    // read fail.
    maxErrors = ReadDecimal(Trim(line.substr(9)));
    while (lines.Next(line)) {
        line = Trim(line);
        if (StartsWith(line, "End Checks") || StartsWith(line, "$End"))
            return true;
        // Lines that are not understood between checks are passed over, whereas inside a check
        // they are errors.
        if (!StartsWith(line, "Check:"))
            continue;
        auto check = std::make_unique<CAACheck>();
        // The check is appended after its four list entries have been read, so a damaged one
        // leaves no half-filled check behind.
        if (!ReadCheckLine(line.substr(6), *check) || !ReadPartLists(lines, *check, design))
            return false;
        m_checks.push_back(std::move(check));
    }
    // Text that stops without an end line is accepted with the checks read so far.
    return true;
}

bool CAASetup::SaveCheckFile(const CLayerTable& design, const std::string& path, std::string* error) const
{
    return WriteFileAtomically(path, Write(design, true), error);
}

bool CAASetup::LoadCheckText(const CLayerTable& design, std::string_view text)
{
    CLineSource lines(text);
    std::size_t consumed = 0;
    for (const char* header : kFileHeader) {
        std::string_view line;
        if (!lines.Next(line) || line != header)
            return false;
        // The lines are views into text, so the pointer difference is the offset at which the
        // header line ends, whichever line ending was used.
        consumed = static_cast<std::size_t>(line.data() - text.data()) + line.size();
    }
    // The body starts on the line after the third header line.
    std::string_view rest = text.substr(consumed);
    // Removes one line end, be it CR LF, LF or CR. Read would otherwise take an empty line for its
    // first and fail.
    if (!rest.empty() && rest.front() == '\r')
        rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == '\n')
        rest.remove_prefix(1);
    return Read(design, rest);
}

bool CAASetup::LoadCheckFile(const CLayerTable& design, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text;
    char buffer[65536];
    // The last, short block sets the stream's fail state, so gcount decides whether there are
    // bytes left to append.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxCheckFileSize)
            return false;
    }
    return LoadCheckText(design, text);
}

CAASetup& DesignAssemblySetup()
{
    static CAASetup setup;
    // As a static this registers the reset once, on the first call, however often the set-up is
    // fetched.
    static const int handle = RegisterSessionReset(SessionTier::Domain, "assemblycheck.setup", [] { setup.Reset(); });
    (void)handle;
    return setup;
}
