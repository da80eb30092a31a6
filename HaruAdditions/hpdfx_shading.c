/*
 * Shading resources of a page and the "sh" operator, and free-form triangle
 * mesh shadings, which libharu 2.3 lacks.
 */
#include "hpdfx_graphics.h"

#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <hpdf_utils.h>

#include <stdio.h>

/* The page's name for the shading, entering it under "Sh<n>" when new. */
static const char* ShadingName(HPDF_Page page, HPDF_Shading shading)
{
    HPDF_Dict resources = (HPDF_Dict)HPDF_Page_GetInheritableItem(page, "Resources", HPDF_OCLASS_DICT);
    HPDF_Dict shadings;
    const char* key;
    char name[HPDF_LIMIT_MAX_NAME_LEN + 1];

    if (!resources)
        return NULL;
    shadings = (HPDF_Dict)HPDF_Dict_GetItem(resources, "Shading", HPDF_OCLASS_DICT);
    if (!shadings) {
        shadings = HPDF_Dict_New(page->mmgr);
        if (!shadings || HPDF_Dict_Add(resources, "Shading", shadings) != HPDF_OK)
            return NULL;
    }
    /* A shading painted again on the page keeps its first name, so the dictionary holds it once. */
    key = HPDF_Dict_GetKeyByObj(shadings, shading);
    if (key)
        return key;
    /* The count before adding serves as the number: Sh0, then Sh1. Names stay unique only while
       entries are not removed or named this way elsewhere. */
    snprintf(name, sizeof name, "Sh%u", (unsigned)shadings->list->count);
    if (HPDF_Dict_Add(shadings, name, shading) != HPDF_OK)
        return NULL;
    /* The key is fetched from the dictionary because name is a local buffer that ends with this
       call. */
    return HPDF_Dict_GetKeyByObj(shadings, shading);
}

/* Paints the shading over the current clipping area, writing for example "/Sh0 sh". The page must
   be in page description mode, outside any text object or path. */
HPDF_STATUS HPDFX_Page_SetShading(HPDF_Page page, HPDF_Shading shading)
{
    HPDF_STATUS ret = HPDF_Page_CheckState(page, HPDF_GMODE_PAGE_DESCRIPTION);
    HPDF_PageAttr attr;
    const char* name;

    if (ret != HPDF_OK)
        return ret;
    /* A shading is an ordinary dictionary to the library; only the subclass bit set at creation
       tells it from others. */
    if (!shading || !(shading->header.obj_class & HPDFX_OSUBCLASS_SHADING))
        return HPDF_RaiseError(page->error, HPDF_INVALID_OBJECT, 0);
    name = ShadingName(page, shading);
    if (!name)
        return HPDF_CheckError(page->error);
    attr = (HPDF_PageAttr)page->attr;
    if (HPDF_Stream_WriteEscapeName(attr->stream, name) != HPDF_OK ||
        HPDF_Stream_WriteStr(attr->stream, " sh\n") != HPDF_OK)
        return HPDF_CheckError(page->error);
    return HPDF_OK;
}

HPDF_Shading HPDFX_Shading_New(HPDF_Doc pdf, HPDFX_ShadingType type, HPDF_ColorSpace colorSpace, HPDF_REAL xMin,
                               HPDF_REAL xMax, HPDF_REAL yMin, HPDF_REAL yMax)
{
    HPDF_Shading shading;
    HPDF_Array decode;
    HPDF_STATUS ret = HPDF_OK;

    if (!HPDF_HasDoc(pdf))
        return NULL;
    /* The bounds go into /Decode. */
    if (!HPDFX_RealInRange(xMin) || !HPDFX_RealInRange(xMax) || !HPDFX_RealInRange(yMin) ||
        !HPDFX_RealInRange(yMax))
        return NULL;
    /* Vertices are packed as a flag, two coordinates and three colour bytes, so only a triangle
       mesh in RGB is accepted. */
    if (type != HPDFX_SHADING_FREE_FORM_TRIANGLE_MESH || colorSpace != HPDF_CS_DEVICE_RGB) {
        HPDF_RaiseError(&pdf->error, HPDF_INVALID_PARAMETER, 0);
        return NULL;
    }
    /* Given the cross-reference table, the stream becomes an indirect object that the document
       owns and frees; callers must not free it. */
    shading = HPDF_DictStream_New(pdf->mmgr, pdf->xref);
    if (!shading)
        return NULL;
    shading->header.obj_class |= HPDFX_OSUBCLASS_SHADING;
    if (pdf->compression_mode & HPDF_COMP_IMAGE)
        shading->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    /* HPDF_OK is 0 and errors are positive, so the sum stays HPDF_OK only if every step succeeded. */
    ret += HPDF_Dict_AddNumber(shading, "ShadingType", type);
    ret += HPDF_Dict_AddName(shading, "ColorSpace", "DeviceRGB");
    /* These widths must match the record built in HPDFX_Shading_AddVertexRGB: 1 flag byte, 2 x 4
       coordinate bytes and 3 colour bytes, 12 in all. */
    ret += HPDF_Dict_AddNumber(shading, "BitsPerCoordinate", 32);
    ret += HPDF_Dict_AddNumber(shading, "BitsPerComponent", 8);
    ret += HPDF_Dict_AddNumber(shading, "BitsPerFlag", 8);
    decode = HPDF_Array_New(pdf->mmgr);
    if (!decode)
        return NULL;
    ret += HPDF_Dict_Add(shading, "Decode", decode);
    /* The order is fixed: vertices are later encoded with items 0 and 1 as the x range, 2 and 3 as
       the y range. */
    ret += HPDF_Array_AddReal(decode, xMin);
    ret += HPDF_Array_AddReal(decode, xMax);
    ret += HPDF_Array_AddReal(decode, yMin);
    ret += HPDF_Array_AddReal(decode, yMax);
    /* Each colour component maps its byte range to 0 to 1, so 255 is full intensity. */
    for (int i = 0; i < 3; i++) {
        ret += HPDF_Array_AddReal(decode, 0);
        ret += HPDF_Array_AddReal(decode, 1);
    }
    return ret == HPDF_OK ? shading : NULL;
}

static HPDF_REAL DecodeValue(HPDF_Array decode, HPDF_UINT index)
{
    HPDF_Real real = (HPDF_Real)HPDF_Array_GetItem(decode, index, HPDF_OCLASS_REAL);
    /* An absent item or one that is not a real counts as 0. */
    return real ? real->value : 0;
}

/* The coordinate as a 32-bit fraction of its decode range, big-endian. */
static void EncodeCoordinate(HPDF_BYTE* out, HPDF_REAL value, HPDF_REAL low, HPDF_REAL high)
{
    /* An empty or reversed range gives 0 rather than a division by zero. Values outside the range
       are clamped to its ends below, so such a vertex lands on the border. */
    double ratio = high > low ? (value - low) / (high - low) : 0.0;
    HPDF_UINT32 code;

    if (ratio < 0)
        ratio = 0;
    if (ratio > 1)
        ratio = 1;
    /* Needs double: a float would round the factor up to 2^32, and a ratio of 1 would overflow the
       code. For 25 in 0 to 100 the ratio 0.25 gives 0x3FFFFFFF, stored as 3F FF FF FF. */
    code = (HPDF_UINT32)(ratio * 4294967295.0);
    out[0] = (HPDF_BYTE)(code >> 24);
    out[1] = (HPDF_BYTE)(code >> 16);
    out[2] = (HPDF_BYTE)(code >> 8);
    out[3] = (HPDF_BYTE)code;
}

/* Appends one vertex to the mesh data. The order of calls matters, since the edge flag tells how a
   vertex joins the ones before it. */
HPDF_STATUS HPDFX_Shading_AddVertexRGB(HPDF_Shading shading, HPDFX_ShadingFreeFormTriangleMeshEdgeFlag edgeFlag,
                                       HPDF_REAL x, HPDF_REAL y, HPDF_UINT8 r, HPDF_UINT8 g, HPDF_UINT8 b)
{
    HPDF_Array decode;
    HPDF_BYTE vertex[12];

    /* A plain code is returned, without raising, because a null shading has no error object to
       raise on. */
    if (!shading || !(shading->header.obj_class & HPDFX_OSUBCLASS_SHADING) || !shading->stream)
        return HPDF_INVALID_OBJECT;
    /* The bounds are read back from the dictionary, so the shading needs no state of its own
       beside it. */
    decode = (HPDF_Array)HPDF_Dict_GetItem(shading, "Decode", HPDF_OCLASS_ARRAY);
    if (!decode)
        return HPDF_RaiseError(shading->error, HPDF_INVALID_OBJECT, 0);
    vertex[0] = (HPDF_BYTE)edgeFlag;
    EncodeCoordinate(vertex + 1, x, DecodeValue(decode, 0), DecodeValue(decode, 1));
    EncodeCoordinate(vertex + 5, y, DecodeValue(decode, 2), DecodeValue(decode, 3));
    vertex[9] = r;
    vertex[10] = g;
    vertex[11] = b;
    /* The record goes out in one write with no padding, so the next vertex starts on its own byte. */
    return HPDF_Stream_Write(shading->stream, vertex, sizeof vertex);
}
