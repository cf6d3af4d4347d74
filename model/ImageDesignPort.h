// A panel block's image design: a saved design read apart from the current one. The reader of
// design files locates, loads and frees it; nothing is loaded while none is installed.
#pragma once

#include <memory>
#include <string>

class CLayerTable;

class CImageDesign {
public:
    virtual ~CImageDesign();
    virtual CLayerTable& Table() = 0;
    // The file was written by a CAD import (its extents and flip come from the import).
    virtual bool FromImport() const = 0;
    // The Created text of the file.
    virtual std::string Created() const = 0;
};

// Where an image file was found: its path, empty when it was not. A folder the user named that
// did not hold the file, and a cancelled search (the user has been told), are told apart.
struct tagImageLocation {
    std::string path;
    std::string bareName;
    bool folderChosen = false;
    bool cancelled = false;
};

class IImageDesigns {
public:
    virtual ~IImageDesigns();
    // The stored path when a file is there, else the file of its name in the remembered image
    // folder or the current folder, else the folder the user names.
    virtual tagImageLocation Locate(const std::string& stored) = 0;
    // Null when the file cannot be read as a design; freeing the result frees the design.
    virtual std::unique_ptr<CImageDesign> Load(const std::string& path) = 0;
};
void SetImageDesigns(IImageDesigns* designs);
// Without one installed nothing is found or loaded.
IImageDesigns& ImageDesigns();
