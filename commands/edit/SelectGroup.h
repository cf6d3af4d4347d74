// The select group: the items whose slot carries the select bit, on any layers. Every change of
// membership goes through CLayer::SetItemFlag inside one undo frame named after the step, and the
// group is drawn in the select colour by a highlight procedure that every repaint repeats. The
// interactive picking (item, net, window) runs in the shell; what it collects and applies is here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/edit/RubberBands.h"
#include "model/Browse.h"

class CLayerTable;

// The highlight procedure of the group (data: the key SelectGroupHighlightData, or null for a
// direct call, which draws nothing while "Minimize Redraws" is on). Colour -2 is the select
// colour, -1 each item's own colours. Draws every group item of every shown layer, polling the
// user break every 1,000 items; nothing while selections are not shown.
void RedrawItemsInColour(void* data, int colour, int pass, int rop);
const void* SelectGroupHighlightData();
// Registers the procedure unless its slot still holds it (the table may have been cleared since),
// and shows selections.
void ShowSelectGroupHighlight();
int SelectGroupHighlightSlot();

// Sets (add) or clears the bit of each listed item in one undo frame with the caption, drawing
// each in the select colour or its own. A user break (polled every 200 items) stops the drawing
// only. An empty list records nothing.
void ApplyToSelectGroup(bool add, const CDbSelectedList& list, std::string_view caption);
// Toggles the bit of every item of the shown layers (and of the hidden ones when the user says
// Yes, or while a macro runs) in one frame "Select Group Invert". False when cancelled.
bool InvertSelectGroup(CLayerTable* design);
// Clears the bit on every layer, hidden ones too, in one frame "Select Group Clear".
void ClearSelectGroup(CLayerTable* design);
// The selected count from the slots of every layer.
void RecountSelectGroup(CLayerTable* design);
// Live items in the group (for the tests and the status line's check).
int CountSelectGroup(CLayerTable* design);

// A browser over the group's filter that considers only items not yet in the group (add) or only
// group items (remove).
CDbBrowse GroupBrowser(const CSelectFilter& filter, bool add);
// The filtered items of a net, or carrying exactly a user-data value, in the whole plane.
CDbSelectedList CollectGroupNet(const CSelectFilter& filter, bool add, uint64_t net);
CDbSelectedList CollectGroupUserData(const CSelectFilter& filter, bool add, std::string_view value);
// The filtered items inside (or, in Window +Xing mode, inside and crossing) the rectangle.
CDbSelectedList CollectGroupWindow(const CSelectFilter& filter, bool add, const TRct<int>& window);

// The two corners of a window pick. The second is taken on a press or a release at least the
// minimum time after the first (0 while a macro runs) and elsewhere than the first.
constexpr uint64_t kWindowMinTicks = 500;
class CSelectGroupWindow {
public:
    enum class Step { Ignored, FirstCorner, Window };
    // A press (or typed point) or a release at a point in database units, at a time in
    // milliseconds. After Step::Window, Rect() is the window and the state is back at the start.
    Step Click(const TPt<int>& point, uint64_t ticks, bool release, uint64_t minTicks);
    // Forgets the first corner (cancel); false when there was none.
    bool Cancel();
    bool HasFirstCorner() const { return m_clicks != 0; }
    const TRct<int>& Rect() const { return m_rect; }
    tagRUBBERBAND& Band() { return m_band; }

private:
    tagRUBBERBAND m_band;
    int m_clicks = 0;
    uint64_t m_firstTicks = 0;
    TRct<int> m_rect{0, 0, 0, 0};
};

// User-data mode: asks for values ("Select UserData", 255 characters, the last value offered)
// until Cancel, applying each to the group; all of one run are one undo step "Select Group
// UserData". Returns how many values were asked for and applied.
int SelectGroupUserData(const CSelectFilter& filter, bool add);
