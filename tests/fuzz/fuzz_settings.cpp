// libFuzzer target: the window's settings file. Whatever the file holds, it
// reads or counts as missing; every integer read is one the integer reader
// gives back from its own decimal text.

#include "ui/settingsreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryFile* Input = nullptr;

void CheckInteger(const std::optional<int>& V)
{
    if (V && ParseIniInteger(QString::number(*V)) != V)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication App(*argc, *argv);
    Input = new QTemporaryFile(QDir::tempPath() + "/cgfuzzXXXXXX.ini");
    if (!Input->open())
        std::abort();
    Input->close();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    {
        QFile F(Input->fileName());
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        F.write(reinterpret_cast<const char*>(Data), qint64(Size));
    }
    const std::optional<TSettingsValues> V = ReadSettingsFile(Input->fileName());
    if (V) {
        for (const auto* I : { &V->Maximized, &V->Left, &V->Top, &V->Width, &V->Height, &V->ToolBoxSize,
                 &V->SeriesListSize, &V->ZoomSize, &V->ExportFilter })
            CheckInteger(*I);
        for (const auto& I : V->ColWidths)
            CheckInteger(I);
    }
    // The integer reader on the raw text too.
    CheckInteger(ParseIniInteger(QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size))));
    return 0;
}
