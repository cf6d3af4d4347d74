#pragma once
// The link with the custom-aperture editor "forlane", a separate program beside ours. It is
// started on an exchange file holding one definition and tells us over a local socket when it
// has saved the file back; we read the definition back at the owner's next check.
//
// The socket lives in the per-user 0700 session folder and a client must open with the
// per-session token, so no other process can claim a save. What the editor sends, one line each
// (at most 256 bytes): "CONNECT <token> <topic>" (answered "OK", or "REFUSED" and closed), then
// "POKE <data>" (answered "ACK"). The editor gets the socket path and the token in its
// environment and the exchange file's path as its only argument.

#include <string>
#include <sys/types.h>

class CApertureList;

inline constexpr const char* kEditorSocketVariable = "PRADELIX_EDITOR_SOCKET";
inline constexpr const char* kEditorTokenVariable = "PRADELIX_EDITOR_TOKEN";
inline constexpr const char* kEditorService = "Brindlex Forlane";
inline constexpr const char* kEditorTopic = "Data Transfer";
inline constexpr const char* kEditorProgram = "forlane";

class CDDEInterface {
public:
    CDDEInterface() = default;
    CDDEInterface(const CDDEInterface&) = delete;
    CDDEInterface& operator=(const CDDEInterface&) = delete;
    virtual ~CDDEInterface();

    // Opens the socket and becomes the active link; true at once when already started. False
    // when no socket can be had in the session folder.
    bool Start();
    // Disconnects the editor, closes the socket, deletes the exchange file; always true.
    bool Stop();

    // Serves the editor without blocking: takes a waiting connection and handles what it sent.
    void Poll();

    // Writes the exchange file for the definition index (an earlier file is deleted first).
    bool WriteTempFile(const CApertureList& list);
    // Reads the definition back into the list, then closes the file (it is deleted either way).
    // True when a definition was read.
    bool ReadTempFile(CApertureList& list);
    // Deletes the exchange file and forgets its path.
    void CloseTempFile();

    bool IsStarted() const { return m_listen >= 0; }
    bool IsConnected() const { return m_conversation >= 0 && m_accepted; }
    bool EditorGone() const { return m_editorGone; }
    bool DataReceived() const { return m_dataReceived; }
    void ClearDataReceived() { m_dataReceived = false; }
    int DefinitionIndex() const { return m_definition; }
    void SetDefinitionIndex(int index) { m_definition = index; }
    const std::string& ExchangePath() const { return m_exchangePath; }
    const std::string& SocketPath() const { return m_socketPath; }
    const std::string& Token() const { return m_token; }
    void SetEditorProcess(pid_t pid);

    // The link started last and not stopped since; null when none. Each link has a socket and a
    // token of its own, so an editor reaches only the link that started it.
    static CDDEInterface* Active();

private:
    void Disconnect();
    void HandleLine(const std::string& line);
    void Reap(bool wait);
    void RemoveOwnFolder();

    int m_listen = -1;
    int m_conversation = -1;
    bool m_accepted = false;
    bool m_closing = false;
    bool m_editorGone = false;
    bool m_dataReceived = false;
    int m_definition = -1;
    std::string m_exchangePath;
    std::string m_socketPath;
    std::string m_ownFolder;  // made for the socket when the session folder's path is too long
    std::string m_token;
    std::string m_pending;
    pid_t m_editor = -1;
};

// Edits one definition: starts the link, writes the exchange file and starts the editor from the
// program folder. A failed start shows the "Warning" box. True when the editor runs.
bool StartCustomApertureEditor(CDDEInterface& link, const CApertureList& list, int index,
                               const std::string& programFolder);

// Every custom user aperture on the definition takes the width and height.
void UpdateCustomApertureSizes(CApertureList& list, int index, int width, int height);
