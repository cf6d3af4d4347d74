/*
 * Press arms the repeat, Tick records that a command went out, and Release, which reads the flags
 * before clearing them, reports a click only when no tick came between.
 */
#include "appsvc/SpinRepeat.h"

bool CSpinRepeat::Press()
{
    if (m_timer)
        return false;
    m_timer = true;
    m_nothingSent = true;
    m_repeating = true;
    return true;
}

bool CSpinRepeat::Tick()
{
    if (!m_repeating)
        return false;
    m_nothingSent = false;
    return true;
}

bool CSpinRepeat::Release()
{
    const bool click = m_timer && m_nothingSent;
    m_timer = false;
    m_repeating = false;
    m_nothingSent = false;
    return click;
}

void CSpinRepeat::CaptureLost()
{
    m_timer = false;
    m_repeating = false;
    m_nothingSent = false;
}
