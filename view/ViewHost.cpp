/*
 * Stands in for a windowing system by mapping window ids to drawing ports from a factory, handing
 * those ports to a paint callback, and remembering scroll bars, pointer moves and focus. The id 0
 * means no window.
 */
#include "view/ViewHost.h"

ViewWindowId CHeadlessViewHost::AddWindow(int width, int height)
{
    // Without a factory, or when it returns null, the result is 0 and no id is used up.
    std::unique_ptr<CDrawPort> port = m_factory ? m_factory(width, height) : nullptr;
    if (!port)
        return 0;
    const ViewWindowId id = m_next++;
    m_windows[id] = std::move(port);
    return id;
}

void CHeadlessViewHost::RemoveWindow(ViewWindowId window)
{
    m_windows.erase(window);
    m_bars.erase({window, 0});
    m_bars.erase({window, 1});
    if (m_focus == window)
        m_focus = 0;
}

CDrawPort* CHeadlessViewHost::WindowPort(ViewWindowId window)
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.get();
}

CRect CHeadlessViewHost::ClientRect(ViewWindowId window)
{
    const CDrawPort* p = WindowPort(window);
    return p ? CRect(0, 0, p->Width(), p->Height()) : CRect();
}

void CHeadlessViewHost::Repaint(ViewWindowId window, const CRect* area)
{
    // Counts requests, even for an unknown window or without a paint callback.
    ++repaints;
    if (CDrawPort* p = WindowPort(window); p && m_paint)
        m_paint(window, *p, area);
}

bool CHeadlessViewHost::WarpPointer(ViewWindowId window, CPoint p)
{
    // A refused move leaves the count and the last position untouched.
    if (!m_warpAllowed || !WindowPort(window))
        return false;
    ++warps;
    lastWarp = p;
    return true;
}

void CHeadlessViewHost::SetScrollBar(ViewWindowId window, int which, const tagSCROLLBARSTATE& state)
{
    if (WindowPort(window))
        m_bars[{window, which}] = state;
}

tagSCROLLBARSTATE CHeadlessViewHost::ScrollBar(ViewWindowId window, int which) const
{
    auto it = m_bars.find({window, which});
    // A bar never set reads as the default state.
    return it == m_bars.end() ? tagSCROLLBARSTATE() : it->second;
}
