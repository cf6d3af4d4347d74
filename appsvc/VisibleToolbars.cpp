/*
 * Supplies the fixed table of bars and the edits made to a dialog's own copy of it. No window is
 * touched here: the changed flags stay in the rows until a caller reads them back.
 */
#include "appsvc/VisibleToolbars.h"

std::vector<tagVISIBLEBAR> VisibleToolbarRows()
{
    return {
        {"Main Bar", 59392},         {"Status Bar", 59393},   {"Birdseye Aerial Bar", 59403},
        {"Color Bar", 59402},        {"Query Bar", 59398},    {"Settings Bar", 59400},
        {"View Bar", 59397},         {"Add Bar", 59407},      {"Edit Bar", 59399},
        {"Select Group Bar", 59416}, {"Drawing Bar", 59408},  {"Redline Bar", 59405},
        {"Tools Bar", 59396},        {"Analysis Bar", 59409}, {"Convert Bar", 59415},
        {"Drill Bar", 59406},        {"Stencil Bar", 59417},  {"Item Properties Bar", 59413},
        {"Parts Bar", 59418},
    };
}

void CVisibleToolbars::Flip(int row)
{
    // With nineteen rows, 0 to 18 are accepted; -1 or 19 changes nothing.
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_rows[static_cast<std::size_t>(row)].visible = !m_rows[static_cast<std::size_t>(row)].visible;
}

void CVisibleToolbars::Set(int row, bool visible)
{
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_rows[static_cast<std::size_t>(row)].visible = visible;
}

void CVisibleToolbars::AllOn()
{
    for (tagVISIBLEBAR& row : m_rows)
        row.visible = true;
}
