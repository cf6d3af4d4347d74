#include "model/ImageDesignPort.h"

namespace {
IImageDesigns* g_imageDesigns = nullptr;
}

CImageDesign::~CImageDesign() = default;
IImageDesigns::~IImageDesigns() = default;

void SetImageDesigns(IImageDesigns* designs)
{
    g_imageDesigns = designs;
}

IImageDesigns* ImageDesigns()
{
    return g_imageDesigns;
}
