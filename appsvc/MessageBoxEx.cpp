#include "appsvc/MessageBoxEx.h"

#include <algorithm>
#include <cstdlib>

#include "appsvc/Messages.h"
#include "platform/UiPort.h"

CMessageBoxEx::CMessageBoxEx() : m_title("Confirm"), m_buttons{"&Yes", "Yes to &All", "&No", "&Cancel"} {}

CMessageBoxEx::CMessageBoxEx(std::string title, std::string text, std::vector<std::string> buttons, bool showCheckBox,
                             bool checkState)
    : m_title(std::move(title)), m_text(std::move(text)), m_showCheck(showCheckBox), m_check(checkState)
{
    for (std::string& b : buttons)
        if (!b.empty() && m_buttons.size() < 4)
            m_buttons.push_back(std::move(b));
}

void CMessageBoxEx::SetCheck(bool state) { m_check = state; }

void CMessageBoxEx::SetPlacement(const CRect& placement)
{
    m_placement = placement;
    m_hasPlacement = true;
}

int CMessageBoxEx::DoModal()
{
    MessageRequest request;
    request.caption = m_title;
    request.text = m_text;
    request.buttons = MsgButtons::Custom;
    request.customButtons = m_buttons;
    request.showCheckBox = m_showCheck;
    request.checkState = m_check;
    request.icon = m_icon == kBoxIconInformation ? MsgIcon::Information
        : m_icon == kBoxIconWarning              ? MsgIcon::Warning
        : m_icon == kBoxIconError                ? MsgIcon::Error
                                                 : MsgIcon::Question;
    // An empty given rectangle leaves the box where the toolkit puts it.
    if (m_hasPlacement && m_placement.Width() != 0 && m_placement.Height() != 0)
        request.placement = m_placement;
    const MessageReply reply = ShowMessage(request);
    m_check = reply.checkState;
    m_placement = reply.placement;
    m_hasPlacement = false;
    const size_t used = std::max<size_t>(1, m_buttons.size());
    for (size_t i = 0; i < kBoxSlotIds.size(); ++i)
        if (reply.answer == kBoxSlotIds[i] && (i < used || i == 2)) {
            m_pressed = static_cast<int>(i) + 1;
            return reply.answer;
        }
    // Anything else is a close: counted as the third slot.
    m_pressed = 0;
    return kBoxSlotIds[2];
}

tagMSGBOXLAYOUT CMessageBoxEx::Layout(const tagMSGBOXMETRICS& m) const
{
    tagMSGBOXLAYOUT out;
    out.textHeight = m.textHeight;
    out.checkBoxShown = m_showCheck;

    // The text: every piece between line breaks wraps on its own.
    int lines = 0;
    size_t start = 0;
    while (start <= m_text.size()) {
        size_t end = m_text.find_first_of("\r\n", start);
        const std::string_view piece =
            std::string_view(m_text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        lines += m.wrappedLines ? std::max(0, m.wrappedLines(piece)) : 1;
        if (end == std::string::npos)
            break;
        if (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    const int change = lines * m.lineHeight - m.textHeight;
    if (change != 0) {
        out.heightChange = change - (m_showCheck ? 0 : m.checkBoxHeight + 20);
        out.textHeight = m.textHeight + change;
        out.checkBoxShift = change + 10;
    }

    // The buttons: as wide as the widest text plus 20 for each unused slot (20 when all are used),
    // spread evenly, and the box widened symmetrically when they do not fit.
    const int count = static_cast<int>(std::max<size_t>(1, m_buttons.size()));
    int widest = 0;
    for (const std::string& b : m_buttons)
        widest = std::max(widest, m.buttonTextWidth ? m.buttonTextWidth(b) : 0);
    out.buttonWidth = widest + (count < 4 ? 20 * (4 - count) : 20);
    const int row = count * (out.buttonWidth + 10) - 10;
    int clientWidth = m.clientWidth;
    int left = (clientWidth - row) / 2;
    if (left < 10) {
        const int grow = std::abs(left) + 10;
        out.widthChange = 2 * grow;
        clientWidth += out.widthChange;
        left = (clientWidth - row) / 2;
    }
    const int bottom = m.clientHeight + out.heightChange - 10;
    for (int i = 0; i < count; ++i) {
        out.buttons.push_back(CRect(left, bottom - m.buttonHeight, left + out.buttonWidth, bottom));
        left += out.buttonWidth + 10;
    }
    return out;
}

int AskYesToAll(std::string_view text)
{
    CMessageBoxEx box;
    box.SetText(std::string(text));
    return box.DoModal();
}
