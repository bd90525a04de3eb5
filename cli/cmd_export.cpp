// export SESSION OUTPUT [--format FMT]: every series to a file, as the
// window's export writes it.

#include "cli.h"

#include "dataexport.h"
#include "document.h"
#include "paintbox.h"

int RunExport(const TCliCall& Call)
{
    const std::string& Output = Call.Args[1];
    TExportFormat Format;
    if (Call.IsSet("format")) {
        const std::string Name = Call.Value("format");
        Format = ExportFormatByName(Name);
        if (Format == TExportFormat::None)
            throw TCliUsageError { "unknown format \"" + Name + "\" (" + ExportFormatNames() + ")" };
    } else {
        Format = ExportFormatByExtension(Output);
        if (Format == TExportFormat::None) {
            std::string Extensions;
            const auto& Formats = ExportFormats();
            for (size_t i = 0; i < Formats.size(); ++i)
                Extensions += (i == 0 ? "" : i + 1 == Formats.size() ? " or " : ", ") + std::string(Formats[i].Extension);
            throw TCliUsageError { "export: cannot tell the format from \"" + Output
                + "\"; give --format or end it in " + Extensions };
        }
    }

    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    // The values need the calibration and the points only: the picture is
    // never decoded.
    CliLoadSession(Doc, Call.Args[0], Call.KeepGoing, TDocument::TPictureLoading::Skip);
    TDataExport(Doc.ExportSources()).SaveAs(Format, Output);
    return ExitOk;
}
