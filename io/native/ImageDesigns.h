// The image designs of panel blocks, read by the design file reader.
#pragma once

#include <string>

#include "model/ImageDesignPort.h"

class CNativeImageDesigns final : public IImageDesigns {
public:
    tagImageLocation Locate(const std::string& stored) override;
    std::unique_ptr<CImageDesign> Load(const std::string& path) override;
};

// The folder a user named for an image file; later blocks of the session try it first.
const std::string& RememberedImageFolder();
