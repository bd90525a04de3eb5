// libFuzzer target: a session file of arbitrary bytes must load, ask or fail
// with an exception, never crash, hang or allocate without bound.

#include "core/prompter.h"
#include "document/document.h"
#include "document/paintbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

// Every question is answered Ignore, so loading goes as far as it can.
class TIgnoreAll final : public TPrompter
{
public:
    TModalResult MessageBox(const std::string&, const std::string&, TMsgKind, TMsgButtons) override
    {
        return TModalResult::Ignore;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool Choice(
        const std::string&, const std::string&, const std::string&, const std::string&, bool&) override
    {
        return false;
    }
    bool FileDialog(TFileDialogRequest&) override { return false; }
};

// The paint box a session asks for, but never more than 64 x 48 pixels: a
// fresh 640 x 480 image for every input (page faults and the fill) took most
// of the time, and what is drawn beyond the box is clipped all the same.
class TSmallPaintBox final : public TPaintBox
{
public:
    static constexpr int32_t MaxWidth = 64;
    static constexpr int32_t MaxHeight = 48;

    int32_t Width() const override { return Image.Width; }
    int32_t Height() const override { return Image.Height; }
    void SetSize(int32_t AWidth, int32_t AHeight) override
    {
        Image.Width = std::clamp(AWidth, 0, MaxWidth);
        Image.Height = std::clamp(AHeight, 0, MaxHeight);
    }
    void Repaint() override
    {
        if (OnPaint)
            OnPaint(this);
    }
    TDrawTarget& Target() override { return Image; }

private:
    TImageTarget Image { MaxWidth, MaxHeight };
};

TIgnoreAll Ignore;
QTemporaryFile* Input = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication App(*argc, *argv);
    SetPrompter(&Ignore);
    Input = new QTemporaryFile(QDir::tempPath() + "/cgfuzzXXXXXX.phs");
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
    TSmallPaintBox Box;
    TDocument Doc(&Box);
    try {
        Doc.LoadFromFile(Input->fileName().toStdString());
    } catch (const std::exception&) { }
    // Whatever was loaded must also draw (at the paint box's first size).
    Doc.Input->Update();
    return 0;
}
