/*
 * Finds the files of the designs that panel blocks show as images and reads each into a context of
 * its own. Locate turns a stored path into an existing file, asking the user only when the known
 * folders fail; Load then reads the file found. Both share a stack of search folders: Load pushes
 * the folder of its file for as long as it reads, so images inside that design are looked for
 * beside it. The stack pops its last entry whatever it is, so CImageSearchFolder objects must end
 * in the reverse order of their making.
 */
#include "io/native/ImageDesigns.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "appsvc/LogList.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

// The folder the user named for an image file, tried for every later one in the session.
std::string& ImageFolder()
{
    // Empty until the user has named a folder, which Locate takes as nothing to try.
    static CSessionValue<std::string> folder(SessionTier::Commands, "native.imageFolder", std::string());
    return *folder;
}

// The folders of the design files being read, innermost last.
std::vector<std::string>& SearchFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

bool ImageFileThere(const std::string& path)
{
    // With the error code a missing or unreadable path gives false instead of an exception.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

std::string JoinImagePath(const std::string& folder, const std::string& name)
{
    // An absolute name would replace the folder in this join, so Locate passes the bare name only.
    return (fs::path(folder) / fs::path(name)).string();
}

void ImageWarning(const std::string& text)
{
    MessageRequest box;
    box.caption = "Warning";
    box.text = text;
    box.icon = MsgIcon::Warning;
    UiPort().MessageBox(box);
}

// Holds the context by value, so the layer table handed out by Table lives exactly as long as the
// image design.
class CLoadedImageDesign final : public CImageDesign {
public:
    CLoadedImageDesign() : m_ctx(nullptr) {}
    CDesignFileContext& Context() { return m_ctx; }
    CLayerTable& Table() override { return m_ctx.Table(); }
    bool FromImport() const override { return m_ctx.IsImported(); }
    std::string Created() const override { return m_ctx.created; }

private:
    CDesignFileContext m_ctx;
};

}  // namespace

const std::string& RememberedImageFolder() { return ImageFolder(); }

CImageSearchFolder::CImageSearchFolder(const std::string& designPath)
{
    // A path without a folder pushes an empty string. Locate skips it, but the entry must be there
    // for the destructor to pop.
    SearchFolders().push_back(fs::path(designPath).parent_path().string());
}

CImageSearchFolder::~CImageSearchFolder() { SearchFolders().pop_back(); }

tagImageLocation CNativeImageDesigns::Locate(const std::string& stored)
{
    tagImageLocation where;
    // The stored path is tried unchanged first; bareName stays unset on this way out.
    if (ImageFileThere(stored)) {
        where.path = stored;
        return where;
    }
    // A name from a record never leaves the folder it is joined to.
    const std::string name = SafeBareName(stored);
    where.bareName = name;
    if (name.empty())
        return where;
    // Only the innermost folder counts: the folders of the designs around it are not tried.
    if (!SearchFolders().empty() && !SearchFolders().back().empty() &&
        ImageFileThere(JoinImagePath(SearchFolders().back(), name))) {
        where.path = JoinImagePath(SearchFolders().back(), name);
        return where;
    }
    if (!ImageFolder().empty() && ImageFileThere(JoinImagePath(ImageFolder(), name))) {
        where.path = JoinImagePath(ImageFolder(), name);
        return where;
    }
    const std::string current = CurrentFolder();
    if (!current.empty() && ImageFileThere(JoinImagePath(current, name))) {
        where.path = JoinImagePath(current, name);
        return where;
    }

    ImageWarning("Can't locate image file: " + name + "\n\nPlease identify containing folder.");
    FileDialogRequest browse;
    browse.title = "Find Image File Folder for " + name;
    browse.folder = current;
    browse.acceptFolder = true;
    const FileDialogReply reply = UiPort().FileDialogEx(browse);
    std::string folder = reply.acceptedFolder;
    // The dialog may answer with a file instead of a folder; the folder of the first file is then
    // taken.
    if (folder.empty() && reply.ok && !reply.files.empty())
        folder = fs::path(reply.files.front()).parent_path().string();
    if (folder.empty()) {
        const std::string text = "Can't open " + name + "!\nImage will be deleted.";
        ImageWarning(text);
        AddLogLine(text, LOG_ERROR);
        where.cancelled = true;
        return where;
    }
    // Remembered even when the file turns out not to be there: the result then has folderChosen
    // set and an empty path.
    ImageFolder() = folder;
    where.folderChosen = true;
    const std::string found = JoinImagePath(folder, name);
    if (ImageFileThere(found))
        where.path = found;
    return where;
}

std::unique_ptr<CImageDesign> CNativeImageDesigns::Load(const std::string& path)
{
    // An image design may hold panel blocks of its own; a file that names itself, or a ring of
    // them, ends here instead of in the stack.
    static int depth = 0;
    if (depth >= kMaxImageNesting) {
        AddLogLine("Image file \"" + path + "\" is nested too deep in its own images.", LOG_ERROR);
        return nullptr;
    }
    // Counts down on every way out, exceptions included. It stands after the test, so a refused
    // load is never counted.
    struct tagNEST {
        tagNEST() { ++depth; }
        ~tagNEST() { --depth; }
    } nest;
    const CImageSearchFolder beside(path);
    auto design = std::make_unique<CLoadedImageDesign>();
    if (!LoadDesignBlock(design->Context(), path, false))
        return nullptr;
    return design;
}
