// A format's own choices for one read or write: what its options window or a macro block's lines
// chose. A format with choices of its own derives from CFormatOptions, or wraps the settings record
// it already has in TFormatOptions; a reader or writer given none takes what the settings hold.
#pragma once

class CFormatOptions {
public:
    virtual ~CFormatOptions();
};

// The options of a format whose choices are one record (a settings record of the environment).
template <class T>
class TFormatOptions final : public CFormatOptions {
public:
    explicit TFormatOptions(const T& record) : m_record(&record) {}
    const T& Record() const { return *m_record; }

private:
    const T* m_record;
};

// The options as the format's own type; null when none were given or they are another format's.
template <class T>
const T* FormatOptionsAs(const CFormatOptions* options)
{
    return dynamic_cast<const T*>(options);
}

// The record of TFormatOptions<T>; null when none was given.
template <class T>
const T* FormatRecord(const CFormatOptions* options)
{
    const auto* own = dynamic_cast<const TFormatOptions<T>*>(options);
    return own ? &own->Record() : nullptr;
}
