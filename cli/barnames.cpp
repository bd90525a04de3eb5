/*
 * Finds the bars of one colour, reads the label under each bar's box, and writes each non-empty
 * reading over the plot's category name at the same index. Returns how many names were written.
 */
#include "cli/barnames.h"

#include "autocal/categorynames.h"
#include "extract/barextract.h"

#include <algorithm>

int NameBarCategories(TDataInput& In, const QImage& Picture, TColor Color, double Tolerance, bool Horizontal,
    std::optional<double> Baseline, const TRect& Region)
{
    Extract::TBarSettings S;
    S.Color = Color;
    S.Tolerance = Tolerance;
    S.Horizontal = Horizontal;
    if (Baseline)
        S.Baseline = *Baseline;
    std::vector<TRect> Boxes;
    for (const Extract::TBar& B : Extract::FindBars(Picture, S, Region))
        Boxes.push_back(B.Box);
    const std::vector<std::string> Read = ReadCategoryNames(Picture, Boxes, Horizontal);
    std::vector<std::string> Names = In.CategoryNames;
    int Count = 0;
    for (size_t k = 0; k < Read.size(); ++k) {
        if (Read[k].empty())
            continue;
        // A reading past the end of the list pads it with empty names. With three names and a
        // reading at k = 5, entries 3 and 4 stay empty.
        if (Names.size() <= k)
            Names.resize(k + 1);
        Names[k] = Read[k];
        ++Count;
    }
    In.SetCategoryNames(Names);
    return Count;
}
