// What the model of a modeless dialog shares with its window: a revision that moves with every
// change and the listener told of it, and the Close button's closer, set by the command that
// opened the dialog (closing ends that command).
#pragma once

#include <functional>
#include <utility>

class CModelessDialogModel {
public:
    virtual ~CModelessDialogModel() = default;
    int Revision() const { return m_revision; }
    void SetListener(std::function<void()> listener) { m_listener = std::move(listener); }
    void SetCloser(std::function<void()> closer) { m_closer = std::move(closer); }
    void Close();

protected:
    void Changed();

private:
    int m_revision = 0;
    std::function<void()> m_listener;
    std::function<void()> m_closer;
};
