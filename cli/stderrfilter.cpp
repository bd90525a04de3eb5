/*
 * Keeps decoder library noise off stderr. SilenceDecoderLibraries removes libtiff's handlers for
 * good. For its lifetime, TStderrFilter swaps stderr for a glibc cookie stream; Write collects
 * bytes in Pending, drops whole lines with the libpng prefixes and sends the rest to descriptor 2.
 * The destructor restores stderr and judges any unfinished last line.
 */
#include "cli/stderrfilter.h"

#include <tiffio.h>

#include <unistd.h>

void SilenceDecoderLibraries()
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

bool TStderrFilter::KnownLibraryLine(const std::string& Line)
{
    for (const char* Prefix : { "libpng error: ", "libpng warning: " })
        if (Line.rfind(Prefix, 0) == 0)
            return true;
    return false;
}

TStderrFilter::TStderrFilter()
{
    std::fflush(stderr);
    const cookie_io_functions_t Functions { nullptr, &TStderrFilter::Write, nullptr, &TStderrFilter::Close };
    Own = fopencookie(this, "w", Functions);
    if (!Own)
        return; // nothing filtered, nothing lost
    // Unbuffered like stderr itself: every write reaches the filter at once.
    std::setvbuf(Own, nullptr, _IONBF, 0);
    Saved = stderr;
    stderr = Own;
}

TStderrFilter::~TStderrFilter()
{
    if (!Own)
        return;
    stderr = Saved;
    std::fclose(Own);
    if (!Pending.empty() && !KnownLibraryLine(Pending))
        PassOn(Pending);
    std::fflush(stderr);
}

ssize_t TStderrFilter::Write(void* Cookie, const char* Buffer, size_t Size)
{
    auto* Self = static_cast<TStderrFilter*>(Cookie);
    Self->Pending.append(Buffer, Size);
    size_t Start = 0;
    // Only whole lines are judged, and the tail after the last newline stays in Pending, so
    // "libpng warning: x\nab" drops the line and keeps "ab".
    for (size_t Nl = Self->Pending.find('\n'); Nl != std::string::npos;
         Nl = Self->Pending.find('\n', Start)) {
        const std::string Line = Self->Pending.substr(Start, Nl - Start);
        if (!KnownLibraryLine(Line))
            Self->PassOn(Line + '\n');
        Start = Nl + 1;
    }
    Self->Pending.erase(0, Start);
    return ssize_t(Size);
}

int TStderrFilter::Close(void*)
{
    return 0;
}

void TStderrFilter::PassOn(const std::string& Line)
{
    // Straight to the descriptor, as stderr itself would.
    size_t Done = 0;
    while (Done < Line.size()) {
        // Writing to the descriptor, not to stderr, keeps this from passing back through the
        // filter. A failed or zero-length write drops the rest of the line.
        const ssize_t N = ::write(STDERR_FILENO, Line.data() + Done, Line.size() - Done);
        if (N <= 0)
            return;
        Done += size_t(N);
    }
}
