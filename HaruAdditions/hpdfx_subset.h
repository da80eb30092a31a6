// Embedding fonts as subsets: before a document is saved, each embedded
// TrueType face is cut down to the glyphs drawn (with the parts of composite
// glyphs), and its fonts' widths, CID-to-glyph maps and ToUnicode maps to the
// codes that reach those glyphs.
#pragma once

#include <hpdf.h>

#ifdef __cplusplus
#include <vector>

namespace hpdfx {

// A face cut down to some glyphs: the font file and the new number of each
// old glyph (0 for a glyph left out; the missing glyph stays 0).
struct FaceSubset {
    std::vector<HPDF_BYTE> file;
    std::vector<HPDF_UINT16> newGlyph;
};

// The subset of the embedded TrueType definition's face holding the glyphs
// (and what composite glyphs among them are built of); false when the face
// cannot be read or cut.
bool subsetFace(HPDF_FontDef def, const std::vector<HPDF_UINT16>& glyphs, FaceSubset& subset);

} // namespace hpdfx

extern "C" {
#endif

/* Subsets every embedded TrueType face of the document that only composite
 * (Type0) fonts use; call it just before saving, after the last text is
 * drawn.  A face that cannot be cut is embedded as the library does. */
HPDF_STATUS HPDFX_SubsetFonts(HPDF_Doc pdf);

#ifdef __cplusplus
}
#endif
