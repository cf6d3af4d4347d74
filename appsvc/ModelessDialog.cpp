#include "appsvc/ModelessDialog.h"

void CModelessDialogModel::Close()
{
    // The closer ends the command, which may free this dialog: keep it before calling.
    const std::function<void()> closer = m_closer;
    if (closer)
        closer();
}

void CModelessDialogModel::Changed()
{
    ++m_revision;
    if (m_listener)
        m_listener();
}
