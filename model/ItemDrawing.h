// Drawing of single items lives with the view; an item hands itself, its layer, the colour and the
// raster operation to the installed drawing. Without one nothing is drawn.
#pragma once

class CDbItem;
class CLayer;
class CViewport;

class IItemDrawing {
public:
    virtual ~IItemDrawing();
    // Colour -1 takes the layer's colours; the viewport's port, when it has one, is the target.
    virtual void DrawItem(const CDbItem& item, CLayer* layer, int colour, int rop, CViewport* vp) = 0;
};

class CNullItemDrawing : public IItemDrawing {
public:
    void DrawItem(const CDbItem&, CLayer*, int, int, CViewport*) override {}
};

// Null uninstalls.
void SetItemDrawing(IItemDrawing* drawing);
IItemDrawing& ItemDrawing();
