/*
 * Small string helpers. Paths are split only at "/", text is compared without case through
 * QString, and "%s" and "%d" in message formats are filled in one left-to-right pass.
 */
#include "ui/uitext.h"

#include <QString>

std::string FolderPart(const std::string& Path)
{
    const size_t Slash = Path.find_last_of('/');
    return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

std::string FileNamePart(const std::string& Path)
{
    const size_t Slash = Path.find_last_of('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

std::string ExtensionPart(const std::string& Path)
{
    const std::string Name = FileNamePart(Path);
    const size_t Dot = Name.find_last_of('.');
    // The dot is searched in the name alone: "/a.b/file" has no extension, and "data.tar.gz" gives
    // ".gz".
    return Dot == std::string::npos ? std::string() : Name.substr(Dot);
}

bool SameTextIgnoringCase(const std::string& A, const std::string& B)
{
    return QString::fromStdString(A).compare(QString::fromStdString(B), Qt::CaseInsensitive) == 0;
}

std::string FormatText(const std::string& Format, std::initializer_list<std::string> Args)
{
    std::string Out;
    Out.reserve(Format.size() + 32);
    auto Next = Args.begin();
    for (size_t i = 0; i < Format.size(); ++i) {
        const bool Conversion
            = Format[i] == '%' && i + 1 < Format.size() && (Format[i + 1] == 's' || Format[i + 1] == 'd');
        // A conversion and its letter are replaced together. "%%" is no escape, and a "%" at the
        // very end stays. FormatText("Point %d of %s", {"3"}) gives "Point 3 of %s".
        if (Conversion && Next != Args.end()) {
            Out += *Next++;
            ++i;
        } else {
            Out += Format[i];
        }
    }
    return Out;
}
