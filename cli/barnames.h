#pragma once
// A bar plot's categories named from the labels printed under its bars:
// extract --bars and apply read them wherever they find bars.

#include "core/datainput.h"
#include "core/types.h"

#include <QImage>

#include <optional>

// Reads the names under the bars of Color that a bar extraction with these
// settings finds in Region, and gives them to In: a name read takes the place
// of the plot's name for that category, which it keeps where none is read.
// The count of names read.
int NameBarCategories(TDataInput& In, const QImage& Picture, TColor Color, double Tolerance, bool Horizontal,
    std::optional<double> Baseline, const TRect& Region);
