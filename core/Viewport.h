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

#include <memory>
#include <string_view>
#include <vector>

// ---- The drawing port: what item, layer and flash drawing ask of a device context ---------------

// Raster operations of pens and brushes: the new pixel as a function of the pen (P) and the pixel
// already there (D), applied bit by bit; the numbers are the ones the program has always used.
enum DrawRop : int {
    RopBlack = 1,
    RopNotMergePen = 2,
    RopAndNotPen = 3,  // D & ~P
    RopNotCopyPen = 4,
    RopMaskPenNot = 5,
    RopNot = 6,
    RopXorPen = 7,  // P ^ D
    RopNotMaskPen = 8,
    RopAndPen = 9,  // P & D
    RopNotXorPen = 10,
    RopNop = 11,
    RopMergeNotPen = 12,
    RopCopyPen = 13,  // P
    RopMergePenNot = 14,
    RopOrPen = 15,  // P | D
    RopWhite = 16,
};
// The result of a raster operation on two colour values; codes outside 1-16 act as copy.
TRELIS_API COLORREF ApplyRop(int rop, COLORREF pen, COLORREF dest);

// Brush styles and hatch patterns (the hatch is read only for a hatched brush).
enum DrawBrushStyle : int { BrushSolid = 0, BrushHollow = 1, BrushHatched = 2 };
enum DrawHatch : int {
    HatchHorizontal = 0,
    HatchVertical = 1,
    HatchForwardDiagonal = 2,
    HatchBackwardDiagonal = 3,
    HatchCross = 4,
    HatchDiagonalCross = 5,
};

struct DrawPen {
    COLORREF color = 0;
    int width = 1;  // pixels; 0 and 1 draw a one-pixel line
    bool roundEnds = false;  // a wide geometric pen with round ends (printing)
    bool operator==(const DrawPen& o) const { return color == o.color && width == o.width && roundEnds == o.roundEnds; }
};

struct DrawBrush {
    COLORREF color = 0;
    int style = BrushSolid;
    int hatch = HatchCross;
    bool IsHollow() const { return style == BrushHollow; }
    bool operator==(const DrawBrush& o) const { return color == o.color && style == o.style && hatch == o.hatch; }
};

// How a surface is copied onto a target.
enum class BlitMode {
    Copy,  // the source replaces the target
    And,  // target & source (cuts a shape out)
    Or,  // target | source (paints a shape)
    AndNot,  // target & ~source
    Transparent,  // the source replaces the target except where it holds the transparent colour
};

// Text placement: the point is the text's top-left corner unless centred.
enum DrawTextAlign : unsigned { TextLeft = 0, TextCenter = 1, TextNoClip = 2 };

// A device context: pen, brush, raster operation, text colours and clip rectangle, the primitives
// in pixels (y grows downwards; a line leaves out its last pixel, a rectangle or ellipse covers its
// left and top edges but not its right and bottom ones), and memory surfaces that are drawn into
// and then copied onto the target. Back ends: the recording one of the view (tests) and the
// toolkit's painter (the window, bitmaps, printing).
class TRELIS_API CDrawPort {
public:
    virtual ~CDrawPort();

    virtual void SetPen(const DrawPen& pen) = 0;
    virtual void SetBrush(const DrawBrush& brush) = 0;
    // Returns the operation that was in force.
    virtual int SetRop(int rop) = 0;
    virtual void SetTextColor(COLORREF color) = 0;
    virtual void SetBackColor(COLORREF color) = 0;
    // Transparent text leaves the pixels behind the letters as they are.
    virtual void SetTransparentText(bool on) = 0;
    // Drawing is limited to the rectangle; null lifts the limit.
    virtual void SetClip(const CRect* clip) = 0;

    virtual DrawPen GetPen() const = 0;
    virtual DrawBrush GetBrush() const = 0;
    virtual int GetRop() const = 0;
    virtual COLORREF GetTextColor() const = 0;
    virtual COLORREF GetBackColor() const = 0;
    virtual bool GetTransparentText() const = 0;

    // Lines and outlines take the pen; closed shapes are filled with the brush.
    virtual void Line(CPoint from, CPoint to) = 0;
    virtual void Polyline(const CPoint* points, int count) = 0;
    virtual void Polygon(const CPoint* points, int count) = 0;
    virtual void Rectangle(const CRect& r) = 0;
    virtual void Ellipse(const CRect& r) = 0;
    // One pixel in the colour, whatever the raster operation.
    virtual void SetPixel(CPoint p, COLORREF color) = 0;
    virtual void Text(CPoint at, std::string_view text, unsigned align) = 0;
    // The width and height in pixels of one line of text as Text draws it; back ends without fonts
    // estimate it (8 pixels a character, 15 high).
    virtual CPoint TextSize(std::string_view text) const;

    // Size of the drawing area in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // True only when no clip is set and every pixel is known to hold the colour (as this port stores
    // it): drawing here then gives the pixels a fresh surface filled with that colour would get.
    virtual bool IsPlain(COLORREF) const { return false; }

    // A memory surface of the given size that can be drawn into like this port and then copied
    // onto it; monochrome surfaces hold black and white only. Null when it cannot be made.
    virtual std::unique_ptr<CDrawPort> CreateSurface(int width, int height, bool monochrome) = 0;
    // Copies the source rectangle that starts at sourceOrigin onto the target rectangle (same size).
    // A monochrome source gives the target's back colour for white and its text colour for black.
    // False when the source is no surface of this back end.
    virtual bool Blit(const CRect& target, CDrawPort& source, CPoint sourceOrigin, BlitMode mode,
                      COLORREF transparent = 0) = 0;
    // A filled shape with holes, as a monochrome surface of the box's size would give it: the
    // outline and then each hole drawn onto the surface as Polygon draws them with a solid brush and
    // a one-pixel pen (outline black, holes white; points relative to the box's top-left corner),
    // then the black pixels painted onto the box in the colour, replacing what is there or, with
    // orOnto, OR-ed onto it. Pen, brush, raster operation and text colours are left as they were.
    // False (nothing drawn) when the surface cannot be made.
    virtual bool FillWithHoles(const CRect& box, const std::vector<CPoint>& outline,
                               const std::vector<std::vector<CPoint>>& holes, COLORREF colour, bool orOnto);
    // A stroke of a round pen with its ends and half width at fractions of a pixel, filled with the
    // brush and no outline: the pixel (x, y) stands for the point (x, y) and is covered when that
    // point lies inside (on an edge, inside on the left and top, outside on the right and bottom;
    // core/StrokePixels.h). Without round ends the stroke ends square at both points; from == to is
    // a disc. False (nothing drawn) when the back end draws at whole pixels only.
    virtual bool FillStroke(TPt<double> /*from*/, TPt<double> /*to*/, double /*halfWidth*/, bool /*roundEnds*/)
    {
        return false;
    }
    // A filled polygon with holes, its corners at fractions of a pixel, filled with the brush and
    // no outline by the same rule: a pixel is covered when its point lies inside the outline
    // (odd-even) and inside none of the holes (core/PolygonPixels.h). False (nothing drawn) when
    // the back end draws at whole pixels only.
    virtual bool FillPolygonExact(const std::vector<TPt<double>>& /*outline*/,
                                  const std::vector<std::vector<TPt<double>>>& /*holes*/)
    {
        return false;
    }
};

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
