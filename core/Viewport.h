#pragma once
// The drawing target handed to every draw operation: world-to-screen mapping, units per
// inch and per pixel, visible rectangle, drawing port, indexed colours, the current
// transform with a stack of saved ones, and the top display layer.
// Screen y grows downwards: the visible rectangle's minimum corner is the window's
// bottom-left pixel. Mapping results are truncated toward zero.
#include "core/CoreBase.h"
#include "core/ScreenTypes.h"
#include "core/TLine.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "core/Transform.h"

class CDrawPort;  // the device-context port of the view subsystem

class TRELIS_API CViewport : public CoreBase {
public:
    static constexpr int INDEXED_COLORS = 34;
    static constexpr int TRANSFORM_STACK = 100;

    CViewport();
    CViewport(const CViewport&) = default;
    CViewport& operator=(const CViewport&) = default;
    ~CViewport() override;
    const char* GetClassName() const override;
    std::size_t SizeOf() const override;

    // Set-up by the view.
    void SetUnitsPerInch(const TPt<int>& upi) { m_unitsPerInch = upi; }
    void SetViewCenter(const TPt<int>& c) { m_viewCenter = c; }
    void SetWindowSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    void SetDataExtents(const TRct<int>& r) { m_dataExtents = r; }
    // A units-per-pixel value that is not positive (or not a number) is refused.
    bool SetUnitsPerPixel(double upp);
    void SetVisibleRect(const TRct<int>& r) { m_visible = r; }
    void SetListValid(bool valid) { m_listValid = valid ? 1 : 0; }
    void SetViewportDC(CDrawPort* dc) { m_dc = dc; }
    // Index taken modulo 34; a negative index is refused.
    bool SetIndexedColor(int i, COLORREF c);
    void SetTopDisplayLayer(int n) { m_topDisplayLayer = n; }

    // World to screen.
    CPoint Screen(const TPt<int>& p) const { return Screen(p.x, p.y); }
    CPoint Screen(int x, int y) const { return CPoint(ScreenX(x), ScreenY(y)); }
    int ScreenX(int x) const;
    int ScreenY(int y) const;
    int Screen(int length) const;
    CRect Screen(const TPt<int>& a, const TPt<int>& b) const;
    CRect Screen(int x1, int y1, int x2, int y2) const;
    CRect Screen(const TRct<int>& r) const;
    // Left and top from the second point, right and bottom from the first.
    CRect Screen(const TLine<int>& l) const;

    // Screen to world.
    TPt<int> World(const CPoint& p) const { return World(p.x, p.y); }
    TPt<int> World(int px, int py) const { return TPt<int>(WorldX(px), WorldY(py)); }
    int WorldX(int px) const;
    int WorldY(int py) const;
    int World(int length) const;
    // Mapped left/bottom and right/top corners, put in order unless the result is the
    // empty value.
    TRct<int> World(const CRect& r) const;

    const TPt<int>& GetUnitsPerInch() const { return m_unitsPerInch; }
    double GetUnitsPerPixel() const { return m_unitsPerPixel; }
    const TPt<int>& GetViewCenter() const { return m_viewCenter; }
    void GetWindowSize(int& width, int& height) const
    {
        width = m_width;
        height = m_height;
    }
    int GetWindowWidth() const { return m_width; }
    int GetWindowHeight() const { return m_height; }
    const TRct<int>& GetDataExtents() const { return m_dataExtents; }
    const TRct<int>& GetVisibleRect() const { return m_visible; }
    CDrawPort* GetViewportDC() const { return m_dc; }
    int GetTopDisplayLayer() const { return m_topDisplayLayer; }
    // Bit 0 of the current transform's mirror flags.
    bool IsMirrored() const { return (m_transform.GetFlags() & 1) != 0; }
    bool ListIsValid() const { return m_listValid != 0; }
    // The colour at i modulo 34; a negative index is reported and gives colour 0's value.
    COLORREF GetIndexedColor(int i) const;

    const CTransform& GetTransform() const { return m_transform; }
    void SetTransform(const CTransform& t) { m_transform = t; }
    int GetStackDepth() const { return m_stackDepth; }
    int GetAddedTransforms() const { return m_addedTransforms; }
    // Saves the current transform. Refused (reported) when the stack is full.
    bool PushTransform();
    // Restores the last saved transform. Refused (reported) when nothing is saved.
    bool PopTransform();
    // The current transform becomes "t, then the current transform".
    void AddTransform(const CTransform& t);

private:
    TPt<int> m_unitsPerInch;
    TPt<int> m_viewCenter;
    int m_width = 0;
    int m_height = 0;
    TRct<int> m_dataExtents;
    double m_unitsPerPixel = 1.0;
    TRct<int> m_visible;
    int m_topDisplayLayer = 0;
    unsigned char m_listValid = 0;
    CDrawPort* m_dc = nullptr;
    COLORREF m_colors[INDEXED_COLORS] = {};
    CTransform m_transform;
    CTransform m_stack[TRANSFORM_STACK];
    int m_stackDepth = 0;
    int m_addedTransforms = 0;
};
