// Paste report rows from arbitrary pad sets on two layers: every pad lands in exactly one row
// of its own D-code, the rows' usage adds up to the pads of each layer, and markers match.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "stencil/report/PasteReportRows.h"

namespace {

// Makes pads from the input, builds report rows for two layers and checks the rows against the
// pads. ReadPads uses eight bytes a pad and advances the caller's data and size, so the bottom
// layer starts where the top one stopped; a remainder under eight bytes is left unread. The checks
// go both ways: from rows to usage and markers, then from each pad through its Link to its row.
std::vector<ReportPad> ReadPads(const uint8_t*& data, size_t& size, size_t count)
{
    std::vector<ReportPad> pads;
    while (count-- > 0 && size >= 8) {
        ReportPad p;
        p.DCode = 10 + data[0] % 6;
        p.X = (int(data[1]) << 8 | data[2]) * 250;
        p.Y = (int(data[3]) << 8 | data[4]) * 250;
        // Gives -1, 1 or 2, never 0.
        p.StepId = data[5] % 3 == 0 ? -1 : data[5] % 3;
        if (data[6] & 0x80) {
            p.Device = data[6] % 4;
            p.PinCount = 1 + data[7] % 8;
            // Ranges from -1 to 8 while PinCount is 1 to 8. A byte of 75 gives PinCount 4 and Pin
            // 8.
            p.Pin = int(data[7] >> 3) % 10 - 1;  // sometimes outside the footprint
            p.Rotation = (data[6] >> 2) % 4 * 90000;
        }
        pads.push_back(p);
        data += 8;
        size -= 8;
    }
    return pads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    if (size < 4)
        return 0;
    // Tolerance runs from 2 to 5102 and the pitch limit from 1000 to 256000.
    const int tolerance = 2 + data[0] * 20;
    const int maxPitch = 1000 + data[1] * 1000;
    const size_t topCount = data[2] % 128;
    data += 3;
    size -= 3;
    std::vector<ReportPad> top = ReadPads(data, size, topCount);
    std::vector<ReportPad> bottom = ReadPads(data, size, 128);

    PasteReportRows rows(2, tolerance);
    // One layer is built with a callback and the other with none, so both ways of calling are
    // covered.
    rows.BuildLayer(0, top, maxPitch, [](const ReportPad&, const ReportPad&) { return 1000; });
    rows.BuildLayer(1, bottom, maxPitch, nullptr);
    const auto& all = rows.OrderAll(maxPitch);
    long long used[2] = {0, 0};
    for (const PasteReportRow* r : all) {
        used[0] += r->GetUsage(0);
        used[1] += r->GetUsage(1);
        pxfuzz::Require((r->Pitch() >= -1 && r->Pitch() <= maxPitch) || r->IsFootprintRow(), "a pitch outside the report",
                        std::to_string(r->Pitch()));
        std::vector<ReportBox> markers;
        // Both layers add to the same list, so its size is compared with the usage for -1, not
        // with that of one layer.
        AddRowMarkers(*r, top, false, markers);
        AddRowMarkers(*r, bottom, false, markers);
        pxfuzz::Require(int(markers.size()) == r->GetUsage(-1), "markers differ from the row's usage");
    }
    pxfuzz::Require(used[0] == static_cast<long long>(top.size()) && used[1] == static_cast<long long>(bottom.size()),
                    "rows do not count every pad once");
    for (const auto* pads : {&top, &bottom})
        for (const ReportPad& p : *pads) {
            // The totals alone would still match if one pad were missed and another counted twice;
            // this finds the missed one.
            pxfuzz::Require(p.Link != nullptr, "a pad is in no row");
            pxfuzz::Require(p.Link->DCode() == p.DCode, "a pad is in a row of another D-code");
            pxfuzz::Require(p.Link->IsFootprintRow() == (p.Device >= 0), "a pad is in a row of the wrong kind");
        }
    return 0;
}
