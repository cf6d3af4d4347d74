// DXF drawings read into the entity model; then every hatch path and spline is flattened and the
// first line types are laid along a segment, through a conversion that clamps to the int range.
// Closed polylines end on their first vertex.
#include <algorithm>
#include <cmath>

#include "FuzzSupport.h"
#include "io/dxf/read/DxfReader.h"
#include "libs/polygon/ZandroPEdgeList.h"

namespace {

class FuzzConversion : public IDxfConversion {
public:
    bool ConvertPoint(double x, double y, double z, CZandroPt& out) override
    {
        // A NaN or infinity becomes 0, since std::clamp lets NaN through and casting that to int
        // is undefined. The 1e9 bounds fit an int: 2.5 gives 2500, while 3e7 gives 1e9 instead of
        // 3e10.
        const auto clamp = [](double v) {
            if (!std::isfinite(v))
                return 0;
            return static_cast<int>(std::clamp(v * 1000.0, -1e9, 1e9));
        };
        // A negative z mirrors x and leaves y alone: (2, 3, -1) becomes (-2000, 3000).
        out = CZandroPt(clamp(z < 0 ? -x : x), clamp(y));
        return true;
    }
    // One conversion object serves the whole input, so the count runs on across blocks and line
    // types; from the 4,000,000th call on the answer is false.
    bool AddDraw(int, const TPt<double>&, const TPt<double>&, double, int) override { return ++draws < 4000000; }
    void Log(const std::string&) override {}
    long draws = 0;
};

void FlattenAll(const CDXFBlock& block, FuzzConversion& conv)
{
    for (const auto& e : block.m_entities) {
        if (const auto* h = dynamic_cast<const CDXFHatch*>(e.get())) {
            for (const auto& path : h->m_paths) {
                // A fresh list for each path keeps its edges apart from those of the path before.
                CZandroPEdgeList list;
                for (const auto& edge : path->m_edges)
                    edge->AddToEdgeList(list, h->m_extrusion.z, conv);
            }
        } else if (const auto* s = dynamic_cast<const CDXFSpline*>(e.get())) {
            CZandroPEdgeList list;
            s->Flatten(list, s->m_extrusion.z, conv);
        } else if (const auto* p = dynamic_cast<const CDXFPolyline*>(e.get())) {
            const auto& v = p->m_vertices;
            // The size test keeps front() and back() off an empty vector. The coordinates must
            // match exactly, so a NaN in either vertex fails too.
            if ((p->m_flags & 1) && v.size() >= 2)
                pxfuzz::Require(v.front().m_location.x == v.back().m_location.x &&
                                    v.front().m_location.y == v.back().m_location.y &&
                                    v.front().m_location.z == v.back().m_location.z,
                                "closed polyline does not end on its first vertex");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string path = pxfuzz::InputFile("in.dxf", pxfuzz::AsText(data, size));
    CDXFReader reader;
    // Malformed DXF text is no excuse here: Read must return true whatever the bytes are.
    pxfuzz::Require(reader.Read(path, "fuzz", std::nullopt), "an existing file did not read");
    FuzzConversion conv;
    FlattenAll(reader.ModelSpace(), conv);
    for (const auto& b : reader.Blocks())
        FlattenAll(*b, conv);
    int types = 0;
    for (const auto& t : reader.LineTypes()) {
        // The count rises before the test, so eight types are drawn and the ninth ends the loop.
        if (++types > 8)
            break;
        t->DrawSegment(conv, 1, {0, 0}, {10, 3}, 1, 10);
    }
    std::FILE* sink = std::fopen("/dev/null", "w");
    reader.WriteStyleReport(sink);
    if (sink)
        std::fclose(sink);
    return 0;
}
