// Image XObjects made from compressed samples, built as the library builds
// its raw images but with a stream it writes unchanged.
#include "hpdfx_image.h"
#include "hpdfx_compress.h"

#include <hpdf_conf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <cstring>
#include <new>

namespace {

// A stream that reads the caller's bytes where they lie.
struct Borrowed {
    const HPDF_BYTE* data;
    HPDF_UINT size;
    // Read position, kept between 0 and size by both the read and the seek, so size - at cannot
    // wrap around.
    HPDF_UINT at;
    // Called with owner once the bytes are no longer needed: when the stream is freed, or at once
    // if the stream cannot be made.
    void (*release)(void*);
    void* owner;
};

HPDF_STATUS readBorrowed(HPDF_Stream a_stream, HPDF_BYTE* a_out, HPDF_UINT* a_size)
{
    auto* from = static_cast<Borrowed*>(a_stream->attr);
    const HPDF_UINT wanted = *a_size;
    // Compares with what is left rather than adding to the position, which could overflow. With
    // size 10, at 8 and 4 bytes wanted, it copies 2, moves to 10 and reports the end of the
    // stream.
    const HPDF_UINT count = wanted < from->size - from->at ? wanted : from->size - from->at;
    // An empty image may come with null data, which must not reach memcpy.
    if (count)
        std::memcpy(a_out, from->data + from->at, count);
    from->at += count;
    *a_size = count;
    // A read that ends exactly at the last byte still succeeds; the next one gives 0 bytes and the
    // end-of-stream status.
    return count < wanted ? HPDF_STREAM_EOF : HPDF_OK;
}

HPDF_STATUS seekBorrowed(HPDF_Stream a_stream, HPDF_INT a_position, HPDF_WhenceMode a_mode)
{
    auto* from = static_cast<Borrowed*>(a_stream->attr);
    // Worked out in 64 bits, so a negative offset gives a negative position instead of wrapping
    // around in the unsigned type.
    const long long base = a_mode == HPDF_SEEK_SET ? 0 : a_mode == HPDF_SEEK_CUR ? from->at : from->size;
    const long long at = base + a_position;
    // The position just past the last byte is allowed. A refused seek leaves the old position in
    // place.
    if (at < 0 || at > (long long)from->size)
        return HPDF_SetError(a_stream->error, HPDF_STREAM_EOF, 0);
    from->at = HPDF_UINT(at);
    return HPDF_OK;
}

HPDF_INT32 tellBorrowed(HPDF_Stream a_stream) { return HPDF_INT32(static_cast<Borrowed*>(a_stream->attr)->at); }

HPDF_UINT32 sizeOfBorrowed(HPDF_Stream a_stream) { return static_cast<Borrowed*>(a_stream->attr)->size; }

void freeBorrowed(HPDF_Stream a_stream)
{
    auto* from = static_cast<Borrowed*>(a_stream->attr);
    from->release(from->owner);
    delete from;
    a_stream->attr = nullptr;
}

// The stream over the image's bytes; none, the owner released, when the
// library cannot make it.
HPDF_Stream borrowedStream(HPDF_MMgr a_mmgr, const HPDFX_FlateImage& a_from)
{
    // The non-throwing new turns lack of memory into a null result, so no exception leaves through
    // the C interface.
    auto* from = new (std::nothrow) Borrowed{a_from.data, a_from.size, 0, a_from.release, a_from.owner};
    HPDF_Stream stream = from ? HPDF_CallbackReader_New(a_mmgr, readBorrowed, seekBorrowed, tellBorrowed,
                                                        sizeOfBorrowed, from)
                              : nullptr;
    if (!stream) {
        delete from;
        a_from.release(a_from.owner);
        return nullptr;
    }
    // From here freeing the stream releases the owner; the failure branch above does it by hand
    // because this hook is not set yet.
    stream->free_fn = freeBorrowed;
    return stream;
}

HPDF_STATUS addColorSpace(HPDF_Dict a_image, const HPDFX_FlateImage& a_from)
{
    if (!a_from.palette)
        return HPDF_Dict_AddName(a_image, "ColorSpace", a_from.colors == 3 ? "DeviceRGB" : "DeviceGray");
    HPDF_Array space = HPDF_Array_New(a_image->mmgr);
    if (!space)
        return HPDF_Error_GetCode(a_image->error);
    // Entered in the dictionary before it is filled, so the later steps need no cleanup of their
    // own when one fails.
    HPDF_STATUS ret = HPDF_Dict_Add(a_image, "ColorSpace", space);
    if (ret == HPDF_OK)
        ret = HPDF_Array_AddName(space, "Indexed");
    if (ret == HPDF_OK)
        ret = HPDF_Array_AddName(space, "DeviceRGB");
    // An Indexed space states its highest index, not its number of colours: 256 entries give 255,
    // with 768 bytes of RGB in the table below.
    if (ret == HPDF_OK)
        ret = HPDF_Array_AddNumber(space, HPDF_INT32(a_from.paletteEntries) - 1);
    if (ret == HPDF_OK)
        ret = HPDF_Array_Add(space, HPDF_Binary_New(a_image->mmgr, const_cast<HPDF_BYTE*>(a_from.palette),
                                                    a_from.paletteEntries * 3));
    return ret;
}

HPDF_STATUS addPredictor(HPDF_Dict a_image, const HPDFX_FlateImage& a_from)
{
    HPDF_Dict parameters = HPDF_Dict_New(a_image->mmgr);
    if (!parameters)
        return HPDF_Error_GetCode(a_image->error);
    HPDF_STATUS ret = HPDF_Dict_Add(a_image, "DecodeParms", parameters);
    if (ret == HPDF_OK)
        ret = HPDF_Dict_AddNumber(parameters, "Predictor", 15);
    // Colors, BitsPerComponent and Columns let the reader find the row length: 100 columns of 3
    // colours at 8 bits are 300 bytes of samples. They must match how the rows were predicted
    // before deflating.
    if (ret == HPDF_OK)
        ret = HPDF_Dict_AddNumber(parameters, "Colors", HPDF_INT32(a_from.colors));
    if (ret == HPDF_OK)
        ret = HPDF_Dict_AddNumber(parameters, "BitsPerComponent", HPDF_INT32(a_from.bits));
    if (ret == HPDF_OK)
        ret = HPDF_Dict_AddNumber(parameters, "Columns", HPDF_INT32(a_from.width));
    return ret;
}

bool valid(const HPDFX_FlateImage* a_image)
{
    if (!a_image || (!a_image->data && a_image->size) || !a_image->width || !a_image->height)
        return false;
    // Both sizes are later cast to HPDF_INT32, where anything larger would turn negative.
    if (a_image->width > 0x7FFFFFFF || a_image->height > 0x7FFFFFFF)
        return false;
    const HPDF_UINT bits = a_image->bits;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
        return false;
    // Palette samples are single indices of at most 8 bits, hence one component and no more than
    // 256 entries.
    if (a_image->palette)
        return a_image->colors == 1 && a_image->paletteEntries >= 1 && a_image->paletteEntries <= 256;
    return a_image->colors == 1 || a_image->colors == 3;
}

} // namespace

extern "C" {

HPDF_Image HPDFX_LoadFlateImage(HPDF_Doc pdf, const HPDFX_FlateImage* image)
{
    const bool borrowed = image && image->release;
    if (!HPDF_HasDoc(pdf) || !valid(image)) {
        // Lent bytes are handed over with the call, whatever its outcome: each failure path
        // releases them once, so the caller must not do so again.
        if (borrowed)
            image->release(image->owner);
        if (HPDF_HasDoc(pdf))
            HPDF_RaiseError(&pdf->error, HPDF_INVALID_PARAMETER, 0);
        return nullptr;
    }
    HPDF_Dict dict = HPDF_DictStream_New(pdf->mmgr, pdf->xref);
    if (!dict && borrowed)
        image->release(image->owner);
    HPDF_STATUS ret = dict ? HPDF_OK : HPDF_FAILD_TO_ALLOC_MEM;
    if (dict) {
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
        if (ret == HPDF_OK && image->predicted)
            ret = addPredictor(dict, *image);
        // An error so far means that no stream has taken the bytes. In the next branch
        // borrowedStream releases them itself on failure, and its null result makes
        // HPDFX_Dict_SetFlateSource return an error. Without a release function the bytes are
        // copied, and the caller keeps its own.
        if (borrowed && ret != HPDF_OK)
            image->release(image->owner);
        else if (borrowed) // the dictionary, which the document frees, owns the bytes from here
            ret = HPDFX_Dict_SetFlateSource(dict, borrowedStream(pdf->mmgr, *image));
        else if (ret == HPDF_OK)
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
