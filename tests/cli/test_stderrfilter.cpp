// While a session loads, the batch tool drops libpng's own lines from stderr
// and nothing else: an unknown line, a sanitizer's report and the last words
// of a crashing process all reach the terminal.

#include "cli/stderrfilter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs Body with the process's stderr going to a file; returns what reached
// the descriptor.
std::string StderrOf(const std::function<void()>& Body)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath("stderr.txt");
    std::fflush(stderr);
    const int Saved = dup(STDERR_FILENO);
    const int Fd = open(Path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(Fd, 0);
    dup2(Fd, STDERR_FILENO);
    close(Fd);
    Body();
    std::fflush(stderr);
    dup2(Saved, STDERR_FILENO);
    close(Saved);
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    return F.readAll().toStdString();
}

void WriteFd(const char* Text)
{
    ASSERT_EQ(write(STDERR_FILENO, Text, std::strlen(Text)), ssize_t(std::strlen(Text)));
}

TEST(StderrFilter, DropsOnlyLibpngLinesAndPassesTheRestAtOnce)
{
    const std::string Out = StderrOf([] {
        {
            TStderrFilter Filter;
            // libpng writes its message and its line break separately.
            std::fprintf(stderr, "libpng error: %s", "Read Error");
            std::fprintf(stderr, "\n");
            std::fprintf(stderr, "an unknown line\n");
            std::fputs("libpng warning: iCCP: known incorrect sRGB profile\n", stderr);
            // Written to the descriptor, as sanitizers do: never filtered.
            WriteFd("==1==ERROR: AddressSanitizer: heap-buffer-overflow\n");
            std::fputs("warning: Cannot load picture\n", stderr);
            std::fputs("a libpng error: in the middle\n", stderr);
            std::fputs("no line break at the end", stderr);
        }
        std::fputs("\nafter\n", stderr);
    });
    EXPECT_EQ(Out,
        "an unknown line\n"
        "==1==ERROR: AddressSanitizer: heap-buffer-overflow\n"
        "warning: Cannot load picture\n"
        "a libpng error: in the middle\n"
        "no line break at the end\n"
        "after\n");
}

// A process that dies while the filter lives: everything up to its end is on
// the terminal, nothing waits in the filter.
TEST(StderrFilter, ACrashLosesNothing)
{
    const std::string Out = StderrOf([] {
        const pid_t Child = fork();
        if (Child == 0) {
            TStderrFilter Filter;
            std::fputs("libpng error: Read Error\n", stderr);
            std::fputs("last words\n", stderr);
            WriteFd("AddressSanitizer:DEADLYSIGNAL\n");
            std::signal(SIGABRT, SIG_DFL);
            std::abort();
        }
        int Status = 0;
        ASSERT_EQ(waitpid(Child, &Status, 0), Child);
        EXPECT_TRUE(WIFSIGNALED(Status));
    });
    EXPECT_EQ(Out, "last words\nAddressSanitizer:DEADLYSIGNAL\n");
}

TEST(StderrFilter, KnownLines)
{
    EXPECT_TRUE(TStderrFilter::KnownLibraryLine("libpng error: Read Error"));
    EXPECT_TRUE(TStderrFilter::KnownLibraryLine("libpng warning: IDAT: Too much image data"));
    EXPECT_FALSE(TStderrFilter::KnownLibraryLine("libpng"));
    EXPECT_FALSE(TStderrFilter::KnownLibraryLine("error: Cannot load picture"));
    EXPECT_FALSE(TStderrFilter::KnownLibraryLine("==4242==ERROR: AddressSanitizer: SEGV on unknown address"));
    EXPECT_FALSE(TStderrFilter::KnownLibraryLine("runtime error: signed integer overflow"));
    EXPECT_FALSE(TStderrFilter::KnownLibraryLine(""));
}

} // namespace
