#pragma once
// Custom-aperture geometry: a chain of primitives in database units about the aperture origin.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/TRct.h"

struct tagAPMACRO;
class CZandroPolyList;

enum ADPrimType : int {
    ADP_CIRCLE = 20,
    ADP_LINE = 30,
    ADP_POLYGON = 40,
    ADP_ARC = 50,
    ADP_TEXT = 60,  // only in stored records; expanded into strokes when read
    ADP_TOOL = 70,
};

// Marking codes (low 31 bits of the code word).
enum ADMarkCode : uint32_t {
    ADM_PLAIN = 0,
    ADM_ROUND_ENDS = 5,
    ADM_TOOL = 255,  // + tool
    ADM_SLOT = 1255,  // + tool
    ADM_MILL = 3255,  // + tool
    ADM_DRILLCIRC = 4255,  // + tool
    ADM_GROUP_CAP = 5255,
};

struct ADBox {  // inclusive integer box; empty when x1 > x2
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool IsEmpty() const { return x1 > x2 || y1 > y2; }
    static ADBox Empty() { return {1, 1, 0, 0}; }
    void Union(const ADBox& o);
};

struct ADPoint {
    int x = 0, y = 0;
    bool operator==(const ADPoint& o) const { return x == o.x && y == o.y; }
};

struct tagADPRIM {
    int type = 0;
    uint32_t codeWord = 0;  // low 31 bits: marking code; high bit kept as read
    tagADPRIM* next = nullptr;

    virtual ~tagADPRIM() = default;
    virtual bool operator==(const tagADPRIM& o) const;
    bool operator!=(const tagADPRIM& o) const { return !(*this == o); }
    virtual tagADPRIM* Clone() const = 0;
    virtual ADBox GetExtents() const { return {0, 0, 0, 0}; }
    virtual void GrowSize(int& w, int& h) const
    {
        (void)w;
        (void)h;
    }
    virtual bool HasExposure() const { return false; }

    uint32_t Code() const { return codeWord & 0x7fffffffu; }
    void SetCode(uint32_t c) { codeWord = (codeWord & 0x80000000u) | (c & 0x7fffffffu); }
};

struct tagADPOLARITY : tagADPRIM {
    int exposure = 1;
    bool operator==(const tagADPRIM& o) const override;
    bool HasExposure() const override { return true; }
};

struct tagADCIRCLE : tagADPOLARITY {
    int diameter = 0, x = 0, y = 0;
    tagADCIRCLE() { type = ADP_CIRCLE; }
    bool operator==(const tagADPRIM& o) const override;
    tagADPRIM* Clone() const override { return new tagADCIRCLE(*this); }
    ADBox GetExtents() const override;
    void GrowSize(int& w, int& h) const override;
};

struct tagADLINE : tagADPOLARITY {
    int width = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    tagADLINE() { type = ADP_LINE; }
    bool operator==(const tagADPRIM& o) const override;
    tagADPRIM* Clone() const override { return new tagADLINE(*this); }
    void GetOutline(ADPoint pts[4]) const;
    ADBox GetExtents() const override;
    void GrowSize(int& w, int& h) const override;
};

struct tagADPOLYGON : tagADPOLARITY {
    int n = 0;  // points minus one
    std::vector<ADPoint> pts;  // n + 1, the last repeats the first
    tagADPOLYGON() { type = ADP_POLYGON; }
    bool operator==(const tagADPRIM& o) const override;
    tagADPRIM* Clone() const override { return new tagADPOLYGON(*this); }
    ADBox GetExtents() const override;
    void GrowSize(int& w, int& h) const override;
};

struct tagADARC : tagADPOLARITY {
    int startAngle = 0;  // tenths of a degree
    int sweep = 0;  // tenths of a degree, signed
    int radius = 0, width = 0;
    int cx = 0, cy = 0, sx = 0, sy = 0, ex = 0, ey = 0;
    tagADARC() { type = ADP_ARC; }
    bool operator==(const tagADPRIM& o) const override;
    tagADPRIM* Clone() const override { return new tagADARC(*this); }
    ADBox ArcBox() const;  // the stroke's centre line
    ADBox GetExtents() const override;
    void GrowSize(int& w, int& h) const override;
    void Rotate(double degrees);
};

struct tagADTOOL : tagADPOLARITY {
    int number = 0, use = 0, plating = 0, size = 0;
    double reals[3] = {0, 0, 0};
    int ints[5] = {0, 0, 0, 0, 0};
    int extra[3] = {-1, -1, -1};
    tagADTOOL() { type = ADP_TOOL; }
    bool operator==(const tagADPRIM& o) const override;
    tagADPRIM* Clone() const override { return new tagADTOOL(*this); }
    std::string FormatMacroComment() const;  // "0,@nctool=..."
    bool ParseMacroComment(const std::string& s);  // text beginning ",@nctool"
};

// Fills an NC tool record from ",@nctool=..." text; fields not read are -1.
inline bool ParseNcTool(const std::string& text, tagADTOOL& tool) { return tool.ParseMacroComment(text); }

// Tool sizes looked up while primitive lists are compared or read.
class CGraphicToolTable {
public:
    virtual ~CGraphicToolTable() = default;
    // false when the table has no tool of that number
    virtual bool FindTool(int number, bool& flagged, const void*& record) const = 0;
    virtual bool SameTool(const void* a, const void* b) const = 0;
};

bool ComparePrimitiveLists(const tagADPRIM* a, const tagADPRIM* b, const CGraphicToolTable* ta = nullptr,
                           const CGraphicToolTable* tb = nullptr);
void FreePrimitiveList(tagADPRIM* head);

class CGraphic {
public:
    CGraphic() = default;
    CGraphic(const CGraphic& o);
    explicit CGraphic(tagADPRIM* list);
    explicit CGraphic(tagAPMACRO* macro);
    explicit CGraphic(const char* path);  // first definition of a custom-aperture file
    CGraphic& operator=(const CGraphic& o);
    virtual ~CGraphic();
    virtual bool operator==(const CGraphic& o) const;
    bool operator!=(const CGraphic& o) const { return !(*this == o); }

    void Clear();
    void SetPrimitives(tagADPRIM* list, bool freeOld);
    void Append(tagADPRIM* prim);
    void UpdateTail(tagADPRIM* start = nullptr);
    tagADPRIM* Head() const { return m_head; }
    tagADPRIM* Tail() const { return m_tail; }
    tagADPRIM* Detach();  // hands the chain to the caller

    int GetCount() const;
    bool ContainsType(int type) const;
    bool FirstIsClear() const;
    ADBox GetBox() const;
    TRct<int> GetExtents() const;
    void UpdateSize();

    bool InvertPolarity();
    void RemovePolygons();
    void Offset(int dx, int dy);
    void Mirror(int axis);
    void Rotate(int thousandths);
    void Scale(double fx, double fy);

    tagAPMACRO* ToMacro(const char* name = nullptr) const;
    bool WriteRecords(std::string& out, const std::string& prefix) const;
    bool WriteRecords(FILE* f, const std::string& prefix) const;
    // The primitives as polygons moved by the offset (none: (0, 0)), a new list the caller owns:
    // merged into the copper they leave, or layered, each polygon with its primitive's polarity.
    CZandroPolyList* MakePolyList(const TPt<int>* offset = nullptr, bool merging = true) const;
    CZandroPolyList* MakeMergedPolyList(const TPt<int>* offset) const;
    CZandroPolyList* MakeLayeredPolyList(const TPt<int>* offset) const;

    // the names under which the rest of the program knows some of these
    void AppendPrimitives(tagADPRIM* chain) { Append(chain); }
    bool InvertExposure() { return InvertPolarity(); }
    bool StartsClear() const { return FirstIsClear(); }
    bool Print(FILE* f, const std::string& prefix) const { return WriteRecords(f, prefix); }

    int width = 0;
    int height = 0;

private:
    void CopyFrom(const CGraphic& o);
    tagADPRIM* m_head = nullptr;
    tagADPRIM* m_tail = nullptr;
};

// A line of the width (round ends) or a circle of the diameter appended to the graphic, dark or
// clear.
void AddLinePrimitive(CGraphic& g, int width, ADPoint start, ADPoint end, bool dark);
void AddCirclePrimitive(CGraphic& g, int diameter, ADPoint centre, bool dark);
