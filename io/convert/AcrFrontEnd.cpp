#include "io/convert/AcrFrontEnd.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <memory>

#include "appsvc/Messages.h"
#include "core/Session.h"
#include "io/convert/AcrEngine.h"
#include "io/convert/AcrXtension.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace {

constexpr std::uint16_t kOutputHandle = 1;

struct FrontEnd {
    std::FILE* log = nullptr;
    std::unique_ptr<CAtomicFile> output;
    long long written = 0;
    bool writeFailed = false;
};

void CloseLog(FrontEnd& f)
{
    if (f.log)
        std::fclose(f.log);
    f.log = nullptr;
}

FrontEnd& State()
{
    static FrontEnd f;
    static const int reg = RegisterSessionReset(SessionTier::Domain, "convert.frontEnd", [] {
        CloseLog(f);
        f.output.reset();
        f.written = 0;
        f.writeFailed = false;
    });
    (void)reg;
    return f;
}

bool OpenLog(const std::string& path)
{
    FrontEnd& f = State();
    if (f.log)
        return true;
    f.log = std::fopen(path.c_str(), "w");
    return f.log != nullptr;
}

// Same file on disk (a link or another spelling of the input counts as the input).
bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
        sa.st_ino == sb.st_ino;
}

std::string Printf(const char* fmt, const std::string& a, long long n = 0)
{
    char buf[64];
    std::string out;
    for (const char* p = fmt; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += a;
            ++p;
        } else if (p[0] == '%' && p[1] == 'd') {
            std::snprintf(buf, sizeof buf, "%lld", n);
            out += buf;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

void AcrLog(std::string_view text)
{
    FrontEnd& f = State();
    if (f.log)
        std::fwrite(text.data(), 1, text.size(), f.log);
}

bool AcrLogOpen() { return State().log != nullptr; }

void AcrLogError(std::string_view text)
{
    if (!State().log)
        return;
    AcrLog("ERROR -> ");
    AcrLog(text);
    AcrLog("\n");
}

int AcrWriteOutput(std::uint16_t handle, const char* bytes, int length)
{
    FrontEnd& f = State();
    if (handle != kOutputHandle || !f.output || !bytes || length < 0)
        return -1;
    if (!f.output->Write(bytes, static_cast<size_t>(length))) {
        f.writeFailed = true;
        return -1;
    }
    f.written += length;
    return length;
}

int AcrOutputWritten(std::uint16_t handle)
{
    FrontEnd& f = State();
    if (handle != kOutputHandle || !f.output)
        return -1;
    return static_cast<int>(std::min<long long>(f.written, INT_MAX));
}

bool AcrWriteHeader()
{
    const tagACRSTATE& st = AcrState();
    const std::uint16_t h = st.settings.outputHandle;
    const int mode = st.settings.listMode;
    std::string text = "# Format, Version\r\n";
    text += std::string("%") + (st.settings.outputUnits == 2 ? "METRIC" : "IMPERIAL") + ", v5.0\r\n#\r\n";
    text += "# Author: Brindlex-ACR 1.1 (" + st.name + " " + st.version + ")\r\n";
    text += "# Date:   " + GetTimeText() + "\n";
    if (mode == 4)
        text += "#    <Side>:   RefDes     Device   Part    CentroidX    CentroidY    Rotation\r\n#\r\n"
                "#    PIN:      PinName    PinX     PinY\r\n#\r\n";
    else if (mode == 5)
        text += "#    RefDes     Device   Part    Description  Value        Tolerance\r\n#\r\n";
    else
        text += "#    Shape     Width   Height    Type  Tool   Tool Size   Legend   R90\r\n#\r\n";
    return AcrWriteOutput(h, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
}

std::string AcrDeriveOutputPath(const std::string& inputPath, const std::string& extensionList)
{
    if (extensionList.empty())
        return inputPath;
    std::string ext = extensionList;
    const size_t cut = ext.find_first_of(";:,. ");
    if (cut != std::string::npos && cut != 0)
        ext.resize(cut);
    std::string base = inputPath;
    const size_t slash = base.find_last_of('/');
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.resize(dot);
    return base + "." + ext;
}

int AcrLoadConverter(const std::string& description, const std::string& logPath, int keepLogOpen, int kind)
{
    FreeXtension();
    const std::string path = description.find('.') != std::string::npos ? description : description + ".acr";
    if (!OpenLog(logPath))
        return -1;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (!keepLogOpen)
            CloseLog(State());
        return -2;
    }
    const int result = LoadConverterDescription(file, kind);
    std::fclose(file);
    if (result > 0)
        AcrLog("Loaded:   \"" + path + "\".\n");
    if (!keepLogOpen)
        CloseLog(State());
    return result;
}

int AcrLoadApertureConverter(const std::string& description, const std::string& logPath, int keepLogOpen)
{
    return AcrLoadConverter(description, logPath, keepLogOpen, kAcrApertureList);
}

int AcrConvertFile(const std::string& inputPath, const std::string& outputName, const std::string& extensionList,
                   const std::string& logPath, int noOutput, int keepLogOpen, int kind)
{
    FrontEnd& f = State();
    tagACRSTATE& st = AcrState();
    if (kind == kAcrToolList)
        st.settings.listMode = 3;
    st.settings.noOutput = noOutput ? 1 : 0;
    if (!OpenLog(logPath))
        return -1;
    int result = 0;
    std::FILE* input = std::fopen(inputPath.c_str(), "rb");
    std::string outPath;
    if (!input) {
        AcrLog(Printf("\nCan't open \"%s\" for reading.\n", inputPath));
        result = -2;
    } else if (!noOutput) {
        outPath = outputName.empty() ? AcrDeriveOutputPath(inputPath, extensionList) : outputName;
        f.output = std::make_unique<CAtomicFile>();
        f.written = 0;
        f.writeFailed = false;
        // Never over the list being read.
        if (SameFile(outPath, inputPath) || !f.output->Open(outPath)) {
            AcrLog(Printf("\nCan't open \"%s\" for writing.\n", outPath));
            f.output.reset();
            std::fclose(input);
            input = nullptr;
            result = -3;
        }
    }
    if (input) {
        AcrLog(Printf("parsing:  \"%s\"...\n", inputPath));
        st.settings.outputHandle = f.output ? kOutputHandle : kAcrNoOutput;
        st.convertedCount = 0;
        st.settings.convertedCount = 0;
        ConvertListLines(input);
        std::fclose(input);
        const long long count = static_cast<long long>(std::min<std::uint64_t>(st.convertedCount, INT_MAX));
        if (noOutput)
            AcrLog(Printf("finished: %d lines converted.\n\n", "", count));
        else
            AcrLog(Printf("finished: %d lines converted and output to \"%s\".\n\n", outPath, count));
        result = static_cast<int>(count);
        if (f.output) {
            const bool ok = !f.writeFailed && f.output->Commit();
            if (!ok) {
                AcrLog("\nCan't write \"" + outPath + "\": " + f.output->Error() + "\n");
                result = -3;
            }
        }
    }
    f.output.reset();
    st.settings.outputHandle = kAcrNoOutput;
    if (!keepLogOpen)
        CloseLog(f);
    return result;
}

int AcrConvertApertureFile(const std::string& inputPath, const std::string& outputName,
                           const std::string& extensionList, const std::string& logPath, int noOutput, int keepLogOpen)
{
    return AcrConvertFile(inputPath, outputName, extensionList, logPath, noOutput, keepLogOpen, kAcrApertureList);
}

void AcrShutdown()
{
    FreeXtension();
    CloseLog(State());
}
