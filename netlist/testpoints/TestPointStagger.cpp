/*
 * Spreads test points that sit too close together by sliding them inside their copper pads.
 * StaggerTestPoints collects the flashes of a test layer, pairs them with pads and works out how
 * far each may slide in four directions. It hands lines of points sharing an x, then lines sharing
 * a y, to StaggerLine, which uses up those rooms in alternating directions, and then stores the
 * new positions in one undo frame. CStaggerDlg edits the side settings these steps read, with Load
 * and Save copying between settings and dialog fields. StartStagger runs the whole of the current
 * test layer.
 */
#include "netlist/testpoints/TestPointStagger.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <cstdlib>
#include <memory>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "platform/UiPort.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "netlist/testpoints/TestPointDialogs.h"

namespace {

struct StaggerPad {
    int x = 0, y = 0, width = 0, height = 0;
    std::int32_t net = 0;  // -2 once matched
};

struct StaggerPoint {
    int x = 0, y = 0;
    std::int32_t net = 0;
    CDbItem* item = nullptr;
};

int StgDistance(const StaggerMove& a, const StaggerMove& b)
{
    return static_cast<int>(std::lround(std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y)));
}

enum StgDirection { kStgLeft, kStgRight, kStgDown, kStgUp };

// Slides the point by its whole room in one direction and sets that room to 0, so a repeat does
// nothing. The zero also tells StaggerTestPoints that the point has a new position to store. The
// opposite room is not enlarged.
void StgMove(StaggerMove& m, StgDirection d)
{
    switch (d) {
    case kStgLeft:
        m.x -= m.left;
        m.left = 0;
        break;
    case kStgRight:
        m.x += m.right;
        m.right = 0;
        break;
    case kStgDown:
        m.y -= m.down;
        m.down = 0;
        break;
    case kStgUp:
        m.y += m.up;
        m.up = 0;
        break;
    }
}

StgDirection StgOpposite(StgDirection d)
{
    return d == kStgLeft ? kStgRight : d == kStgRight ? kStgLeft : d == kStgUp ? kStgDown : kStgUp;
}

// The leading decimal number of a text; -1 when there is none.
long StgLeadingNumber(const char* text)
{
    if (!text || *text < '0' || *text > '9')
        return -1;
    long v = 0;
    // The bound keeps the result at 999999999 or below, which fits a 32-bit long. "123:4" gives
    // 123.
    while (*text >= '0' && *text <= '9' && v < 100000000)
        v = v * 10 + (*text++ - '0');
    return v;
}

bool StgTouches(const TRct<int>& window, const TRct<int>& r)
{
    // Shared edges count as touching, so an item that just meets the window is included.
    return !(r.x2 < window.x1 || r.x1 > window.x2 || r.y2 < window.y1 || r.y1 > window.y2);
}

}  // namespace

// Walks the neighbouring pairs of one line, which must be sorted along it, and tries stronger
// moves until the pair is more than spacing apart: the second point sideways, the first to the
// other side, then both apart along the line. A pair that never gets that far keeps the moves
// made. Fewer than two points leave the loop idle.
void StaggerLine(std::vector<StaggerMove>& moves, std::size_t first, std::size_t count, bool column, int spacing,
                 std::uint32_t flags)
{
    // 0 means no direction yet; 1 means the last second point was sent left or up, 2 right or
    // down.
    int state = 0;
    const StgDirection one = column ? kStgLeft : kStgUp;
    const StgDirection other = column ? kStgRight : kStgDown;
    for (std::size_t i = first; i + 1 < first + count; ++i) {
        StaggerMove& f = moves[i];
        StaggerMove& s = moves[i + 1];
        const int distance = StgDistance(f, s);
        // A gap beyond twice the spacing ends the zigzag, while a gap between the two limits needs
        // no move but keeps the direction. With a spacing of 100, 250 resets the state and 150
        // does not.
        if (distance > 2 * spacing) {
            state = 0;
            continue;
        }
        if (distance > spacing)
            continue;
        StgDirection moved;
        // Directions alternate from pair to pair. A point sent left as the second of one pair is
        // the first of the next, where the new second goes right and this one is sent left again;
        // its left room is 0 by then, so it stays put.
        if (state == 2) {
            moved = one;
            state = 1;
        } else if (state == 1) {
            moved = other;
            state = 2;
        } else {
            moved = (flags & kTestSideStaggerLU) ? one : other;
            state = moved == one ? 1 : 2;
        }
        StgMove(s, moved);
        // With this option the first point keeps its place when moving the second is enough.
        if ((flags & kTestSideUseMiddle) && StgDistance(f, s) > spacing)
            continue;
        StgMove(f, StgOpposite(moved));
        if (StgDistance(f, s) > spacing)
            continue;
        // The line is sorted by rising y or x, so up or right leads the second point away from the
        // first.
        StgMove(s, column ? kStgUp : kStgRight);
        if (StgDistance(f, s) > spacing)
            continue;
        // The step above leaves an up or right room of 0 on a point that was the second of the
        // previous pair. Sending it back would bring it towards that neighbour again.
        if (column ? f.up != 0 : f.right != 0)
            StgMove(f, column ? kStgDown : kStgLeft);
    }
}

// Returns the number of flashes updated, or 0 when the layer is not the test layer of a side or no
// flash touches the window. A null window means the whole layer.
int StaggerTestPoints(CLayerTable& table, int layerNumber, const TRct<int>* window)
{
    tagTESTPOINTSETTINGS& settings = CurrentTestPointSettings();
    TestSideSettings* side = nullptr;
    for (TestSideSettings* s : {&settings.Top, &settings.Bottom})
        if (layerNumber >= 0 && s->GetTargetLayer() == layerNumber) {
            side = s;
            break;
        }
    if (!side || !table.IsValidLayer(layerNumber, false))
        return 0;
    // Clears the prompt on each way out, but only for a run without a window.
    struct PromptEnd {
        bool clear;
        ~PromptEnd()
        {
            if (clear)
                SetPrompt(nullptr, nullptr);
        }
    } promptEnd{window == nullptr};
    SetPrompt("Stagger", "working...");
    // Pads and test points by their aperture's size.
    struct TrueSize {
        // Members are initialised before the constructor body runs, so this holds the mode from
        // before the switch, and the destructor can restore it on return.
        bool before = GetTrueSizeExtents();
        TrueSize() { SetTrueSizeExtents(true); }
        ~TrueSize() { SetTrueSizeExtents(before); }
    } trueSize;
    CLayer* testLayer = table.GetLayer(layerNumber);
    TRct<int> area = window ? *window : testLayer->GetExtents(false);
    area.Normalize();

    std::vector<CDbItem*> flashes;
    for (std::int64_t i = 0, n = testLayer->GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = testLayer->GetSlot(i);
        if (slot && slot->item && !slot->IsDeleted() && slot->item->GetType() == ITEM_FLASH &&
            StgTouches(area, slot->item->GetExtents()))
            flashes.push_back(slot->item);
    }
    if (flashes.empty())
        return 0;

    // Matching: each test point with the pad it names.
    SetPrompt("Stagger", "matching");
    CLayer* copper = side == &settings.Top ? table.GetTopLayer() : table.GetBottomLayer();
    std::vector<StaggerPad> pads;
    std::vector<StaggerPoint> points;
    for (CDbItem* flash : flashes) {
        const STRID ud = flash->GetUserData();
        // The flash's text starts with the index of its pad in the copper layer. Text without a
        // leading digit gives -1 and so no pad.
        const long index = StgLeadingNumber(ud ? StringPtr(ud) : nullptr);
        const CDbItem* pad = copper && index >= 0 && index <= INT32_MAX ? copper->GetItem(static_cast<int>(index)) : nullptr;
        if (pad && pad->GetType() == ITEM_FLASH) {
            const TRct<int> r = pad->GetExtents();
            // One side within MaxFlash is enough, so a long narrow pad still takes part.
            if (r.Width() <= side->MaxFlash || r.Height() <= side->MaxFlash) {
                const TPt<int> c = pad->GetLocation();
                pads.push_back(StaggerPad{c.x, c.y, r.Width(), r.Height(), static_cast<std::int32_t>(pad->GetNet())});
            }
        }
        const TPt<int> at = flash->GetLocation();
        // The point is listed even when its pad is not. It gets an entry in moves only if a listed
        // pad of its net lies under it.
        points.push_back(StaggerPoint{at.x, at.y, static_cast<std::int32_t>(flash->GetNet()), flash});
    }
    auto byNet = [](const auto& a, const auto& b) { return a.net > b.net; };
    // Stable sorting keeps the flash order within a net, so where pads overlap the earlier flash
    // claims one first.
    std::stable_sort(pads.begin(), pads.end(), byNet);
    std::stable_sort(points.begin(), points.end(), byNet);
    const int e = side->EdgeSpacing;
    std::vector<StaggerMove> moves;
    for (const StaggerPoint& p : points) {
        for (StaggerPad& pad : pads) {
            if (pad.net != p.net)
                continue;
            const long long x1 = static_cast<long long>(pad.x) - pad.width / 2, x2 = static_cast<long long>(pad.x) + pad.width / 2;
            const long long y1 = static_cast<long long>(pad.y) - pad.height / 2, y2 = static_cast<long long>(pad.y) + pad.height / 2;
            if (p.x < x1 || p.x > x2 || p.y < y1 || p.y > y2)
                continue;
            StaggerMove m;
            m.x = p.x;
            m.y = p.y;
            m.net = p.net;
            m.item = p.item;
            // Room is the distance to the pad's edge less EdgeSpacing. A pad centred at 1000 and
            // 400 wide spans 800 to 1200; a point at 1000 with e = 50 has 150 either way, and a
            // move left puts it at 850. A point closer to the edge than e gets a negative room,
            // which moves it inwards to that distance.
            m.left = static_cast<int>(p.x - e - x1);
            m.right = static_cast<int>(x2 - p.x - e);
            m.down = static_cast<int>(p.y - e - y1);
            m.up = static_cast<int>(y2 - p.y - e);
            moves.push_back(m);
            pad.net = -2;
            break;
        }
    }

    // Columns, then rows.
    const int d = side->ProbeSpacing;
    const std::uint32_t flags = side->Options;
    // The row pass sorts again from the positions the column pass left, and rooms used up there
    // stay 0.
    for (const bool column : {true, false}) {
        std::stable_sort(moves.begin(), moves.end(), [column](const StaggerMove& a, const StaggerMove& b) {
            if (column)
                return a.x != b.x ? a.x < b.x : a.y < b.y;
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        for (std::size_t i = 0; i < moves.size();) {
            std::size_t j = i + 1;
            // Only exactly equal coordinates form a line. Its end is found before StaggerLine
            // changes them.
            while (j < moves.size() && (column ? moves[j].x == moves[i].x : moves[j].y == moves[i].y))
                ++j;
            StaggerLine(moves, i, j - i, column, d, flags);
            i = j;
        }
    }

    // Apply: the points that used a room get their new centre.
    int moved = 0;
    UndoRecorder().BeginUndoFrame();
    const bool undo = testLayer->IsUndoable();
    for (const StaggerMove& m : moves) {
        if (m.left != 0 && m.right != 0 && m.up != 0 && m.down != 0)
            continue;
        // The new position is set on a clone, so that UpdateItem receives both the stored item and
        // its changed state. The clone stays owned by this loop.
        std::unique_ptr<CDbItem> copy(m.item->Clone());
        copy->SetLocation(TPt<int>(m.x, m.y));
        if (testLayer->UpdateItem(m.item, copy.get(), undo, false, true))
            ++moved;
    }
    UndoRecorder().EndUndoFrame("Test Points Stagger");
    return moved;
}

// ---- Dialog ------------------------------------------------------------------------------------

namespace {

TestSideSettings& StgSide(bool bottom)
{
    tagTESTPOINTSETTINGS& s = CurrentTestPointSettings();
    return bottom ? s.Bottom : s.Top;
}

// Text that is not a finite number, or is 1000000 or more in size, counts as 0. For the largest
// flash size Save takes that as no limit.
int StgLength(const std::string& text)
{
    double v = 0;
    return ParseNumber(text, v) && std::isfinite(v) && std::fabs(v) < 1e6 ? UserToDbUnits(v, GetDesignEnv().ViewMetric != 0)
                                                                           : 0;
}

}  // namespace

CStaggerDlg::CStaggerDlg(const CLayerTable& table) : m_table(table)
{
    // Set before Load, which reads the side it names.
    bottom = CurrentTestSideIsBottom(CurrentTestPointSettings());
    Load();
}

bool CStaggerDlg::Open()
{
    if (CurrentTestPointSettings().Present)
        return true;
    ShowMessage(MsgOk | MsgIconError, "Error", kNoTestPoints);
    return false;
}

void CStaggerDlg::Load()
{
    const TestSideSettings& side = StgSide(bottom);
    const int n = side.GetTargetLayer();
    if (m_table.IsValidLayer(n, false)) {
        const char* name = m_table.GetLayer(n)->GetName();
        // Layers are shown counted from 1, so index 0 reads "L1:".
        layerText = "L" + std::to_string(n + 1) + ":" + (name ? name : "");
    } else {
        layerText = "Undefined";
    }
    probeSpacing = FormatCoord(side.ProbeSpacing);
    edgeSpacing = FormatCoord(side.EdgeSpacing);
    // INT32_MAX stands for no limit and is shown as 0; Save turns 0 back into it.
    maxFlashSize = FormatCoord(side.MaxFlash == INT32_MAX ? 0 : side.MaxFlash);
    useMiddle = (side.Options & kTestSideUseMiddle) != 0;
    window = (side.Options & kTestSideWindow) != 0;
    leftUp = (side.Options & kTestSideStaggerRD) == 0;
}

void CStaggerDlg::Save()
{
    TestSideSettings& side = StgSide(bottom);
    side.ProbeSpacing = StgLength(probeSpacing);
    side.EdgeSpacing = StgLength(edgeSpacing);
    const int maxFlash = StgLength(maxFlashSize);
    side.MaxFlash = maxFlash == 0 ? INT32_MAX : maxFlash;
    std::uint32_t& o = side.Options;
    o = useMiddle ? (o | kTestSideUseMiddle) : (o & ~kTestSideUseMiddle);
    o = window ? (o | kTestSideWindow) : (o & ~kTestSideWindow);
    // Exactly one of the two flags ends up set. StaggerLine tests the first and Load the second,
    // so they have to change together.
    o &= ~(kTestSideStaggerLU | kTestSideStaggerRD);
    o |= leftUp ? kTestSideStaggerLU : kTestSideStaggerRD;
}

void CStaggerDlg::SelectSide(bool bottomSide)
{
    // Save has to run while bottom still names the old side, or the edits would land in the other
    // side's settings. Load then overwrites the fields.
    Save();
    bottom = bottomSide;
    SetCurrentTestSide(CurrentTestPointSettings(), bottom);
    Load();
}

void CStaggerDlg::Ok() { Save(); }

// A result of -1 means the current layer is not the test layer of either side, which callers can
// tell apart from 0, where no flash was updated.
int StartStagger(CLayerTable& table)
{
    tagTESTPOINTSETTINGS& s = CurrentTestPointSettings();
    const int n = s.Layer;
    if (n < 0 || (n != s.Top.GetTargetLayer() && n != s.Bottom.GetTargetLayer()))
        return -1;
    return StaggerTestPoints(table, n);
}
