// The bitmap export's run: every image of the settings (one per visible layer in batch mode)
// rendered band by band into a QImage and streamed to its encoder.
#pragma once

#include <QImage>
#include <string>

#include "core/TRct.h"
#include "io/export/image/BitmapLayout.h"

class CLayerTable;

// Writes every image; false (with the reason shown and logged) when one failed. window is the
// view's current window (used when the settings take the window).
bool RunBitmapExport(CLayerTable& design, const tagBITMAPSETTINGS& settings, const TRct<int>& window);

// The design window drawn as a printed page draws it, into an image of that size (the window's
// width fills the image's width) on the background colour index; a null image for an empty one.
QImage RenderDesignWindow(CLayerTable& design, const TRct<int>& window, int width, int height, int background);
