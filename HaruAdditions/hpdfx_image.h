/*
 * Image XObjects whose samples are already a zlib stream: the library would
 * take only raw samples and deflate them again, so a PNG's own data could
 * not pass through, and every picture would be held unpacked until saved.
 * The stream can also be read from the caller's bytes where they lie, so a
 * document does not hold a second copy of every picture.
 */
#ifndef HPDFX_IMAGE_H
#define HPDFX_IMAGE_H

#include <hpdf.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    const HPDF_BYTE* data; /* a zlib stream of the samples, rows from the top */
    HPDF_UINT size;
    HPDF_UINT width;
    HPDF_UINT height;
    HPDF_UINT colors; /* 1: grey or palette indices, 3: RGB */
    HPDF_UINT bits;   /* 1, 2, 4 or 8 */
    /* Each row starts with a PNG filter byte (/Predictor 15). */
    HPDF_BOOL predicted;
    /* RGB triples, one for each index; null for DeviceGray or DeviceRGB. */
    const HPDF_BYTE* palette;
    HPDF_UINT paletteEntries;
    /* With a release function the data is not copied: it must stay as it
     * is until release(owner) is called, once, when the document lets go of
     * the stream (also when the image is refused). */
    void (*release)(void* owner);
    void* owner;
} HPDFX_FlateImage;

/* The image, its stream written as given with the FlateDecode filter and
 * never compressed again; none, with the error reported, when the library
 * refuses a part of it. */
HPDF_Image HPDFX_LoadFlateImage(HPDF_Doc pdf, const HPDFX_FlateImage* image);

#ifdef __cplusplus
}
#endif

#endif
