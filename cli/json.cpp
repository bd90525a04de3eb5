/*
 * Appends JSON text to a std::string. AppendJsonString uses Utf8Length to check each non-ASCII
 * sequence, copies valid sequences as they are and escapes the ASCII characters JSON forbids raw.
 * The number writers use std::to_chars, which writes no locale-specific separators.
 */
#include "json.h"

#include <charconv>
#include <cmath>

namespace {

// Length of the well-formed UTF-8 sequence at S[i]; 0 when there is none.
size_t Utf8Length(std::string_view S, size_t i)
{
    // Lead bytes 0xC0, 0xC1 and those above 0xF4 are refused. The second-byte checks refuse
    // overlong forms, UTF-16 surrogates (0xED followed by 0xA0 or more) and code points above
    // U+10FFFF. Cont checks the end of S, so a truncated sequence gives 0. For example, E2 82 AC
    // gives 3.
    const auto B = [&](size_t k) { return static_cast<unsigned char>(S[k]); };
    const auto Cont = [&](size_t k) { return k < S.size() && (B(k) & 0xC0) == 0x80; };
    const unsigned char C = B(i);
    if (C < 0x80)
        return 1;
    if (C >= 0xC2 && C <= 0xDF)
        return Cont(i + 1) ? 2 : 0;
    if (C >= 0xE0 && C <= 0xEF) {
        if (!Cont(i + 1) || !Cont(i + 2))
            return 0;
        if ((C == 0xE0 && B(i + 1) < 0xA0) || (C == 0xED && B(i + 1) > 0x9F))
            return 0;
        return 3;
    }
    if (C >= 0xF0 && C <= 0xF4) {
        if (!Cont(i + 1) || !Cont(i + 2) || !Cont(i + 3))
            return 0;
        if ((C == 0xF0 && B(i + 1) < 0x90) || (C == 0xF4 && B(i + 1) > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

void AppendJsonString(std::string& Out, std::string_view S)
{
    static const char Hex[] = "0123456789abcdef";
    Out += '"';
    size_t i = 0;
    while (i < S.size()) {
        const unsigned char C = static_cast<unsigned char>(S[i]);
        if (C >= 0x80) {
            const size_t N = Utf8Length(S, i);
            // Only the lead byte is replaced and skipped, so the bytes after it are examined
            // again, and each stray continuation byte becomes its own U+FFFD.
            if (N == 0) {
                Out += "\xEF\xBF\xBD";
                ++i;
            } else {
                Out.append(S.substr(i, N));
                i += N;
            }
            continue;
        }
        ++i;
        switch (C) {
        case '"':
            Out += "\\\"";
            break;
        case '\\':
            Out += "\\\\";
            break;
        case '\n':
            Out += "\\n";
            break;
        case '\r':
            Out += "\\r";
            break;
        case '\t':
            Out += "\\t";
            break;
        case '\b':
            Out += "\\b";
            break;
        case '\f':
            Out += "\\f";
            break;
        default:
            if (C < 0x20 || C == 0x7F) {
                Out += "\\u00";
                Out += Hex[C >> 4];
                Out += Hex[C & 0xF];
            } else {
                Out += char(C);
            }
        }
    }
    Out += '"';
}

void AppendJsonNumber(std::string& Out, double V)
{
    if (!std::isfinite(V)) {
        Out += "null";
        return;
    }
    char Buf[32];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
    Out.append(Buf, R.ptr);
}

void AppendJsonInt(std::string& Out, int64_t V)
{
    char Buf[24];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
    Out.append(Buf, R.ptr);
}
