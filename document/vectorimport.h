#pragma once
// Series and calibration of a session taken from a PDF page's drawing
// (vectorpdf/): a frame's curves and marker sets become series at their
// exact positions on the page rendered at a resolution, and its ticks and
// labels its calibration. One frame makes one plot.

#include "vectorparts.h"
#include "vectorpage.h"

#include <string>

class TDataInput;
class TDocument;
struct TPointF;

// Where page point (X, Y) lies on the page rendered at Dpi, in picture
// pixels (a whole number is a pixel's centre).
TPointF VectorToPicture(double X, double Y, double Dpi);

// "frame 2 (left 320.1 pt, top 10.8 pt)": a frame named in messages;
// Index counts from 0.
std::string VectorFrameName(const TVecFrame& Frame, size_t Index);

// Adds every curve and marker set of Frame to Doc as series, named from the
// legend (else "Curve 1", "Markers 1"), each with a recipe of mode Vector
// naming Page and its path. Returns how many series were added.
int AddVectorSeries(TDocument& Doc, const TVectorPage& Drawing, const TVecFrame& Frame, int Page, double Dpi);

// Calibrates In from Frame's ticks: the origin at the first labelled tick of
// each axis, the axis points at the last ones, each axis linear or log10 as
// its labels are. Returns false, changing nothing, when an axis cannot be
// read; Problem then says why.
bool CalibrateFromVectorFrame(TDataInput& In, const TVecFrame& Frame, double Dpi, std::string& Problem);
