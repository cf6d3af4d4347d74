// Texts that name one design item for the analysis (error item lines, report columns), and the
// test that decides between highlighting an object and zooming to it.
#pragma once

#include <string>

#include "core/TRct.h"

// The description of the item at a position on a layer; layerNumber counts from 1. Empty for
// a layer or position that holds no item, or an item of a kind without a description. Cut at
// 511 characters.
std::string DescribeItem(int layerNumber, int itemIndex, bool longForm);

// The view-fit test on its own: the rectangle must lie in the view window and, grown by 0.1 inch
// on every side and fitted to the drawing window's shape (pixels), cover at least the percent of
// the view's area. The caller's rectangle is not changed.
bool RectFillsView(const TRct<int>& r, int percent, const TRct<int>& view, int pixelWidth, int pixelHeight);
// Widens or heightens the rectangle about its centre to the drawing window's aspect ratio; the side
// that it keeps is first grown about its centre to the zoom limit when it is smaller.
void FitRectToWindowAspect(TRct<int>& r, int pixelWidth, int pixelHeight);

class CDbItem;
// The size of an item's aperture or tool: one length for shapes of one dimension, else
// "<width> x <height>"; empty when the item has neither.
std::string ItemSizeText(const CDbItem& item);
