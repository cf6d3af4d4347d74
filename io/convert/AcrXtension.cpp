/*
 * Keeps at most one converter extension loaded and passes the converter's hooks on to it.
 * LoadXtension fills the shared binding after checking the name, the setting, the converter state,
 * the path, owners and modes, and finally the library's own descriptor. The Call functions use
 * that binding: they return a neutral value when no library or no such entry is bound, and after a
 * real call they put terminators back into buffers the library could write to. FreeXtension
 * unloads the library and empties the binding, and also runs at the domain session reset.
 */
#include "io/convert/AcrXtension.h"

#include <dlfcn.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/Session.h"
#include "io/convert/AcrEngine.h"
#include "io/convert/AcrFrontEnd.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

// A null module means nothing is bound. The four entries point into the library, so they are valid
// only while it is open, and each may be null if the library does not export it.
struct Binding {
    void* module = nullptr;
    std::string name;
    PFN_XTENSIONFINISH finish = nullptr;
    PFN_XTENSIONLINE line = nullptr;
    PFN_XTENSIONRECORD record = nullptr;
    PFN_XTENSIONINIT init = nullptr;
};

Binding& Bound()
{
    static Binding b;
    // A static initialiser runs once, so the reset is registered at the first use of the binding
    // and not again at later calls.
    static const int reg = RegisterSessionReset(SessionTier::Domain, "convert.xtension", [] { FreeXtension(); });
    (void)reg;
    return b;
}

// Guards the folder string only. The binding is used without a lock, so loading, calling and
// freeing belong on one thread.
std::mutex g_folderMutex;
std::string& FolderSetting()
{
    static std::string folder;  // wiring, not a session value
    return folder;
}

// Resolves symbolic links and ".." parts; empty when the path cannot be resolved.
std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX + 1];
    if (!::realpath(path.c_str(), buf))
        return {};
    return buf;
}

// Owned by root or by the user who installed (runs) the program; nobody else may write.
bool SafeOwnerAndMode(const struct stat& st)
{
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return false;
    // Mode 0755 passes; 0775 fails on its group write bit.
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void Refuse(std::string_view name, std::string_view why)
{
    AcrLog("Xtension \"" + std::string(name) + "\" refused: " + std::string(why) + ".\n");
}

// Run after each hook, because the library gets the settings by pointer and may fill the format
// text to its last byte.
void TerminateSettings(tagACRSETTINGS* s)
{
    s->outputFormat[sizeof(s->outputFormat) - 1] = '\0';
    s->reserved = 0;
}

}  // namespace

std::string DefaultXtensionFolder()
{
    const std::string exe = ExecutableFolder();
    if (exe.empty())
        return {};
    // With the executable in /opt/p/bin this gives /opt/p/lib/pradelix/converters.
    return JoinPath(FolderOf(exe), "lib/pradelix/converters");
}

void SetXtensionFolder(std::string folder)
{
    std::lock_guard lock(g_folderMutex);
    FolderSetting() = std::move(folder);
}

std::string XtensionFolder()
{
    {
        // The copy to return is made while the lock is held; the default is worked out after it is
        // released.
        std::lock_guard lock(g_folderMutex);
        if (!FolderSetting().empty())
            return FolderSetting();
    }
    return DefaultXtensionFolder();
}

bool XtensionsEnabled() { return AppSettings().GetInt("Settings", "Converter Extensions", 1) != 0; }

bool IsXtensionName(std::string_view name)
{
    if (name.empty() || name.size() > 64)
        return false;
    // The name becomes part of a file name, so "../x" must fail here, at its first dot.
    for (char c : name) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool XtensionLoaded() { return Bound().module != nullptr; }

std::string XtensionName() { return Bound().name; }

void FreeXtension()
{
    Binding& b = Bound();
    if (b.module)
        ::dlclose(b.module);
    // Clearing the whole binding drops the entry pointers, which dangle once the library is
    // closed, and makes a second call harmless.
    b = Binding{};
}

bool LoadXtension(std::string_view name)
{
    Binding& b = Bound();
    if (b.module) {
        // The same name in any letter case keeps the present library. Another name frees it before
        // the checks below, so a refused name leaves nothing bound.
        if (name.size() == b.name.size() && ::strncasecmp(b.name.c_str(), std::string(name).c_str(), name.size()) == 0)
            return true;
        FreeXtension();
    }
    if (!IsXtensionName(name)) {
        Refuse(name, "not a plain extension name");
        return false;
    }
    if (!XtensionsEnabled()) {
        Refuse(name, "converter extensions are turned off");
        return false;
    }
    if (AcrState().probing) {
        Refuse(name, "no extension is loaded while converters are tried");
        return false;
    }
    const std::string folder = XtensionFolder();
    if (folder.empty())
        return false;
    const std::string path = JoinPath(folder, "lib" + std::string(name) + ".so");
    // This first look only separates an absent file, which fails without a log line, from one that
    // is refused with a reason.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;  // not there: converts as without the line
    const std::string realFolder = RealPath(folder);
    const std::string realFile = RealPath(path);
    // Both paths are resolved, since the folder itself may be reached through a link. A link in
    // the folder to /tmp/libx.so resolves to folder /tmp and is refused, and so is a target in a
    // subfolder.
    if (realFolder.empty() || realFile.empty() || FolderOf(realFile) != realFolder) {
        Refuse(name, "the library lies outside the converter folder");
        return false;
    }
    struct stat fst {
    }, dst{};
    if (::stat(realFile.c_str(), &fst) != 0 || !S_ISREG(fst.st_mode)) {
        Refuse(name, "not a regular file");
        return false;
    }
    if (!SafeOwnerAndMode(fst)) {
        Refuse(name, "the library is writable by others or not owned by root or the installer");
        return false;
    }
    // The folder must pass too: whoever can write to it could replace the library, whatever the
    // file's own mode.
    if (::stat(realFolder.c_str(), &dst) != 0 || !SafeOwnerAndMode(dst)) {
        Refuse(name, "the converter folder is writable by others or not owned by root or the installer");
        return false;
    }
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a conversion;
    // RTLD_LOCAL keeps the library's symbols out of later lookups by others.
    void* module = ::dlopen(realFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        Refuse(name, "it does not load");
        return false;
    }
    auto* abi = static_cast<tagACRXTENSIONABI*>(::dlsym(module, kAcrXtensionAbiSymbol));
    // Records and settings cross the boundary as raw memory, so both sides must agree on their
    // sizes. The descriptor lies inside the library and must not be read after dlclose.
    if (!abi || abi->magic != kAcrXtensionMagic || abi->version != kAcrXtensionVersion ||
        abi->settingsSize != sizeof(tagACRSETTINGS) || abi->recordSize != sizeof(tagACRRECORD) ||
        abi->fieldCount != kAcrFieldCount || abi->fieldSize != kAcrFieldSize) {
        ::dlclose(module);
        Refuse(name, "no matching converter extension descriptor");
        return false;
    }
    // The callbacks are stored in the library's own descriptor, which is how it reaches the
    // converter's output.
    abi->write = [](std::uint16_t handle, const char* bytes, std::int32_t length) -> std::int32_t {
        return AcrWriteOutput(handle, bytes, length);
    };
    abi->written = [](std::uint16_t handle) -> std::int32_t { return AcrOutputWritten(handle); };
    b.module = module;
    b.name = std::string(name);
    AcrLog("Xtension: \"" + b.name + "\".\n");
    // A missing entry gives null and does not fail the load; the matching Call function then skips
    // it.
    b.finish = reinterpret_cast<PFN_XTENSIONFINISH>(::dlsym(module, kAcrXtensionEntryNames[0]));
    b.line = reinterpret_cast<PFN_XTENSIONLINE>(::dlsym(module, kAcrXtensionEntryNames[1]));
    b.record = reinterpret_cast<PFN_XTENSIONRECORD>(::dlsym(module, kAcrXtensionEntryNames[2]));
    b.init = reinterpret_cast<PFN_XTENSIONINIT>(::dlsym(module, kAcrXtensionEntryNames[3]));
    return true;
}

int CallXtensionInit(tagACRSETTINGS* settings)
{
    Binding& b = Bound();
    if (!b.module || !b.init)
        return 0;
    const int r = b.init(settings);
    TerminateSettings(settings);
    return r;
}

int CallXtensionLine(std::uint16_t* shape, tagACRFIELDS fields, tagACRSETTINGS* settings, const char* line)
{
    Binding& b = Bound();
    if (!b.module || !b.line)
        return 1;
    const int r = b.line(shape, fields, settings, line);
    // Each field is a fixed buffer the library may have filled completely; the last byte is forced
    // to zero so that later string reads stop inside it.
    for (int i = 0; i < kAcrFieldCount; ++i)
        fields[i][kAcrFieldSize - 1] = '\0';
    TerminateSettings(settings);
    if (*shape > 20)
        *shape = 0;  // no such kind: counted, not written
    return r;
}

int CallXtensionRecord(tagACRRECORD* record, tagACRSETTINGS* settings)
{
    Binding& b = Bound();
    if (!b.module || !b.record)
        return 0;
    const int r = b.record(record, settings);
    record->shapeName[sizeof(record->shapeName) - 1] = '\0';
    record->legend[sizeof(record->legend) - 1] = '\0';
    for (char* t : {record->refDes, record->deviceName, record->partNumber, record->description, record->value,
                    record->tolerance, record->pinName})
        t[79] = '\0';
    record->reserved = 0;
    TerminateSettings(settings);
    return r;
}

int CallXtensionFinish(tagACRSETTINGS* settings)
{
    Binding& b = Bound();
    if (!b.module || !b.finish)
        return 0;
    const int r = b.finish(settings);
    TerminateSettings(settings);
    return r;
}
