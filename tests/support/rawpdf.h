#pragma once
// A one-page PDF written out by hand, for tests that need exact drawing
// operators (poppler reads them as written; Qt's PDF writer would turn
// strokes into outlines).

#include <cstdio>
#include <string>
#include <vector>

// A one-page PDF of 288 x 216 points whose content stream is Content, in
// page points from the top left (the stream starts by turning y over).
// Resources: the page's resource dictionary (fonts for text).
inline std::string RawPdf(const std::string& Content, const std::string& Resources = "<< >>")
{
    const std::string Stream = "1 0 0 -1 0 216 cm\n" + Content;
    const std::vector<std::string> Objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 216] /Contents 4 0 R /Resources " + Resources
            + " >>",
        "<< /Length " + std::to_string(Stream.size()) + " >>\nstream\n" + Stream + "\nendstream",
    };
    std::string Pdf = "%PDF-1.4\n";
    std::vector<size_t> Offsets;
    for (size_t i = 0; i < Objects.size(); ++i) {
        Offsets.push_back(Pdf.size());
        Pdf += std::to_string(i + 1) + " 0 obj\n" + Objects[i] + "\nendobj\n";
    }
    const size_t Xref = Pdf.size();
    Pdf += "xref\n0 " + std::to_string(Objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t O : Offsets) {
        char Line[32];
        std::snprintf(Line, sizeof Line, "%010zu 00000 n \n", O);
        Pdf += Line;
    }
    Pdf += "trailer\n<< /Size " + std::to_string(Objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + std::to_string(Xref) + "\n%%EOF\n";
    return Pdf;
}
