#pragma once
// The few pieces of JSON the batch tool writes: strings, numbers with full
// double precision, and null for what a number cannot say.

#include <cstdint>
#include <string>
#include <string_view>

// A JSON string in quotes. UTF-8 is kept as it is; quotes, backslashes and
// control characters are escaped; bytes that are not valid UTF-8 become
// U+FFFD, so the output is always valid JSON.
void AppendJsonString(std::string& Out, std::string_view S);
// The shortest text that reads back as the same double; null for NaN and
// the infinities, which JSON has no numbers for.
void AppendJsonNumber(std::string& Out, double V);
void AppendJsonInt(std::string& Out, int64_t V);
