#pragma once
// The geometry elements every IPC-2581 section writes: transforms, locations and polygon
// outlines.
#include "core/TPt.h"
#include "io/ipc2581/write/Ipc2581Context.h"

class CAperture;
class CPolygon;
class CTransform;
class CZandroPEdgeList;
class CZandroPoly;

// "Xform" with offsets (when asked and not 0), rotation (when not 0) and mirror (when set);
// nothing when none applies.
void WriteXform(CIpc2581Context& cx, const CTransform& transform, bool withOffsets);
// The aperture's rotation (a quarter turn more for a tall oblong, written as the wide oval) and
// mirror.
void WriteApertureXform(CIpc2581Context& cx, const CAperture& aperture);
// Always written: rotation "%g" degrees of the thousandths, mirror "true" or "false".
void WriteRotationXform(CIpc2581Context& cx, int rotation, bool mirror);
void WritePrimitiveXform(CIpc2581Context& cx, const CAperture& aperture);
// A pad's Xform from its aperture when the pad's own transform is none (designs that came from
// ODB++, primitive transforms off); false when none was written.
bool WritePadApertureXform(CIpc2581Context& cx, const CTransform& padTransform, int dcode);
void WriteLocation(CIpc2581Context& cx, const TPt<int>& point);
// An in-program polygon as Polygon, Cutout, Polyline or Outline with its steps; a stroked one
// ends with its LineDesc. A last corner carrying the arc flag closes on the first corner.
void WritePolygon(CIpc2581Context& cx, const CPolygon& polygon, bool stroked, bool filled, int lineWidth,
                  int lineEndCode, bool asCutout);
// One polygon-library contour: PolyBegin, then a PolyStepSegment or PolyStepCurve per edge.
void WritePolySteps(CIpc2581Context& cx, const CZandroPEdgeList& contour);
// A polygon-library polygon as a Polygon and a Cutout per void; with primitive transforms on, a
// turned or mirrored one carries its Xform.
void WriteEnginePolygon(CIpc2581Context& cx, const CZandroPoly& polygon, int rotation, bool mirror);
void WritePolygonIfAny(CIpc2581Context& cx, const CPolygon* polygon, bool stroked, bool filled, int lineWidth,
                       int lineEndCode, bool asCutout);
