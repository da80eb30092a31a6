// Measuring lines on a font's text cache.
#pragma once

#include "hpdfx_internal.h"

namespace hpdfx {

struct LineParams {
    HPDF_INT options;
    HPDF_REAL width;
    HPDF_REAL fontSize;
    HPDF_REAL charSpace;
    HPDF_REAL wordSpace;
};

// Measures one line from a cache offset; returns the line's flags.
HPDF_UINT16 measureLine(HPDF_Font font, const LineParams& params, HPDF_UINT start,
                        HPDFX_LineRecord& line);

} // namespace hpdfx
