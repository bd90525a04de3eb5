#pragma once
// The number a tick label's text stands for. OCR gives the text of the main
// line and, apart, of a raised smaller part (the exponent of 10² or 10⁻³).

#include <optional>
#include <string>

// Forms: 0.5, -3, −3, 1,000, 0,5, 1e3, 1E-3, 10 with exponent 2, 2.5×10
// with exponent 3. Nothing for any other text.
std::optional<double> LabelValue(std::string Main, std::string Exponent = {});
