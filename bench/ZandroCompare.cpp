// Two builds' results of the same benchmark case compared within the union's tolerances:
// `zandro_compare OLD.txt NEW.txt` (files written by zandro_bench with ZANDRO_DUMP_FILE) prints one
// JSON line: outlines and voids of each, the XOR of the two as a share of the old area, whether
// Equal(old, new, 20) holds, the voids wider than the tolerance on each side, and the faults the
// result check finds in each (crossing edges, nodes within 10 of an edge, voids outside).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "libs/polygon/ZandroPoly.h"
#include "tests/polygon/UnionCheck.h"

namespace {

bool Read(const char* path, std::vector<unioncheck::Shape>& out)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        char kind = 0;
        words >> kind;
        unioncheck::Loop loop;
        int x, y;
        while (words >> x >> y)
            loop.emplace_back(x, y);
        if (kind == 'o')
            out.push_back({std::move(loop), {}});
        else if (kind == 'v' && !out.empty())
            out.back().voids.push_back(std::move(loop));
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OLD.txt NEW.txt\n", argv[0]);
        return 2;
    }
    std::vector<unioncheck::Shape> old, now;
    if (!Read(argv[1], old) || !Read(argv[2], now)) {
        std::fprintf(stderr, "%s: cannot read %s or %s\n", argv[0], argv[1], argv[2]);
        return 1;
    }
    const ClipperLib::Paths a = unioncheck::PathsOf(old), b = unioncheck::PathsOf(now);
    ClipperLib::Clipper x;
    x.AddPaths(a, ClipperLib::ptSubject, true);
    x.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::Paths diff;
    x.Execute(ClipperLib::ctXor, diff, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    const double area = unioncheck::AbsArea(a), xorArea = unioncheck::AbsArea(diff);
    auto counts = [](const std::vector<unioncheck::Shape>& shapes, std::size_t& voids, std::size_t& wide) {
        voids = wide = 0;
        for (const auto& s : shapes)
            for (const auto& v : s.voids) {
                ++voids;
                wide += !unioncheck::BelowTolerance(unioncheck::PathOf(v));
            }
    };
    std::size_t ov, ow, nv, nw;
    counts(old, ov, ow);
    counts(now, nv, nw);
    const bool equal = unioncheck::ListOf(now)->Equal(*unioncheck::ListOf(old), 20);
    // Arcs come as chords, so a node beside a chord may be a node beside its arc as well: the old
    // result's faults are given beside the new one's.
    auto faultsOf = [](const std::vector<unioncheck::Shape>& shapes) {
        std::string f = unioncheck::ValidityFaults(shapes);
        for (char& c : f)
            if (c == '\n' || c == '"')
                c = ' ';
        return f;
    };
    const std::string faults = faultsOf(now), oldFaults = faultsOf(old);
    std::printf("{\"outlines\": [%zu, %zu], \"voids\": [%zu, %zu], \"wide_voids\": [%zu, %zu], \"xor_rel\": %.2e, "
                "\"equal20\": %s, \"faults\": \"%s\", \"old_faults\": \"%s\"}\n",
                old.size(), now.size(), ov, nv, ow, nw, area > 0 ? xorArea / area : 0.0, equal ? "true" : "false",
                faults.c_str(), oldFaults.c_str());
    return 0;
}
