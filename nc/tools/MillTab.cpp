/*
 * Holds the definition of a mill tab, works out its size from the cutter and the perforation, and
 * converts it to and from text. One field list, written by ToText and read by ReadValues, serves
 * both the design file line (ToLine, FromLine) and the separate tab file. Setters of the
 * perforation values recompute Size unless it is marked fixed or variable. The tab file reader
 * works on a line source passed in as a function, and asks its callers what to do about names
 * already in use. Lines that cannot be read are skipped there, while FromLine reports them as
 * null.
 */
#include "nc/tools/MillTab.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "nc/NcText.h"

namespace {

// Indexed by tab type and also written to files: ParseKind must find these exact words again, so
// changing one makes existing lines unreadable.
const char* const kKindNames[] = {"Break", "Stitched Break", "Double Stitched Break", "Crown Break",
                                  "Stitched Crown Break"};

int Inches(double v) { return ToDbUnits(v, false, kUnitInch); }

// Nearest integer of a double, held inside the int range; a NaN gives 0.
int RoundedInt(double v)
{
    if (std::isnan(v))
        return 0;
    // The limits are tested before lround, whose result for a value out of range is unspecified.
    // Halves round away from zero.
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::lround(v));
}

}  // namespace

// Size is set last because CalculatedSize reads the perforation fields. The leg angle is in
// thousandths of a degree, so 90000 is a right angle. With these defaults a stitched tab comes out
// at about 0.1647 inch for the 0.093 inch cutter, and a plain one takes the cutter width itself.
CMillTab::CMillTab(int kind) : Type(kind)
{
    LegAngle = 90000;
    LegLength = Inches(0.1);
    PerfCount = 3;
    PerfSize = Inches(0.025);
    PerfSpace = Inches(0.025);
    BorderOffset = Inches(0.005);
    const int cutter = Inches(0.093);
    Size = IsStitched() ? CalculatedSize(cutter) : cutter;
}

void CMillTab::CopyFrom(const CMillTab& o)
{
    Name = o.Name;
    Type = o.Type;
    Side = o.Side;
    Size = o.Size;
    SizeFixed = o.SizeFixed;
    SizeVariable = o.SizeVariable;
    PerfSize = o.PerfSize;
    PerfCount = o.PerfCount;
    PerfSpace = o.PerfSpace;
    BorderOffset = o.BorderOffset;
    LegLength = o.LegLength;
    LegAngle = o.LegAngle;
    SizeEditable = o.SizeEditable;
    // Not taken from the source: a copy starts unexpanded.
    Expanded = false;
}

bool CMillTab::IsStitched() const
{
    return Type == TAB_STITCHED_BREAK || Type == TAB_DOUBLE_STITCHED_BREAK || Type == TAB_STITCHED_CROWN_BREAK;
}

// Type and Size count for every kind, the other fields only where the kind uses them. Two plain
// breaks with different perforation values are therefore equal. Name and the size flags are never
// compared.
bool CMillTab::IsEqual(const CMillTab& o) const
{
    if (Type != o.Type || Size != o.Size)
        return false;
    const bool perf = PerfSize == o.PerfSize && PerfCount == o.PerfCount && PerfSpace == o.PerfSpace &&
        BorderOffset == o.BorderOffset;
    const bool legs = LegLength == o.LegLength && LegAngle == o.LegAngle;
    switch (Type) {
    case TAB_STITCHED_BREAK:
        return Side == o.Side && perf;
    case TAB_DOUBLE_STITCHED_BREAK:
        return perf;
    case TAB_CROWN_BREAK:
        return Side == o.Side && legs;
    case TAB_STITCHED_CROWN_BREAK:
        return Side == o.Side && perf && legs;
    default:
        return true;
    }
}

bool CMillTab::IsEqual(const INcMillTab& other) const
{
    // Self() is called through a const_cast, and a tab for which it gives null is equal to
    // nothing.
    const CMillTab* o = const_cast<INcMillTab&>(other).Self();
    return o && IsEqual(*o);
}

int CMillTab::EffectiveSize(int cutterWidth) const { return SizeFixed ? Size : CalculatedSize(cutterWidth); }

// The gap needed so that the cutter, stopping at either end, stays PerfSpace away from the
// outermost hole. In a right triangle, a is the distance from cutter centre to hole centre and b
// their offset across the gap; the root is the distance along it. Two of these plus the row of
// holes, less one cutter width, give the size. In inches, w 0.093, d 0.025, n 3, c 0.025 and o
// 0.005 make a 0.084, b 0.029 and a size of about 0.1647.
int CMillTab::CalculatedSize(int cutterWidth) const
{
    if (!IsStitched())
        return Size;
    const double w = cutterWidth, d = PerfSize, n = PerfCount, c = PerfSpace, o = BorderOffset;
    const double a = d / 2 + w / 2 + c;
    const double b = w / 2 - (o + d / 2);
    // The cutter never reaches past the first hole: no root of a negative.
    const double across = std::max(0.0, a * a - b * b);
    return RoundedInt(2 * std::sqrt(across) + (n - 1) * d + (n - 1) * c - w);
}

// The argument is a cutter width in inches, not a size. SizeFixed must be cleared first, or
// EffectiveSize would just return the old Size. A tab that is not stitched keeps its Size and only
// loses the flags.
void CMillTab::RecalculateSize(double inches)
{
    SizeFixed = false;
    SizeVariable = false;
    Size = EffectiveSize(Inches(inches));
}

// A square round p that reaches half of Size each way. The half is a whole number, so a Size of 93
// gives a box 92 wide.
TRct<int> CMillTab::Footprint(const TPt<int>& p) const
{
    // A tab near the edge of the coordinate range keeps a box that stays inside it.
    const long long h = Size / 2;
    auto clamp = [](long long v) {
        return static_cast<int>(
            std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return TRct<int>(clamp(p.x - h), clamp(p.y - h), clamp(p.x + h), clamp(p.y + h));
}

std::string CMillTab::KindName(int kind) { return (kind >= 0 && kind <= 4) ? kKindNames[kind] : std::string(); }

// Takes a kind as one digit or as its full name, with blanks round it ignored. The name must match
// in case: both 3 and Crown Break give 3, while crown break gives -1.
int CMillTab::ParseKind(const std::string& text)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    const std::string t = text.substr(b, e - b);
    if (t.size() == 1)
        return (t[0] >= '0' && t[0] <= '4') ? t[0] - '0' : -1;
    for (int k = 0; k < 5; ++k)
        if (t == kKindNames[k])
            return k;
    return -1;
}

std::string CMillTab::SideName(int side) { return side == 0 ? "Left" : side == 1 ? "Right" : std::string(); }

// Any other word gives -1, for which SideName has no text and ToText writes None. A tab without a
// side thus survives being written and read.
int CMillTab::ParseSide(const std::string& text) { return text == "Left" ? 0 : text == "Right" ? 1 : -1; }

std::string CMillTab::ToText() const
{
    // The angle is held in thousandths of a degree: written with all of them, so that any angle
    // reads back as it was (six significant digits lost the thousandths of angles past 999).
    const long long magnitude = LegAngle < 0 ? -static_cast<long long>(LegAngle) : LegAngle;
    std::string angle = (LegAngle < 0 ? "-" : "") + std::to_string(magnitude / 1000);
    // Zeros are stripped only when there is a fraction: 1500 becomes 1.5, and 90000 stays 90
    // instead of shrinking to 9.
    if (const long long fraction = magnitude % 1000) {
        char digits[8];
        std::snprintf(digits, sizeof digits, ".%03lld", fraction);
        angle += digits;
        while (angle.back() == '0')
            angle.pop_back();
    }
    // A side without a name is still one word, so that the fields after it keep their places.
    const std::string side = SideName(Side);
    return (side.empty() ? std::string("None") : side) + " " + NcHex(Size) + " " + NcHex(PerfSize) + " " +
        std::to_string(PerfCount) + " " + NcHex(PerfSpace) + " " + NcHex(BorderOffset) + " " + NcHex(LegLength) + " " +
        angle + " " + (SizeFixed ? "Y" : "N") + " " + (SizeVariable ? "Y" : "N");
}

// Reads the fields in the order ToText writes them. Members are assigned only after every field
// has been read and the angle checked, so a failure leaves the tab unchanged. Name and Type are
// not part of this text.
bool CMillTab::ReadValues(const std::string& text)
{
    CNcScanner scan(text);
    std::string side, fixed, variable;
    int size = 0, perfSize = 0, count = 0, space = 0, offset = 0, leg = 0;
    double angle = 0;
    if (!scan.Word(side) || !scan.Hex(size) || !scan.Hex(perfSize) || !scan.Int(count) || !scan.Hex(space) ||
        !scan.Hex(offset) || !scan.Hex(leg) || !scan.Real(angle) || !scan.Word(fixed) || !scan.Word(variable))
        return false;
    // Thousandths are cut, as they always were; the nudge keeps a written 4.095 from reading as
    // 4094.99... thousandths.
    const double thousandths = std::trunc(angle * 1000.0 + (angle < 0 ? -1e-7 : 1e-7));
    // Written as a negated range test so that a NaN is refused too; the cast to int below is
    // undefined outside this range.
    if (!(thousandths >= -2147483648.0 && thousandths <= 2147483647.0))
        return false;
    Side = ParseSide(side);
    Size = size;
    PerfSize = perfSize;
    PerfCount = count;
    PerfSpace = space;
    BorderOffset = offset;
    LegLength = leg;
    LegAngle = static_cast<int>(thousandths);
    SizeFixed = fixed[0] == 'Y';
    SizeVariable = variable[0] == 'Y';
    return true;
}

std::string CMillTab::ToLine() const
{
    return "\tTab\t\"" + KindName(Type) + "\" \"" + (Name ? StringPtr(Name) : "") + "\" " + ToText() + "\r\n";
}

// The text has to begin at the quoted kind, with the word Tab already taken off. An overlong name
// is refused here, whereas the tab file reader cuts it.
std::unique_ptr<CMillTab> CMillTab::FromLine(const std::string& text)
{
    CNcScanner scan(text);
    std::string kind, name;
    if (!scan.Quoted(kind) || !scan.Quoted(name) || kind.empty() || name.empty())
        return nullptr;
    // Names are kept as texts: one with a zero character in it could not be written back.
    if (kind.find('\0') != std::string::npos || name.find('\0') != std::string::npos)
        return nullptr;
    // Names are bounded: 199 characters.
    if (name.size() > 199)
        return nullptr;
    const int k = ParseKind(kind);
    if (k < 0)
        return nullptr;
    auto tab = std::make_unique<CMillTab>(k);
    tab->Name = StringId(name.c_str());
    if (!tab->ReadValues(std::string(scan.Rest())))
        return nullptr;
    return tab;
}

// Name 0 means unnamed, and such a tab counts as unused.
bool CMillTab::UsedOnLayer(const CLayer& layer) const { return Name != 0 && layer.UsesMillTab(Name); }

bool CMillTab::UsedAnywhere(const CLayerTable& design) const { return Name != 0 && design.UsesMillTab(Name); }

// Gives the number of a drill tool of the perforation size, or -1 when the layer has no tool table
// or no tool is found.
int CMillTab::FindPerforationTool(CLayer& layer, int usage, bool add) const
{
    CNCToolTable* table = layer.GetNCToolTable();
    const CNCTool* tool = table ? table->FindDrillToolOfSize(PerfSize, usage, add) : nullptr;
    return tool ? tool->number : -1;
}

namespace {

// A size that was fixed or marked variable is left alone, because RecalculateSize would clear both
// flags. Other sizes are computed for a 0.093 inch cutter.
void RecalculateUnlessSet(CMillTab& tab)
{
    if (!tab.SizeFixed && !tab.SizeVariable)
        tab.RecalculateSize(0.093);
}

}  // namespace

// The field is stored before the recalculation, which reads it. The three setters that follow work
// the same way, so assigning the members directly leaves Size out of step.
void CMillTab::SetPerfSize(int value)
{
    PerfSize = value;
    RecalculateUnlessSet(*this);
}

void CMillTab::SetPerfCount(int value)
{
    PerfCount = value;
    RecalculateUnlessSet(*this);
}

void CMillTab::SetPerfSpace(int value)
{
    PerfSpace = value;
    RecalculateUnlessSet(*this);
}

void CMillTab::SetBorderOffset(int value)
{
    BorderOffset = value;
    RecalculateUnlessSet(*this);
}

void CMillTab::SetType(int kind)
{
    if (kind == Type)
        return;
    Type = kind;
    // A change to a kind without stitches keeps the Size it had.
    if (IsStitched())
        RecalculateUnlessSet(*this);
}

void CMillTab::Validate()
{
    if (Size <= 0) {
        if (IsStitched())
            RecalculateSize(0.093);
        else
            Size = Inches(0.093);
    }
    if (IsStitched()) {
        if (PerfCount > 0) {
            if (PerfSize <= 0)
                PerfSize = Inches(0.025);
            if (PerfSpace <= 0)
                PerfSpace = Inches(0.025);
        } else {
            // Stitches without holes are dropped: a stitched crown becomes a plain crown, other
            // stitched kinds a plain break.
            Type = IsCrown() ? TAB_CROWN_BREAK : TAB_BREAK;
        }
    }
    // Tested after the stitches, on the type they may have changed. A stitched crown with no holes
    // and no leg length first becomes a crown break and then a plain break.
    if (IsCrown() && LegLength <= 0)
        Type = IsStitched() ? TAB_STITCHED_BREAK : TAB_BREAK;
}

// Lines end in a bare LF here, where ToLine uses CR LF; the fields are the same.
std::string MillTabFileText(const std::vector<const CMillTab*>& tabs)
{
    std::string text = "$Mill\n";
    for (const CMillTab* t : tabs)
        text += "\tTab\t\"" + CMillTab::KindName(t->Type) + "\" \"" + (t->Name ? StringPtr(t->Name) : "") + "\" " +
            t->ToText() + "\n";
    text += "$End\n";
    return text;
}

bool WriteMillTabFile(const std::string& path, const std::vector<const CMillTab*>& tabs)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const std::string text = MillTabFileText(tabs);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts as well, since buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

namespace {

// Longer texts are cut to these lengths, not refused.
constexpr size_t kTabQuotedMax = 200;
constexpr size_t kTabRestMax = 2048;
constexpr size_t kTabLineMax = 8192;

std::string_view TrimTabLine(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool SameNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first, as strncasecmp is given a.size() characters for both and the
    // views need not end in a zero.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A "Tab" line's definition, or null when it is not one or cannot be read.
std::unique_ptr<CMillTab> TabFromFileLine(std::string_view line)
{
    // A space, tab or comma may follow the word, in any case of letters. A line holding nothing
    // but Tab has no fields and gives null.
    const size_t wordEnd = line.find_first_of(" \t,");
    if (!SameNoCase(line.substr(0, wordEnd), "Tab") || wordEnd == std::string_view::npos)
        return nullptr;
    CNcScanner scan(line.substr(wordEnd + 1));
    std::string kind, name;
    if (!scan.Quoted(kind) || !scan.Quoted(name))
        return nullptr;
    kind.resize(std::min(kind.size(), kTabQuotedMax));
    name.resize(std::min(name.size(), kTabQuotedMax));
    // A zero character could not be written back as it was read.
    if (kind.empty() || name.empty() || name.find('\0') != std::string::npos)
        return nullptr;
    const int k = CMillTab::ParseKind(kind);
    if (k < 0)
        return nullptr;
    std::string rest(scan.Rest().substr(0, kTabRestMax));
    auto tab = std::make_unique<CMillTab>(k);
    if (!tab->ReadValues(rest))
        return nullptr;
    tab->Name = StringId(name.c_str());
    return tab;
}

}  // namespace

// Everything before the $Mill line is passed over. After it, lines that give no tab are skipped,
// $End among them, and reading goes on until nextLine returns false. Both taken and keepLoading
// may be empty functions.
std::vector<std::unique_ptr<CMillTab>> ReadMillTabLines(const std::function<bool(std::string&)>& nextLine,
                                                        const std::function<bool(const std::string&)>& taken,
                                                        const std::function<bool(const std::string&)>& keepLoading)
{
    std::vector<std::unique_ptr<CMillTab>> out;
    std::string line;
    bool started = false;
    while (nextLine(line)) {
        if (line.size() > kTabLineMax)
            line.resize(kTabLineMax);
        const std::string_view t = TrimTabLine(line);
        if (!started) {
            started = SameNoCase(t, "$Mill");
            continue;
        }
        std::unique_ptr<CMillTab> tab = TabFromFileLine(t);
        if (!tab)
            continue;
        const std::string name = StringPtr(tab->Name);
        // Names are compared without regard to case, and the first definition of a name wins.
        const bool readBefore = std::any_of(out.begin(), out.end(), [&](const std::unique_ptr<CMillTab>& o) {
            return strcasecmp(StringPtr(o->Name), name.c_str()) == 0;
        });
        if (readBefore || (taken && taken(name))) {
            // keepLoading decides about a name in use: true skips this tab and reads on, false or
            // no function ends the reading. The tabs collected so far are returned either way.
            if (!keepLoading || !keepLoading(name))
                break;
            continue;
        }
        out.push_back(std::move(tab));
    }
    return out;
}

// False means only that the file could not be opened, and out is then untouched. A file without a
// usable tab gives true and an empty list.
bool ReadMillTabFile(const std::string& path, const std::function<bool(const std::string&)>& taken,
                     const std::function<bool(const std::string&)>& keepLoading,
                     std::vector<std::unique_ptr<CMillTab>>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    size_t pos = 0;
    // Hands out one line per call, ended by CR, LF or the pair. In a CR LF b, the first call
    // returns a, steps over both characters and leaves pos at 3. A long line is cut, but pos still
    // moves to its real end, so the remainder does not turn up as another line.
    auto next = [&](std::string& line) {
        if (pos >= text.size())
            return false;
        size_t e = text.find_first_of("\r\n", pos);
        if (e == std::string::npos)
            e = text.size();
        line.assign(text, pos, std::min(e - pos, kTabLineMax));
        if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n')
            ++e;
        pos = e + 1;
        return true;
    };
    out = ReadMillTabLines(next, taken, keepLoading);
    return true;
}
