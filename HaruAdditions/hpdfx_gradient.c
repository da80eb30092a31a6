/*
 * Linear (axial) gradient shadings made of colour stops.
 */
#include "hpdfx_graphics.h"

#include <hpdf_doc.h>
#include <hpdf_objects.h>

/* Both comparisons are false for a NaN, so it is refused without a test of its own. */
HPDF_BOOL HPDFX_RealInRange(HPDF_REAL value)
{
    return value >= HPDF_LIMIT_MIN_REAL && value <= HPDF_LIMIT_MAX_REAL ? HPDF_TRUE : HPDF_FALSE;
}

/* Writes the values repeat times over: {0, 1} with repeat 3 gives 0 1 0 1 0 1. The caller owns the
   array until it is added to another object. */
HPDF_Array HPDFX_FloatArray(HPDF_Doc pdf, const HPDF_REAL* values, HPDF_UINT count, HPDF_UINT repeat)
{
    HPDF_Array array;
    HPDF_UINT r, i;

    if (!HPDF_HasDoc(pdf))
        return NULL;
    /* All values are checked before anything is made, so a bad one never reaches the library,
       where it would raise an error on the document. */
    for (i = 0; i < count; i++)
        if (!HPDFX_RealInRange(values[i]))
            return NULL;
    array = HPDF_Array_New(pdf->mmgr);
    if (!array)
        return NULL;
    for (r = 0; r < repeat; r++) {
        for (i = 0; i < count; i++) {
            if (HPDF_Array_AddReal(array, values[i]) != HPDF_OK) {
                HPDF_Array_Free(array);
                return NULL;
            }
        }
    }
    return array;
}

/* Splits 0xRRGGBB into three parts from 0 to 1: 0xFF8000 gives 1, about 0.502 and 0. The masks
   drop the top byte. */
HPDF_Array HPDFX_ColorArray(HPDF_Doc pdf, HPDF_INT32 color)
{
    HPDF_REAL rgb[3];

    rgb[0] = (HPDF_REAL)((color >> 16) & 0xFF) / 255.0f;
    rgb[1] = (HPDF_REAL)((color >> 8) & 0xFF) / 255.0f;
    rgb[2] = (HPDF_REAL)(color & 0xFF) / 255.0f;
    return HPDFX_FloatArray(pdf, rgb, 3, 1);
}

static const HPDF_REAL kUnitDomain[2] = {0.0f, 1.0f};

/* Adds an array made by the caller; an array that could not be made fails. */
static HPDF_STATUS AddArray(HPDF_Dict dict, const char* key, HPDF_Array array)
{
    /* Lets the array constructors be nested in the call: their NULL becomes an error status here,
       which the caller's sum picks up. */
    if (!array)
        return HPDF_FAILD_TO_ALLOC_MEM;
    return HPDF_Dict_Add(dict, key, array);
}

/* Fills a PDF exponential function. With N as 1 it is a straight blend, C0 + t * (C1 - C0), so
   halfway between black and white gives 0.5 in each channel. The statuses are summed, and HPDF_OK
   is 0, so the callers compare the total with that. */
HPDF_STATUS HPDFX_ColorFunction(HPDF_Doc pdf, HPDF_Dict function, const HPDF_GradientStop* first,
                                const HPDF_GradientStop* second)
{
    HPDF_STATUS ret = HPDF_OK;

    ret += HPDF_Dict_AddNumber(function, "FunctionType", 2);
    ret += AddArray(function, "Domain", HPDFX_FloatArray(pdf, kUnitDomain, 2, 1));
    ret += AddArray(function, "C0", HPDFX_ColorArray(pdf, first->color));
    ret += AddArray(function, "C1", HPDFX_ColorArray(pdf, second->color));
    ret += HPDF_Dict_AddNumber(function, "N", 1);
    return ret;
}

/* Fills the function as a stitching function of count - 1 two-stop functions. */
static HPDF_STATUS StitchingFunction(HPDF_Doc pdf, HPDF_Dict function, const HPDF_GradientStop* stops,
                                     HPDF_UINT count)
{
    HPDF_STATUS ret = HPDF_OK;
    HPDF_Array bounds = HPDF_Array_New(pdf->mmgr);
    HPDF_Array functions = HPDF_Array_New(pdf->mmgr);
    HPDF_UINT i;

    if (!bounds || !functions) {
        if (bounds)
            HPDF_Array_Free(bounds);
        if (functions)
            HPDF_Array_Free(functions);
        return HPDF_FAILD_TO_ALLOC_MEM;
    }
    /* Only the inner stops become bounds; the first and last offsets are not read, as the domain
       is fixed at 0 to 1. Offsets 0, 0.3, 0.7 and 1 give the bounds 0.3 and 0.7 and three
       functions. The PDF format wants bounds in rising order. */
    for (i = 1; i + 1 < count; i++)
        HPDF_Array_AddReal(bounds, stops[i].offset);
    for (i = 0; i + 1 < count; i++) {
        HPDF_Dict part = HPDF_Dict_New(pdf->mmgr);
        /* Neither array belongs to the function dictionary yet, so both are freed here; the parts
           made so far go with the functions array. */
        if (!part) {
            HPDF_Array_Free(bounds);
            HPDF_Array_Free(functions);
            return HPDF_FAILD_TO_ALLOC_MEM;
        }
        ret += HPDFX_ColorFunction(pdf, part, &stops[i], &stops[i + 1]);
        HPDF_Array_Add(functions, part);
    }
    ret += HPDF_Dict_AddNumber(function, "FunctionType", 3);
    ret += HPDF_Dict_Add(function, "Bounds", bounds);
    ret += HPDF_Dict_Add(function, "Functions", functions);
    ret += AddArray(function, "Domain", HPDFX_FloatArray(pdf, kUnitDomain, 2, 1));
    /* Each part function expects its input from 0 to 1, so every one of the count - 1 intervals is
       mapped to that range by a pair of its own. */
    ret += AddArray(function, "Encode", HPDFX_FloatArray(pdf, kUnitDomain, 2, count - 1));
    return ret;
}

/* Builds the shading as a direct dictionary and gives NULL for fewer than two stops or an unusable
   number. The stops are read during the call and not kept. */
HPDF_Shading HPDFX_LinearGradient_New(HPDF_Doc pdf, const HPDF_GradientStop* stops, HPDF_UINT count,
                                      HPDF_REAL x0, HPDF_REAL y0, HPDF_REAL x1, HPDF_REAL y1)
{
    HPDF_Dict shading, function;
    HPDF_Array extend;
    HPDF_STATUS ret = HPDF_OK;
    HPDF_REAL coords[4];
    HPDF_UINT i;

    if (count < 2 || !stops || !HPDF_HasDoc(pdf))
        return NULL;
    /* The axis goes into /Coords, the inner offsets into /Bounds. */
    if (!HPDFX_RealInRange(x0) || !HPDFX_RealInRange(y0) || !HPDFX_RealInRange(x1) || !HPDFX_RealInRange(y1))
        return NULL;
    for (i = 1; i + 1 < count; i++)
        if (!HPDFX_RealInRange(stops[i].offset))
            return NULL;
    shading = HPDF_Dict_New(pdf->mmgr);
    function = HPDF_Dict_New(pdf->mmgr);
    extend = HPDF_Array_New(pdf->mmgr);
    /* Nothing owns anything else at this point, so whichever of the three were made are freed one
       by one. */
    if (!shading || !function || !extend) {
        if (shading)
            HPDF_Dict_Free(shading);
        if (function)
            HPDF_Dict_Free(function);
        if (extend)
            HPDF_Array_Free(extend);
        return NULL;
    }
    /* One flag for each end of the axis: the first and last colours carry on beyond it instead of
       leaving the area there unpainted. */
    ret += HPDF_Array_Add(extend, HPDF_Boolean_New(pdf->mmgr, HPDF_TRUE));
    ret += HPDF_Array_Add(extend, HPDF_Boolean_New(pdf->mmgr, HPDF_TRUE));

    /* Two stops need no stitching: there is no inner offset to put into the bounds, and one blend
       covers the whole domain. */
    if (count == 2)
        ret += HPDFX_ColorFunction(pdf, function, &stops[0], &stops[1]);
    else
        ret += StitchingFunction(pdf, function, stops, count);

    coords[0] = x0;
    coords[1] = y0;
    coords[2] = x1;
    coords[3] = y1;
    /* Added with a bitwise or, so the object still counts as a dictionary and can also be
       recognised as a shading. */
    shading->header.obj_class |= HPDFX_OSUBCLASS_SHADING;
    ret += HPDF_Dict_AddNumber(shading, "ShadingType", 2);
    ret += HPDF_Dict_AddName(shading, "ColorSpace", "DeviceRGB");
    ret += AddArray(shading, "Coords", HPDFX_FloatArray(pdf, coords, 4, 1));
    ret += AddArray(shading, "Domain", HPDFX_FloatArray(pdf, kUnitDomain, 2, 1));
    ret += HPDF_Dict_Add(shading, "Extend", extend);
    ret += HPDF_Dict_Add(shading, "Function", function);

    /* One test covers all the steps above, since any failure leaves the sum nonzero. */
    if (ret != HPDF_OK) {
        /* The shading owns whatever was added to it. */
        HPDF_Dict_Free(shading);
        return NULL;
    }
    return shading;
}
