// Image layouts: the arrangements that turn a placement area into image locations, and the
// location edits of the set-up tabs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "geom/Polygon.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "platform/Settings.h"

namespace {

// A code outside 0 to 3 gives an unturned angle, so an odd Rotation value cannot reach the
// locations.
int AngleOfRotationCode(int code) { return (code >= 0 && code <= 3) ? code * 90000 : 0; }

int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A grid's cell count is refused beyond the bound before anything is allocated.
bool GridFits(int64_t columns, int64_t rows)
{
    // Each side is bounded before the product is formed, so the 64-bit multiplication cannot
    // overflow.
    return columns > 0 && rows > 0 && columns <= kMaxImageLocations && rows <= kMaxImageLocations &&
           columns * rows <= kMaxImageLocations;
}

// Gap between copies spread over the length; 0 for a single copy.
int SpreadGap(int64_t length, int64_t count, int64_t size)
{
    // Three copies of 20 over a length of 100 leave (100 - 60) / 2 = 20 between them. Copies that
    // do not fit give a negative gap and overlap.
    return count > 1 ? ClampToInt((length - count * size) / (count - 1)) : 0;
}

// Columns and rows grown until they hold n cells: columns first, then rows.
void GrowGrid(int64_t& columns, int64_t& rows, int64_t n)
{
    // An inverted placement area gives negative counts, which are raised to 0 here. From 0 by 0
    // with n = 3 the loop goes to 1 by 1, then 2 by 2, and stops with four cells.
    columns = std::clamp<int64_t>(columns, 0, kMaxImageLocations);
    rows = std::clamp<int64_t>(rows, 0, kMaxImageLocations);
    while (columns * rows < n) {
        ++columns;
        if (columns * rows < n)
            ++rows;
    }
}

bool InstanceIsVisible(const CDbInstance* instance)
{
    // The slot must still hold this very instance; one that is null, not stored or deleted does
    // not count as a copy on the panel.
    const CItemSlot* slot = instance ? instance->GetStoreSlot() : nullptr;
    return slot && slot->item == instance && !slot->IsDeleted();
}

bool BlockImageFlipped(const CDbInstance& instance)
{
    const CBlock* block = instance.GetInstanceBlock();
    if (!block || block->GetKind() != BLOCK_PANEL)
        return false;
    return static_cast<const CPanelBlock*>(block)->GetImage().LayerMap.IsFlipped();
}

int InstanceAngle29(const CDbInstance& instance)
{
    // The rotation is a signed 29-bit value.
    const int32_t a = instance.GetTransform().GetAngle();
    // The left shift drops the top three bits and the signed right shift spreads bit 28 over them:
    // 0x1FFFFFFF becomes -1.
    return static_cast<int32_t>(static_cast<uint32_t>(a) << 3) >> 3;
}

}  // namespace

// Takes only the four exact quarter turns, so 360000 and -90000 are refused. The code is written
// on success alone; callers rely on the value they put there before the call.
bool RotationFromAngle(int angle, int& code)
{
    if (angle != 0 && angle != 90000 && angle != 180000 && angle != 270000)
        return false;
    code = angle / 90000;
    return true;
}

// Mixed angles, an angle off the quarter turns and an empty list all answer 0, so 0 does not prove
// that the placements are unturned.
int CommonRotation(const int32_t* angles, int count)
{
    if (!angles || count <= 0)
        return 0;
    for (int i = 1; i < count; ++i)
        if (angles[i] != angles[0])
            return 0;
    int code = 0;
    return RotationFromAngle(angles[0], code) ? code : 0;
}

int RotationFromCAM350(int value) { return value >= 1 && value <= 3 ? value : 0; }

// Every field must agree exactly. The instance's angle is compared in its 29-bit signed form, the
// same form in which SetFromInstances stores it; otherwise a rebuilt list would not match its own
// block.
bool tagImageLoc::MatchesInstance(const CDbInstance& instance) const
{
    const TPt<int> p = instance.GetLocation();
    return x == p.x && y == p.y && angle == InstanceAngle29(instance) &&
           mirror == instance.GetTransform().GetMirrorX() && flipped == BlockImageFlipped(instance);
}

// With MarginEdge off, one margin serves all four sides. Margins larger than the area turn the
// result inside out; it is returned like that, and Compute then works with a negative width or
// height.
TRct<int> CImageLayout::GetPlacementArea(const TRct<int>& a) const
{
    const int64_t l = MarginEdge ? LeftMargin : MarginMinSpace;
    const int64_t b = MarginEdge ? BottomMargin : MarginMinSpace;
    const int64_t r = MarginEdge ? RightMargin : MarginMinSpace;
    const int64_t t = MarginEdge ? TopMargin : MarginMinSpace;
    return TRct<int>(ClampToInt(a.x1 + l), ClampToInt(a.y1 + b), ClampToInt(a.x2 - r), ClampToInt(a.y2 - t));
}

// Gives the offset that FillGrid subtracts from a cell's lower left corner to get the location.
// The width and height are those of the turned image. For the centre of a 100 by 60 image it is
// (-50, -30), so the location lies 50 right of and 30 above the corner.
TPt<int> CImageLayout::GetAnchorOffset(int w, int h, int anchor, const TRct<int>& extents, bool mirrored) const
{
    int r = Rotation;
    if (mirrored) {
        // Mirroring swaps left and right: anchors 2 and 5 change places, as do 3 and 4, while 0
        // and 1 stay. It also reverses the sense of a turn, so rotations 1 and 3 are exchanged
        // below.
        static const int kMirrorAnchor[6] = {0, 1, 5, 4, 3, 2};
        if (anchor >= 0 && anchor <= 5)
            anchor = kMirrorAnchor[anchor];
        if (r == 1)
            r = 3;
        else if (r == 3)
            r = 1;
    }
    if (anchor == ANCHOR_ORIGIN) {
        TPt<int> p(extents.x1, extents.y1);
        // Negating x makes the right edge the new left one, so the lower left corner of the
        // mirrored box starts at -x2.
        if (mirrored)
            p.x = ClampToInt(-static_cast<int64_t>(extents.x2));
        // After the turn another corner is the lower left one, and the subtraction moves to it.
        // Extents (10, 20) to (110, 70) turned by 90000 have w = 50: the corner (10, 20) goes to
        // (-20, 10), and taking off 50 gives (-70, 10), the turned box's lower left.
        if (r == 1) {
            p.Rotate(90000);
            p.x -= w;
        } else if (r == 2) {
            p.Rotate(180000);
            p.x -= w;
            p.y -= h;
        } else if (r == 3) {
            p.Rotate(270000);
            p.y -= h;
        }
        return p;
    }
    if (anchor == ANCHOR_CENTER)
        return TPt<int>(-(w / 2), -(h / 2));
    if (anchor < ANCHOR_LOWER_LEFT || anchor > ANCHOR_LOWER_RIGHT || r < 0 || r > 3)
        return TPt<int>(0, 0);
    // Per anchor and rotation: the corner as a multiple of (-w, -h).
    static const int kCorner[4][4][2] = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}},  // LowerLeft
        {{0, 1}, {0, 0}, {1, 0}, {1, 1}},  // UpperLeft
        {{1, 1}, {0, 1}, {0, 0}, {1, 0}},  // UpperRight
        {{1, 0}, {1, 1}, {0, 1}, {0, 0}},  // LowerRight
    };
    // The upper right anchor unturned reads {1, 1}, an offset of (-w, -h). With rotation 1 it
    // reads {0, 1}, because that corner has moved to the upper left of the turned box.
    const int* c = kCorner[anchor - ANCHOR_LOWER_LEFT][r];
    return TPt<int>(c[0] ? -w : 0, c[1] ? -h : 0);
}

void CImageLayout::FillGrid(int x, int y, int gapX, int gapY, int w, int h, int columns, int rows,
                            const TPt<int>& offset)
{
    // Cleared before the size test, so a refused grid leaves no locations rather than the former
    // ones.
    Locations.clear();
    if (!GridFits(columns, rows))
        return;
    Locations.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    const int angle = AngleOfRotationCode(Rotation);
    // The cells run column by column, each from the lowest row up. LayoutManual cuts surplus cells
    // from the end, so the last column loses its upper cells first.
    for (int i = 0; i < columns; ++i) {
        const int lx = ClampToInt(int64_t{x} - offset.x + int64_t{i} * (int64_t{w} + gapX));
        for (int j = 0; j < rows; ++j) {
            const int ly = ClampToInt(int64_t{y} - offset.y + int64_t{j} * (int64_t{h} + gapY));
            // Angles come from Rotation, but both mirror flags start off; Compute sets them
            // afterwards through SetMirrorFlags.
            Locations.push_back({lx, ly, angle, false, false});
        }
    }
}

// Rebuilds Locations from the type, the margins and the image's extents, and returns how many
// copies were placed. A type or size that cannot be laid out gives 0 and an empty list. Changing a
// setting does not call this, so positions stay as they were until the next call.
int CImageLayout::Compute(const TRct<int>& area, const TRct<int>& extents, int anchor, int mode)
{
    const TRct<int> a = GetPlacementArea(area);
    // Read before the list is cleared below: the first location is the only record of the side the
    // copies are on.
    bool mirrored = !Locations.empty() && Locations[0].flipped;
    if (mode == LAYOUT_UNMIRRORED && Type != LAYOUT_MANUAL) {
        // Only the copies the last layout made can become manual ones.
        const size_t n = std::min(Locations.size(), static_cast<size_t>(std::max(ManualCopies, 0)));
        ManualLocations.assign(Locations.begin(), Locations.begin() + static_cast<std::ptrdiff_t>(n));
        ManualCount = ManualCopies = static_cast<int32_t>(n);
    }
    Locations.clear();
    if (mode == LAYOUT_MIRRORED)
        mirrored = true;
    else if (mode == LAYOUT_UNMIRRORED)
        mirrored = false;

    int64_t w = int64_t{extents.x2} - extents.x1;
    int64_t h = int64_t{extents.y2} - extents.y1;
    // A quarter turn exchanges the sides, so from here on w and h describe the image as it stands
    // on the panel.
    if (Rotation == 1 || Rotation == 3)
        std::swap(w, h);
    const int64_t W = int64_t{a.x2} - a.x1;
    const int64_t H = int64_t{a.y2} - a.y1;
    // An image without width or height, or one wider than 32 bits, is not laid out.
    if (w > 0 && h > 0 && w <= INT32_MAX && h <= INT32_MAX) {
        const int iw = static_cast<int>(w), ih = static_cast<int>(h);
        const TPt<int> d = GetAnchorOffset(iw, ih, anchor, extents, mirrored);
        switch (Type) {
            case LAYOUT_MINIMUM_SPACE: {
                const int64_t sx = MinSpaceX, sy = MinSpaceY;
                // A negative spacing is accepted as long as a copy still advances; this also keeps
                // the divisors below above zero.
                if (w + sx <= 0 || h + sy <= 0)
                    break;
                // The count allows for a minimum gap at both ends too: n copies need n * w + (n +
                // 1) * sx. With W = 1000, w = 200 and sx = 50 that is 950 / 250 = 3 columns. The
                // copies are then spread from edge to edge, with gaps of (1000 - 600) / 2 = 200.
                const int64_t columns = (W - sx) / (w + sx), rows = (H - sy) / (h + sy);
                if (!GridFits(columns, rows))
                    break;
                FillGrid(a.x1, a.y1, SpreadGap(W, columns, w), SpreadGap(H, rows, h), iw, ih,
                         static_cast<int>(columns), static_cast<int>(rows), d);
                break;
            }
            case LAYOUT_NUM_COPIES: {
                const int64_t c = CopiesX, r = CopiesY;
                // Only the number of cells is checked, not whether they fit: three copies of 400
                // across 1000 get a gap of -100 and overlap.
                if (!GridFits(c, r))
                    break;
                int64_t x = a.x1, y = a.y1;
                // Justification matters for a single column or row alone, since several are spread
                // over the full length. 1 is left, 2 is right and any other value centres;
                // vertically 1 is top and 2 is bottom.
                if (c == 1)
                    x = HorzJustify == 1 ? a.x1 : HorzJustify == 2 ? a.x2 - w : a.x1 + (W - w) / 2;
                if (r == 1)
                    y = VertJustify == 1 ? a.y2 - h : VertJustify == 2 ? a.y1 : a.y1 + (H - h) / 2;
                FillGrid(ClampToInt(x), ClampToInt(y), SpreadGap(W, c, w), SpreadGap(H, r, h), iw, ih,
                         static_cast<int>(c), static_cast<int>(r), d);
                break;
            }
            case LAYOUT_OFFSET: {
                const int64_t ox = OffsetX, oy = OffsetY;
                if (w + ox <= 0 || h + oy <= 0)
                    break;
                // These are the gaps between copies, one fewer than the copies. With W = 1000, w =
                // 200 and ox = 50 there are 800 / 250 = 3 gaps and 4 columns, using 950, so a
                // centred row starts 25 in. Division truncates toward zero, so an area slightly
                // too small still gets one copy.
                const int64_t gx = (W - w) / (w + ox), gy = (H - h) / (h + oy);
                const int64_t columns = gx + 1, rows = gy + 1;
                if (!GridFits(columns, rows))
                    break;
                const int64_t usedX = ox * gx + w * columns, usedY = oy * gy + h * rows;
                const int64_t x = HorzJustify == 1 ? a.x1 : HorzJustify == 2 ? a.x2 - usedX : a.x1 + (W - usedX) / 2;
                const int64_t y = VertJustify == 2 ? a.y1 : VertJustify == 1 ? a.y2 - usedY : a.y1 + (H - usedY) / 2;
                FillGrid(ClampToInt(x), ClampToInt(y), static_cast<int>(ox), static_cast<int>(oy), iw, ih,
                         static_cast<int>(columns), static_cast<int>(rows), d);
                break;
            }
            case LAYOUT_MANUAL:
                LayoutManual(a, iw, ih, d);
                break;
            default:
                break;
        }
    }
    // Comes after the layout because FillGrid writes the flags as off.
    if (mode == LAYOUT_MIRRORED || mode == LAYOUT_UNMIRRORED)
        SetMirrorFlags(mirrored);
    return static_cast<int>(Locations.size());
}

// Keeps the first ManualCount manual locations where they are and finds places for the remaining
// copies up to ManualCopies. With none placed yet, all copies go into a new grid, which then
// becomes the manual list.
void CImageLayout::LayoutManual(const TRct<int>& a, int w, int h, const TPt<int>& d)
{
    const int64_t n = ManualCopies;
    if (n <= 0 || n > kMaxImageLocations)
        return;
    const int64_t W = int64_t{a.x2} - a.x1, H = int64_t{a.y2} - a.y1;
    if (ManualCount <= 0) {
        // The first arrangement: the smallest grid that holds the copies.
        int64_t columns = W / w, rows = H / h;
        GrowGrid(columns, rows, n);
        // Takes off a column or a row while the rest still holds n. For n = 5, a 4 by 3 grid goes
        // to 3 by 3, then 3 by 2, and stops, since 2 by 2 and 3 by 1 are too small. The flag gives
        // another round when only a column went.
        for (;;) {
            bool lowered = false;
            if (columns > 1 && (columns - 1) * rows >= n) {
                --columns;
                lowered = true;
            }
            if (rows > 1 && columns * (rows - 1) >= n) {
                --rows;
                continue;
            }
            if (!lowered)
                break;
        }
        FillGrid(a.x1, a.y1, SpreadGap(W, columns, w), SpreadGap(H, rows, h), w, h, static_cast<int>(columns),
                 static_cast<int>(rows), d);
        // The grid may have more cells than copies, as 3 by 2 has for five; the surplus is cut
        // here.
        Locations.resize(std::min(Locations.size(), static_cast<size_t>(n)));
        ManualLocations = Locations;
        ManualCount = static_cast<int32_t>(Locations.size());
        return;
    }
    // The count and the list can differ in length, so the smaller one decides how many locations
    // count as placed. The resize drops whatever an earlier layout appended beyond them.
    const int64_t m = std::min<int64_t>(ManualCount, static_cast<int64_t>(ManualLocations.size()));
    ManualLocations.resize(static_cast<size_t>(m));
    if (m < n) {
        // The copies beyond the placed ones fill a grid of their own.
        const int64_t k = n - m;
        int64_t columns = W / w, rows = H / h;
        GrowGrid(columns, rows, k);
        for (;;) {
            // A step must leave more than k cells, and k is at least 1 here, so neither count can
            // fall to zero and no lower bound is tested.
            if ((columns - 1) * rows > k)
                --columns;
            if (columns * (rows - 1) > k) {
                --rows;
                continue;
            }
            break;
        }
        // Locations serves as working space for the extra copies; the final assignment replaces it
        // with the whole list.
        FillGrid(a.x1, a.y1, SpreadGap(W, columns, w), SpreadGap(H, rows, h), w, h, static_cast<int>(columns),
                 static_cast<int>(rows), d);
        const size_t add = std::min(Locations.size(), static_cast<size_t>(k));
        // ManualCount still counts only the placed copies, so the next layout trims these off and
        // works them out again.
        ManualLocations.insert(ManualLocations.end(), Locations.begin(),
                               Locations.begin() + static_cast<std::ptrdiff_t>(add));
    }
    // When fewer copies are wanted than were placed, the surplus stays in ManualLocations and is
    // only left out of the result.
    Locations.assign(ManualLocations.begin(),
                     ManualLocations.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(ManualLocations.size(), n)));
}

bool CImageLayout::SetType(int type)
{
    if (type == Type)
        return false;
    // Going to Manual has to take over the present positions, so it passes through SetManual; the
    // other types need no preparation.
    if (type == LAYOUT_MANUAL)
        SetManual();
    else
        Type = type;
    return true;
}

// Freezes the current layout: its copies become the placed manual ones, so the next Compute leaves
// them in position. Without the copy it would use whatever the manual list held before.
void CImageLayout::SetManual()
{
    if (Type == LAYOUT_MANUAL)
        return;
    Type = LAYOUT_MANUAL;
    ManualCopies = static_cast<int32_t>(Locations.size());
    ManualLocations = Locations;
    ManualCount = ManualCopies;
}

bool CImageLayout::SetManualCount(int n)
{
    if (n == ManualCopies)
        return false;
    n = std::clamp(n, 0, kMaxImageLocations);
    // Cut to the placed copies first, then to n, and only then extended. Entries beyond
    // ManualCount would otherwise return as placed copies when the number grows.
    const size_t keep = std::min(ManualLocations.size(), static_cast<size_t>(std::max(ManualCount, 0)));
    ManualLocations.resize(std::min(keep, static_cast<size_t>(n)));
    // New copies stand at the panel origin until moved.
    ManualLocations.resize(static_cast<size_t>(n), tagImageLoc{});
    ManualCount = ManualCopies = n;
    return true;
}

// Appends after the placed copies, dropping any entries beyond them, and switches to Manual
// without taking over Locations as SetManual does. Locations does not show the new copy until the
// next layout.
void CImageLayout::AddManualLocation(const TPt<int>& p, int angle, bool flag)
{
    ManualLocations.resize(static_cast<size_t>(std::clamp<int32_t>(ManualCount, 0, static_cast<int32_t>(ManualLocations.size()))));
    ManualLocations.push_back({p.x, p.y, angle, flag, flag});
    ManualCount = ManualCopies = static_cast<int32_t>(ManualLocations.size());
    Type = LAYOUT_MANUAL;
}

// Searches the placed copies by value and removes the first equal one, so a duplicate stays. The
// argument may be an element of the list itself, as it is not read after the erase.
void CImageLayout::RemoveManualLocation(const tagImageLoc& loc)
{
    const size_t count = std::min(ManualLocations.size(), static_cast<size_t>(std::max(ManualCount, 0)));
    const auto end = ManualLocations.begin() + static_cast<std::ptrdiff_t>(count);
    const auto it = std::find(ManualLocations.begin(), end, loc);
    if (it == end)
        return;
    ManualLocations.erase(it);
    --ManualCount;
    --ManualCopies;
}

// Turns the existing copies in place; their positions still belong to the old rotation until
// Compute runs again.
bool CImageLayout::SetRotation(int code)
{
    if (code == Rotation)
        return false;
    Rotation = code;
    SetAllAngles(code);
    return true;
}

void CImageLayout::SetAllAngles(int code)
{
    // With no locations the manual list is left alone as well.
    if (Locations.empty())
        return;
    const int angle = AngleOfRotationCode(code);
    for (tagImageLoc& l : Locations)
        l.angle = angle;
    for (tagImageLoc& l : ManualLocations)
        l.angle = angle;
}

// Answers three ways: an empty layout returns false and leaves the code untouched, mixed or odd
// angles return false with code 0, and agreement returns true with the shared code. UpdateRotation
// depends on this difference.
bool CImageLayout::GetCommonRotation(int& code) const
{
    if (Locations.empty())
        return false;
    code = 0;
    int first = 0;
    if (!RotationFromAngle(Locations[0].angle, first))
        return false;
    auto same = [first](const tagImageLoc& l) {
        int c = 0;
        return RotationFromAngle(l.angle, c) && c == first;
    };
    if (!std::all_of(Locations.begin(), Locations.end(), same))
        return false;
    // Placed manual copies can be absent from Locations when fewer copies are wanted, so they are
    // checked too.
    if (Type == LAYOUT_MANUAL) {
        const size_t count = std::min(ManualLocations.size(), static_cast<size_t>(std::max(ManualCount, 0)));
        if (!std::all_of(ManualLocations.begin(), ManualLocations.begin() + static_cast<std::ptrdiff_t>(count), same))
            return false;
    }
    code = first;
    return true;
}

bool CImageLayout::UpdateRotation()
{
    int code = Rotation;
    // The result is ignored on purpose: no locations keep the present rotation, while mixed angles
    // reset it to 0.
    GetCommonRotation(code);
    if (code == Rotation)
        return false;
    Rotation = code;
    return true;
}

bool CImageLayout::SetJustification(int value, bool horizontal)
{
    int32_t& field = horizontal ? HorzJustify : VertJustify;
    const bool changed = field != value;
    field = value;
    // True only when there are copies that a new layout could move; the value is stored in either
    // case.
    return changed && !Locations.empty();
}

// True exactly where Compute reads HorzJustify: a single column of a fixed number of copies, or
// the offset layout.
bool CImageLayout::IsHorizontalJustified() const
{
    return (Type == LAYOUT_NUM_COPIES && CopiesX == 1) || Type == LAYOUT_OFFSET;
}

bool CImageLayout::IsVerticalJustified() const
{
    return (Type == LAYOUT_NUM_COPIES && CopiesY == 1) || Type == LAYOUT_OFFSET;
}

bool CImageLayout::SetMarginEdge(bool on)
{
    if (on == MarginEdge)
        return false;
    MarginEdge = on;
    return true;
}

// The pointer leads into the list and is good only until the list next changes; an index out of
// range gives null.
const tagImageLoc* CImageLayout::GetLocation(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < Locations.size() ? &Locations[static_cast<size_t>(i)] : nullptr;
}

const tagImageLoc* CImageLayout::GetManualLocation(int i) const
{
    // Both limits are needed, because after a layout the list can be longer than ManualCount, and
    // those extra entries are not placed copies.
    if (Type != LAYOUT_MANUAL || i < 0 || i >= ManualCount || static_cast<size_t>(i) >= ManualLocations.size())
        return nullptr;
    return &ManualLocations[static_cast<size_t>(i)];
}

// Marks the manual list too, since a later manual layout copies its placed entries, flags
// included, back into Locations.
void CImageLayout::SetMirrorFlags(bool flag)
{
    for (tagImageLoc& l : Locations)
        l.mirror = l.flipped = flag;
    for (tagImageLoc& l : ManualLocations)
        l.mirror = l.flipped = flag;
}

// ManualCopies is kept, so the next manual layout arranges that many copies in a new grid.
void CImageLayout::FreeLocations()
{
    Locations.clear();
    ManualLocations.clear();
    ManualCount = 0;
}

void CImageLayout::InitFromPlacements(const TPt<int>* points, const int32_t* angles, int count)
{
    // If either array is missing there are no placements, and neither array is read below.
    count = (points && angles) ? std::clamp(count, 0, kMaxImageLocations) : 0;
    Type = LAYOUT_MANUAL;
    CopiesX = count;
    CopiesY = 1;
    ManualCopies = count;
    Rotation = CommonRotation(angles, count);
    LeftMargin = BottomMargin = RightMargin = TopMargin = 0;
    MarginMinSpace = 0;
    MarginEdge = false;
    Locations.assign(static_cast<size_t>(count), tagImageLoc{});
    for (int i = 0; i < count; ++i)
        Locations[static_cast<size_t>(i)].Set(points[i], angles[i]);
    // Both lists start equal and all copies count as placed, so a manual layout returns them
    // unchanged.
    ManualLocations = Locations;
    ManualCount = count;
}

void CImageLayout::InitFromCAM350(const tagCam350PanelRecord& record)
{
    Type = record.stepRepeat ? LAYOUT_OFFSET : LAYOUT_MANUAL;
    MinSpaceX = record.minSpace.x;
    MinSpaceY = record.minSpace.y;
    OffsetX = record.offset.x;
    OffsetY = record.offset.y;
    CopiesX = record.copiesX;
    CopiesY = record.copiesY;
    // The file's counts never overflow the product: beyond the bound a layout places nothing.
    const long long copies = static_cast<long long>(record.copiesX) * record.copiesY;
    // The upper limit is one above the bound, so an excessive count still fails LayoutManual's
    // test instead of being cut to a number that would be laid out.
    ManualCopies = static_cast<int32_t>(std::clamp<long long>(copies, 0, kMaxImageLocations + 1LL));
    HorzJustify = VertJustify = 0;
    Rotation = RotationFromCAM350(record.rotation);
    BottomMargin = record.bottomMargin;
    LeftMargin = record.leftMargin;
    RightMargin = record.rightMargin;
    TopMargin = record.topMargin;
    const bool equal = record.leftMargin == record.rightMargin && record.leftMargin == record.topMargin &&
                       record.leftMargin == record.bottomMargin;
    // Four equal margins are kept as the single margin, for which the top one can stand; differing
    // margins switch to one per edge.
    MarginEdge = !equal;
    MarginMinSpace = record.topMargin;
    Locations.clear();
    // Only a manual layout takes the recorded places. A step-and-repeat one starts empty and gets
    // its locations from Compute.
    if (Type == LAYOUT_MANUAL) {
        const std::size_t n = std::min(record.places.size(), static_cast<std::size_t>(kMaxImageLocations));
        Locations.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            Locations[i].Set(record.places[i].at, record.places[i].angle);
    }
    ManualLocations = Locations;
    ManualCount = static_cast<int32_t>(ManualLocations.size());
}

int CImageLayout::GetImportAnchor() const
{
    if (Type == LAYOUT_MANUAL)
        return ANCHOR_CENTER;
    // Picks the corner that lands at the lower left after the turn. These are the {0, 0} entries
    // of kCorner, so an unmirrored image gets no anchor offset.
    static const int kCornerAnchor[4] = {ANCHOR_LOWER_LEFT, ANCHOR_UPPER_LEFT, ANCHOR_UPPER_RIGHT, ANCHOR_LOWER_RIGHT};
    return Rotation >= 0 && Rotation <= 3 ? kCornerAnchor[Rotation] : ANCHOR_LOWER_LEFT;
}

// Replaces the layout by a manual one that repeats the block's visible instances in their order.
// All of them count as placed.
void CImageLayout::SetFromInstances(const CBlock& block)
{
    Type = LAYOUT_MANUAL;
    Locations.clear();
    ManualLocations.clear();
    for (const CDbInstance* instance : block.GetInstances()) {
        if (!InstanceIsVisible(instance))
            continue;
        const TPt<int> p = instance->GetLocation();
        ManualLocations.push_back({p.x, p.y, InstanceAngle29(*instance), instance->GetTransform().GetMirrorX(),
                                   BlockImageFlipped(*instance)});
    }
    ManualCount = ManualCopies = static_cast<int32_t>(ManualLocations.size());
    // A Manual layout lays its copies out where the manual locations stand: the same list.
    Locations = ManualLocations;
    UpdateRotation();
}

// Brings the layout in line with the instances in the block. An instance without a location
// rebuilds everything from the block; a manual location without an instance is dropped; any other
// type that lost a copy becomes manual, since its rule no longer describes the panel.
void CPanelImage::SyncWithBlock()
{
    if (!Block)
        return;
    const bool manual = Layout.Type == LAYOUT_MANUAL;
    std::vector<tagImageLoc>& list = manual ? Layout.ManualLocations : Layout.Locations;
    const size_t count =
        manual ? std::min(list.size(), static_cast<size_t>(std::max(Layout.ManualCount, 0))) : list.size();
    std::vector<bool> matched(count, false);
    for (const CDbInstance* instance : Block->GetInstances()) {
        if (!InstanceIsVisible(instance))
            continue;
        bool found = false;
        for (size_t i = 0; i < count && !found; ++i) {
            // A location can be matched once only, so two copies at the same place need two
            // instances.
            if (!matched[i] && list[i].MatchesInstance(*instance))
                matched[i] = found = true;
        }
        if (!found) {
            Layout.SetFromInstances(*Block);
            return;
        }
    }
    const bool allMatched = std::all_of(matched.begin(), matched.end(), [](bool b) { return b; });
    if (!manual && !allMatched) {
        Layout.SetFromInstances(*Block);
        return;
    }
    if (manual) {
        std::vector<tagImageLoc> kept;
        // The remaining copies keep their order, and both lists are set to the same content so
        // that an index means the same copy in each.
        for (size_t i = 0; i < count; ++i)
            if (matched[i])
                kept.push_back(list[i]);
        list = std::move(kept);
        Layout.ManualCount = Layout.ManualCopies = static_cast<int32_t>(list.size());
        Layout.Locations = list;
    }
    int code = 0;
    // Mixed angles leave the rotation as it is here, whereas UpdateRotation would reset it to 0.
    if (Layout.GetCommonRotation(code))
        Layout.SetRotation(code);
}

std::string GetImageFileTitle(const CPanelImage& image)
{
    const size_t slash = image.FileName.find_last_of("\\/");
    // A name without a separator is the title itself; one that ends in a separator gives an empty
    // title.
    return slash == std::string::npos ? image.FileName : image.FileName.substr(slash + 1);
}

const CPanelImage* FindPanelImageByIndex(const std::vector<CPanelImage*>& list, int index)
{
    if (index < 0)
        return nullptr;
    for (const CPanelImage* image : list)
        if (image && !image->Hidden && image->ListIndex == index)
            return image;
    return nullptr;
}

CPanelImage* GetSelectedPanelImage(const std::vector<CPanelImage*>& list)
{
    for (CPanelImage* image : list)
        if (image && image->Selected)
            return image;
    return nullptr;
}

void ClearImageSelection(const std::vector<CPanelImage*>& list)
{
    for (CPanelImage* image : list)
        if (image)
            image->Selected = false;
}

// Clears the whole list first, so at most one of its images is selected; null just clears the
// selection.
void SelectPanelImage(const std::vector<CPanelImage*>& list, CPanelImage* image)
{
    ClearImageSelection(list);
    if (image)
        image->Selected = true;
}

// ---------------------------------------------------------------------------------------
// image outlines and extents

namespace {

// The extents given to an image that has no design, or whose design is empty, so that it still has
// a size to lay out.
const TRct<int> kNoDesignSquare(-2540000, -2540000, 2540000, 2540000);

std::unique_ptr<CPolygon> RectPolygon(const TRct<int>& r)
{
    if (r.IsEmpty())
        return nullptr;
    const TPt<int> corners[4] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
    auto outline = std::make_unique<CPolygon>(corners, 4u);
    outline->Close(true);
    return outline;
}

}  // namespace

void CPanelImage::UpdateExtents()
{
    Extents = kNoDesignSquare;
    if (!Block || !Block->GetImageDesign())
        return;
    // The outline's own extents: the anchor offset is applied on top of them.
    TRct<int> e = Block->GetOutlineExtents(false);
    // An image without an outline of its own falls back on the extents of its whole design; if
    // those are empty too, the square set above stays.
    if (e.IsEmpty())
        e = DesignLayers().GetDesignExtents(Block->GetImageDesign());
    if (!e.IsEmpty())
        Extents = e;
}

void CPanelImage::UpdateOutline()
{
    // -1 means not yet worked out; GetArea computes the value again when next asked.
    Area = -1.0;
    if (Block) {
        // The border choice goes to the block before its outline is rebuilt, and the extents are
        // taken last because they read the new outline.
        Block->GetImage().UseBorder = UseBorder;
        Block->GetImage().BorderEdge = BorderEdge;
        Block->RebuildOutline();
    }
    UpdateExtents();
}

void CPanelImage::SetAnchor(int anchor)
{
    Anchor = anchor;
    if (Block)
        Block->SetAnchorOffset(anchor);
}

std::unique_ptr<CPolygon> CPanelImage::GetOutline() const { return Block ? Block->GetOutline() : nullptr; }

// Returns a new polygon owned by the caller: the image's outline, or its extents as a rectangle,
// set where the location puts it. Null without a location or a block, or when the extents are
// empty too.
std::unique_ptr<CPolygon> CPanelImage::GetPlacedOutline(const tagImageLoc* loc) const
{
    if (!loc || !Block)
        return nullptr;
    std::unique_ptr<CPolygon> p = GetOutline();
    if (!p)
        p = RectPolygon(Extents);
    if (!p)
        return nullptr;
    // The anchor offset is in the image's own axes, so it has to come before the turn and the
    // mirroring.
    p->Offset(Block->GetOutlineOffset());
    p->Transform(CTransform(TPt<int>(loc->x, loc->y), loc->angle, loc->mirror, false));
    p->ResetExtents();
    return p;
}

TRct<int> CPanelImage::GetLocationExtents(int i) const
{
    const std::unique_ptr<CPolygon> p = GetLocationOutline(i);
    return p ? p->GetExtents() : TRct<int>(0, 0, 0, 0);
}

TRct<int> CPanelImage::GetPlacedExtents() const
{
    if (Layout.Locations.empty())
        return TRct<int>(0, 0, 0, 0);
    // Starts from the first copy's box; starting from a zero box would draw the panel origin into
    // the union.
    TRct<int> r = GetLocationExtents(0);
    for (int i = 1; i < static_cast<int>(Layout.Locations.size()); ++i)
        r.Union(GetLocationExtents(i));
    return r;
}

// Where copies overlap, the first in the list is the one found. The pointer leads into the
// layout's list.
const tagImageLoc* CPanelImage::HitLocation(const TPt<int>& p) const
{
    for (int i = 0; i < static_cast<int>(Layout.Locations.size()); ++i) {
        const std::unique_ptr<CPolygon> outline = GetLocationOutline(i);
        if (outline && outline->ContainsPoint(p, true))
            return Layout.GetLocation(i);
    }
    return nullptr;
}

const tagImageLoc* CPanelImage::HitManualLocation(const TPt<int>& p) const
{
    if (Layout.Type != LAYOUT_MANUAL)
        return nullptr;
    for (int i = 0; i < static_cast<int>(Layout.Locations.size()); ++i) {
        const std::unique_ptr<CPolygon> outline = GetLocationOutline(i);
        // The outlines tested are those of Locations, but the entry returned is the manual one of
        // the same index, so the two lists must be in the same order. A copy beyond the placed
        // ones gives null.
        if (outline && outline->ContainsPoint(p, true))
            return Layout.GetManualLocation(i);
    }
    return nullptr;
}

double CPanelImage::GetArea()
{
    // Comparing exactly is sound, as -1.0 is a mark that was assigned, and a computed area is
    // never that for extents in order.
    if (Area != -1.0)
        return Area;
    const std::unique_ptr<CPolygon> outline = UseBorder ? GetOutline() : nullptr;
    // The sign of the area depends on the direction of the outline, so it is dropped. The
    // rectangle is worked out in doubles because the product of two 32-bit sides can overflow.
    if (outline)
        Area = std::fabs(outline->SignedArea());
    else
        Area = (static_cast<double>(Extents.y2) - Extents.y1) * (static_cast<double>(Extents.x2) - Extents.x1);
    return Area;
}

void CopyPanelImageList(const std::vector<CPanelImage*>& source, std::vector<std::unique_ptr<CPanelImage>>& target)
{
    // Frees the images target held, so source must not point to any of them. Null entries are
    // skipped, which can shift the positions in the copy.
    target.clear();
    for (const CPanelImage* image : source) {
        if (!image)
            continue;
        target.push_back(std::make_unique<CPanelImage>());
        image->CopyTo(*target.back());
    }
}

// ---------------------------------------------------------------------------------------
// layout defaults

namespace {

constexpr const char* kAdvancedPanelSection = "Advanced Panel";

// The settings entries and their defaults in database units (inch values).
struct tagLayoutEntry {
    const char* entry;
    int32_t CImageLayout::*field;
    int32_t fallback;
};

// LoadDefaults and SaveDefaults both walk this table, so an entry added here is read and written
// alike. A field must be an int32_t; MarginEdge is a bool and is handled apart.
const tagLayoutEntry kLayoutEntries[] = {
    {"Image Layout", &CImageLayout::Type, LAYOUT_MANUAL},
    {"Minimum Spacing X", &CImageLayout::MinSpaceX, 1270000},
    {"Minimum Spacing Y", &CImageLayout::MinSpaceY, 1270000},
    {"Offset X", &CImageLayout::OffsetX, 635000},
    {"Offset Y", &CImageLayout::OffsetY, 635000},
    {"Horizontal Justification", &CImageLayout::HorzJustify, 0},
    {"Vertical Justification", &CImageLayout::VertJustify, 0},
    {"Number of Copies X", &CImageLayout::CopiesX, 1},
    {"Number of Copies Y", &CImageLayout::CopiesY, 1},
    {"Number of Manual Copies", &CImageLayout::ManualCopies, 1},
    {"Rotation", &CImageLayout::Rotation, 0},
    {"Minimum Spacing", &CImageLayout::MarginMinSpace, 1905000},
    {"Left Margin", &CImageLayout::LeftMargin, 1016000},
    {"Right Margin", &CImageLayout::RightMargin, 1016000},
    {"Top Margin", &CImageLayout::TopMargin, 1016000},
    {"Bottom Margin", &CImageLayout::BottomMargin, 1016000},
};

}  // namespace

// When the lists are freed, ManualCount is 0 while ManualCopies comes from the settings, so the
// next manual layout builds a new grid. The values are taken as read, without a range check here.
void CImageLayout::LoadDefaults(bool freeArrays)
{
    if (freeArrays)
        FreeLocations();
    const CSettingsFile& settings = AppSettings();
    for (const tagLayoutEntry& e : kLayoutEntries)
        this->*e.field = settings.GetInt(kAdvancedPanelSection, e.entry, e.fallback);
    MarginEdge = settings.GetInt(kAdvancedPanelSection, "Use Margins", 1) != 0;
}

// Stores the settings alone; the locations themselves are not kept as defaults.
void CImageLayout::SaveDefaults() const
{
    CSettingsFile& settings = AppSettings();
    for (const tagLayoutEntry& e : kLayoutEntries)
        settings.PutInt(kAdvancedPanelSection, e.entry, this->*e.field);
    settings.PutInt(kAdvancedPanelSection, "Use Margins", MarginEdge ? 1 : 0);
}
