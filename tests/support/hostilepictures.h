#pragma once
// Small files that declare large pictures, made byte by byte.

#include <cstdint>
#include <string>
#include <vector>

namespace HostilePictures {

// A GIF of 29 bytes whose logical screen is 16000 x 16000 (a gigabyte
// decoded), under the signature Signature (six bytes: "GIF89a", "GIF99a").
inline std::vector<uint8_t> TinyGif(const std::string& Signature)
{
    std::vector<uint8_t> B(Signature.begin(), Signature.end());
    const uint8_t Rest[] = {
        0x80, 0x3E, 0x80, 0x3E, 0x00, 0x00, 0x00, // screen 16000 x 16000, no colour table
        0x2C, 0, 0, 0, 0, 0x01, 0, 0x01, 0, 0x00, // a 1 x 1 image at (0, 0)
        0x02, 0x02, 0x44, 0x01, 0x00, // LZW: minimum code size, one sub-block, end
        0x3B, // trailer
    };
    B.insert(B.end(), std::begin(Rest), std::end(Rest));
    return B;
}

// A fax-coded (CCITT group 4) TIFF of about 2 KB declaring Width x Height
// pixels, every row white: in group 4 coding a row like the one above takes
// one bit.
inline std::vector<uint8_t> G4Tiff(uint32_t Width = 16000, uint32_t Height = 16000)
{
    std::vector<uint8_t> B { 'I', 'I', 42, 0, 8, 0, 0, 0 };
    const auto U16 = [&](uint32_t V) {
        B.push_back(uint8_t(V));
        B.push_back(uint8_t(V >> 8));
    };
    const auto U32 = [&](uint32_t V) {
        U16(V & 0xFFFF);
        U16(V >> 16);
    };
    const uint32_t Entries = 8;
    const uint32_t DataAt = 8 + 2 + Entries * 12 + 4;
    const uint32_t DataSize = (Height + 7) / 8 + 6;
    const auto Entry = [&](uint32_t Tag, uint32_t Type, uint32_t Value) {
        U16(Tag);
        U16(Type);
        U32(1);
        if (Type == 3) {
            U16(Value);
            U16(0);
        } else {
            U32(Value);
        }
    };
    U16(Entries);
    Entry(256, 4, Width); // ImageWidth
    Entry(257, 4, Height); // ImageLength
    Entry(258, 3, 1); // BitsPerSample
    Entry(259, 3, 4); // Compression: CCITT group 4
    Entry(262, 3, 0); // Photometric: white is zero
    Entry(273, 4, DataAt); // StripOffsets
    Entry(278, 4, Height); // RowsPerStrip
    Entry(279, 4, DataSize); // StripByteCounts
    U32(0); // no next directory
    // One bit "1" (vertical mode, no change) for each row, then the end of
    // the block.
    B.insert(B.end(), (Height + 7) / 8, 0xFF);
    const uint8_t Eofb[] = { 0x00, 0x10, 0x01, 0x00, 0x10, 0x01 };
    B.insert(B.end(), std::begin(Eofb), std::end(Eofb));
    return B;
}

} // namespace HostilePictures
