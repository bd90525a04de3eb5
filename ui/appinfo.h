#pragma once
// The program's name as the user sees it in captions and message boxes.

inline constexpr const char* AppTitle = "Brenmoor Curve Gleaner 0.1";
