// Small reads of another design file beside the open one: the version its header gives, and its
// specifications and stack-up, either in place of the design's or into a stack-up and list of the
// caller's. And a context for an importer whose layer table mirrors the current design's layers.
#pragma once

#include <memory>
#include <string>

#include "core/TList.h"

class CDesignFileContext;
namespace pxdb {
class CReqSet;
class CStackup;
}  // namespace pxdb

struct tagDESIGNVERSION {
    int major = 0;
    int minor = 0;
    bool operator==(const tagDESIGNVERSION&) const = default;
};

// The Version of a file's header: {0, 0} when the file cannot be opened or its header holds none;
// {8, 0} for a design of the earliest (brace) form. Reads on a reader of its own; nothing of the
// context or the design changes.
tagDESIGNVERSION ReadDesignVersion(CDesignFileContext& ctx, const std::string& path);

// Replaces the design's stack-up and specifications by those of the file. False, with nothing
// changed, when the file cannot be read or holds no "$Spec2581" section.
bool LoadSpec2581File(CDesignFileContext& ctx, const std::string& path);
// Reads the file's specifications and stack-up into those given (the stack-up read replaces the
// given one; the specifications are appended to the list), the design's own staying as they were.
bool ImportSpec2581File(CDesignFileContext& ctx, const std::string& path, std::unique_ptr<pxdb::CStackup>& stackup,
                        TList<pxdb::CReqSet*>& specifications);

// A context for an import: the current design's aperture list (shared) and a new layer table,
// owned by the context, with the current design's layers (type, visibility, colours, file names
// and NC tool table by name) and empty extents. Null without a current design.
std::unique_ptr<CDesignFileContext> CreateDesignCopyContext();
