// What a page of the advanced panel set-up needs from the window that holds it: the working copy,
// the image list it shares with its sibling pages, the preview and the windows it opens. The
// set-up implements it; tests give a small fake.
#pragma once

#include <string>
#include <vector>

class CImageLyrMap;
class CLayerTable;
class CPanelData;
class CPanelImage;
class CPanelLyrSetList;

class IPanelPageHost {
public:
    virtual ~IPanelPageHost();
    virtual CPanelData& WorkingCopy() = 0;
    // The design the panel belongs to (its layers, apertures and settings).
    virtual CLayerTable& PanelDesign() = 0;
    // Redraws the preview and the information rows.
    virtual void UpdatePreview() = 0;
    // The caption that names the selected image.
    virtual void UpdateSelectedImageText() {}
    // The image the Image and Layout pages work on; the preview follows.
    virtual void SetCurrentImage(CPanelImage* image) = 0;
    // The whole set-up window enabled or disabled (a long run).
    virtual void EnableSetup(bool on) { (void)on; }
    // The "Pattern Preview" check box shown or hidden; leaving the pattern preview shows the
    // panel again and hides the box.
    virtual void ShowPatternPreviewCheck(bool show) { (void)show; }
    virtual void LeavePatternPreview() {}
    // The image list's lines and the selected one (-1 none).
    virtual std::vector<std::string> ImageFileNames() const { return {}; }
    virtual int SelectedImageRow() const { return -1; }
    // A line of the list chosen or typed: its file opened as the selected image.
    virtual void OpenImageFile(int row, const std::string& path) { (void)row, (void)path; }
    virtual void RemoveSelectedImage() {}
    // The modal windows a page opens; false when cancelled.
    virtual bool RunLayerMapping(CPanelImage& image) { (void)image; return false; }
    virtual bool RunLayerSetSetup(CPanelLyrSetList& sets) { (void)sets; return false; }
};
