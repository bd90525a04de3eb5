// libFuzzer target: a session file of arbitrary bytes must load, ask or fail
// with an exception, never crash, hang or allocate without bound.

#include "document.h"
#include "paintbox.h"
#include "prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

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
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    try {
        Doc.LoadFromFile(Input->fileName().toStdString());
    } catch (const std::exception&) { }
    // Whatever was loaded must also draw (at the paint box's first size).
    Doc.Input->Update();
    return 0;
}
