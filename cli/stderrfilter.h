#pragma once
// Keeps picture decoders' complaints about a damaged picture off the batch
// tool's stderr while a session loads: the tool reports the problem itself,
// in one line of its own.
//
// Each library is silenced through its own means where it has one: Qt's
// messages by the tool's message handler (main.cpp), libtiff's by clearing
// its handlers (SilenceDecoderLibraries). libpng has none for its default
// error handler, which Qt's decoder uses: that prints "libpng error: ..."
// through the C stream stderr. So while a TStderrFilter lives, the C stream
// stderr is a stream of its own that drops exactly those lines and passes
// every other line on as soon as it is complete. The file descriptor is never
// touched: what is written to it directly (sanitizer reports, the C
// library's and the kernel's words on a crash) always reaches the terminal.

#include <cstdio>
#include <string>

// Clears libtiff's error and warning handlers for the whole process.
void SilenceDecoderLibraries();

class TStderrFilter
{
public:
    TStderrFilter();
    // Passes on a last line without line break (unless it is a known one)
    // and puts the C stream stderr back.
    ~TStderrFilter();
    TStderrFilter(const TStderrFilter&) = delete;
    TStderrFilter& operator=(const TStderrFilter&) = delete;

    // Whether Line (without its line break) is a known library message.
    static bool KnownLibraryLine(const std::string& Line);

private:
    static ssize_t Write(void* Cookie, const char* Buffer, size_t Size);
    static int Close(void* Cookie);
    void PassOn(const std::string& Line);

    std::FILE* Saved = nullptr;
    std::FILE* Own = nullptr;
    std::string Pending; // the line not yet complete
};
