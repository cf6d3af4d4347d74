// The "$CustomApertureData" section: definitions read, centred on their D-codes' items, written and
// read again write the same text. First byte: bit 0 centre the definitions, bit 1 their polygons.
// A definition the polygon library cannot take (a size past its range) fails as in a command: the
// library's exception, which the command's catch reports; the definitions stay as read.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApServices.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "core/Exceptions.h"

namespace {

// One flashed item per D-code from 10 on.
class OneItemEach : public apsvc::CApertureItemSource {
public:
    explicit OneItemEach(int count) : m_count(count) {}
    void VisitApertureItems(const std::function<void(const std::string&)>& onLayer,
                            const std::function<bool(apsvc::ApItem&)>& fn) override
    {
        onLayer("Top");
        for (int i = 0; i < m_count; ++i) {
            apsvc::ApItem item{kFirstUserDCode + i, false};
            fn(item);
        }
    }
    void OffsetApertureItems(const std::function<bool(int, int&, int&)>& offsetOf) override
    {
        for (int i = 0; i < m_count; ++i) {
            int dx = 0, dy = 0;
            offsetOf(kFirstUserDCode + i, dx, dy);
        }
    }

private:
    int m_count;
};

std::string Written(const CApertureList& list)
{
    std::string out = "$CustomApertureData\r\n";
    pxfuzz::Require(WriteCustomApertures(list, out), "custom apertures not written");
    out += "$End\r\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    CApertureList first(false);
    CApTextFile file{std::string(pxfuzz::AsText(data, size))};
    if (ReadCustomApertures(file, first) <= 0)
        return 0;
    const int count = std::min(first.GetCustomApCount(), kLastUserDCode - kFirstUserDCode);
    for (int k = 0; k < count; ++k) {
        CCustomAp* def = first.GetCustomApAt(k);
        if (!def || !def->graphic)
            continue;
        first.SetShape(kFirstUserDCode + k, ApShapeCustom, 0, 0, 0, k);
        def->GetWidth();
        def->GetHeight();
        if (mode & 2) {
            try {
                def->GetPolygons();
                def->GetPerimeter();
            } catch (const CZandroException&) {
                pxfuzz::Require(def->polygons == nullptr, "a failed polygon conversion kept polygons");
            }
        }
    }
    if (mode & 1) {
        OneItemEach items(count);
        first.CenterCustomAps(&items, true);
    }
    const std::string written = Written(first);
    CApertureList second(false);
    CApTextFile back{written};
    ReadCustomApertures(back, second);
    const std::string again = Written(second);
    pxfuzz::Require(again == written, "custom apertures differ after a rewrite", written, again);
    return 0;
}
