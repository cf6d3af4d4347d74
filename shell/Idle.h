// The idle pass of the program's window: what runs whenever its message queue has emptied. Steps,
// in order: outside a nested loop (a modal wait of an interactive command or a macro) the bars
// that follow the design are brought up to date and, while no interactive command holds the view
// input, the layer table starts its worker for layers whose extents are out of date; while a
// command holds the input the drawing window gets a mouse move at the cursor, so the cross-hair
// and rubber band follow; a floating select-filter pane goes unless a command that goes on after
// its step runs; a modified mark without a design is cleared.
#pragma once

// What the window does for the idle pass.
class IIdleWindow {
public:
    virtual ~IIdleWindow() = default;
    // The layer bar (and every other bar that follows the design).
    virtual void RefreshBars() = 0;
    // One mouse move at the cursor to the drawing window when it has the focus.
    virtual void SendCursorMove() = 0;
    virtual bool SelectFilterFloats() const = 0;
    virtual void HideSelectFilter() = 0;
};

void RunIdlePass(IIdleWindow& window);
