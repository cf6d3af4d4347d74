#pragma once
// Walks the outline of a database polygon point by point, an arc corner giving the chord points
// of its arc (at most 72 of them) between the corner before it and the corner after it.
#include "core/TList.h"
#include "core/TPt.h"
#include "pxdb/PxdbExport.h"

namespace pxdb {

class CPolygon;
class CPolyCrn;

class PXDB_API CPolyPntIter {
public:
    static constexpr int BUFFER = 72;

    explicit CPolyPntIter(CPolygon& polygon);
    CPolyPntIter(const CPolyPntIter&) = default;
    CPolyPntIter& operator=(const CPolyPntIter&) = default;
    const char* GetClassNameA() const { return "CPolyPntIter"; }

    // The next point of the outline; false at the end. An arc ends at the corner after it,
    // which comes next as a point of its own.
    bool Next(TPt<int>& point);
    // Back to the first point.
    void Rewind();

private:
    void FillArc(const CPolyCrn& centre);

    CPolygon* m_polygon;
    TIter<CPolyCrn*> m_corner;
    const CPolyCrn* m_first = nullptr;
    int m_bufferCount = 0;
    int m_bufferPos = 0;
    bool m_havePoint = false;
    TPt<int> m_buffer[BUFFER];
    TPt<int> m_last;
};

}  // namespace pxdb
