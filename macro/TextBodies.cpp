// The string keywords, messages, prompts, pauses and system commands.
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LocalLoops.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroState.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {


// Message-box style words and answers of the UI port.
constexpr unsigned kBoxOkCancel = 1;
constexpr unsigned kBoxYesNo = 4;
constexpr unsigned kBoxQuestion = 32;
constexpr int kAnswerOk = 1;
constexpr int kAnswerYes = 6;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperText(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int CompareNoCase(const std::string& a, const std::string& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d = static_cast<unsigned char>(Lower(a[i])) - static_cast<unsigned char>(Lower(b[i]));
        if (d != 0)
            return d;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

tagMACPARAMLIST ParseText(std::string_view args, int wanted, std::initializer_list<int> masks)
{
    tagMACPARAMLIST list = MacroArgs(wanted, masks);
    ParseMacroArguments(list, args);
    return list;
}

// Index and count arguments as whole numbers, never negative, never beyond the text.
size_t Count(double v)
{
    const std::int64_t n = RoundMacroValue(v);
    return n < 0 ? 0 : static_cast<size_t>(std::min<std::int64_t>(n, 1LL << 40));
}

bool StrCopy(const tagMACKEYWORD& k, std::string_view args)
{
    const bool global = std::strcmp(k.keyword, "STRSETGLOBAL") == 0;
    if (global) {
        tagMACRUN& run = MacroRun();
        if (run.callDepth != 0 || run.variables.size() != run.globalBase)
            MacroError(kMacroBadGlobal);
    }
    tagMACPARAMLIST list = ParseText(args, 2, {kVarString, kArgText});
    SetStringVariable(list.params[0].variable, list.params[1].value);
    if (global)
        MakeMacroVariableGlobal(list.params[0].variable);
    SetMacroStatus(static_cast<double>(list.params[1].value.size()));
    return true;
}

bool StrCat(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = ParseText(args, 2, {kVarString | kArgMustExist, kArgText});
    const std::string text = GetStringVariable(list.params[0].variable) + list.params[1].value;
    SetStringVariable(list.params[0].variable, text);
    SetMacroStatus(static_cast<double>(text.size()));
    return true;
}

bool StrCmp(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = ParseText(args, 2, {kVarString | kArgMustExist, kArgText});
    SetMacroStatus(CompareNoCase(list.params[0].value, list.params[1].value));
    return true;
}

bool StrLen(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    list.separators.clear();
    ParseMacroArguments(list, args);
    SetMacroStatus(static_cast<double>(list.params[0].value.size()));
    return true;
}

bool StrCase(const tagMACKEYWORD& k, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarString | kArgMustExist});
    list.separators.clear();
    ParseMacroArguments(list, args);
    std::string text = GetStringVariable(list.params[0].variable);
    const bool upper = std::strcmp(k.keyword, "STRUPR") == 0;
    for (char& c : text)
        c = upper ? UpperText(c) : Lower(c);
    SetStringVariable(list.params[0].variable, text);
    SetMacroStatus(static_cast<double>(text.size()));
    return true;
}

bool StrSub(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = ParseText(args, 4, {kVarString, kArgNumber, kArgNumber, kArgText});
    const std::string& source = list.params[3].value;
    const size_t start = Count(list.params[1].number);
    const size_t count = Count(list.params[2].number);
    if (start < 1 || source.size() < start) {
        SetMacroStatus(0);
        return true;
    }
    const std::string part = source.substr(start - 1, count);
    SetStringVariable(list.params[0].variable, part);
    SetMacroStatus(static_cast<double>(part.size()));
    return true;
}

bool StrLoc(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = ParseText(args, 2, {kArgText, kArgText});
    const size_t at = list.params[0].value.find(list.params[1].value);
    SetMacroStatus(at == std::string::npos ? 0 : static_cast<double>(at + 1));
    return true;
}

bool StrTok(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kVarString, kArgText, kArgText});
    const int n = ParseMacroArguments(list, args);
    if (n < 2)
        MacroError(kMacroSyntax, "2 parameters required, only " + std::to_string(n) + " parameters provided");
    tagMACRUN& run = MacroRun();
    if (n >= 3) {
        run.tokenSource = list.params[2].value;
        run.tokenPosition = 0;
    }
    const std::string& delimiters = list.params[1].value;
    const std::string& s = run.tokenSource;
    size_t i = std::min(run.tokenPosition, s.size());
    while (i < s.size() && delimiters.find(s[i]) != std::string::npos)
        ++i;
    if (i >= s.size()) {
        run.tokenPosition = s.size();
        SetMacroStatus(0);
        return true;
    }
    size_t j = i;
    while (j < s.size() && delimiters.find(s[j]) == std::string::npos)
        ++j;
    run.tokenPosition = j < s.size() ? j + 1 : j;
    const std::string token = s.substr(i, j - i);
    SetStringVariable(list.params[0].variable, token);
    SetMacroStatus(static_cast<double>(token.size()));
    return true;
}

bool StrRep(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = ParseText(args, 3, {kVarString | kArgMustExist, kArgText, kArgText});
    std::string text = GetStringVariable(list.params[0].variable);
    const std::string& from = list.params[1].value;
    const std::string& to = list.params[2].value;
    int replaced = 0;
    if (!from.empty()) {
        std::string out;
        size_t i = 0;
        for (size_t at; (at = text.find(from, i)) != std::string::npos; i = at + from.size()) {
            out += text.substr(i, at - i) + to;
            ++replaced;
        }
        out += text.substr(i);
        text = std::move(out);
    }
    SetStringVariable(list.params[0].variable, text);
    SetMacroStatus(replaced);
    return true;
}

bool StrDel(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = ParseText(args, 3, {kVarString | kArgMustExist, kArgNumber, kArgNumber});
    std::string text = GetStringVariable(list.params[0].variable);
    const size_t index = Count(list.params[1].number);
    if (index < text.size())
        text.erase(index, Count(list.params[2].number));
    SetStringVariable(list.params[0].variable, text);
    SetMacroStatus(static_cast<double>(text.size()));
    return true;
}

bool SplitPath(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    tagMACPARAMLIST list = ParseText(args, 4, {kArgText, kVarString, kVarString, kVarString});
    const std::string& path = list.params[0].value;
    const size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (folder.empty())
        folder = slash == 0 ? "/" : ".";
    std::string extension;
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        extension = name.substr(dot + 1);
        name.resize(dot);
    }
    SetStringVariable(list.params[1].variable, folder);
    SetStringVariable(list.params[2].variable, name);
    SetStringVariable(list.params[3].variable, extension);
    SetMacroStatus(1);
    return true;
}

// A value of any kind as text: a real "%f" (or "%g" for lists), an integer "%d", a text as is.
std::string ValueText(const tagMACPARAM& p, bool compact)
{
    if ((p.kind & 7) == kVarString || p.kind == kArgQuoted)
        return p.value;
    char buf[64];
    if ((p.kind & 7) == kVarInteger)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(RoundMacroValue(p.number)));
    else
        std::snprintf(buf, sizeof buf, compact ? "%g" : "%f", p.number);
    return buf;
}

bool MessageBoxBody(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgText, kArgText, kArgNumber, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 3)
        MacroError(kMacroSyntax, "3 parameters required, only " + std::to_string(n) + " parameters provided");
    const std::int64_t type = RoundMacroValue(list.params[2].number);
    unsigned style = type == 1 ? kBoxOkCancel : type == 2 ? kBoxYesNo : 0;
    if (n >= 4) {
        const std::int64_t def = RoundMacroValue(list.params[3].number);
        if (def < 1 || def > 5)
            MacroError(kMacroSyntax, "Invalid default button");
        style |= static_cast<unsigned>(def - 1) << 8;
    }
    const int answer = ShowMessage(style, list.params[0].value, list.params[1].value);
    SetMacroStatus(answer == kAnswerOk || answer == kAnswerYes ? 1 : 0);
    return true;
}

bool GetYesNo(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgText, kVarReal});
    const int n = ParseMacroArguments(list, args);
    if (n < 1)
        MacroError(kMacroSyntax);
    const bool yes = ShowMessage(kBoxYesNo | kBoxQuestion, "Confirm", list.params[0].value) == kAnswerYes;
    if (n >= 2)
        SetRealVariable(list.params[1].variable, yes ? 1 : 0);
    SetMacroStatus(yes ? 1 : 0);
    return true;
}

// Every query the user (or a headless run without a scripted answer) cancels stops the macro.
[[noreturn]] void Cancelled()
{
    MacroError(kMacroUserStopped);
    throw CMacroErrorException(kMacroUserStopped, "");
}

bool GetStringBody(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = ParseText(args, 2, {kArgText, kVarString});
    const auto answer =
        PromptForString("Macro", list.params[0].value, MacroVariableAt(list.params[1].variable).text, 259);
    if (!answer)
        Cancelled();
    SetStringVariable(list.params[1].variable, *answer);
    return true;
}

bool GetValue(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = ParseText(args, 2, {kArgText, kVarReal});
    char initial[64];
    std::snprintf(initial, sizeof initial, "%lf", MacroVariableAt(list.params[1].variable).real);
    const auto answer = PromptForString("Macro", list.params[0].value, initial, 259);
    if (!answer)
        Cancelled();
    SetRealVariable(list.params[1].variable, EvaluateMacroExpression(std::string(answer->substr(0, 1023))));
    return true;
}

bool GetListChoice(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgText, kVarString, kArgAnyValue | kArgMustExist});
    const int n = ParseMacroArguments(list, args);
    if (n < 2)
        MacroError(kMacroSyntax);
    std::vector<std::string> items;
    for (int i = 2; i < n; ++i) {
        const tagMACPARAM& p = list.params[static_cast<size_t>(i)];
        if ((p.kind & 7) == kVarString && MacroVariableAt(p.variable).array) {
            const int count = MacroVariableAt(p.variable).count;
            for (int e = 0; e < count; ++e)
                items.push_back(MacroVariableAt(p.variable + e).text);
        } else {
            items.push_back(ValueText(p, true));
        }
    }
    if (items.empty())
        MacroError(kMacroDataError);
    ListDialogRequest request;
    request.caption = "Choose List Item";
    request.status = list.params[0].value;
    request.entries = items;
    const auto chosen = UiPort().ListDialog(request);
    if (!chosen || chosen->empty() || (*chosen)[0] < 0 || static_cast<size_t>((*chosen)[0]) >= items.size())
        Cancelled();
    SetStringVariable(list.params[1].variable, items[static_cast<size_t>((*chosen)[0])]);
    return true;
}

bool Pause(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber, kArgText, kArgText});
    const int n = ParseMacroArguments(list, args);
    if (n > 3)
        MacroError(kMacroSyntax);
    const std::string title = n >= 2 ? list.params[1].value : "Pause";
    const std::string message = n >= 3 ? list.params[2].value : "touch a key to continue...";
    const std::int64_t delay = n >= 1 ? RoundMacroValue(list.params[0].number) : 0;
    UiPort().SetPromptTitle(title);
    UiPort().SetPromptText(message);
    // Without a time the wait ends at a key; with one only at its deadline. Headless, with nothing
    // queued to end a keyless wait, the loop answers a cancel instead of hanging.
    const uint64_t deadline =
        delay > 0 ? Clock().Ticks() + static_cast<uint64_t>(std::min<std::int64_t>(delay, 36000)) * 100 : 0;
    const tagINPUTMSG msg = RunLocalMessageLoop(false, deadline, true);
    UiPort().SetPromptText("");
    if (IsCancelMessage(msg.message, msg.wParam, msg.lParam))
        Cancelled();
    double value = 0;
    // Only a wait without time ends at a key, which is then still queued; with a time the keys
    // typed meanwhile went to the window.
    if (deadline == 0 && (msg.message == kMsgKeyDown || msg.message == kWmChar || msg.message == kMsgSysKeyDown)) {
        // The key is the macro's answer, not input for the window: it leaves the queue unhandled.
        IUserInput& input = UserInput();
        tagINPUTMSG key;
        if (input.PeekDrawingWindowKey(key) && key.message == msg.message && key.wParam == msg.wParam)
            input.RemoveDrawingWindowKey();
        value = static_cast<double>(msg.wParam);
    }
    if (deadline != 0)
        CheckAbort(true);  // Ctrl-C during a timed pause still stops the macro
    SetMacroStatus(value);
    return true;
}

bool SetPrompt(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = ParseText(args, 2, {kArgAnyValue | kArgMustExist, kArgAnyValue | kArgMustExist});
    UiPort().SetPromptTitle(ValueText(list.params[0], false).substr(0, 127));
    UiPort().SetPromptText(ValueText(list.params[1], false).substr(0, 127));
    return true;
}

// Escape (or Ctrl-C) pressed since the last look; the press is taken.
bool IsEscapePending()
{
    tagABORTSTATE& s = GetEnvironment().AbortState();
    return s.Poll && s.Poll->EscapeSeen.exchange(false);
}

// The command line as an argument vector: blanks separate, double quotes group.
std::vector<std::string> SplitCommandLine(std::string_view text)
{
    std::vector<std::string> argv;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            if (any)
                argv.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        cur += c;
        any = true;
    }
    if (any)
        argv.push_back(cur);
    return argv;
}

bool SysCmd(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    list.separators.clear();
    ParseMacroArguments(list, args);
    const std::vector<std::string> argv = SplitCommandLine(list.params[0].value);
    if (argv.empty())
        return true;
    if (AppSettings().GetInt("Settings", "Macro System Commands", 1) == 0) {
        AddLogLine("SYSCMD is turned off (setting \"Macro System Commands\" of section \"Settings\"): " + argv[0],
                   LOG_WARNING);
        return true;
    }
    std::string line;
    for (const auto& a : argv)
        line += (line.empty() ? "" : " ") + a;
    std::string error;
    const pid_t pid = StartProcess(argv, {}, &error);
    if (pid < 0) {
        AddLogLine("SYSCMD could not start " + argv[0] + ": " + error, LOG_WARNING);
        return true;
    }
    AddLogLine("SYSCMD started: " + line, LOG_INFORMATION);
    SetMacroStatus(1);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return true;
        if (IsEscapePending()) {
            // Without a window nobody can answer: the documented answer is Yes.
            MessageRequest request = MessageRequest::FromStyle(kBoxYesNo | kBoxQuestion, "Confirm", "Terminate wait?");
            request.defaultAnswer = kAnswerYes;
            if (ShowMessage(request).answer == kAnswerYes) {
                AddLogLine("SYSCMD: stopped waiting for " + argv[0], LOG_INFORMATION);
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

void RegisterTextBodies()
{
    AddMacroBody("STRCPY", StrCopy);
    AddMacroBody("STRSET", StrCopy);
    AddMacroBody("STRSETGLOBAL", StrCopy);
    AddMacroBody("STRCAT", StrCat);
    AddMacroBody("STRCMP", StrCmp);
    AddMacroBody("STRLEN", StrLen);
    AddMacroBody("STRUPR", StrCase);
    AddMacroBody("STRLWR", StrCase);
    AddMacroBody("STRSUB", StrSub);
    AddMacroBody("STRLOC", StrLoc);
    AddMacroBody("STRTOK", StrTok);
    AddMacroBody("STRREP", StrRep);
    AddMacroBody("STRDEL", StrDel);
    AddMacroBody("SPLITPATH", SplitPath);
    AddMacroBody("MESSAGEBOX", MessageBoxBody);
    AddMacroBody("GETYESNO", GetYesNo);
    AddMacroBody("GETSTRING", GetStringBody);
    AddMacroBody("GETVALUE", GetValue);
    AddMacroBody("GETLISTCHOICE", GetListChoice);
    AddMacroBody("PAUSE", Pause);
    AddMacroBody("SETPROMPT", SetPrompt);
    AddMacroBody("SYSCMD", SysCmd);
}
