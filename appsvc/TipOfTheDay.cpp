#include "appsvc/TipOfTheDay.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>

#include "appsvc/Options.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kTipSection = "Tip";

// The file's time as the C library writes it, trailing blanks and the line break removed.
std::string FileTimeText(std::FILE* f)
{
    struct stat st {};
    if (::fstat(::fileno(f), &st) != 0)
        return {};
    char buffer[64] = {};
    std::tm tm {};
    if (!::localtime_r(&st.st_mtime, &tm) || std::strftime(buffer, sizeof buffer, "%a %b %d %H:%M:%S %Y", &tm) == 0)
        return {};
    std::string text(buffer);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text;
}

bool Skipped(const std::string& line)
{
    return line.empty() || line[0] == '\t' || line[0] == '\n' || line[0] == '\r' || line[0] == ' ' || line[0] == ';';
}

// One piece of at most kTipLineMax characters, up to and with its line feed.
bool ReadPiece(std::FILE* f, std::string& line)
{
    char buffer[kTipLineMax + 1];
    if (!std::fgets(buffer, sizeof buffer, f))
        return false;
    line = buffer;
    return true;
}

}  // namespace

std::string TipsFilePath()
{
    std::string folder = Options().folders.application;
    if (folder.empty())
        folder = ApplicationFolder();
    const std::string program = FindFileNoCase(folder, "Program").value_or(JoinPath(folder, "Program"));
    return FindFileNoCase(program, "tips.txt").value_or(JoinPath(program, "tips.txt"));
}

CTipOfTheDay::CTipOfTheDay(const std::string& path)
{
    CSettingsFile& settings = AppSettings();
    m_showAtStartup = settings.GetInt(kTipSection, "StartUp", 0) == 0;
    m_file = FileExists(path) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!m_file) {
        m_tip = kNoTipsFile;
        return;
    }
    const std::string stamp = FileTimeText(m_file);
    long position = 0;
    if (stamp != settings.GetString(kTipSection, "TimeStamp"))
        settings.PutString(kTipSection, "TimeStamp", stamp);
    else
        position = settings.GetInt(kTipSection, "FilePos", 0);
    if (position < 0 || std::fseek(m_file, position, SEEK_SET) != 0) {
        m_tip = kTipsTrouble;
        return;
    }
    NextTip();
}

CTipOfTheDay::~CTipOfTheDay()
{
    if (!m_file)
        return;
    const long position = std::ftell(m_file);
    if (position >= 0 && position <= INT32_MAX)
        AppSettings().PutInt(kTipSection, "FilePos", static_cast<int>(position));
    std::fclose(m_file);
}

void CTipOfTheDay::NextTip()
{
    if (!m_file)
        return;
    std::string line;
    // At most one pass over the whole file after the end is reached: a file without a tip ends.
    bool wrapped = false;
    for (;;) {
        if (!ReadPiece(m_file, line)) {
            if (wrapped || std::fseek(m_file, 0, SEEK_SET) != 0) {
                m_tip = kTipsTrouble;
                return;
            }
            std::clearerr(m_file);
            wrapped = true;
            continue;
        }
        if (!Skipped(line)) {
            m_tip = line;
            return;
        }
    }
}

void CTipOfTheDay::Close() { AppSettings().PutInt(kTipSection, "StartUp", m_showAtStartup ? 0 : 1); }

bool ShowTipsAtStartup() { return AppSettings().GetInt(kTipSection, "StartUp", 0) == 0; }

bool TipAtStartup(bool someoneCanAnswer, bool macroRun)
{
    return someoneCanAnswer && !macroRun && ShowTipsAtStartup();
}
