/*
 * Scales the design's extents and the view window together into a button-sized picture and paints
 * them as two outlines. DrawOverviewBar takes the current layer table and view window,
 * OverviewDesignRect reduces the layers to one rectangle, and OverviewFrames turns both rectangles
 * into pixel outlines without touching a port. Beside this stands a process-wide listener list,
 * through which other code is called back by NotifyOverviewListeners. Nothing here locks that
 * list, so calls on it belong on one thread.
 */
#include "view/OverviewBar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "appsvc/Env.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "view/ViewWindow.h"

namespace {

constexpr COLORREF kOverviewRed = MakeRGB(255, 0, 0);

// Ids count up from 1 and a removal does not free one for reuse, so an old id cannot hit a newer
// listener.
struct OverviewListeners {
    int next = 1;
    std::vector<std::pair<int, std::function<void()>>> list;
};

OverviewListeners& Listeners()
{
    // Wiring of the bar's window, set up once it exists; nothing of a session.
    static OverviewListeners listeners;
    return listeners;
}

// Moved to the frame's lower-left corner, scaled, flipped so that up is up, cut to whole pixels
// (a hair above, so that 15 pixels computed as 14.999... stay 15) and normalised.
CRect ScaleIntoBar(const TRct<int>& r, const TRct<int>& frame, double scale, double frameHeight)
{
    // The clamp comes before the cast because converting a double outside int's range is undefined
    // in C++. With the hair added, 14.99999999 floors to 15 while 14.9 still floors to 14.
    auto pixel = [](double v) { return static_cast<int>(std::floor(std::clamp(v, -1e9, 1e9) + 1e-7)); };
    const int x1 = pixel((static_cast<double>(r.x1) - frame.x1) * scale);
    const int x2 = pixel((static_cast<double>(r.x2) - frame.x1) * scale);
    // Screen y grows downwards, so the lower design edge gives the larger pixel: in a frame from 0
    // to 500 scaled to 25 pixels, y1 = 0 becomes 25 and y2 = 500 becomes 0. The min and max below
    // put them back in order.
    const int y1 = pixel(frameHeight - (static_cast<double>(r.y1) - frame.y1) * scale);
    const int y2 = pixel(frameHeight - (static_cast<double>(r.y2) - frame.y1) * scale);
    return CRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// Both branches move the centre by the same 6 and 5 pixels; the sliver's also adds 2 pixels on
// each side, so a rectangle 0 wide and 30 high comes out 4 wide and 34 high.
OverviewFrame OverviewOutline(const CRect& r, int dx, int dy, COLORREF colour)
{
    // A sliver of two pixels or less gets a wider frame so that it stays visible.
    if (r.Width() <= 2)
        return {CRect(r.left + dx + 4, r.top + dy + 3, r.right + dx + 8, r.bottom + dy + 7), colour};
    return {CRect(r.left + dx + 6, r.top + dy + 5, r.right + dx + 6, r.bottom + dy + 5), colour};
}

void Unite(TRct<int>& into, const TRct<int>& r)
{
    // An empty rectangle must not take part in the min and max below, where its corner values
    // would distort the union.
    if (r.IsEmpty())
        return;
    if (into.IsEmpty()) {
        into = r;
        return;
    }
    into.x1 = std::min(into.x1, r.x1);
    into.y1 = std::min(into.y1, r.y1);
    into.x2 = std::max(into.x2, r.x2);
    into.y2 = std::max(into.y2, r.y2);
}

}  // namespace

TRct<int> OverviewDesignRect(const CLayerTable& table)
{
    TRct<int> design = TRct<int>::Empty();
    bool workSeen = false;
    for (int n = 0; n < table.GetCount(); ++n) {
        const CLayer* layer = table.GetLayer(n);
        if (!layer)
            continue;
        // Tracks whether the loop met the work layer; when the table's numbered layers do not
        // contain it, it is added after the loop.
        workSeen = workSeen || layer == table.GetWorkLayer();
        if (layer->GetStore())
            Unite(design, layer->extents);
    }
    if (const CLayer* work = table.GetWorkLayer(); work && !workSeen && work->GetStore())
        Unite(design, work->extents);
    return design;
}

std::vector<OverviewFrame> OverviewFrames(const CRect& button, const TRct<int>& design, const TRct<int>& viewWindow)
{
    const TRct<int> view = NormalizedRect(viewWindow);
    TRct<int> frame = TRct<int>::Empty();
    Unite(frame, design);
    Unite(frame, view);
    if (frame.IsEmpty())
        return {};
    // A button of 112 by 62 leaves 50 pixels here; a frame of 1000 by 500 then gets the scale 0.05
    // and covers 50 by 25 pixels.
    const int available = std::min(button.Width() - 12, button.Height() - 12);
    const double frameWidth = static_cast<double>(frame.x2) - frame.x1;
    const double frameHeight = static_cast<double>(frame.y2) - frame.y1;
    const double longer = std::max(frameWidth, frameHeight);
    if (available <= 0 || longer <= 0)
        return {};
    const double scale = available / longer;
    const double scaledHeight = frameHeight * scale;
    const bool haveDesign = !design.IsEmpty();
    const CRect d = ScaleIntoBar(haveDesign ? design : view, frame, scale, scaledHeight);
    const CRect v = ScaleIntoBar(view, frame, scale, scaledHeight);
    // The design's centre goes to the button's centre.
    const int dx = (button.left + button.right) / 2 - (d.left + d.right) / 2;
    const int dy = (button.top + button.bottom) / 2 - (d.top + d.bottom) / 2;
    std::vector<OverviewFrame> frames;
    if (haveDesign)
        frames.push_back(OverviewOutline(d, dx, dy, MakeRGB(0, 0, 0)));
    frames.push_back(OverviewOutline(v, dx, dy, kOverviewRed));
    return frames;
}

void DrawOverviewBar(CDrawPort& port, const CRect& button, COLORREF face)
{
    const DrawPen oldPen = port.GetPen();
    const DrawBrush oldBrush = port.GetBrush();
    const int oldRop = port.SetRop(RopCopyPen);
    port.SetPen({face, 1});
    port.SetBrush({face, BrushSolid});
    port.Rectangle(button);
    const CLayerTable* table = GetLayerTable();
    if (GetDesignEnv().DesignLoaded != 0 && CurrentViewWindow() && table) {
        // Hollow, or the second rectangle would paint over the first and over the face.
        port.SetBrush({0, BrushHollow});
        for (const OverviewFrame& f : OverviewFrames(button, OverviewDesignRect(*table), ViewWindow())) {
            port.SetPen({f.colour, 1});
            port.Rectangle(f.rect);
        }
    }
    port.SetPen(oldPen);
    port.SetBrush(oldBrush);
    port.SetRop(oldRop);
}

int AddOverviewListener(std::function<void()> listener)
{
    OverviewListeners& l = Listeners();
    l.list.emplace_back(l.next, std::move(listener));
    return l.next++;
}

void RemoveOverviewListener(int id)
{
    auto& list = Listeners().list;
    // An id that is not in the list removes nothing.
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.first == id; }), list.end());
}

void NotifyOverviewListeners()
{
    // A copy: a listener may remove itself.
    const auto list = Listeners().list;
    for (const auto& e : list)
        if (e.second)
            e.second();
}
