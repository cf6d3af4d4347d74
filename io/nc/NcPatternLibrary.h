// "<Load from file...>" of the tool list's pattern column: a custom aperture chosen from a library
// file and read into the design's aperture list. The chooser of custom apertures lives above this
// library, so the composition root installs the loader; without one nothing is loaded.
#pragma once

class CApertureList;

class INcPatternLibrary {
public:
    virtual ~INcPatternLibrary();
    // The loaded definition's index in the list; -1 when cancelled, failed or nothing was there.
    virtual int LoadPattern(CApertureList& list) = 0;
};

// The installed loader (never null). Null uninstalls; the caller keeps ownership.
INcPatternLibrary& NcPatternLibrary();
void SetNcPatternLibrary(INcPatternLibrary* library);
