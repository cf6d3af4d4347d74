/*
 * Joins recognized characters into strings and makes one text item from each string.
 * ConvertDrawnText drives the run: it has the set fill its found list, BuildStrings groups that
 * list by reading angle, and GrowString extends a start character both ways along its line.
 * Characters move by unique_ptr between the found list, a work list and the strings, so each has
 * one owner at a time. Validate may cut a string apart and hand characters back to the work list,
 * where BuildStringsAtAngle picks them up again. An abort leaves these steps as an exception,
 * which ConvertDrawnText catches before it cleans up.
 */
#include "fab/drawn/StrDef.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "analysis/AnalysisView.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "fab/drawn/CharData.h"
#include "fab/drawn/CharDefs.h"
#include "fab/drawn/DrawnTextFailures.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/TextItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

// The port sits in a function-local static, so it exists at the first call even when that call
// comes during another file's static initialization.
StrConfirmPort& StrConfirmPortSlot()
{
    static StrConfirmPort port;
    return port;
}


std::string SdTrim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    // Text of blanks alone gives an empty string. The test has to come before the substr below,
    // which throws when its start is npos.
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Plain ASCII ranges, so the answer does not depend on the locale and a negative char is simply no
// letter.
bool SdIsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool SdIsDigit(char c) { return c >= '0' && c <= '9'; }

TRct<int> SdUnion(const TRct<int>& a, const TRct<int>& b)
{
    // Plain minimum and maximum of the corners with no special case for an empty box, so callers
    // pass two real boxes; Append takes the character's own box when it has nothing to join it to.
    return TRct<int>(std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2));
}

// The lines of a text that end with a line feed, each trimmed; the rest after the last one.
std::vector<std::string> SdLines(const std::string& text, std::string* last)
{
    std::vector<std::string> lines;
    size_t from = 0;
    // For "A1\nB2" the list becomes {"A1"} and last becomes "B2". A text without a line feed gives
    // an empty list and goes whole into last. Empty lines are kept, so callers decide whether they
    // count.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        lines.push_back(SdTrim(text.substr(from, at - from)));
        from = at + 1;
    }
    if (last)
        *last = SdTrim(text.substr(from));
    return lines;
}

// A direction of 2540 along x turned by the angle, exact at quarter turns.
TPt<long long> SdDirection(int angle, bool mirrored)
{
    const long long d = mirrored ? -2540 : 2540;
    // Quarter turns are listed by hand because cos and sin leave rounding errors there, and SdClip
    // tests the components against exactly 0. Mirroring reverses the vector: 90000 gives (0,
    // 2540), mirrored (0, -2540).
    switch (NormalizeCharAngle(angle)) {
    case 0: return {d, 0};
    case 90000: return {0, d};
    case 180000: return {-d, 0};
    case 270000: return {0, -d};
    default: {
        // The angle is in thousandths of a degree: 45000 becomes 45 degrees and the vector rounds
        // to (1796, 1796).
        const double a = angle / 1000.0 * M_PI / 180.0;
        return {std::llround(d * std::cos(a)), std::llround(d * std::sin(a))};
    }
    }
}

// Where the line through p along v leaves the box: the parameters of entry and exit (in units
// of v); false when the line misses the box or touches it in one point.
bool SdClip(const TPt<int>& p, const TPt<long long>& v, const TRct<int>& box, double& t0, double& t1)
{
    // Starts with an unbounded line and narrows the range once per axis. With p = (25400, 0), v =
    // (2540, 0) and a box from x 0 to 254000 that includes y 0, the result is t0 = -10 and t1 =
    // 90: ten steps back and ninety forward to the edges.
    t0 = -1e300;
    t1 = 1e300;
    const double pp[2] = {static_cast<double>(p.x), static_cast<double>(p.y)};
    const double vv[2] = {static_cast<double>(v.x), static_cast<double>(v.y)};
    const double lo[2] = {static_cast<double>(box.x1), static_cast<double>(box.y1)};
    const double hi[2] = {static_cast<double>(box.x2), static_cast<double>(box.y2)};
    for (int k = 0; k < 2; ++k) {
        // A line parallel to this axis cannot be divided by its zero component. It either lies
        // between the two edges and sets no limit, or misses the box altogether.
        if (vv[k] == 0) {
            if (pp[k] < lo[k] || pp[k] > hi[k])
                return false;
            continue;
        }
        double a = (lo[k] - pp[k]) / vv[k], b = (hi[k] - pp[k]) / vv[k];
        // A negative component meets the high edge first, so the two parameters are put in order
        // before they narrow the range.
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    return t0 < t1;
}

long long SdSegmentDistance(const TPt<int>& c, const TPt<double>& a, const TPt<double>& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // Projects c onto the segment's line; the clamp below keeps the foot point between a and b.
    // For a = (0, 0), b = (10, 0) and c = (13, 4), t is 1.3, clamped to 1, and the distance is 5.
    // A segment of zero length uses t = 0 and measures to a.
    double t = len2 > 0 ? ((c.x - a.x) * dx + (c.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double x = a.x + t * dx - c.x, y = a.y + t * dy - c.y;
    return std::llround(std::sqrt(x * x + y * y));
}

// Characters whose centres lie within r of the segment from p to e move from the list to the
// work list, in order.
CharDataList SdNearSegment(CharDataList& list, const TPt<int>& p, const TPt<double>& e, long long r)
{
    CharDataList work;
    CharDataList keep;
    const TPt<double> a(p.x, p.y);
    for (auto& c : list) {
        if (SdSegmentDistance(c->GetCentre(), a, e) <= r)
            work.push_back(std::move(c));
        else
            keep.push_back(std::move(c));
    }
    // Replacing the list also removes the null pointers that the moves left in it, so later loops
    // may dereference each entry.
    list = std::move(keep);
    return work;
}

// Width and height factors of the stroke font by character code - 33.
struct SdFactor {
    // A character's measured size times this value gives the font size, so a smaller value belongs
    // to a character that fills more of the font's height or width.
    double value;
    const char* chars;
};
const SdFactor kWidthFactors[] = {
    {0.93131, "_"},
    {1.0506, "#&04MOQWXY\\mw~@"},
    {1.05623, "ATVa"},
    {1.21236, "$-/2356789=?BCDEFGHJKLNPRSUZbdefgnopqsxyz"},
    {1.42264, "*+^rtv"},
    {1.43299, "%chjku"},
    {1.73635, "\"<"},
    {1.7518, ">"},
    {2.20264, "(;]}"},
    {2.22757, ")1I[l{"},
    {3.0581, "',`i"},
    {3.10636, "."},
    {5.0, "!:|"},
};
const SdFactor kHeightFactors[] = {
    {1.02695, "j"},
    {1.17393, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {1.17744, "!#$%&()/0123456789<>?[\\]bdfhiklt{}|@"},
    {1.37961, ":;gpqy"},
    {1.66561, "*+acemnorsuvwxz"},
    {2.10119, "="},
    {2.11247, "`"},
    {2.86599, "\","},
    {4.01735, "'^"},
    {4.45514, ".~"},
    {10.0, "-_"},
};

// Returns the value of the first row that lists c, or 0.0 when no row does, which StrokeFontSizeOf
// takes as no information. c must not be the null character, because strchr would find it at the
// end of the first row's string.
double SdFactorOf(const SdFactor* table, size_t n, char c)
{
    for (size_t i = 0; i < n; ++i)
        if (std::strchr(table[i].chars, c) != nullptr)
            return table[i].value;
    return 0.0;
}

}  // namespace

void SetStrConfirmPort(StrConfirmPort port) { StrConfirmPortSlot() = std::move(port); }
// Null entries are tolerated while the box is gathered. The items themselves are not owned and
// must outlive this object, since the destructor draws them again.
CDrawnTextHighlight::CDrawnTextHighlight(std::vector<CDbItem*> items, bool zoom) : m_items(std::move(items))
{
    TRct<int> box = TRct<int>::Empty();
    for (const CDbItem* item : m_items)
        if (item)
            box.Union(item->GetExtents());
    bool redrawn = false;
    // The view moves only when there is something to show and it does not yet fill enough of the
    // window. The box is grown after that test, so the margin does not influence the decision.
    if (zoom && !m_items.empty() && !box.IsEmpty() && !RectFillsView(box, 40)) {
        box.Inflate(ToDbUnits(0.1, false, 0));
        AnalysisView().SetViewWindow(box);
        redrawn = true;
    }
    // The null checks guard an empty vector and a null first item. Only a hidden layer is switched
    // on, and it stays on after the highlight ends.
    if (CLayer* layer = m_items.empty() || !m_items.front() ? nullptr : m_items.front()->GetLayer();
        layer && layer->Visibility == 0) {
        layer->SetVisible(1, false);
        ColorBarChanged(false);
        // A moved view counts as redrawn already; without this test the newly shown layer would
        // cause a second redraw.
        if (!redrawn)
            AnalysisView().AutoRedraw();
    }
    IHighlights& highlights = Highlights();
    // The highlight service receives the address of m_items, not a copy made here, so the vector
    // must stay in place and unchanged until the slot is removed. The deleted copy operations in
    // the class keep that address valid.
    m_slot = highlights.AddHighlightProc(highlights.StandardProc(HighlightKind::ItemPtrList), &m_items,
                                         &QueryHighlightColor());
    if (m_slot >= 0)
        highlights.CallHighlightProc(m_slot, kHighlightOwnColour, 1, kHighlightCopyRop);
}

CDrawnTextHighlight::~CDrawnTextHighlight()
{
    // A negative slot means registration failed and nothing was drawn, so there is nothing to
    // restore.
    if (m_slot < 0)
        return;
    IHighlights& highlights = Highlights();
    // The items are repainted through the slot while it still exists; removing it first would
    // leave them in the highlight colour.
    highlights.CallHighlightProc(m_slot, kHighlightItemColours, 1, kHighlightCopyRop);
    highlights.RemoveHighlightProc(m_slot);
}

bool& SplitAutomatically()
{
    static bool flag = false;
    return flag;
}

// ---------------------------------------------------------------------------------------------

CStrDef::CStrDef(std::unique_ptr<CCharData> start, int a, bool m) : angle(a), mirrored(m)
{
    // The start character is read completely before it is moved into the list in the last
    // statement; after that move the pointer is null. From here on, text[i] and characters[i]
    // describe the same character, and each later change must touch both.
    const TPt<int> o = start->GetReferencePoint(m, 0);
    originX = o.x;
    originY = o.y;
    extents = start->GetExtents();
    text.assign(1, start->character);
    characters.push_back(std::move(start));
}

CStrDef::~CStrDef() = default;

void CStrDef::Append(std::unique_ptr<CCharData> c)
{
    // With no characters left there is no meaningful box to join, so the new character's box
    // replaces the old one. The box is read before the pointer is moved away.
    extents = characters.empty() ? c->GetExtents() : SdUnion(extents, c->GetExtents());
    text += c->character;
    characters.push_back(std::move(c));
}

void CStrDef::Prepend(std::unique_ptr<CCharData> c)
{
    // The new character becomes the first one, so the stored origin moves to its reference point.
    // Text and list both grow at the front to keep their positions in step.
    const TPt<int> o = c->GetReferencePoint(mirrored, 0);
    originX = o.x;
    originY = o.y;
    text.insert(text.begin(), c->character);
    characters.insert(characters.begin(), std::move(c));
}

TPt<int> CStrDef::GetOrigin(int inset) const
{
    // The stored origin serves only when no characters are left, and then the inset has no effect.
    // Otherwise the point comes from the present first character, which stays right after
    // ApplySplit has removed characters from the front.
    if (characters.empty())
        return TPt<int>(originX, originY);
    return characters.front()->GetReferencePoint(mirrored, inset);
}

void CStrDef::DeleteItems()
{
    for (auto& c : characters)
        c->DeleteItems();
}

bool CStrDef::CreateText(CLayer& destination, const DrawnTextFont& font) const
{
    CApertureList* list = destination.GetApertureList();
    // The stroke width is looked up as an aperture of the destination and added when it is not
    // there; a layer without an aperture list gives the code -1.
    const int dcode = list ? list->FindOrAddShape(0, font.strokeWidth, 0, 0, 0, true) : -1;
    CDbText item(dcode);
    item.AddLine(text);
    // The inset of half the stroke width asks for a reference point that allows for the pen, as
    // the text's strokes have width of their own.
    item.SetLocation(GetOrigin(font.strokeWidth / 2));
    item.SetHeight(font.height);
    item.SetTextWidth(font.width);
    // Thousandths of a degree become whole degrees, and mirrored text turns the other way: 90000
    // gives 90, mirrored -90.
    item.SetRotation((mirrored ? -angle : angle) / 1000);
    item.SetSlant(static_cast<int16_t>(font.slant));
    item.SetMirror(mirrored ? 1 : 0);
    item.SetLineSpacing(font.lineSpacing);
    item.SetCharSpacing(font.charSpacing);
    const bool stroke = GetEnvironment().HasStrokeFont(font.name.c_str());
    item.SetFontKind(stroke ? TEXT_FONT_STROKE : TEXT_FONT_TRUETYPE);
    // A name that is not a known stroke font is treated as TrueType, and the design is marked as
    // using system fonts.
    if (!stroke)
        GetDesignEnv().UsesSystemFonts = 1;
    item.SetFont(StringId(font.name));
    item.EmptyExtents();
    return destination.AddItem(&item, SLOT_INDEXED, true, false);
}

void CStrDef::ApplySplit(const std::string& editedText, std::vector<std::unique_ptr<CStrDef>>& strings,
                         CharDataList& remaining)
{
    // Cuts the lines before the last one off the front of this string. For "R12C3" edited to
    // "R12\nC3", "R12" becomes a new string, while "C3" stays here with its characters. The last
    // line is never looked up: whatever remains after the cuts belongs to this string.
    const std::string t = SdTrim(editedText);
    std::string last;
    for (const std::string& line : SdLines(t, &last)) {
        if (line.empty())
            continue;
        // The search runs on what is left of the text, so pieces are found in reading order. Empty
        // lines and lines that do not occur are skipped.
        const size_t at = text.find(line);
        if (at == std::string::npos)
            continue;
        // Characters in front of the piece go back to the work list, where they can start or join
        // another string. Text and list shrink together, one character per step.
        for (size_t i = 0; i < at && !characters.empty(); ++i) {
            remaining.push_back(std::move(characters.front()));
            characters.erase(characters.begin());
            text.erase(text.begin());
        }
        if (characters.empty())
            break;
        std::unique_ptr<CCharData> first = std::move(characters.front());
        characters.erase(characters.begin());
        text.erase(text.begin());
        auto piece = std::make_unique<CStrDef>(std::move(first), angle, mirrored);
        // Starts at 1 because the piece's constructor already took the first character; a line of
        // three characters appends two more.
        for (size_t i = 1; i < line.size() && !characters.empty(); ++i) {
            piece->Append(std::move(characters.front()));
            characters.erase(characters.begin());
            text.erase(text.begin());
        }
        strings.push_back(std::move(piece));
    }
}

void CStrDef::Validate(std::vector<std::unique_ptr<CStrDef>>& strings, CharDataList& remaining)
{
    // Strings of 256 characters or more pass unchanged, as do those that do not mix letters and
    // digits in the way IsMixedText tests.
    if (text.empty() || text.size() >= 256 || !IsMixedText(text))
        return;
    std::string newText;
    if (!SplitAutomatically()) {
        CD2TStrConfirmDlg dlg;
        dlg.unedited = text;
        dlg.edited = text;
        dlg.splitAutomatically = false;
        std::vector<CDbItem*> items;
        for (const auto& c : characters)
            items.insert(items.end(), c->items.begin(), c->items.end());
        // Starting from the Escape code means that without an installed port the function returns
        // below and the string stays whole.
        int end = CD2TStrConfirmDlg::kIdEscape;
        {
            // The highlight has a block of its own, so the items are back in their colours before
            // an abort is thrown or the string is cut.
            CDrawnTextHighlight shown(items);
            if (StrConfirmPortSlot())
                end = StrConfirmPortSlot()(dlg);
        }
        if (end == CD2TStrConfirmDlg::kIdAbort)
            throw CCommandAbortException("User Abort.", "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
        if (end != CD2TStrConfirmDlg::kIdOk)
            return;
        // Ticking the box takes effect at once: this string is split by rule from the unedited
        // text and the user's edit is ignored. Later strings of the run then skip the dialog.
        SplitAutomatically() = dlg.splitAutomatically;
        if (!SplitAutomatically())
            newText = SdTrim(dlg.edited);
        else
            newText = SplitMixed(dlg.unedited);
    } else {
        newText = SplitMixed(text);
    }
    // An unchanged text needs no cutting. The comparison works because SplitMixed and SdTrim leave
    // no trailing line feed.
    if (newText != text)
        ApplySplit(newText, strings, remaining);
}

// ---------------------------------------------------------------------------------------------

std::string SplitMixed(const std::string& text)
{
    // Each round takes the characters up to the first digit, then those up to the next letter.
    // "R12C3" gives "R12" and "C3"; "12AB" gives "12" and "AB". A round always advances, since a
    // character that is no digit is taken by the first loop and a digit by the second.
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        // a character that is neither letter nor digit stays with the piece it stands in
        while (i < text.size() && !SdIsDigit(text[i]))
            ++i;
        while (i < text.size() && !SdIsLetter(text[i]))
            ++i;
        out += text.substr(start, i - start);
        out += '\n';
    }
    return SdTrim(out);
}

bool IsMixedText(const std::string& text)
{
    if (text.empty())
        return false;
    // The cast matters: isalpha and isdigit are undefined for negative values, which a plain char
    // may hold.
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (std::isalpha(first)) {
        // "R12C" is mixed because C follows the first digit, while "R12" is not. A text that
        // starts with neither a letter nor a digit, such as "-A1B", counts as not mixed.
        const size_t digit = text.find_first_of("0123456789");
        return digit != std::string::npos &&
               std::any_of(text.begin() + static_cast<long>(digit), text.end(), SdIsLetter);
    }
    if (std::isdigit(first)) {
        // The mirror case: "1A2" is mixed, "12AB" is not, because no digit follows its first
        // letter.
        size_t letter = std::string::npos;
        for (size_t i = 0; i < text.size(); ++i)
            if (SdIsLetter(text[i])) {
                letter = i;
                break;
            }
        return letter != std::string::npos &&
               std::any_of(text.begin() + static_cast<long>(letter), text.end(), SdIsDigit);
    }
    return false;
}

bool IsSplitOfText(const std::string& editedText, const std::string& original)
{
    const std::string t = SdTrim(editedText);
    if (t == original)
        return true;
    // Each line must occur in what follows the previous match. For "R12C3", the edit "R12\nC3"
    // passes; "C3\nR12" fails, as nothing remains after C3 to hold R12. Characters between the
    // pieces may be left out.
    std::string rest = original;
    std::string last;
    for (const std::string& line : SdLines(t, &last)) {
        const size_t at = rest.find(line);
        if (at == std::string::npos)
            return false;
        rest = rest.substr(at + line.size());
    }
    return rest.find(last) != std::string::npos;
}

void CD2TStrConfirmDlg::OnSplit()
{
    // Works from the unedited text, so pressing the button discards earlier typing. CR LF is what
    // the edit field uses, and OnOk takes the CR out again.
    const std::string split = SplitMixed(unedited);
    edited.clear();
    for (char c : split) {
        if (c == '\n')
            edited += "\r\n";
        else
            edited += c;
    }
}

bool CD2TStrConfirmDlg::OnOk()
{
    std::string plain;
    for (char c : edited)
        if (c != '\r')
            plain += c;
    // Comparison and checking use the text with line feeds only, as unedited holds no CR and
    // SdLines splits at the line feed.
    plain = SdTrim(plain);
    if (plain != unedited && !IsSplitOfText(plain, unedited)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "All strings must be substrings of the original string!");
        edited = unedited;
        return false;
    }
    // From here edited holds the LF form that Validate passes on to ApplySplit.
    edited = plain;
    placementValid = true;
    return true;
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<CCharData> PickStartChar(CharDataList& list, int angle, bool mirrored)
{
    // The table below needs a quadrant of 0 to 3, which dividing a normalized angle by 90000
    // gives; 45000 counts as quadrant 0. Unmirrored at 0 the smallest x1 wins, then the smallest
    // y1; mirrored at 0 it is the largest x2, then the largest y2.
    const int a = NormalizeCharAngle(angle);
    const int quadrant = a / 90000;
    // keys per quadrant and mirror: (use max x?, prefer larger x?), (use max y?, prefer larger y?)
    static const bool keys[4][2][2] = {
        {{false, false}, {true, true}},
        {{true, false}, {false, true}},
        {{true, true}, {false, false}},
        {{false, true}, {true, false}},
    };
    const bool xLarge = keys[quadrant][mirrored ? 1 : 0][0];
    const bool yLarge = keys[quadrant][mirrored ? 1 : 0][1];
    // Large edges are negated so that the smaller key always wins. The widening to long long comes
    // before the negation, which keeps the lowest int from overflowing.
    const auto xKey = [xLarge](const CCharData& c) { return xLarge ? -static_cast<long long>(c.extents.x2) : c.extents.x1; };
    const auto yKey = [yLarge](const CCharData& c) { return yLarge ? -static_cast<long long>(c.extents.y2) : c.extents.y1; };
    size_t best = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        const CCharData& c = *list[i];
        // Characters that still have alternatives never start a string. When only such characters
        // are left the result is null, which ends the loop in BuildStringsAtAngle.
        if (!c.alternatives.empty())
            continue;
        if (best == list.size()) {
            best = i;
            continue;
        }
        const CCharData& b = *list[best];
        if (xKey(c) < xKey(b) || (xKey(c) == xKey(b) && yKey(c) < yKey(b)))
            best = i;
    }
    if (best == list.size())
        return nullptr;
    std::unique_ptr<CCharData> out = std::move(list[best]);
    list.erase(list.begin() + static_cast<long>(best));
    return out;
}

std::unique_ptr<CCharData> TakeNearest(const TPt<int>& q, CharDataList& list, int maxCharWidth)
{
    // The limit is one more than twice the width and the test is strict: at a width of 1000, a
    // truncated distance of 2000 is accepted and 2001 is not. Among equal distances the earlier
    // entry wins. With nothing in reach the result is null and the list is untouched.
    long long limit = 2LL * maxCharWidth + 1;
    size_t choice = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        const TPt<int> c = list[i]->GetCentre();
        const double dx = static_cast<double>(c.x) - q.x, dy = static_cast<double>(c.y) - q.y;
        const long long d = static_cast<long long>(std::sqrt(dx * dx + dy * dy));
        if (d < limit) {
            limit = d;
            choice = i;
        }
    }
    if (choice == list.size())
        return nullptr;
    std::unique_ptr<CCharData> out = std::move(list[choice]);
    list.erase(list.begin() + static_cast<long>(choice));
    return out;
}

std::unique_ptr<CStrDef> GrowString(CCharDefs& set, std::unique_ptr<CCharData> start, int angle, bool mirrored,
                                    CharDataList& list)
{
    // The centre is read before start is moved into the string. Without a source layer, or with a
    // line that misses the layer's extents, the string keeps just its start character.
    const TPt<int> p = start->GetCentre();
    auto s = std::make_unique<CStrDef>(std::move(start), angle, mirrored);
    CLayer* source = set.SourceLayer();
    if (!source)
        return s;
    const TRct<int> box = source->GetExtents(false);
    const TPt<long long> v = SdDirection(angle, mirrored);
    double t0 = 0, t1 = 0;
    if (!SdClip(p, v, box, t0, t1))
        return s;
    const TPt<int> most = set.GetMaxCharSize();
    // The corridor on either side of the line is a quarter of the larger character dimension: 300
    // for characters of at most 800 by 1200.
    const long long r = std::max(most.x, most.y) / 4;
    const auto walk = [&](double t, bool forward) {
        const TPt<double> e(p.x + t * static_cast<double>(v.x), p.y + t * static_cast<double>(v.y));
        CharDataList work = SdNearSegment(list, p, e, r);
        TPt<int> q = p;
        // Hops from character to character, measuring each step from the last one taken, so a gap
        // wider than TakeNearest allows ends the string even when more characters lie on the line.
        while (auto next = TakeNearest(q, work, most.x)) {
            q = next->GetCentre();
            if (forward)
                s->Append(std::move(next));
            else
                s->Prepend(std::move(next));
        }
        // Characters beyond such a gap return to the list; they may belong to another string, and
        // the second walk must see them too.
        for (auto& rest : work)
            list.push_back(std::move(rest));
    };
    // Forward to t1 appends, back to t0 prepends, so the characters stand in reading order even
    // when the start character was in the middle.
    walk(t1, true);
    walk(t0, false);
    return s;
}

void BuildStringsAtAngle(CCharDefs& set, CharDataList& list, int angle, bool mirrored)
{
    auto& strings = set.Strings();
    // Validate can return characters to this same list, and the loop then starts new strings from
    // them. Each round keeps at least one character in a string, so the list shrinks until no
    // unambiguous start is left.
    while (auto start = PickStartChar(list, angle, mirrored)) {
        std::unique_ptr<CStrDef> s = GrowString(set, std::move(start), angle, mirrored, list);
        s->Validate(strings, list);
        // Pieces cut off by Validate are in the list already; the remainder is added after them,
        // and skipped when nothing remains.
        if (s->text.empty())
            continue;
        strings.push_back(std::move(s));
        if (CheckAbort(false)) {
            list.clear();
            throw CCommandAbortException("User Abort.", "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
        }
    }
}

void BuildStrings(CCharDefs& set, bool mirrored)
{
    CharDataList& found = set.Found();
    const ProgressHandle progress = BeginProgress(" Building Strings");
    // The guard closes the progress display also when an abort exception passes through.
    struct End {
        ProgressHandle h;
        ~End() { EndProgress(h); }
    } end{progress};
    const size_t total = found.size();
    while (!found.empty()) {
        // An unambiguous character sets the reading angle of the round. Only when none is left are
        // the ambiguous ones resolved, by which time their clearer neighbours have already
        // gathered those that fit.
        auto it = std::find_if(found.begin(), found.end(), [](const auto& c) { return c->alternatives.empty(); });
        if (it == found.end()) {
            for (auto& c : found)
                c->ResolveAmbiguity();
            it = found.begin();
        }
        std::unique_ptr<CCharData> first = std::move(*it);
        found.erase(it);
        const int a = first->angle;
        CharDataList work;
        work.push_back(std::move(first));
        CharDataList keep;
        for (auto& c : found) {
            // Characters that can be read at this angle take part in the round, including
            // ambiguous ones. The others wait, and the unused part of the work list joins them
            // again after the round.
            if (c->ReadAt(a))
                work.push_back(std::move(c));
            else
                keep.push_back(std::move(c));
        }
        found = std::move(keep);
        BuildStringsAtAngle(set, work, a, mirrored);
        for (auto& rest : work)
            found.push_back(std::move(rest));
        // Progress counts characters placed in strings: 30 of 120 gives 25. The total is taken
        // before the first round, while the found list is still complete.
        size_t placed = 0;
        for (const auto& s : set.Strings())
            placed += s->characters.size();
        if (total > 0)
            SetProgressPos(progress, static_cast<int>(std::min<size_t>(100, placed * 100 / total)));
    }
}

StrokeFontSize StrokeFontSizeOf(CCharDefs& set)
{
    // The smallest factor among the characters in use decides, as it belongs to the one that fills
    // most of the font's size. With just A and 1 defined and a largest character of 1000 by 1500,
    // the width is 1000 * 1.05623 = 1056, the height 1500 * 1.17393 = 1761 and the stroke 105.
    // Without a factor the measured size is used as it is.
    const TPt<int> most = set.GetMaxCharSize();
    double wf = 0.0, hf = 0.0;
    for (int c = 33; c <= 126; ++c) {
        if (set.GetCharDefCount(static_cast<char>(c)) == 0)
            continue;
        const double w = SdFactorOf(kWidthFactors, std::size(kWidthFactors), static_cast<char>(c));
        const double h = SdFactorOf(kHeightFactors, std::size(kHeightFactors), static_cast<char>(c));
        if (w > 0 && (wf == 0.0 || w < wf))
            wf = w;
        if (h > 0 && (hf == 0.0 || h < hf))
            hf = h;
    }
    StrokeFontSize size;
    size.height = hf > 0 ? static_cast<int>(std::lround(most.y * hf)) : most.y;
    size.width = wf > 0 ? static_cast<int>(std::lround(most.x * wf)) : most.x;
    size.strokeWidth = std::min(size.height, size.width) / 10;
    return size;
}

void SetStrokeFont(CCharDefs& set, DrawnTextFont& font)
{
    const StrokeFontSize size = StrokeFontSizeOf(set);
    // Assigning a fresh object first clears settings that the lines below do not mention.
    font = DrawnTextFont();
    font.name = "Stroke-Standard";
    font.height = size.height;
    font.width = size.width;
    font.strokeWidth = size.strokeWidth;
    font.slant = 0;
    font.lineSpacing = 1.1;
    font.charSpacing = 1.0;
}

int ConvertDrawnText(CCharDefs& set, int source, int destination, bool rotated, bool mirrored,
                     const TRct<int>& window)
{
    set.ClearWorkLists();
    CLayerTable& design = set.Design();
    CLayer* s = design.GetLayer(source);
    CLayer* d = design.GetLayer(destination);
    // Leaves before the busy state and the abort scope begin, so there is nothing to undo on this
    // path.
    if (!s || !d)
        return 0;
    SetBusy(true, false);
    CDrawnTextAbortScope abortable;
    int found = 0, strings = 0;
    const std::vector<CCharDef*> sorted = set.GetSortedCharDefs();
    if (sorted.empty()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "No definitions to convert!");
    } else {
        try {
            set.SetSourceLayer(s);
            set.SetDestinationLayer(d);
            set.PrepareSourceLayer(window);
            set.AllocateCandidates();
            set.IdentifyCharacters(sorted, rotated, mirrored, " Identifying characters");
            found = static_cast<int>(set.Found().size());
            // Cleared before the strings are built, so a choice made in an earlier run does not
            // silence the dialog in this one.
            SplitAutomatically() = false;
            BuildStrings(set, mirrored);
            strings = static_cast<int>(set.Strings().size());
            // The frame opens only when there are strings, so a run that finds none leaves no
            // empty undo step. Deletions and new texts share the frame and are undone together.
            if (strings != 0) {
                // closed also when a text cannot be made: the frame never stays open
                struct Frame {
                    Frame() { UndoRecorder().BeginUndoFrame(); }
                    ~Frame() { UndoRecorder().EndUndoFrame("Drawn Text Conversion"); }
                } frame;
                auto& list = set.Strings();
                // When source and destination are the same layer, the drawn items of a string are
                // deleted before its text is added; on a different destination the drawing stays.
                const bool replace = d == s;
                while (!list.empty()) {
                    std::unique_ptr<CStrDef> str = std::move(list.front());
                    list.erase(list.begin());
                    if (replace)
                        str->DeleteItems();
                    str->CreateText(*d, set.Font());
                }
            }
            if (strings != 0)
                d->SetVisible(1, true);
            set.FreeCandidates();
            if (set.CharScratchLayer()) {
                set.CharScratchLayer()->Clear(false);
                set.CharScratchLayer()->Init(false);
            }
        } catch (...) {
            ReportDrawnTextFailure(std::current_exception());
        }
    }
    // Runs after success and failure alike, since a caught exception skips the cleanup at the end
    // of the try block.
    set.FreeCandidates();
    if (CLayer* pattern = set.ScratchLayer(0)) {
        pattern->Clear(false);
        pattern->Init(false);
    }
    set.ClearWorkLists();
    set.SetSourceLayer(s);
    SetPrompt("Drawn Text Conversion", nullptr);
    SetBusy(false, false);
    const std::string note =
        "Converted " + std::to_string(found) + " characters into " + std::to_string(strings) + " strings.";
    ShowMessage(MsgOk | MsgIconInformation, "Note", note);
    AddLogLine(note, LOG_INFORMATION);
    return strings;
}
