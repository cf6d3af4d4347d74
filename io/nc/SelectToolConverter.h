#pragma once
// "Select Converter" for a tool-list file: one of the run's tool converters.

#include "io/convert/SelectConverter.h"

class CSelectToolConverter final : public CSelectConverterBase {
public:
    // The file's path and the current converter's index in the tool converter list.
    CSelectToolConverter(std::string path, int current)
    {
        file = std::move(path);
        selection = current;
    }
    // Builds the tool converter list when it is empty.
    void Fill() override;
    void Ok() override;
    bool ForTools() const override { return true; }
};
