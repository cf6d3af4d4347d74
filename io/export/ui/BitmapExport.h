// The bitmap export's run: every image of the settings (one per visible layer in batch mode)
// rendered band by band into a QImage and streamed to its encoder.
#pragma once

#include <QImage>
#include <memory>
#include <string>

#include "core/TRct.h"
#include "io/export/image/BitmapLayout.h"

class CDesignPictureScope;
class IFormatWriter;
class CDrawPort;
class CLayerTable;
class CQImageDrawPort;

// Writes every image; false (with the reason shown and logged) when one failed. window is the
// view's current window (used when the settings take the window). Stopped by the user (Escape,
// Ctrl-C) while a macro runs, it throws the macro's user-abort error, the file not written.
bool RunBitmapExport(CLayerTable& design, const tagBITMAPSETTINGS& settings, const TRct<int>& window);

// The file the settings write to: their file name, "untitled.bmp" without one (in batch mode the
// files are named after it, or after the layers without a name).
std::string BitmapExportPath(const tagBITMAPSETTINGS& settings);

// The writer "Bitmap": the settings of TFormatOptions<tagBITMAPSETTINGS> (none: those stored) over
// the view's window, the request's path as the file when it is not the settings' own. It draws
// through the view, which takes each layer's look from the layer: the export changes the layers'
// colours and visibility while it draws and puts them back, so it draws the open design and
// refuses another.
std::unique_ptr<IFormatWriter> MakeBitmapFormatWriter();

// The design window drawn as a printed page draws it, into an image of that size (the window's
// width fills the image's width) on the background colour index; a null image for an empty one.
QImage RenderDesignWindow(CLayerTable& design, const TRct<int>& window, int width, int height, int background);

// A picture of the design window drawn in steps: the shown layers as often as the caller asks, each
// time with its raster operation, then whatever the caller draws over them in the view's mapping
// (the port). The view's mapping and print state are the picture's while it lives.
class CDesignPicture {
public:
    CDesignPicture(CLayerTable& design, const TRct<int>& window, int width, int height, int background);
    ~CDesignPicture();
    CDesignPicture(const CDesignPicture&) = delete;
    CDesignPicture& operator=(const CDesignPicture&) = delete;

    void DrawLayers(int rop);
    // Null for an empty window or size.
    CDrawPort* Port();
    QImage Image() const;

private:
    CLayerTable& m_design;
    std::unique_ptr<CQImageDrawPort> m_dc;
    std::unique_ptr<CDesignPictureScope> m_scope;
};
