#pragma once
// The receivers through which a child element hands what it read to its parent's handler (the
// parent implements those it takes; every default does nothing), and the small handlers shared
// by the pad, pad-stack, package and net elements: Xform, Location and the primitive references.
#include "libs/ipc2581/ContentHandler.h"

namespace Mivvet {

class CFeatureHandler {
public:
    virtual ~CFeatureHandler() = default;
    // A primitive's aperture (a standard primitive, or a reference to a dictionary entry).
    virtual void AddPad(pxdb::CAperture*) {}
    virtual void AddArc(CArcFeature*) {}
    virtual void AddLine(CLineFeature*) {}
    virtual void AddContour(CContourFeature*) {}
    virtual void AddPolyline(CPolylineFeature*) {}
    virtual void AddText(CTextFeature*) {}
};
class CTransformHandler {
public:
    virtual ~CTransformHandler() = default;
    virtual void SetXform(const CXform& xform) = 0;
};
class CLocationHandler {
public:
    virtual ~CLocationHandler() = default;
    virtual void SetLocation(const TPt<int>& point) = 0;
};
class CPinRefHandler {
public:
    virtual ~CPinRefHandler() = default;
    virtual void AddPinRef(STRID componentRef, STRID pin, STRID title) = 0;
};

// Xform: offset, rotation (degrees, kept in thousandths cut toward zero), mirror and scale to
// the parent's SetXform.
class CXformElementHandler : public CElementHandler {
public:
    explicit CXformElementHandler(const CHandlerContext& c);
};
// Location: the point to the parent's SetLocation.
class CLocationElementHandler : public CElementHandler {
public:
    explicit CLocationElementHandler(const CHandlerContext& c);
};
// StandardPrimitiveRef and UserPrimitiveRef: the dictionary's aperture of `id` to the parent's
// AddPad; an unknown id gives nothing.
class CStandardPrimitiveRefElementHandler : public CElementHandler {
public:
    explicit CStandardPrimitiveRefElementHandler(const CHandlerContext& c);
};
class CUserPrimitiveRefElementHandler : public CElementHandler {
public:
    explicit CUserPrimitiveRefElementHandler(const CHandlerContext& c);
};
// PinRef (also LogicalNetPin): component reference, pin and title to the parent's AddPinRef.
class CPinRefElementHandler : public CElementHandler {
public:
    explicit CPinRefElementHandler(const CHandlerContext& c);
};

// Pushes the handler of the current element when it is a standard primitive or a reference to
// one; false when it is neither.
bool DispatchStandardPrimitive(CElementHandler& parent);
// The same for the user primitives and their reference.
bool DispatchUserPrimitive(CElementHandler& parent);

}  // namespace Mivvet
