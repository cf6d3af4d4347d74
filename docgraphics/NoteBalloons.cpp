/*
 * Keeps the list of note balloons, converts them to and from two-line text records, and shows each
 * one as a flash of its own custom aperture. The list and the name counter live in NoteBalloons(),
 * which the list, naming and undo functions share. BuildNoteBalloon does the drawing: it measures
 * the text, draws text, shape and leader on a scratch layer, turns that layer into an aperture,
 * then updates the balloon's flash or adds one. A record refers to its flash by layer id and
 * unique id, so both must be kept in step with the layer. The functions that add, delete and
 * modify store the balloon before and after the change in an undo record, and SwitchBalloonSide
 * moves between the two.
 */
#include "docgraphics/NoteBalloons.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "commands/edit/AddText.h"
#include "commands/edit/Dimension.h"
#include "commands/edit/Undo.h"
#include "core/HexBytes.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TRct.h"
#include "docgraphics/DocText.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "model/Text.h"

namespace {

constexpr int kBalloonDCodeSlots = kDCodeCount;
constexpr int kBalloonLineWidth = 12700;  // 0.005 inch
// The leader line starts this far from the arrow point, on the way to the balloon point.
constexpr double kBalloonArrowLength = 0.15 * kDbUnitsPerInch;
// Given to each new flash. It hides the flash from the layer's own undo, which is why balloons
// have an undo kind of their own.
constexpr std::uint32_t kBalloonFlashFlag = 0x40;

bool BalloonBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The blank-separated tokens of a line.
std::vector<std::string_view> BalloonTokens(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && BalloonBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !BalloonBlank(line[i]))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// 1 to 8 hexadecimal digits as a 32-bit two's complement value.
bool BalloonHex(std::string_view token, int& value)
{
    // Eight digits fill 32 bits exactly, so the conversion cannot overflow: "FFFFFFFF" reads as
    // 4294967295 and becomes -1. Signs and a "0x" prefix are refused, because the whole token must
    // be consumed as unsigned digits.
    if (token.empty() || token.size() > 8)
        return false;
    std::uint32_t u = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), u, 16);
    if (ec != std::errc() || end != token.data() + token.size())
        return false;
    value = static_cast<int>(u);
    return true;
}

// A decimal number, kept as the six decimals "%f" writes of it, so that what is read writes and
// reads back the same.
bool BalloonFloat(std::string_view token, double& value)
{
    if (token.empty() || token.size() > 64)
        return false;
    double d = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), d);
    // The bound of 1e9 also keeps the "%f" text below at 18 characters or fewer, well inside its
    // buffer.
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(d) || std::fabs(d) > 1e9)
        return false;
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%f", d);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof text)
        return false;
    // The value comes from the formatted text, not from d: 1.23456789 is written as "1.234568" and
    // kept as 1.234568.
    std::from_chars(text, text + n, value);
    return true;
}

std::string BalloonFixed(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

bool BalloonCoordOk(const TPt<int>& p)
{
    // Both limits are inclusive. The parser refuses a record outside them, and BuildNoteBalloon
    // checks again for records that did not come from a file.
    return p.x >= -kNoteBalloonCoordMax && p.x <= kNoteBalloonCoordMax && p.y >= -kNoteBalloonCoordMax &&
        p.y <= kNoteBalloonCoordMax;
}

}  // namespace

bool SameStoredBalloon(const tagNOTEBALLOON& a, const tagNOTEBALLOON& b)
{
    // Compares what the two text lines carry and leaves out the layer id and flash id, so equal
    // balloons shown by different flashes count as the same. The spacings can be compared exactly
    // because BalloonFloat has already brought parsed values to their written form.
    const tagTEXT &s = a.textSettings, &t = b.textSettings;
    return a.shape == b.shape && a.arrowStyle == b.arrowStyle && a.dcode == b.dcode && a.text == b.text &&
        a.trueTypeCharWidth == b.trueTypeCharWidth && a.arrow == b.arrow && a.balloon == b.balloon &&
        s.Height == t.Height && s.Width == t.Width && s.Rotate == t.Rotate && s.Slant == t.Slant &&
        s.Mirror == t.Mirror && s.Pending == t.Pending && s.LSpace == t.LSpace && s.CSpace == t.CSpace &&
        s.FontType == t.FontType && s.FontName == t.FontName;
}

tagNOTEBALLOONS& NoteBalloons()
{
    static CSessionValue<tagNOTEBALLOONS> balloons(SessionTier::Commands, "docgraphics.noteBalloons");
    return *balloons;
}

// The counter is left as it is, so names go on from the last number instead of starting again at
// 1.
void ClearNoteBalloons() { NoteBalloons().list.clear(); }

void AddNoteBalloon(const tagNOTEBALLOON& balloon)
{
    auto& list = NoteBalloons().list;
    // New balloons go to the front. AddNoteBalloonWithUndo relies on this when it records index 0
    // for the balloon it has just added.
    list.insert(list.begin(), balloon);
}

// Takes out the list entry alone; the caller deals with the aperture and the flash.
bool RemoveNoteBalloon(std::size_t index)
{
    auto& list = NoteBalloons().list;
    if (index >= list.size())
        return false;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// Measures to the balloon point, not the arrow point. On equal distances the strict comparison
// keeps the lower index, and an empty list gives no result.
std::optional<std::size_t> FindNearestNoteBalloon(const TPt<int>& point)
{
    std::optional<std::size_t> best;
    long long bestDistance = 0;
    const auto& list = NoteBalloons().list;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const long long d = PointDistanceTruncWide(list[i].balloon, point);
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::string NextNoteBalloonName(tagNOTEBALLOONS& balloons)
{
    // The counter is clamped before the step, so it ends between 1 and kNoteBalloonCounterMax: -5
    // becomes 1, 7 becomes 8, and a counter already at the maximum stays there and gives the same
    // name again.
    balloons.counter = std::min(std::max(balloons.counter, 0), kNoteBalloonCounterMax - 1) + 1;
    return "NoteBalloon" + std::to_string(balloons.counter);
}

std::string HexEncodeBalloonText(std::string_view text) { return HexEncodeBytes(text); }

std::string HexDecodeBalloonText(std::string_view hex, bool* stopped)
{
    // No length limit is applied here; ParseNoteBalloonLines checks the length of the hexadecimal
    // text before it calls this.
    return HexDecodeBytes(hex, std::numeric_limits<std::size_t>::max(), stopped);
}

// The layer id and flash id are not written, so a reader has to find the flash by other means,
// such as the D-code. The field order must match the token positions in ParseNoteBalloonLines.
std::pair<std::string, std::string> FormatNoteBalloonLines(const tagNOTEBALLOON& b, bool noStrokeFont)
{
    const tagTEXT& t = b.textSettings;
    std::string first;
    for (const int v : {b.shape, b.arrowStyle, b.dcode, b.trueTypeCharWidth, b.arrow.x, b.arrow.y, b.balloon.x,
                        b.balloon.y})
        first += HexField(v) + " ";
    // An empty text leaves the line ending in a blank. The parser drops that blank and then sees
    // eight tokens instead of nine, which it accepts as a balloon without text.
    first += HexEncodeBalloonText(b.text);
    std::string second;
    for (const int v : {t.Height, t.Width, static_cast<int>(t.Rotate), static_cast<int>(t.Slant),
                        static_cast<int>(t.Mirror), static_cast<int>(t.Pending)})
        second += HexField(v) + " ";
    second += BalloonFixed(t.LSpace) + " " + BalloonFixed(t.CSpace) + " " + HexField(t.FontType) + " " +
        HexField(noStrokeFont ? 1 : 0) + " ";
    // The font is the optional eleventh token; without a name the line ends after the stroke font
    // flag.
    if (t.FontName)
        if (const char* name = StringPtr(t.FontName))
            second += HexEncodeBalloonText(name);
    return {first, second};
}

// Returns a complete record or nothing, with the reason in why on refusal. Token counts and number
// formats are checked before ranges, so a message names the first thing that failed. The layer id
// and flash id are not set from the lines.
std::optional<tagNOTEBALLOON> ParseNoteBalloonLines(std::string_view first, std::string_view second, std::string* why)
{
    const auto fail = [why](const std::string& text) -> std::optional<tagNOTEBALLOON> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (first.size() > kNoteBalloonLineMax || second.size() > kNoteBalloonLineMax)
        return fail("a line is longer than " + std::to_string(kNoteBalloonLineMax) + " characters");
    const std::vector<std::string_view> a = BalloonTokens(first), b = BalloonTokens(second);
    // The ninth token is the text and may be missing. Its bytes are hexadecimal, so blanks and
    // line breaks in the text cannot split it into further tokens.
    if (a.size() < 8 || a.size() > 9)
        return fail("its first line does not hold eight hexadecimal fields and the text");
    if (b.size() < 10 || b.size() > 11)
        return fail("its second line does not hold the ten text settings and the font");
    int v[8];
    for (int i = 0; i < 8; ++i)
        if (!BalloonHex(a[static_cast<std::size_t>(i)], v[i]))
            return fail("field " + std::to_string(i + 1) + " of its first line is not hexadecimal");
    int w[6];
    for (int i = 0; i < 6; ++i)
        if (!BalloonHex(b[static_cast<std::size_t>(i)], w[i]))
            return fail("field " + std::to_string(i + 1) + " of its second line is not hexadecimal");
    double lspace = 0, cspace = 0;
    if (!BalloonFloat(b[6], lspace) || !BalloonFloat(b[7], cspace))
        return fail("its line or character spacing is not a number");
    int kind = 0, strokeFlag = 0;
    // The stroke font flag must be well formed, but its value is not kept in the record.
    if (!BalloonHex(b[8], kind) || !BalloonHex(b[9], strokeFlag))
        return fail("its text kind or stroke font flag is not hexadecimal");

    tagNOTEBALLOON r;
    r.shape = v[0];
    r.arrowStyle = v[1];
    r.dcode = v[2];
    r.trueTypeCharWidth = v[3];
    r.arrow = {v[4], v[5]};
    r.balloon = {v[6], v[7]};
    // DrawBalloonShape draws no outline for a shape outside these three, so such a record is
    // refused here.
    if (r.shape < kBalloonTriangle || r.shape > kBalloonCircle)
        return fail("its shape is not 0-2");
    if (r.arrowStyle < 0 || r.arrowStyle >= kArrowStyleCount)
        return fail("its arrow style is not 0-" + std::to_string(kArrowStyleCount - 1));
    if (r.dcode < 0 || r.dcode >= kBalloonDCodeSlots)
        return fail("its D-code is not 0-" + std::to_string(kBalloonDCodeSlots - 1));
    if (r.trueTypeCharWidth < 0 || r.trueTypeCharWidth > kNoteBalloonSizeMax)
        return fail("its character width is not 0-" + std::to_string(kNoteBalloonSizeMax));
    if (!BalloonCoordOk(r.arrow) || !BalloonCoordOk(r.balloon))
        return fail("a point lies beyond " + std::to_string(kNoteBalloonCoordMax));
    tagTEXT& t = r.textSettings;
    t.Height = w[0];
    t.Width = w[1];
    if (t.Height < 1 || t.Height > kNoteBalloonSizeMax || t.Width < 1 || t.Width > kNoteBalloonSizeMax)
        return fail("its text height or width is not 1-" + std::to_string(kNoteBalloonSizeMax));
    // These four are 16-bit fields written as 32-bit hexadecimal; the low half restores the sign.
    // A rotation of -90 stored as FFFFFFA6 gives FFA6, which is -90 again.
    t.Rotate = static_cast<std::int16_t>(w[2] & 0xFFFF);
    t.Slant = static_cast<std::int16_t>(w[3] & 0xFFFF);
    t.Mirror = static_cast<std::int16_t>(w[4] & 0xFFFF);
    t.Pending = static_cast<std::int16_t>(w[5] & 0xFFFF);
    // Written as a negated range test so that a value that compares false with everything is
    // refused too.
    if (!(lspace >= kNoteBalloonSpacingMin && lspace <= kNoteBalloonSpacingMax) ||
        !(cspace >= kNoteBalloonSpacingMin && cspace <= kNoteBalloonSpacingMax))
        return fail("its line or character spacing is not 0.01-100");
    t.LSpace = lspace;
    t.CSpace = cspace;
    if (kind < 0 || kind > 2)
        return fail("its text kind is not 0-2");
    t.FontType = kind;
    bool stopped = false;
    if (a.size() == 9) {
        // Two digits make one byte, hence the doubled limit. A text that stops being hexadecimal
        // part way is cut there with a warning, and the record is still accepted.
        if (a[8].size() > 2 * kNoteBalloonTextMax)
            return fail("its text is longer than " + std::to_string(kNoteBalloonTextMax) + " bytes");
        r.text = HexDecodeBalloonText(a[8], &stopped);
        if (stopped)
            AddLogLine("Note balloon text cut at byte " + std::to_string(r.text.size()) +
                           ": the rest is not hexadecimal pairs.",
                       LOG_WARNING);
    }
    if (b.size() == 11) {
        if (b[10].size() > 2 * kNoteBalloonFontMax)
            return fail("its font name is longer than " + std::to_string(kNoteBalloonFontMax) + " bytes");
        const std::string font = HexDecodeBalloonText(b[10], &stopped);
        if (stopped)
            AddLogLine("Note balloon font name cut at byte " + std::to_string(font.size()) +
                           ": the rest is not hexadecimal pairs.",
                       LOG_WARNING);
        // A name with a zero byte would not survive the string table.
        const std::string clean = font.substr(0, font.find('\0'));
        // A name that is empty after the cut gets the zero id, for which FormatNoteBalloonLines
        // writes no font token.
        t.FontName = clean.empty() ? STRID(0) : StringId(clean);
    }
    return r;
}

// Reads counter lines and two-line records from body. A refused record is logged and counted and
// reading goes on with the next; a record turned down by take is not counted here, so a caller
// that wants that number counts it itself. The list is added to, not emptied.
int ReadNoteBalloonSection(std::string_view body, tagNOTEBALLOONS& balloons, const NoteBalloonTake& take,
                           std::string_view file, int firstLine)
{
    int refused = 0;
    // One below the first line, because nextLine counts up before it returns a line.
    int number = firstLine - 1;
    const auto refuse = [&](int at, const std::string& why) {
        ++refused;
        AddLogLine("Note balloon record at line " + std::to_string(at) +
                       (file.empty() ? std::string() : " of " + std::string(file)) + " refused: " + why + ".",
                   LOG_WARNING);
    };
    // Cuts one line off the front of body and keeps the line number in step. Both line feed and
    // carriage return with line feed are accepted, and a break at the very end does not produce an
    // extra empty line.
    const auto nextLine = [&body, &number]() -> std::optional<std::string_view> {
        if (body.empty())
            return std::nullopt;
        const std::size_t eol = body.find('\n');
        std::string_view line = body.substr(0, eol);
        body = eol == std::string_view::npos ? std::string_view() : body.substr(eol + 1);
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    };
    while (const std::optional<std::string_view> got = nextLine()) {
        std::string_view line = *got;
        const std::size_t start = line.find_first_not_of(" \t");
        // Blank, "#" and "$" lines are skipped only where a record or counter may begin. The line
        // after a record's first line is taken as its second, whatever it holds.
        if (start == std::string_view::npos || line[start] == '#' || line[start] == '$')
            continue;
        // Length alone tells a counter from a record: eight fields with blanks between them need
        // at least 15 characters, so a line of up to 9 cannot be the start of a valid record.
        if (line.size() <= 9) {
            std::string_view digits = line.substr(start);
            while (!digits.empty() && BalloonBlank(digits.back()))
                digits.remove_suffix(1);
            int value = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (ec != std::errc() || end != digits.data() + digits.size()) {
                refuse(number, "its counter is not a decimal number");
                continue;
            }
            // The counter only ever rises: with 12 in memory, a line "7" leaves 12 and a line "20"
            // makes it 20. This keeps new names clear of numbers already used.
            balloons.counter = std::max(balloons.counter, std::min(value, kNoteBalloonCounterMax));
            continue;
        }
        // The record is reported at its first line, and number moves on when the second is read.
        const int at = number;
        const std::optional<std::string_view> second = nextLine();
        if (!second) {
            refuse(at, "its second line is missing");
            break;
        }
        std::string why;
        std::optional<tagNOTEBALLOON> r = ParseNoteBalloonLines(line, *second, &why);
        if (!r) {
            refuse(at, why);
            // Both lines have been consumed by now, so the next pass starts at the following
            // record.
            continue;
        }
        // The take gets the record by reference, so the D-code, layer id and flash id it sets end
        // up in the list. Without a take every valid record is accepted and only the counter moves
        // on. Each goes to the front, so the last record of the section ends up at index 0.
        if (take ? take(*r, balloons) : (NextNoteBalloonName(balloons), true))
            balloons.list.insert(balloons.list.begin(), std::move(*r));
    }
    return refused;
}

std::string WriteNoteBalloonSection(const tagNOTEBALLOONS& balloons, bool noStrokeFont)
{
    // The counter goes first and on a line of its own, so it is restored even when there are no
    // balloons.
    std::string out = std::to_string(balloons.counter) + "\n";
    for (const tagNOTEBALLOON& b : balloons.list) {
        const auto [first, second] = FormatNoteBalloonLines(b, noStrokeFont);
        out += first + "\n" + second + "\n";
    }
    return out;
}

// ---- the flash of a balloon -----------------------------------------------------------------------

std::vector<std::string> NoteBalloonTextLines(std::string_view text)
{
    // Empty lines inside the text are kept, but a final break adds none: "A\n\nB\n" gives "A", ""
    // and "B". An empty text gives no lines at all, which the callers test for.
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

tagBALLOONTEXTBOX MeasureNoteBalloonText(const tagNOTEBALLOON& balloon)
{
    tagBALLOONTEXTBOX box;
    const std::vector<std::string> lines = NoteBalloonTextLines(balloon.text);
    if (lines.empty())
        return box;
    const tagTEXTMEASURE m = MeasureTextLines(lines, balloon.textSettings, true);
    // A negative width or height counts as too large as well, so BuildNoteBalloon refuses such a
    // block before it does any arithmetic with the corners.
    box.tooLarge = m.width > kNoteBalloonBlockMax || m.height > kNoteBalloonBlockMax || m.width < 0 || m.height < 0;
    // The measure's y grows downwards; the design's upwards.
    for (int i = 0; i < 5; ++i)
        box.corners[i] = TPt<int>(m.corners[i].x, -m.corners[i].y);
    // The record keeps an average character width for TrueType text. With a longest line of 9
    // bytes and a block 1000 wide it is 1000 / 10 = 100. Lengths are counted in bytes, and the
    // extra one also avoids a division by zero when all lines are empty.
    if (balloon.textSettings.FontType == TEXT_FONT_TRUETYPE) {
        std::size_t longest = 0;
        for (const std::string& l : lines)
            longest = std::max(longest, l.size());
        // The margin is one character: the width holds longest + 1 of them.
        box.trueTypeCharWidth = static_cast<int>(std::clamp<long>(m.width / static_cast<long>(longest + 1), 0L,
                                                                  static_cast<long>(kNoteBalloonSizeMax)));
    }
    return box;
}

// Searches the layer's slots each time, since the record holds ids and not a pointer. Null when an
// id is negative, the layer is gone or has no storage, or no live flash carries the id; callers
// take null to mean that the balloon has no flash at present.
CDbItem* NoteBalloonFlash(CLayerTable& table, const tagNOTEBALLOON& balloon)
{
    CLayer* layer = balloon.layerId >= 0 ? table.FindLayerById(static_cast<uint32_t>(balloon.layerId)) : nullptr;
    if (!layer || !layer->HasStorage() || balloon.flashUid < 0)
        return nullptr;
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        CItemSlot* s = layer->GetSlot(i);
        if (s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH &&
            s->item->GetUniqueId() == static_cast<uint32_t>(balloon.flashUid))
            return s->item;
    }
    return nullptr;
}

namespace {

TPt<int> BalloonRound(double x, double y)
{
    // Rounds to the nearest unit with halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return TPt<int>(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

// A closed outline of the corners (arc centres marked) with the line D-code, as a rectangle's.
void AddBalloonOutline(CLayer& layer, const std::vector<CPolyCrn>& corners, int dcode)
{
    // Callers repeat the first corner at the end of the list. An arc is given as its start, its
    // marked centre and its end.
    auto outline = std::make_unique<CPolygon>();
    for (const CPolyCrn& c : corners)
        outline->AddCrn(c);
    outline->Close(true);
    CDbPoly poly(std::move(outline));
    poly.SetDCode(dcode);
    poly.SetRaster(false);
    layer.AddItem(&poly, SLOT_INDEXED, false, false);
}

// The shape about the grown text extents, and where the segment from its centre to the arrow
// point leaves it.
void DrawBalloonShape(CLayer& layer, const tagNOTEBALLOON& b, const TRct<int>& grown, int dcode, tagBALLOONSHAPE& out)
{
    // The sums are made in 64 bits, because two int coordinates of the same sign could overflow
    // when added.
    const TPt<int> m(static_cast<int>((static_cast<long long>(grown.x1) + grown.x2) / 2),
                     static_cast<int>((static_cast<long long>(grown.y1) + grown.y2) / 2));
    const TPt<int> a = b.arrow;
    const TPt<int> topLeft(grown.x1, grown.y2), topRight(grown.x2, grown.y2);
    TPt<int> o1, o2;
    out.leaderEnd = TPt<int>(0, 0);
    switch (b.shape) {
    case kBalloonSquare: {
        // The longer side of the text box sets the square, so a box of 300 by 101 gets a square of
        // 300 about the same centre.
        const long long side = std::max<long long>(static_cast<long long>(grown.x2) - grown.x1,
                                                   static_cast<long long>(grown.y2) - grown.y1);
        // The upper edge is the lower one plus the whole side, which keeps an odd length exact:
        // centre 0 and side 101 give -50 and 51.
        TRct<int> square(static_cast<int>(m.x - side / 2), static_cast<int>(m.y - side / 2),
                         static_cast<int>(m.x - side / 2 + side), static_cast<int>(m.y - side / 2 + side));
        out.corners = {{square.x1, square.y1}, {square.x1, square.y2}, {square.x2, square.y2}, {square.x2, square.y1}};
        if (SegmentRectIntersection(m, a, square, o1, o2) > 0)
            out.leaderEnd = o1;
        layer.AddRectangle(square, dcode, 0, 0, 0, false);
        break;
    }
    case kBalloonCircle: {
        // The radius reaches from the centre to a corner of the box, so the circle encloses the
        // text: a box of 600 by 800 gives 500.
        const int r = static_cast<int>(PointDistance(m, topLeft));
        const TPt<int> left(m.x - r, m.y), right(m.x + r, m.y);
        out.corners = {left, right};
        // Two half circles, from left to right and back about the same centre. The reported
        // corners are just the two ends of the horizontal diameter.
        AddBalloonOutline(layer,
                          {CPolyCrn(left, false, false), CPolyCrn(m, true, false), CPolyCrn(right, false, false),
                           CPolyCrn(m, true, false), CPolyCrn(left, false, false)},
                          dcode);
        if (SegmentCircleIntersection(m, a, m, r, o1, o2) > 0)
            out.leaderEnd = o1;
        break;
    }
    case kBalloonTriangle: {
        // The slanted sides run through the upper corners of the box, 30 degrees off the vertical,
        // and the base lies r below the centre, which makes an equilateral triangle with its apex
        // on top. For a box of 600 by 800, r is 500, the apex is about 920 above the centre and
        // the base reaches about 820 to either side.
        const int r = static_cast<int>(PointDistance(m, topLeft));
        const double s = std::sin(std::numbers::pi / 6), c = std::cos(std::numbers::pi / 6);
        // Any second point gives the side's direction.
        const double far = kDbUnitsPerInch;
        const TPt<int> leftDown = BalloonRound(topLeft.x - s * far, topLeft.y - c * far);
        const TPt<int> rightDown = BalloonRound(topRight.x + s * far, topRight.y - c * far);
        // Two points one unit either side of the centre are enough to define the horizontal line
        // of the base.
        const TPt<int> baseA(m.x - 1, m.y - r), baseB(m.x + 1, m.y - r);
        TPt<int> baseLeft, baseRight, apex;
        if (!LineIntersection(topLeft, leftDown, baseA, baseB, baseLeft) ||
            !LineIntersection(topRight, rightDown, baseA, baseB, baseRight) ||
            !LineIntersection(topLeft, leftDown, topRight, rightDown, apex))
            break;
        out.corners = {baseLeft, baseRight, apex};
        AddBalloonOutline(layer,
                          {CPolyCrn(baseLeft, false, false), CPolyCrn(baseRight, false, false),
                           CPolyCrn(apex, false, false), CPolyCrn(baseLeft, false, false)},
                          dcode);
        // The leader ends on the first side that the segment from the centre to the arrow point
        // crosses.
        const std::pair<TPt<int>, TPt<int>> sides[3] = {{baseLeft, baseRight}, {apex, baseLeft}, {baseRight, apex}};
        for (const auto& [p, q] : sides)
            if (SegmentIntersection(m, a, p, q, o1)) {
                out.leaderEnd = o1;
                break;
            }
        break;
    }
    default:
        break;
    }
}

}  // namespace

// Draws the balloon as an aperture called name and makes its flash show it. With dcode at -1 no
// particular D-code is asked for. On success the record holds the D-code and the ids of the flash;
// callers must store the changed record, or the list will point at the old aperture. The list
// itself is not touched here.
bool BuildNoteBalloon(CLayerTable& table, tagNOTEBALLOON& b, CLayer& layer, const std::string& name,
                      tagBALLOONSHAPE* shapeOut, int dcode, bool undo)
{
    CApertureList* list = table.GetApertureList();
    if (!list || !BalloonCoordOk(b.arrow) || !BalloonCoordOk(b.balloon))
        return false;
    // Everything is drawn on a scratch layer first, so the real layer receives a single flash and
    // no loose text or lines.
    CDocScratchLayer scratchLayer(table);
    CLayer& scratch = scratchLayer.Layer();
    const CDocPen pen(*list, kBalloonLineWidth);
    const int line = pen.DCode();
    if (line < 0)
        return false;
    tagBALLOONSHAPE shape;
    tagTEXT t = b.textSettings;
    const tagBALLOONTEXTBOX box = MeasureNoteBalloonText(b);
    if (box.tooLarge) {
        AddLogLine("Note balloon \"" + name + "\" not drawn: its text block is larger than " +
                       std::to_string(kNoteBalloonBlockMax) + " database units.",
                   LOG_WARNING);
        return false;
    }
    // Stored in the record because the text offset below uses it and the design file carries it.
    if (t.FontType == TEXT_FONT_TRUETYPE)
        b.trueTypeCharWidth = box.trueTypeCharWidth;
    const TPt<int>* p = box.corners;
    // Centre the block on the balloon point.
    const TPt<long long> c((static_cast<long long>(p[0].x) + p[2].x) / 2, (static_cast<long long>(p[0].y) + p[2].y) / 2);
    // The shift that brings the middle of the block, halfway between the opposite corners 0 and 2,
    // to the balloon point. Corners (0, 0) and (400, 100) with the balloon point at (1000, 1000)
    // give a shift of (800, 950).
    const TPt<long long> d(b.balloon.x - c.x, b.balloon.y - c.y);
    for (int i = 0; i < 5; ++i)
        shape.outline[i] = TPt<int>(static_cast<int>(p[i].x + d.x), static_cast<int>(p[i].y + d.y));
    const std::vector<std::string> lines = NoteBalloonTextLines(b.text);
    if (!lines.empty()) {
        const bool trueType = t.FontType == TEXT_FONT_TRUETYPE;
        // How far the text starts inside corner 0: r1 along the line and r2 across it. Stroke text
        // of height and width 100 with both spacings 1 gives 50 * 1.3 = 65 and 50 * 1.2 = 60. The
        // sizes are halved as integers.
        const double r1 = trueType ? (b.trueTypeCharWidth / 2) * t.CSpace * 0.9 : (t.Width / 2) * t.CSpace * 1.3;
        const double r2 = trueType ? (t.Height / 2) * t.LSpace * 0.7 : (t.Height / 2) * t.LSpace * 1.2;
        // u along the text's lines, v a quarter turn counter-clockwise from it.
        double ux = static_cast<double>(p[2].x) - p[1].x, uy = static_cast<double>(p[2].y) - p[1].y;
        const double len = std::hypot(ux, uy);
        // The edge from corner 1 to corner 2 gives the direction of the lines. If it has no
        // length, the direction comes from the rotation setting, in degrees.
        if (len > 0) {
            ux /= len;
            uy /= len;
        } else {
            const double rot = t.Rotate * std::numbers::pi / 180;
            ux = std::cos(rot);
            uy = std::sin(rot);
        }
        const double vx = -uy, vy = ux;
        // The step across the lines is subtracted, so it goes down from the corner. For unrotated
        // text, u is (1, 0) and v is (0, 1), and the distances 65 and 60 give (65, -60).
        const TPt<int> offset = BalloonRound(r1 * ux - r2 * vx, r1 * uy - r2 * vy);
        const TPt<int> at(static_cast<int>(p[0].x + offset.x + d.x), static_cast<int>(p[0].y + offset.y + d.y));
        AddDocText(scratch, at, lines, t, line);
    }
    // A text of blanks places items without extents: the shape then sits on the balloon point.
    TRct<int> ext = scratch.IsEmpty(true) ? TRct<int>::Empty() : scratch.GetExtents(true);
    // The extents are replaced by a box of no size at the balloon point; the margin below still
    // gives the shape a size.
    if (ext.IsEmpty() || ext.IsEmptyValue())
        ext = TRct<int>(b.balloon.x, b.balloon.y, b.balloon.x, b.balloon.y);
    // The margin on each side is half the larger text dimension: height 200 and width 150 give
    // 100.
    const int grow = std::max(t.Height, t.Width) / 2;
    const TRct<int> grown(ext.x1 - grow, ext.y1 - grow, ext.x2 + grow, ext.y2 + grow);
    DrawBalloonShape(scratch, b, grown, line, shape);
    // The leader and arrowhead are drawn only when the arrow point is farther from the balloon
    // point than the leader's end. Otherwise the balloon is text and shape alone, and shape.arrow
    // is not set.
    if (PointDistance(b.balloon, b.arrow) > PointDistance(b.balloon, shape.leaderEnd)) {
        // The direction from the arrow point back to the balloon point, used both to turn the
        // arrowhead and to place the start of the leader behind it.
        const double angle = std::atan2(static_cast<double>(b.balloon.y) - b.arrow.y,
                                        static_cast<double>(b.balloon.x) - b.arrow.x);
        DrawDimensionArrowhead(scratch, b.arrowStyle, b.arrow, angle, line);
        const TPt<int> from =
            BalloonRound(b.arrow.x + kBalloonArrowLength * std::cos(angle), b.arrow.y + kBalloonArrowLength * std::sin(angle));
        // A leader without length would add only a dot, so it is left out.
        if (from != shape.leaderEnd)
            scratch.AddDraw(from, shape.leaderEnd, line, 0, 0, 0, false);
        shape.arrow = true;
    }
    CLayerShapes shapes(scratch);
    TPt<int> origin(0, 0);
    // The call is given the address of origin, and the flash is placed wherever origin then lies,
    // so it must not be replaced by the balloon point. Nothing drawn counts as a failure.
    const int made = scratch.IsEmpty(true) ? -1 : CreateHiddenCustomFromLayer(shapes, *list, name, dcode, &origin, false);
    if (made < 0)
        return false;
    if (CAperture* ap = list->GetAt(made)) {
        ap->SetFlag(0x800);
        if (ap->IsCustom())
            if (CCustomAp* def = static_cast<CApCustom*>(ap)->GetCustomAp())
                def->flags |= 0x808;
    }
    // From here on the record names the new aperture, even if adding the flash below fails.
    b.dcode = made;
    if (shapeOut)
        *shapeOut = shape;
    CDbItem* flash = NoteBalloonFlash(table, b);
    // An existing flash is updated in place only if it is on the layer asked for. It keeps its
    // identity, so the ids in the record and in earlier undo records still find it.
    if (flash && table.FindLayerById(static_cast<uint32_t>(b.layerId)) == &layer) {
        // When the aperture was rebuilt under the same D-code and the location is unchanged, the
        // item already shows the new drawing and is left alone.
        if (flash->GetDCodeValue() != made || flash->GetLocation() != origin) {
            std::unique_ptr<CDbItem> copy(flash->Clone());
            static_cast<CDbGerber*>(copy.get())->SetDCode(made);
            copy->SetLocation(origin);
            if (!layer.UpdateItem(flash, copy.get(), undo, false, false))
                LogAssume("NoteBalloons", __LINE__);
        }
        return true;
    }
    if (!layer.AddFlash(origin, made, kBalloonFlashFlag, 0, 0, undo))
        return false;
    // The flash just added is the layer's last item, so its id has to be read before anything else
    // is added.
    CDbItem* added = layer.GetLastItem();
    b.layerId = static_cast<int>(layer.ID);
    b.flashUid = added ? static_cast<int>(added->GetUniqueId()) : -1;
    return true;
}

bool RebuildNoteBalloon(CLayerTable& table, tagNOTEBALLOON& balloon, CLayer& layer, tagBALLOONSHAPE* shape)
{
    // Each call uses up a name, even when the build fails.
    return BuildNoteBalloon(table, balloon, layer, NextNoteBalloonName(NoteBalloons()), shape);
}

// ---- changes as one undo frame each ---------------------------------------------------------------

namespace {

// One balloon on either side of a change: absent (before an add, after a delete) or the record
// with the name of its aperture. The flash is hidden from the layer's undo (item flag 0x40), so
// the record keeps it as well: which flash it is, by layer id and "$$UID".
struct tagBALLOONSIDE {
    // False for the state before an add and for the state after a delete.
    bool present = false;
    // The position in the list to which the balloon returns.
    std::size_t index = 0;
    tagNOTEBALLOON balloon;
    std::string name;
};
struct tagBALLOONUNDO {
    // An add fills only after, a delete only before, and a modification both.
    tagBALLOONSIDE before, after;
    int layerId = -1;
    // Follows the live flash: SwitchBalloonSide writes the new id here when a flash had to be made
    // again.
    int flashUid = -1;
    int32_t flashSlot = -1;  // where a deleted flash waits to be put back, as the layer's undo does
};

std::string BalloonApertureName(const CLayerTable& table, int dcode)
{
    // Empty when the D-code has no aperture or one that is not custom.
    const CApertureList* list = table.GetApertureList();
    const CAperture* ap = list ? list->GetAt(dcode) : nullptr;
    if (ap && ap->IsCustom())
        if (const CCustomAp* def = static_cast<const CApCustom*>(ap)->GetCustomAp())
            return def->name;
    return {};
}

// The index of the balloon shown by the flash; none when the list has no such balloon.
std::optional<std::size_t> BalloonOfFlash(int layerId, int flashUid)
{
    const auto& list = NoteBalloons().list;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].layerId == layerId && list[i].flashUid == flashUid)
            return i;
    return std::nullopt;
}

// From one side to the other: the balloon of the first leaves the list with its aperture (and its
// flash, when the other side has none); the second's aperture is made again under its name at its
// D-code while that is free, its flash updated or made again, and it takes its place in the list.
void SwitchBalloonSide(tagBALLOONUNDO& r, const tagBALLOONSIDE& from, const tagBALLOONSIDE& to)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    CApertureList* list = table->GetApertureList();
    // Found by its flash, not by the stored index.
    if (from.present)
        if (const std::optional<std::size_t> at = BalloonOfFlash(r.layerId, r.flashUid)) {
            // The D-code is read from the list before the entry goes. It may differ from the one
            // stored in from, because an earlier switch could have built the aperture at another
            // D-code.
            const int dcode = NoteBalloons().list[*at].dcode;
            RemoveNoteBalloon(*at);
            // Deleting the aperture first frees its D-code, which the rebuild below may then take
            // again.
            if (list && dcode > 0)
                list->DeleteDCode(dcode, true);
        }
    if (!to.present) {
        // A bare record with the two ids is all NoteBalloonFlash needs. The deletion is not
        // recorded, since it is itself part of an undo or redo.
        tagNOTEBALLOON gone;
        gone.layerId = r.layerId;
        gone.flashUid = r.flashUid;
        if (CDbItem* flash = NoteBalloonFlash(*table, gone))
            if (CLayer* layer = table->FindLayerById(static_cast<uint32_t>(r.layerId)))
                layer->DeleteItem(flash, false, false, false);
        return;
    }
    // Without the layer there is nowhere to put the flash, so the balloon is not restored.
    CLayer* layer = r.layerId >= 0 ? table->FindLayerById(static_cast<uint32_t>(r.layerId)) : nullptr;
    if (!layer)
        return;
    tagNOTEBALLOON b = to.balloon;
    b.layerId = r.layerId;
    b.flashUid = r.flashUid;
    // The same flash item back in its slot, so that the frames around this one still find it.
    if (!NoteBalloonFlash(*table, b) && r.flashSlot >= 0)
        if (const tagUNDOKIND* deleted = FindUndoKind(UNDO_ITEM_DELETED); deleted && deleted->undo) {
            // Uses the undo of the item-deleted kind, addressed by layer and slot, to bring the
            // flash back. BuildNoteBalloon then finds it and updates it; otherwise it adds a new
            // one.
            UndoData slot;
            slot.slot = tagUNDOSLOT{static_cast<uint32_t>(r.layerId), r.flashSlot};
            deleted->undo(slot);
        }
    // A balloon that had D-code 20 gets 20 again if nothing has taken it since; otherwise the
    // build is called with -1 and the record takes the D-code it gets.
    const bool free = list && !list->IsDefined(b.dcode, true);
    if (!BuildNoteBalloon(*table, b, *layer, to.name, nullptr, free ? b.dcode : -1, false)) {
        AddLogLine("Note balloon of D" + std::to_string(to.balloon.dcode) + ": its aperture could not be made again.",
                   LOG_WARNING);
        return;
    }
    // Kept for the next undo or redo, which looks up both the balloon and the flash by this id.
    r.flashUid = b.flashUid;
    auto& balloons = NoteBalloons().list;
    // The index is limited to the end of the list: a stored 3 with two balloons left puts it last.
    balloons.insert(balloons.begin() + static_cast<std::ptrdiff_t>(std::min(to.index, balloons.size())), b);
}

void UndoBalloon(UndoData& data)
{
    // Undo goes from after to before; RedoBalloon runs the same switch the other way.
    if (auto* r = static_cast<tagBALLOONUNDO*>(data.ptr))
        SwitchBalloonSide(*r, r->after, r->before);
}

void RedoBalloon(UndoData& data)
{
    if (auto* r = static_cast<tagBALLOONUNDO*>(data.ptr))
        SwitchBalloonSide(*r, r->before, r->after);
}

void FreeBalloonUndo(UndoData& data)
{
    // Releases the record that RecordBalloonChange allocated.
    delete static_cast<tagBALLOONUNDO*>(data.ptr);
    data.ptr = nullptr;
}

// The frame's balloon record for the balloon's flash; null when nothing is recorded.
tagBALLOONUNDO* RecordBalloonChange(CLayerTable& table, const tagNOTEBALLOON& balloon)
{
    // Changes are recorded only for the current layer table and while recording is on. Callers
    // must be ready for null and make the change all the same.
    if (&table != GetLayerTable() || !IsUndoRecording())
        return nullptr;
    auto* r = new tagBALLOONUNDO;
    r->layerId = balloon.layerId;
    r->flashUid = balloon.flashUid;
    // The slot can be read only while the flash exists, so a delete must record before it removes
    // the flash, and an add after it has built one.
    if (CDbItem* flash = NoteBalloonFlash(table, balloon))
        r->flashSlot = flash->GetStoreIndex();
    if (!AddUndoRecord(kUndoNoteBalloon, r))
        return nullptr;
    // The frame already holds the record; the caller fills in its before and after sides through
    // this pointer.
    return r;
}

tagBALLOONSIDE BalloonSide(const CLayerTable& table, std::size_t index, const tagNOTEBALLOON& b)
{
    // The aperture's name is looked up now, so call this while the aperture still exists.
    return tagBALLOONSIDE{true, index, b, BalloonApertureName(table, b.dcode)};
}

}  // namespace

void RegisterNoteBalloonUndoKind()
{
    // The frames written below carry this kind, and undoing, redoing and freeing them depends on
    // the three functions registered here.
    RegisterUndoKind(kUndoNoteBalloon, {"Note Balloon", UndoBalloon, RedoBalloon, FreeBalloonUndo});
}

bool AddNoteBalloonWithUndo(CLayerTable& table, tagNOTEBALLOON balloon, CLayer& layer)
{
    CUndoFrameScope frame("Add Note Balloon");
    // Clearing the ids makes the build add a new flash, even if the record was copied from a
    // balloon that already has one.
    balloon.layerId = -1;
    balloon.flashUid = -1;
    if (!RebuildNoteBalloon(table, balloon, layer))
        return false;
    AddNoteBalloon(balloon);
    // Recorded after the build, when the record holds its flash ids and D-code. The before side
    // stays absent, so undo removes the balloon.
    if (tagBALLOONUNDO* record = RecordBalloonChange(table, balloon))
        record->after = BalloonSide(table, 0, balloon);
    return true;
}

bool DeleteNoteBalloonWithUndo(CLayerTable& table, std::size_t index)
{
    auto& list = NoteBalloons().list;
    if (index >= list.size())
        return false;
    // A copy, because the entry itself is erased below while its ids and D-code are still needed.
    const tagNOTEBALLOON balloon = list[index];
    CUndoFrameScope frame("Delete Note Balloon");
    // Must come before the deletions, since it reads the flash's slot and the aperture's name.
    if (tagBALLOONUNDO* record = RecordBalloonChange(table, balloon))
        record->before = BalloonSide(table, index, balloon);
    // A missing flash does not stop the deletion; the aperture and the list entry still go.
    if (CDbItem* flash = NoteBalloonFlash(table, balloon))
        if (CLayer* layer = table.FindLayerById(static_cast<uint32_t>(balloon.layerId)))
            layer->DeleteItem(flash, true, false, false);
    if (CApertureList* apertures = table.GetApertureList(); apertures && balloon.dcode > 0)
        apertures->DeleteDCode(balloon.dcode, true);
    RemoveNoteBalloon(index);
    return true;
}

bool ModifyNoteBalloonWithUndo(CLayerTable& table, std::size_t index, const tagNOTEBALLOON& changed)
{
    auto& list = NoteBalloons().list;
    if (index >= list.size())
        return false;
    // Copied so that the balloon can be drawn again as it was if the changed one cannot be built.
    const tagNOTEBALLOON before = list[index];
    CLayer* layer = before.layerId >= 0 ? table.FindLayerById(static_cast<uint32_t>(before.layerId)) : nullptr;
    if (!layer)
        return false;
    CUndoFrameScope frame("Modify Note Balloon");
    tagBALLOONUNDO* record = RecordBalloonChange(table, before);
    if (record)
        record->before = BalloonSide(table, index, before);
    tagNOTEBALLOON after = changed;
    // The flash stays the same through a modification, whatever ids the caller's record holds, so
    // the build updates it in place.
    after.layerId = before.layerId;
    after.flashUid = before.flashUid;
    // The old aperture goes before the new one is built, after its name has been stored in the
    // undo record.
    if (CApertureList* apertures = table.GetApertureList(); apertures && before.dcode > 0)
        apertures->DeleteDCode(before.dcode, true);
    if (!RebuildNoteBalloon(table, after, *layer)) {
        // The old aperture is gone: the balloon stays as it was, drawn again under a fresh name.
        tagNOTEBALLOON again = before;
        RebuildNoteBalloon(table, again, *layer);
        list[index] = again;
        // The redrawn balloon can have another D-code and name than before, so the after side is
        // recorded for a failed change too, and undo starts from what the list really holds.
        if (record)
            record->after = BalloonSide(table, index, again);
        return false;
    }
    list[index] = after;
    if (record)
        record->after = BalloonSide(table, index, after);
    return true;
}
