// The image designs of panel blocks, read by the design file reader.
#pragma once

#include <string>

#include "model/ImageDesignPort.h"

class CNativeImageDesigns final : public IImageDesigns {
public:
    // Images of images of images ... at most this deep.
    static constexpr int kMaxImageNesting = 8;
    tagImageLocation Locate(const std::string& stored) override;
    std::unique_ptr<CImageDesign> Load(const std::string& path) override;
};

// The folder a user named for an image file; later blocks of the session try it first.
const std::string& RememberedImageFolder();

// While a design file is read, the folder it is in is searched for its images' files first
// after their stored paths (an imported panel names its images by bare name beside it).
class CImageSearchFolder {
public:
    explicit CImageSearchFolder(const std::string& designPath);
    ~CImageSearchFolder();
    CImageSearchFolder(const CImageSearchFolder&) = delete;
    CImageSearchFolder& operator=(const CImageSearchFolder&) = delete;
};
