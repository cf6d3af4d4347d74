// The "$Blocks" section of a design file (the lines after "$Blocks"): part and panel blocks with
// their "$Instance" subsections, read into a design, written, read into another design and written
// again give the same text. Every image file is found and reads as an empty design, so panel
// blocks read through to their NC tool maps.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "io/native/DesignReader.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "model/ImageDesignPort.h"

namespace {

class CEmptyImageDesigns final : public IImageDesigns {
public:
    explicit CEmptyImageDesigns(CApertureList& apertures) : m_apertures(apertures) {}
    tagImageLocation Locate(const std::string& stored) override
    {
        tagImageLocation where;
        where.path = stored.empty() ? std::string("image") : stored;
        return where;
    }
    std::unique_ptr<CImageDesign> Load(const std::string&) override { return std::make_unique<Design>(m_apertures); }

private:
    class Design final : public CImageDesign {
    public:
        explicit Design(CApertureList& apertures) : m_table(&apertures) { m_table.Reset(0); }
        CLayerTable& Table() override { return m_table; }
        bool FromImport() const override { return false; }
        std::string Created() const override { return "?"; }

    private:
        CLayerTable m_table;
    };
    CApertureList& m_apertures;
};

std::string ReadAndWrite(std::string_view text, CApertureList& apertures)
{
    CLayerTable table(&apertures);
    table.Reset(0);
    // The lines as the design file's reader gives them.
    CDesignReader in;
    in.OpenText(std::string(text));
    table.ReadBlocks(in.LineFunction());
    std::string out;
    table.WriteBlocks(out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // The instances find their slots through the layer table.
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    CEmptyImageDesigns images(apertures);
    SetImageDesigns(&images);
    const std::string written = ReadAndWrite(pxfuzz::AsText(data, size), apertures);
    const std::string rewritten = ReadAndWrite(written, apertures);
    SetImageDesigns(nullptr);
    pxfuzz::Require(rewritten == written, "block section differs after a rewrite", written, rewritten);
    return 0;
}
