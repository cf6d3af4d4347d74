// The panel image files a panel import writes beside its panel design: the steps' designs wait in
// the session folder until the panel's first save, which asks before replacing files of their
// names and then moves them beside the design. The import front end provides them; nothing
// happens while none is installed.
#pragma once

#include <string>

class IPanelImages {
public:
    virtual ~IPanelImages();
    // Before the save of a design that owns the set: false when the user keeps existing files,
    // and the save does not take place.
    virtual bool ConfirmReplace(unsigned set, const std::string& designPath) = 0;
    // After the save: the set's files into the design's folder.
    virtual void Move(unsigned set, const std::string& designPath) = 0;
};
void SetPanelImages(IPanelImages* images);
IPanelImages* PanelImages();
