// export SESSION OUTPUT [--format FMT] [--at-x START:STEP:END | --at-x-file
// FILE]: every series to a file, as the window's export writes it, or
// resampled at the x values given.

#include "cli/cli.h"

#include "core/dataexport.h"
#include "core/resample.h"
#include "document/document.h"
#include "document/paintbox.h"

#include <optional>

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
                Extensions += (i == 0                           ? ""
                                      : i + 1 == Formats.size() ? " or "
                                                                : ", ")
                    + std::string(Formats[i].Extension);
            throw TCliUsageError { "export: cannot tell the format from \"" + Output
                + "\"; give --format or end it in " + Extensions };
        }
    }

    if (Call.IsSet("at-x") && Call.IsSet("at-x-file"))
        throw TCliUsageError { "export: --at-x and --at-x-file exclude each other" };
    // Read before the session, so a missing file is said at once.
    std::optional<TAtX> At;
    if (Call.IsSet("at-x"))
        At = TAtX::Range(Call.Value("at-x"));
    else if (Call.IsSet("at-x-file"))
        At = TAtX::File(Call.Value("at-x-file"));

    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    // The values need the calibration and the points only: the picture is
    // never decoded.
    CliLoadSession(Doc, Call.Args[0], Call.KeepGoing, TDocument::TPictureLoading::Skip);
    if (!At) {
        TDataExport(Doc.ExportSources()).SaveAs(Format, Output);
        return ExitOk;
    }
    // Numbers as scripts write them, whatever the locale.
    TDataExport Export(Doc.ExportSources(), false);
    for (const std::string& Warning : ResampleAtX(Export, *At, "."))
        CliPrintErr("warning: " + Warning + "\n");
    Export.SaveAs(Format, Output);
    return ExitOk;
}
