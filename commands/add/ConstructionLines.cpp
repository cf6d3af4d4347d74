/*
 * Keeps construction lines as a session list of records, reads and writes them as text, and turns
 * a record into a flash on a layer. Reading parses line by line and puts each record at the head;
 * writing starts from the tail, so both rely on the newest-first order. Building goes from the
 * type's pattern to dash distances, to draws on a scratch layer, to a hidden custom aperture and
 * at last to one flash. The record then holds the flash's layer id and unique id, by which a later
 * build finds and updates it.
 */
#include "commands/add/ConstructionLines.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "core/Session.h"

namespace {

// The row number in kLineTypes is the type number written to the records, so moving or inserting
// rows would change what saved records mean. A pattern starts with a dash and alternates with
// gaps, so dashes stand at the even places. An entry of 1 is a dash of 0.0001 inch, which the
// round aperture draws as a dot.
struct tagLINETYPE {
    const char* name;
    int pattern[kConstructionPatternLength];
};

// clang-format off
constexpr tagLINETYPE kLineTypes[kConstructionLineTypes] = {
    {"Center", {12000, 1000, 1000, 1000, -1, -1, -1, -1, -1, -1}},
    {"Center2", {24000, 3000, 3000, 3000, -1, -1, -1, -1, -1, -1}},
    {"Divide", {1, 3000, 1, 3000, 12000, 3000, -1, -1, -1, -1}},
    {"Hidden", {1000, 1000, -1, -1, -1, -1, -1, -1, -1, -1}},
    {"Hidden2", {3000, 1000, -1, -1, -1, -1, -1, -1, -1, -1}},
    {"Hidden3", {6000, 1000, -1, -1, -1, -1, -1, -1, -1, -1}},
    {"Phantom", {1000, 1000, 1000, 1000, 3000, 1000, -1, -1, -1, -1}},
    {"Phantom2", {3000, 1000, 3000, 1000, 6000, 1000, -1, -1, -1, -1}},
    {"Phantom3", {6000, 3000, 6000, 3000, 12000, 3000, -1, -1, -1, -1}},
    {"Border", {6000, 1000, 6000, 1000, 1, 1000, -1, -1, -1, -1}},
    {"Border2", {6000, 1000, 1, 1000, -1, -1, -1, -1, -1, -1}},
    {"Border3", {12000, 3000, 12000, 3000, 1, 3000, -1, -1, -1, -1}},
    {"Dot", {1, 1000, -1, -1, -1, -1, -1, -1, -1, -1}},
    {"Dot2", {1, 3000, -1, -1, -1, -1, -1, -1, -1, -1}},
    {"Dot3", {1, 6000, -1, -1, -1, -1, -1, -1, -1, -1}},
    {"Dot Short", {1, 1000, 1000, 1000, -1, -1, -1, -1, -1, -1}},
    {"Dot Medium", {1, 1000, 3000, 1000, -1, -1, -1, -1, -1, -1}},
    {"Dot Long", {1, 1000, 6000, 1000, -1, -1, -1, -1, -1, -1}},
    {"Double-Dot Short", {1, 1000, 1, 1000, 1000, 1000, -1, -1, -1, -1}},
    {"Double-Dot Medium", {1, 1000, 1, 1000, 3000, 1000, -1, -1, -1, -1}},
    {"Double-Dot Long", {1, 1000, 1, 1000, 6000, 1000, -1, -1, -1, -1}},
    {"Triple-Dot Short", {1, 1000, 1, 1000, 1, 1000, 1000, 1000, -1, -1}},
    {"Triple-Dot Medium", {1, 1000, 1, 1000, 1, 1000, 3000, 1000, -1, -1}},
    {"Triple-Dot Long", {1, 1000, 1, 1000, 1, 1000, 6000, 1000, -1, -1}},
    {"Short", {1000, 1000, -1, -1, -1, -1, -1, -1, -1, -1}},
    {"Short Medium", {1000, 1000, 3000, 1000, -1, -1, -1, -1, -1, -1}},
    {"Short Long", {1000, 1000, 6000, 1000, -1, -1, -1, -1, -1, -1}},
    {"Double-Short Medium", {1000, 1000, 1000, 1000, 3000, 1000, -1, -1, -1, -1}},
    {"Double-Short Long", {1000, 1000, 1000, 1000, 6000, 1000, -1, -1, -1, -1}},
    {"Triple-Short Medium", {1000, 1000, 1000, 1000, 1000, 1000, 3000, 1000, -1, -1}},
    {"Triple-Short Long", {1000, 1000, 1000, 1000, 1000, 1000, 6000, 1000, -1, -1}},
};
// clang-format on

constexpr double kPatternUnit = 0.0001;  // inch
constexpr int kDCodeSlots = 30000;

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

// 1 to 8 hexadecimal digits as a 32-bit two's complement value.
bool ReadHex(std::string_view& s, int& value)
{
    const std::size_t start = s.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return false;
    s.remove_prefix(start);
    std::size_t n = 0;
    while (n < s.size() && std::isxdigit(static_cast<unsigned char>(s[n])))
        ++n;
    // Eight digits are the most that fit 32 bits, so the conversion below cannot overflow and its
    // result needs no check.
    if (n == 0 || n > 8 || (n < s.size() && s[n] != ' ' && s[n] != '\t' && s[n] != '\r'))
        return false;
    uint32_t u = 0;
    std::from_chars(s.data(), s.data() + n, u, 16);
    // The top bit becomes the sign: fffffff6 is 4294967286 unsigned and reads as -10. Hex goes
    // through unsigned the other way, so negative coordinates survive a round trip.
    value = static_cast<int>(u);
    s.remove_prefix(n);
    return true;
}

std::string Hex(int v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(v));
    return text;
}

}  // namespace

const char* ConstructionLineTypeName(int type)
{
    return type >= 0 && type < kConstructionLineTypes ? kLineTypes[type].name : nullptr;
}

const int* ConstructionLinePattern(int type)
{
    return type >= 0 && type < kConstructionLineTypes ? kLineTypes[type].pattern : nullptr;
}

std::vector<std::pair<double, double>> ConstructionLineDashes(double length, int type)
{
    std::vector<std::pair<double, double>> dashes;
    const int* p = ConstructionLinePattern(type);
    // The negated test also turns away NaN, and an infinite length would keep the loop below from
    // ending.
    if (!p || !(length > 0.0) || !std::isfinite(length))
        return dashes;
    double e = 0.0;
    int i = 0;
    // Center over 2.0 inches: a dash from 0 to 1.2, a gap to 1.3, a dash to 1.4, a gap to 1.5,
    // then the pattern starts over and its next dash, due to end at 2.7, is cut at 2.0.
    while (e < length) {
        const double dash = p[i] * kPatternUnit;
        dashes.emplace_back(e, std::min(length, e + dash));
        // One gap follows each dash; a pattern ends where the next dash is -1.
        const double gap = i + 1 < kConstructionPatternLength && p[i + 1] != -1 ? p[i + 1] * kPatternUnit : 0.0;
        e += dash + gap;
        i = i + 2 < kConstructionPatternLength && p[i + 2] != -1 ? i + 2 : 0;
    }
    return dashes;
}

tagCONSTRUCTIONLINES& ConstructionLines()
{
    static CSessionValue<tagCONSTRUCTIONLINES> lines(SessionTier::Commands, "commands.constructionLines");
    return *lines;
}

void ClearConstructionLines() { ConstructionLines() = tagCONSTRUCTIONLINES(); }

void AddConstructionLineRecord(const tagCONSTRUCTIONLINE& line)
{
    auto& lines = ConstructionLines().lines;
    // The head insert keeps the newest-first order that FindNearestConstructionLine and the writer
    // count on; an index taken earlier is one too low afterwards.
    lines.insert(lines.begin(), line);
}

bool RemoveConstructionLineRecord(std::size_t index)
{
    auto& lines = ConstructionLines().lines;
    if (index >= lines.size())
        return false;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void RaiseConstructionLineCounter(tagCONSTRUCTIONLINES& lines)
{
    // The cap comes before the addition, so no value can overflow: 999999998 goes to 999999999,
    // and 999999999 stays there, after which names repeat.
    lines.nameCounter = std::min(lines.nameCounter, kConstructionCounterMax - 1) + 1;
}

std::string NextConstructionLineName()
{
    RaiseConstructionLineCounter(ConstructionLines());
    return "ConstructionLine" + std::to_string(ConstructionLines().nameCounter);
}

std::optional<std::size_t> FindNearestConstructionLine(const TPt<int>& point)
{
    const auto distance = [&point](const TPt<int>& q) { return PointDistanceTruncWide(q, point); };
    std::optional<std::size_t> best;
    long long bestDistance = 0;
    const auto& lines = ConstructionLines().lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const long long d = std::min(distance(lines[i].first), distance(lines[i].second));
        // With the strict comparison the first of two equal distances stays, and as the list is
        // newest first that is the newer line.
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::optional<tagCONSTRUCTIONLINE> ParseConstructionLineRecord(std::string_view line, std::string* why)
{
    const auto fail = [why](const char* text) -> std::optional<tagCONSTRUCTIONLINE> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (line.size() > kConstructionLineMaxLength)
        return fail("the line is longer than 1025 characters");
    int v[7];
    std::string_view s = line;
    // Each call eats one field off the front of s, so the fields land in v in text order. "3 a 0 0
    // 186a0 0 319c" is type 3, D-code 10, from (0, 0) to (100000, 0), width 12700.
    for (int& field : v)
        if (!ReadHex(s, field))
            return fail("it does not hold seven hexadecimal fields");
    if (!IsBlank(s))
        return fail("it holds more than seven fields");
    // The text carries no layer or flash id, so both stay -1 and the record has no flash until
    // someone sets them.
    tagCONSTRUCTIONLINE r;
    r.type = v[0];
    r.dcode = v[1];
    r.first = {v[2], v[3]};
    r.second = {v[4], v[5]};
    r.width = v[6];
    if (r.type < 0 || r.type >= kConstructionLineTypes)
        return fail("its line type is not 0-30");
    if (r.dcode < 0 || r.dcode >= kDCodeSlots)
        return fail("its D-code is not 0-29999");
    // Zero passes; BuildConstructionLine draws it with a width of 1.
    if (r.width < 0)
        return fail("its width is negative");
    return r;
}

std::string FormatConstructionLineRecord(const tagCONSTRUCTIONLINE& r)
{
    return Hex(r.type) + " " + Hex(r.dcode) + " " + Hex(r.first.x) + " " + Hex(r.first.y) + " " + Hex(r.second.x) +
        " " + Hex(r.second.y) + " " + Hex(r.width);
}

int ReadConstructionLineSection(std::string_view body, tagCONSTRUCTIONLINES& lines, const ConstructionLineTake& take,
                                std::string_view file, int firstLine)
{
    int refused = 0;
    int number = firstLine - 1;
    const auto refuse = [&](const std::string& why) {
        ++refused;
        AddLogLine("Construction line record at line " + std::to_string(number) +
                       (file.empty() ? std::string() : " of " + std::string(file)) + " refused: " + why + ".",
                   LOG_WARNING);
    };
    while (!body.empty()) {
        const std::size_t eol = body.find('\n');
        std::string_view line = body.substr(0, eol);
        body = eol == std::string_view::npos ? std::string_view() : body.substr(eol + 1);
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Comments, and the lines of the file's frame ("$End" and its kin), are no records.
        if (IsBlank(line) || line.front() == '#' || line[line.find_first_not_of(" \t")] == '$')
            continue;
        // Length alone tells a counter from a record: seven fields and six separators need at
        // least 13 characters, so no readable record is this short.
        if (line.size() <= 9) {
            std::string_view digits = line.substr(line.find_first_not_of(" \t"));
            while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
                digits.remove_suffix(1);
            int value = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (ec != std::errc() || end != digits.data() + digits.size()) {
                refuse("its counter is not a decimal number");
                continue;
            }
            // A smaller value in the text cannot lower the counter and bring back names already
            // given: at 12, a line of 7 leaves 12.
            lines.nameCounter = std::max(lines.nameCounter, value);
            continue;
        }
        std::string why;
        std::optional<tagCONSTRUCTIONLINE> r = ParseConstructionLineRecord(line, &why);
        if (!r) {
            refuse(why);
            continue;
        }
        // A take callback runs before the insert, may alter the record, and has the counter left
        // to it; when it answers false the record is dropped without being logged or counted as
        // refused here. Without a callback the counter goes up for each record, so a counter line
        // of 5 and three records end at 8.
        if (take ? take(*r, lines) : (RaiseConstructionLineCounter(lines), true))
            lines.lines.insert(lines.lines.begin(), *r);
    }
    return refused;
}

std::string WriteConstructionLineSection(const tagCONSTRUCTIONLINES& lines)
{
    // The cap in RaiseConstructionLineCounter keeps this line within nine characters, the reader's
    // sign of a counter.
    std::string out = std::to_string(lines.nameCounter) + "\n";
    // Oldest first: the reader puts each record at the head, so the list reads back in its order.
    for (auto it = lines.lines.rbegin(); it != lines.lines.rend(); ++it)
        out += FormatConstructionLineRecord(*it) + "\n";
    return out;
}

// ---- the flash of a line ------------------------------------------------------------------------

namespace {
constexpr double kConstructionUnitsPerInch = kDbUnitsPerInch;
}  // namespace

tagCONSTRUCTIONSETTINGS& ConstructionLineSettings()
{
    static CSessionValue<tagCONSTRUCTIONSETTINGS> settings(SessionTier::Commands, "commands.constructionSettings");
    return *settings;
}

CDbItem* ConstructionLineFlash(CLayerTable& table, const tagCONSTRUCTIONLINE& line)
{
    CLayer* layer = line.layerId >= 0 ? table.FindLayerById(static_cast<uint32_t>(line.layerId)) : nullptr;
    // A negative id means no flash yet; the uid is compared as unsigned below, so -1 must not get
    // that far.
    if (!layer || !layer->HasStorage() || line.flashUid < 0)
        return nullptr;
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        CItemSlot* s = layer->GetSlot(i);
        if (s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH &&
            s->item->GetUniqueId() == static_cast<uint32_t>(line.flashUid))
            return s->item;
    }
    return nullptr;
}

bool BuildConstructionLine(CLayerTable& table, tagCONSTRUCTIONLINE& line, CLayer& layer, const std::string& name)
{
    CApertureList* list = table.GetApertureList();
    if (!list)
        return false;
    CLayer scratch(LF_TEMPORARY, &table, 0);
    if (!scratch.Init(false))
        return false;
    const int width = std::max(line.width, 1);
    const int round = list->AddHiddenShape(ApShapeRound, width, width, 0, -1, false);
    if (round < 0)
        return false;
    // Converted before subtracting, so ends far apart in the int range do not overflow the
    // difference.
    const double dx = static_cast<double>(line.second.x) - line.first.x;
    const double dy = static_cast<double>(line.second.y) - line.first.y;
    const double length = std::hypot(dx, dy) / kConstructionUnitsPerInch;
    // Maps a distance along the line to a point by its share of the length: a quarter of the way
    // from x 1000 to x 5000 is f = 0.25 and gives x 2000.
    const auto at = [&](double inches) {
        const double f = length > 0 ? inches / length : 0.0;
        return TPt<int>(static_cast<int>(std::lround(line.first.x + dx * f)),
                        static_cast<int>(std::lround(line.first.y + dy * f)));
    };
    // A zero length or a type outside the table gives no dashes, so the scratch layer stays empty,
    // d becomes -1 and the call fails without a new flash.
    for (const auto& [from, to] : ConstructionLineDashes(length, line.type))
        scratch.AddDraw(at(from), at(to), round, 0, 0, 0, false);
    CLayerShapes shapes(scratch);
    TPt<int> origin(0, 0);
    const int d = scratch.IsEmpty(true) ? -1 : CreateHiddenCustomFromLayer(shapes, *list, name, -1, &origin, false);
    // The scratch draws use this round aperture, so it must last until the custom aperture is
    // made; deleting it before the test of d keeps a failure from leaving it in the list.
    list->DeleteHidden(round);
    if (d < 0)
        return false;
    if (CAperture* ap = list->GetAt(d)) {
        ap->SetFlag(0x400);
        if (ap->IsCustom())
            if (CCustomAp* def = static_cast<CApCustom*>(ap)->GetCustomAp())
                def->flags |= 0x408;
    }
    // The record is untouched up to here, so the failures above leave it as it was.
    line.dcode = d;
    CDbItem* flash = ConstructionLineFlash(table, line);
    // Only a flash on the given layer is updated; one on another layer stays as it is, and the
    // record moves on to a new flash added here.
    if (flash && table.FindLayerById(static_cast<uint32_t>(line.layerId)) == &layer) {
        if (flash->GetDCodeValue() != d || flash->GetLocation() != origin) {
            // The change is made on a clone and handed to UpdateItem, so the item in the layer is
            // not edited directly; the clone is freed at the end of the block.
            std::unique_ptr<CDbItem> copy(flash->Clone());
            static_cast<CDbGerber*>(copy.get())->SetDCode(d);
            copy->SetLocation(origin);
            if (!layer.UpdateItem(flash, copy.get(), true, false, false))
                LogAssume("ConstructionLines", __LINE__);
        }
        return true;
    }
    if (!layer.AddFlash(origin, d, 0x40, 0, 0, true))
        return false;
    // Counts on AddFlash having put the new item last, so nothing may be added to the layer
    // between these calls.
    CDbItem* added = layer.GetLastItem();
    line.layerId = static_cast<int>(layer.ID);
    line.flashUid = added ? static_cast<int>(added->GetUniqueId()) : -1;
    return true;
}

bool RebuildConstructionLine(CLayerTable& table, tagCONSTRUCTIONLINE& line, CLayer& layer)
{
    return BuildConstructionLine(table, line, layer, NextConstructionLineName());
}

CConstructionLineDialog::CConstructionLineDialog(std::string c) : caption(std::move(c)) {}

void CConstructionLineDialog::Open()
{
    const tagCONSTRUCTIONSETTINGS& s = ConstructionLineSettings();
    type = s.type >= 0 && s.type < kConstructionLineTypes ? s.type : 0;
    widthText = FormatLength(s.width, kDesignDecimals, GetDesignEnv().ViewMetric != 0);
}

bool CConstructionLineDialog::Accept()
{
    double value = 0;
    if (!ParseNumber(widthText, value) || !(value > 0))
        return false;
    int width = 0;
    // A number that is positive but comes out as 0 database units is refused as well, before
    // anything is stored.
    if (!ToDbUnitsChecked(value, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units, width) || width <= 0)
        return false;
    tagCONSTRUCTIONSETTINGS& s = ConstructionLineSettings();
    s.type = type >= 0 && type < kConstructionLineTypes ? type : 0;
    s.width = width;
    return true;
}
