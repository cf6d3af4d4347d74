/*
 * Passes requests for image designs to the installed reader; while there is none, a fallback
 * answers with an empty location and a null design, so callers need no separate test.
 */
#include "model/ImageDesignPort.h"

#include "core/Port.h"

namespace {

class CNoImageDesigns final : public IImageDesigns {
public:
    tagImageLocation Locate(const std::string&) override { return {}; }
    std::unique_ptr<CImageDesign> Load(const std::string&) override { return nullptr; }
};

constinit TPort<IImageDesigns, CNoImageDesigns> imageDesignsPort;

}  // namespace

CImageDesign::~CImageDesign() = default;
IImageDesigns::~IImageDesigns() = default;

void SetImageDesigns(IImageDesigns* designs) { imageDesignsPort.Install(designs); }

IImageDesigns& ImageDesigns() { return imageDesignsPort.Get(); }
