// The design writer on a generated domain: `<out.prdx> <features> [nets]` builds 20 layers with
// the features spread over them as net pours (10,000 nets unless given), writes the domain with
// EmitBXD, reads the file with the native reader and saves it again as the program does; prints
// one JSON line with the features, the write's, the read's and the save's wall times and the size.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apertures/ApertureList.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "libs/writer/Kelvane.h"
#include "platform/Heap.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"

namespace {

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapsGrown();
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <out.prdx> <features> [nets]\n", argv[0]);
        return 2;
    }
    const long long features = std::atoll(argv[2]);
    const int netCount = argc > 3 ? std::atoi(argv[3]) : 10000;
    constexpr int kLayers = 20;
    pxdb::CPcbDomain domain;
    for (int l = 1; l <= kLayers; ++l) {
        auto* layer = new pxdb::CSingleLayer(StringId("Layer " + std::to_string(l)));
        pxdb::VARIABLE use = pxdb::VARIABLE::Int(pxdb::LU_SIGNAL);
        layer->Do(pxdb::DoAction::Set, pxdb::PropId::LayerUse, use);
        domain.AddLayer(layer);
    }
    std::vector<pxdb::CNet*> nets;
    for (int n = 0; n < netCount; ++n) {
        nets.push_back(new pxdb::CNet(StringId("N" + std::to_string(n))));
        domain.AddObject(nets.back());
    }
    for (long long i = 0; i < features; ++i) {
        auto* p = new pxdb::CPolygon;
        const int x = (int)(i % 1000) * 5000, y = (int)(i / 1000 % 1000) * 5000;
        for (const TPt<int>& q : {TPt<int>(x, y), TPt<int>(x + 4000, y), TPt<int>(x + 4000, y + 4000), TPt<int>(x, y)})
        {
            auto* c = new pxdb::CPolyCrn(q);
            p->AddCorner(c);
            domain.AddObject(c);  // the domain owns every object, corners too
        }
        p->SetLayer((int)(i % kLayers) + 1);
        nets[(std::size_t)(i % netCount)]->AddChild(p);
        domain.AddObject(p);
    }
    domain.PostLoadFixup();

    const auto t0 = std::chrono::steady_clock::now();
    const bool written = EmitBXD(&domain, argv[1], nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    std::string text;
    if (FILE* f = std::fopen(argv[1], "rb")) {
        char buf[1 << 16];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    CDesignFileContext ctx(&table);
    const int read = ReadDesignText(ctx, text + "$LogData\n$End\n");
    const auto t2 = std::chrono::steady_clock::now();
    const std::string saved = DesignFileText(ctx);
    const auto t3 = std::chrono::steady_clock::now();
    std::printf("{\"written\": %d, \"read\": %d, \"features\": %lld, \"emit_ms\": %.1f, \"read_ms\": %.1f, "
                "\"save_ms\": %.1f, \"bytes\": %zu, \"saved_bytes\": %zu}\n",
                written ? 1 : 0, read, features, Ms(t0, t1), Ms(t1, t2), Ms(t2, t3), text.size(), saved.size());
    return written && read == 1 ? 0 : 1;
}
