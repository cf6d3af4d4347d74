// What an empty design holds, and a design with one small layer read: the heap in use (glibc's
// mallinfo2), the resident size and the peak (VmRSS, VmHWM) after each step of making the design
// the Gerber bench makes, then the heap each kind of object takes, measured by making one more of
// it. Prints one JSON object; the small layer is written to the file given, and removed.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "bench/PeakRss.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Browse.h"
#include "model/ItemStore.h"
#include "platform/Heap.h"

namespace {

size_t HeapInUse()
{
    // mallinfo2 gives two separate totals: uordblks for blocks taken from the arenas and hblkhd
    // for blocks large enough to be mapped on their own. Without the second, a large allocation
    // would not show at all.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Returns -1 when the file can't be opened or has no such key, so a figure that could not be read
// differs from a true 0 in the JSON.
long StatusKb(const char* key)
{
    long kb = -1;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::strlen(key);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
                // The colon test keeps a key from matching a longer one that begins with it. For
                // "VmRSS" n is 5, so the number is read from line + 6, and %ld skips the blanks
                // before it.
                std::sscanf(line + n + 1, "%ld", &kb);
                break;
            }
        std::fclose(f);
    }
    return kb;
}

std::string g_steps;

// The row is formatted first and appended afterwards, so the heap g_steps takes as it grows shows
// in a later step's figure, not in this one's.
void Step(const char* name)
{
    char row[320];
    std::snprintf(row, sizeof row,
                  "%s\n  {\"step\": \"%s\", \"heap_kb\": %zu, \"rss_kb\": %ld, \"anon_kb\": %ld, \"file_kb\": %ld, "
                  "\"peak_kb\": %ld}",
                  g_steps.empty() ? "" : ",", name, HeapInUse() / 1024, StatusKb("VmRSS"), StatusKb("RssAnon"),
                  StatusKb("RssFile"), BenchPeakRssKb());
    g_steps += row;
}

std::string g_objects;

// Heap bytes that making (and keeping) what `make` makes takes.
template <class F>
void Object(const char* name, F make)
{
    // Both readings are taken before g_objects grows, and the second while the object is alive, so
    // the difference is the object's heap with malloc's own overhead. The object is freed on
    // return.
    const size_t before = HeapInUse();
    auto kept = make();
    const size_t after = HeapInUse();
    char row[160];
    std::snprintf(row, sizeof row, "%s\n  {\"object\": \"%s\", \"heap_bytes\": %zu}", g_objects.empty() ? "" : ",",
                  name, after - before);
    g_objects += row;
}

// A small layer: a few flashes and draws.
bool WriteSmallLayer(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Coordinates are in inches with five decimals, so 100000 is one inch. D11, the rectangle, is
    // selected for the flashes that follow.
    std::fputs("%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD11R,0.060X0.040*%\nD11*\n", f);
    // The flashes climb a diagonal: the last, i = 49, is X490000Y245000, which is 4.9 by 2.45
    // inches.
    for (int i = 0; i < 50; ++i)
        std::fprintf(f, "X%dY%dD03*\n", i * 10000, i * 5000);
    std::fputs("D10*\n", f);
    for (int i = 0; i < 50; ++i)
        std::fprintf(f, "X%dY%dD02*\nX%dY%dD01*\n", i * 10000, 0, i * 10000, 200000);
    std::fputs("M02*\n", f);
    // Buffered output may reach the disk only here, so the result of fclose counts as part of the
    // write.
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapsGrown();  // as the program does
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file for the small layer>\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    if (!WriteSmallLayer(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    Step("start");
    CApertureList apertures(true);
    Step("aperture list");
    SetDefaultLayerCount(kMinDefaultLayers);
    // Declared after the aperture list whose address it takes, so it is destroyed first.
    CLayerTable design(&apertures);
    Step("layer table");
    design.Reset(0);
    Step("table reset");
    design.InitAllLayers(false);
    Step("layers made");
    CLayer* layer = design.GetLayer(0);
    layer->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
    layer->SetFile(path.c_str());
    {
        // The enclosing block ends the source and the reader before the next step is measured, so
        // what they hold isn't counted as the layer's. The null test must come first, because the
        // read dereferences the source.
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path.c_str());
        CGerberReader reader;
        if (!source || reader.Read(*source, layer, nullptr, false, 0, path.c_str()) != 1) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
    }
    Step("small layer read");
    layer->ResetBrowser(false);
    Step("small layer's browser made");

    Object("aperture list", [] { return std::make_unique<CApertureList>(true); });
    Object("aperture list without intrinsics", [] { return std::make_unique<CApertureList>(false); });
    // Uses main's aperture list, so the list's own heap stays out of this figure.
    Object("layer table, reset", [&] {
        auto table = std::make_unique<CLayerTable>(&apertures);
        table->Reset(0);
        return table;
    });
    Object("select filter", [] { return std::make_unique<CSelectFilter>(); });
    Object("layer browser", [&] { return std::make_unique<CDbBrowse>(layer, false); });
    Object("item store with its first arena", [] {
        auto store = std::make_unique<CItemStore>();
        store->InitArenas();
        return store;
    });
    // The same constructor call as in the next entry but without Init, so the difference between
    // the two figures is what Init adds.
    Object("layer record (not made)", [&] { return std::make_unique<CLayer>(0, &design, 0); });
    Object("layer record, made", [&] {
        auto l = std::make_unique<CLayer>(0, &design, 0);
        l->Init(false);
        return l;
    });
    Object("empty design of 32 layers", [] {
        // The list is declared before the table because the table's initializer takes its address;
        // members are made in order and destroyed in reverse. This figure therefore includes a
        // list of its own.
        struct Design {
            std::unique_ptr<CApertureList> list = std::make_unique<CApertureList>(true);
            std::unique_ptr<CLayerTable> table = std::make_unique<CLayerTable>(list.get());
        };
        auto made = std::make_unique<Design>();
        made->table->Reset(0);
        made->table->InitAllLayers(false);
        return made;
    });
    std::printf("{\"items_read\": %lld, \"layers\": %d,\n \"steps\": [%s],\n \"objects\": [%s]}\n",
                static_cast<long long>(layer->GetSlotCount()), design.GetCount(), g_steps.c_str(), g_objects.c_str());
    std::remove(path.c_str());
    return 0;
}
