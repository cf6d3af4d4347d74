#pragma once
// "Select Converter": how the import wizard is to read an aperture-list file (the program's own
// format or one of the aperture converters) or a tool-list file (one of the tool converters).

#include <string>
#include <vector>

class CSelectConverterBase {
public:
    static constexpr const char* kCaption = "Select Converter";

    virtual ~CSelectConverterBase() = default;

    // The file the caller asks about: the sample a new converter is made on.
    std::string file;
    // The caller's value: for aperture files -2 the own format, else a converter's index.
    int selection = 0;
    bool applyToAll = false;
    std::vector<std::string> rows;
    int row = -1;

    // Fills the rows and selects the row of the selection.
    virtual void Fill() = 0;
    // OK (and a double click): the selection of the row.
    virtual void Ok() = 0;
    // The converter editor saved a converter at that index: it becomes the selection.
    void TakeNewConverter(int savedIndex);
    // The editor "New Converter..." opens: the tool-converter editor, else the aperture one.
    virtual bool ForTools() const = 0;

protected:
    // The list index each row stands for (-2 for the own format).
    std::vector<int> m_rowIndex;
    // Selects the first row that begins with the text, without regard to case.
    void SelectRowBeginning(const std::string& text);
};

class CSelectApConverter final : public CSelectConverterBase {
public:
    static constexpr const char* kOwnFormat = "Pradelix";
    static constexpr int kOwnFormatValue = -2;

    CSelectApConverter(std::string fileEntry, int current)
    {
        file = std::move(fileEntry);
        selection = current;
    }
    void Fill() override;
    void Ok() override;
    bool ForTools() const override { return false; }
};
