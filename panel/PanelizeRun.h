// Panelize: the standard panel copies the data found in a window into its grid of images; a
// virtual panel moves its layers so that its grid sits in the film box and lets the view and the
// writers repeat them. Both can vent. Every run works on the design's current panel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/TRct.h"

class CDbItem;
class CLayerTable;
struct tagPANEL;

// Bytes one copy of the item takes once it is on a layer: its stored form, its slot, its undo
// record and its share of the layer's index, and a polygon's corners.
std::int64_t PanelizeCopyBytes(const CDbItem& item);

// Whether the copies of a standard panel fit: the bytes of one image's copies times the images
// after the first, against three quarters of the memory the system has available (0: unknown,
// nothing is refused). False with the message that gives the figures.
bool PanelizeMemoryFits(std::int64_t imageBytes, std::int64_t items, std::int64_t images, std::int64_t available,
                        std::string& message);

// The film box as a window of design coordinates.
TRct<int> PanelFilmBoxWindow();

// Copies the data in the window (visible layers other than Passive Add and External Net) to every
// image but the first, as one undo step "Panelize Standard". False with a warning when the panel
// has no images, the window holds no data or the copies would not fit in memory, and when the
// user refuses the origin change. Out of memory during the copies throws CMallocException.
bool PanelizeStandardWindow(CLayerTable& design, TRct<int> window,
                            const std::function<void(const TRct<int>&)>& recordRun = {});

// The current panel: the standard panel's copies over the window, or a virtual panel's layers
// moved to their place in the film box (undo step "Panelize Virtual Origin Change") and the panel
// switched on. recordRun is told the window once the run is past its checks (the macro recorder's
// line). False when nothing was panelized.
bool PanelizeWindow(CLayerTable& design, TRct<int> window,
                    const std::function<void(const TRct<int>&)>& recordRun = {});

// Panel n (0 standard, 1..count virtual) made current for one PanelizeWindow over the film box;
// false for any other n.
bool PanelizeFilmBox(CLayerTable& design, int n, const std::function<void(const TRct<int>&)>& recordRun = {});

// What the preview draws: each image widened by the vent spacing (venting only) and each image.
struct tagPANELPREVIEW {
    std::vector<TRct<int>> vented;
    std::vector<TRct<int>> images;
};

// The images of a record holding the dialog's values (copied, so the automatic copies change
// nothing), over a virtual panel's layers or the standard panel's data in the window (the film
// box when none). The design origin is what it was afterwards. False with a warning when there is
// nothing to preview; also false, silently, when the record asks for no images.
bool PreviewPanelImages(CLayerTable& design, bool virtualPanel, int panel, const tagPANEL& record,
                        const TRct<int>* window, tagPANELPREVIEW& out);
