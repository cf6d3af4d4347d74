// Delete Vertex and Delete Segment: part of an item's geometry removed. A draw's vertex joins it
// with the draw that meets it there; a polygon's or polyline's corner leaves the outline; a
// polyline's edge cuts it in up to two polylines; a mill path loses a vertex or a segment.
#pragma once

#include <memory>
#include <vector>

#include "core/TPt.h"

class CApertureList;
class CDbItem;
class CLayer;
class CPolygon;

constexpr int kCmdEditVertexDelete = 1645;
constexpr int kCmdEditSegmentDelete = 1647;

// --- draws
// The end of the draw nearer to the point (truncated distances; a tie takes the end point), and
// the first other draw of the layer with an end exactly there; null when none.
CDbItem* FindJoiningDraw(CLayer& layer, CDbItem& draw, const TPt<int>& point, TPt<int>& vertex);
// In one frame "Delete Vertex": the other draw goes and the picked draw runs from its kept end
// to the other's far end.
bool JoinDrawsAtVertex(CLayer& layer, CDbItem& draw, CDbItem& other, const TPt<int>& vertex);

// --- outlines
// The corner nearest to the point (arc centres skipped; a later corner only when strictly
// nearer); -1 for none.
int NearestOutlineCorner(const CPolygon& outline, const TPt<int>& point);
// The outline without that corner (and without an arc centre right after it, or at the new end).
// The filled bit stays; closing without force. A closed outline that loses its first corner stays
// closed: its closing corner follows the new first corner.
std::unique_ptr<CPolygon> OutlineWithoutCorner(const CPolygon& outline, int corner);
// In one frame "Delete Vertex"; the item's dimensions go in it.
bool DeleteOutlineCorner(CLayer& layer, CDbItem& poly, int corner);

// The edge nearest to the point (its start corner); -1 for none.
int NearestOutlineEdge(const CPolygon& outline, const TPt<int>& point);
// The open pieces left when the edge goes: none, one or two polylines (a closed outline gives one
// piece starting at the end of the edge).
std::vector<std::unique_ptr<CPolygon>> OutlinePiecesWithoutEdge(const CPolygon& outline, int edgeStart);
// In one frame "Delete Segment": the item keeps the first piece, a copy carries a second one,
// no piece deletes it.
bool DeleteOutlineEdge(CLayer& layer, CDbItem& poly, int edgeStart);

// --- mill paths, each in one frame: the item goes, its changed copy comes unless empty
bool DeleteMillPathVertex(CLayer& layer, CDbItem& millPath, const TPt<int>& point);
bool DeleteMillPathSegment(CLayer& layer, CDbItem& millPath, const TPt<int>& point);

// --- what the question shows: the edges at the vertex, or the segment, as temporary draws or
// arcs of the item's layer (never stored). An outline's edges take the item's D-code, a filled
// polygon's the hidden zero-size D-code 0; a mill path's take a hidden round aperture as wide as
// its tool, released with the preview.
class CEdgePreview {
public:
    CEdgePreview() = default;
    ~CEdgePreview();
    CEdgePreview(const CEdgePreview&) = delete;
    CEdgePreview& operator=(const CEdgePreview&) = delete;

    // The edges as the highlight table draws them.
    std::vector<CDbItem*>& Items() { return m_items; }
    bool IsEmpty() const { return m_items.empty(); }
    // The mill path's hidden aperture; -1 for none.
    int HiddenDcode() const { return m_hidden; }

    // The two edges that meet at the outline's corner (one at an open end).
    void AddOutlineCorner(const CDbItem& poly, int corner);
    // The outline's edge that starts at the corner.
    void AddOutlineEdge(const CDbItem& poly, int edgeStart);
    // The segments before and after the mill path's vertex nearest to the point.
    void AddMillPathVertex(CLayer& layer, const CDbItem& millPath, const TPt<int>& point);
    // The mill path's segment nearest to the point.
    void AddMillPathSegment(CLayer& layer, const CDbItem& millPath, const TPt<int>& point);

private:
    void AddEdge(const CDbItem& owner, int dcode, const TPt<int>& s, const TPt<int>* centre, bool cw,
                 const TPt<int>& e);
    void AddOutlineEdgeFrom(const CDbItem& poly, const CPolygon& outline, int from, int dcode);
    int ToolDcode(CLayer& layer, const CDbItem& millPath);

    std::vector<std::unique_ptr<CDbItem>> m_edges;
    std::vector<CDbItem*> m_items;
    CApertureList* m_list = nullptr;
    int m_hidden = -1;
};

constexpr const char* kSegmentOfPolygon = "Can not delete a segment from a polygon, only polylines and mill paths!";
