#pragma once

#include <functional>
#include <string>
#include <vector>

// Sizing a table's columns and wrapping its cell texts, apart from any page.

// Takes a_overflow points from the widest columns, halving one at a time
// and never going below a column's widest word; a column already at its
// widest word is not chosen. Ends in every case: an overflow within a
// hundredth of a point counts as done, and a step that changes nothing ends
// it too.
void ShrinkColumns(std::vector<float>& a_widths, const std::vector<float>& a_widest, float a_overflow);

// The width the columns take with inner margins of a_margin on each side.
float TableWidth(const std::vector<float>& a_widths, float a_margin);

// The factor by which a table of these columns and margins is set smaller
// as a whole to take no more than a_available: 1 for a table that fits.
float FitScale(const std::vector<float>& a_widths, float a_margin, float a_available);

// The lines of a cell text set into a_width: words are kept whole where they
// fit and joined by single blanks; a word wider than the width is cut
// between characters. A text that fits gives itself as its one line.
std::vector<std::string> WrapCellText(const std::string& a_text, float a_width,
                                      const std::function<float(const std::string&)>& a_measure);
