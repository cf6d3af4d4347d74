// A small design (three flashes of D10 on the first layer, one of D11 on a "Drawing" second layer)
// whose named section's body is the fuzz input: the targets of one section read it in place.
#pragma once

#include <string>
#include <string_view>

// The design file with the section's body replaced by the text.
std::string DesignWithSection(std::string_view section, std::string_view body);
// The body of the section in a design file ("" when it has none).
std::string SectionBody(const std::string& file, std::string_view section);
// Reads the text into a fresh design and writes it; "" when it does not read.
std::string ReadAndWriteDesign(const std::string& text);
// The ports a design read needs, installed once.
void InstallDesignPorts();
