#pragma once
// How many pixels a picture file's bytes can possibly hold.
//
// Every format compresses by at most a known factor: deflate (PNG, and TIFF's
// Deflate) turns at most 1032 bytes into one, LZW (GIF, TIFF's LZW) a 12-bit
// code into at most 4096 pixels or bytes, a Huffman-coded JPEG needs at least
// one bit for every 8 x 8 block, an uncompressed bitmap needs every byte of
// its rows. A file that declares more pixels in its header than its bytes can
// hold is damaged or made to exhaust memory (a 6 KB file declaring 16000 x
// 16000 pixels would take a gigabyte to decode), so it is refused before it
// is decoded. Real pictures, even large sparse ones, stay far within these
// factors: they are the encoders' theoretical best.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct TPictureFormat;

// What the header of a picture file declares.
struct TDeclaredPicture
{
    int64_t Width = 0;
    int64_t Height = 0;
    // The fewest bytes that can encode a picture of this size in this file's
    // coding; 0 when it cannot be told.
    int64_t LeastBytes = 0;
    // How the bound was found, for the message: "deflate", "LZW", ...
    std::string Coding;
    // The bytes that must hold it: the file's, or an icon image's own.
    int64_t AvailableBytes = 0;
};

// Reads the header of Bytes as Format and works out the fewest bytes its
// declared size needs; nullopt when the header cannot be read (the decoder
// then judges the file). For an icon file, the largest of its images.
std::optional<TDeclaredPicture> DeclaredPicture(const TPictureFormat& Format, std::span<const uint8_t> Bytes);

// The reason to refuse Bytes, or nullopt when they can hold what they
// declare (or the header cannot be read): "it declares 16000 x 16000 pixels,
// more than its 6600 bytes can hold (GIF with LZW needs at least 93750
// bytes)".
std::optional<std::string> PictureTooSmallForItsSize(
    const TPictureFormat& Format, std::span<const uint8_t> Bytes);
