// Image XObjects made from compressed samples, built as the library builds
// its raw images but with a stream it writes unchanged.
#include "hpdfx_image.h"
#include "hpdfx_compress.h"

#include <hpdf_conf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>

namespace {

// Chooses the colour space by the palette: without one it is a plain device name, with one an
// Indexed array of base space, highest index and RGB lookup bytes.
HPDF_STATUS addColorSpace(HPDF_Dict a_image, const HPDFX_FlateImage& a_from)
{
    if (!a_from.palette)
        return HPDF_Dict_AddName(a_image, "ColorSpace", a_from.colors == 3 ? "DeviceRGB" : "DeviceGray");
    HPDF_Array space = HPDF_Array_New(a_image->mmgr);
    if (!space)
        return HPDF_Error_GetCode(a_image->error);
    // The array joins the image before it is filled, so the image dictionary already owns it if a
    // later step fails.
    HPDF_STATUS ret = HPDF_Dict_Add(a_image, "ColorSpace", space);
    if (ret == HPDF_OK)
        ret = HPDF_Array_AddName(space, "Indexed");
    if (ret == HPDF_OK)
        ret = HPDF_Array_AddName(space, "DeviceRGB");
    // Indexed takes the highest index, not the count: 256 entries give 255, with a lookup string
    // of 256 * 3 = 768 bytes.
    if (ret == HPDF_OK)
        ret = HPDF_Array_AddNumber(space, HPDF_INT32(a_from.paletteEntries) - 1);
    if (ret == HPDF_OK)
        ret = HPDF_Array_Add(space, HPDF_Binary_New(a_image->mmgr, const_cast<HPDF_BYTE*>(a_from.palette),
                                                    a_from.paletteEntries * 3));
    return ret;
}

// Tells the reader how to undo the PNG row filters. Colors, bits and columns must match the
// samples, since the decoder works out the row length from them: 100 RGB pixels of 8 bits make 300
// bytes plus the filter byte.
HPDF_STATUS addPredictor(HPDF_Dict a_image, const HPDFX_FlateImage& a_from)
{
    HPDF_Dict parameters = HPDF_Dict_New(a_image->mmgr);
    if (!parameters)
        return HPDF_Error_GetCode(a_image->error);
    HPDF_STATUS ret = HPDF_Dict_Add(a_image, "DecodeParms", parameters);
    if (ret == HPDF_OK)
        ret = HPDF_Dict_AddNumber(parameters, "Predictor", 15);
    if (ret == HPDF_OK)
        ret = HPDF_Dict_AddNumber(parameters, "Colors", HPDF_INT32(a_from.colors));
    if (ret == HPDF_OK)
        ret = HPDF_Dict_AddNumber(parameters, "BitsPerComponent", HPDF_INT32(a_from.bits));
    if (ret == HPDF_OK)
        ret = HPDF_Dict_AddNumber(parameters, "Columns", HPDF_INT32(a_from.width));
    return ret;
}

// Null data passes only with size 0. The palette form needs one component per pixel and 1 to 256
// entries; without a palette, 1 or 3 components are accepted.
bool valid(const HPDFX_FlateImage* a_image)
{
    if (!a_image || (!a_image->data && a_image->size) || !a_image->width || !a_image->height)
        return false;
    // Width and height are later cast to HPDF_INT32, so larger values would turn negative in the
    // dictionary.
    if (a_image->width > 0x7FFFFFFF || a_image->height > 0x7FFFFFFF)
        return false;
    const HPDF_UINT bits = a_image->bits;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
        return false;
    if (a_image->palette)
        return a_image->colors == 1 && a_image->paletteEntries >= 1 && a_image->paletteEntries <= 256;
    return a_image->colors == 1 || a_image->colors == 3;
}

} // namespace

extern "C" {

HPDF_Image HPDFX_LoadFlateImage(HPDF_Doc pdf, const HPDFX_FlateImage* image)
{
    if (!HPDF_HasDoc(pdf))
        return nullptr;
    if (!valid(image)) {
        HPDF_RaiseError(&pdf->error, HPDF_INVALID_PARAMETER, 0);
        return nullptr;
    }
    // The stream dictionary is registered in the document's cross-reference table at once, so the
    // failure path below does not free it.
    HPDF_Dict dict = HPDF_DictStream_New(pdf->mmgr, pdf->xref);
    HPDF_STATUS ret = dict ? HPDF_OK : HPDF_FAILD_TO_ALLOC_MEM;
    if (dict) {
        // The library tells an XObject from other dictionaries by this class bit.
        dict->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
        ret = HPDF_Dict_AddName(dict, "Type", "XObject");
        if (ret == HPDF_OK)
            ret = HPDF_Dict_AddName(dict, "Subtype", "Image");
        if (ret == HPDF_OK)
            ret = HPDF_Dict_AddNumber(dict, "Width", HPDF_INT32(image->width));
        if (ret == HPDF_OK)
            ret = HPDF_Dict_AddNumber(dict, "Height", HPDF_INT32(image->height));
        if (ret == HPDF_OK)
            ret = addColorSpace(dict, *image);
        if (ret == HPDF_OK)
            ret = HPDF_Dict_AddNumber(dict, "BitsPerComponent", HPDF_INT32(image->bits));
        // Without DecodeParms a reader would take the filter bytes for samples, so rows that carry
        // them need this step.
        if (ret == HPDF_OK && image->predicted)
            ret = addPredictor(dict, *image);
        if (ret == HPDF_OK)
            ret = HPDFX_Dict_SetFlateStream(dict, image->data, image->size);
    }
    if (ret != HPDF_OK) {
        // The dictionary belongs to the cross-reference table, which frees it.
        HPDF_CheckError(&pdf->error);
        return nullptr;
    }
    return dict;
}

} // extern "C"
