/*
 * Additions to libharu 2.3: shadings (linear gradients, triangle meshes)
 * painted with the "sh" operator, and check-box widget annotations.
 * Library style: 0 for success, otherwise the library's error number;
 * constructors give NULL on failure.
 */
#ifndef HPDFX_GRAPHICS_H
#define HPDFX_GRAPHICS_H

#include <hpdf.h>

#ifdef __cplusplus
extern "C" {
#endif

/* False for a value that a PDF object cannot hold: libharu keeps no real
 * beyond +-32767 (nor a NaN) in an object, and refusing one fails the whole
 * document without a callback. The constructors below give NULL for such
 * values and leave the document as it was. */
HPDF_BOOL HPDFX_RealInRange(HPDF_REAL value);

/* One colour stop of a gradient. */
typedef struct _HPDF_GradientStop {
    HPDF_INT32 color;  /* 0xRRGGBB; bits 24-31 ignored */
    HPDF_REAL opacity; /* carried along; the shading paints colours only */
    HPDF_REAL offset;  /* 0 at the start of the axis, 1 at its end */
} HPDF_GradientStop;

typedef HPDF_Dict HPDF_Shading;

/* The library's object subclass for shadings. */
#define HPDFX_OSUBCLASS_SHADING 0x0E00

typedef enum _HPDFX_ShadingType {
    HPDFX_SHADING_FREE_FORM_TRIANGLE_MESH = 4
} HPDFX_ShadingType;

typedef enum _HPDFX_ShadingFreeFormTriangleMeshEdgeFlag {
    HPDFX_FREE_FORM_TRI_MESH_EDGEFLAG_NO_CONNECTION = 0,
    HPDFX_FREE_FORM_TRI_MESH_EDGEFLAG_BC = 1,
    HPDFX_FREE_FORM_TRI_MESH_EDGEFLAG_AC = 2
} HPDFX_ShadingFreeFormTriangleMeshEdgeFlag;

/* Linear gradients: a direct shading dictionary, paintable on one page. */
HPDF_Shading HPDFX_LinearGradient_New(HPDF_Doc pdf, const HPDF_GradientStop* stops, HPDF_UINT count,
                                      HPDF_REAL x0, HPDF_REAL y0, HPDF_REAL x1, HPDF_REAL y1);
HPDF_STATUS HPDFX_ColorFunction(HPDF_Doc pdf, HPDF_Dict function, const HPDF_GradientStop* first,
                                const HPDF_GradientStop* second);
HPDF_Array HPDFX_FloatArray(HPDF_Doc pdf, const HPDF_REAL* values, HPDF_UINT count, HPDF_UINT repeat);
HPDF_Array HPDFX_ColorArray(HPDF_Doc pdf, HPDF_INT32 color);

/* Triangle meshes in DeviceRGB with the given bounds of the coordinates. */
HPDF_Shading HPDFX_Shading_New(HPDF_Doc pdf, HPDFX_ShadingType type, HPDF_ColorSpace colorSpace, HPDF_REAL xMin,
                               HPDF_REAL xMax, HPDF_REAL yMin, HPDF_REAL yMax);
HPDF_STATUS HPDFX_Shading_AddVertexRGB(HPDF_Shading shading, HPDFX_ShadingFreeFormTriangleMeshEdgeFlag edgeFlag,
                                       HPDF_REAL x, HPDF_REAL y, HPDF_UINT8 r, HPDF_UINT8 g, HPDF_UINT8 b);

/* Enters the shading into the page's /Shading resources ("Sh0", "Sh1", ...)
 * and paints it over the current clip. */
HPDF_STATUS HPDFX_Page_SetShading(HPDF_Page page, HPDF_Shading shading);

/* Check-box widget annotations (/FT /Btn, /V /Yes or /No) with normal
 * appearances for the states /Yes and /Off. */
HPDF_Annotation HPDFX_CheckBoxAnnot_New(HPDF_MMgr mmgr, HPDF_Xref xref, HPDF_BOOL checked, HPDF_Rect rect);
HPDF_Annotation HPDFX_Page_CreateCheckBoxAnnot(HPDF_Page page, HPDF_BOOL checked, HPDF_Rect rect);
/* Lists a check box in the document's form (/AcroForm /Fields); every box
 * after the first gets a field name of its own. */
HPDF_STATUS HPDFX_Doc_AddCheckBoxField(HPDF_Doc pdf, HPDF_Annotation annot);

#ifdef __cplusplus
}
#endif

#endif
