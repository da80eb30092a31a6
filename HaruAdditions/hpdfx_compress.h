/*
 * Page contents compressed when the page is finished, at a level of our
 * choosing: the library compresses every stream at zlib's default level
 * when the document is saved and keeps all pages uncompressed until then.
 */
#ifndef HPDFX_COMPRESS_H
#define HPDFX_COMPRESS_H

#include <hpdf.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces the page's content stream by its deflated form (zlib level 1 to
 * 9), written with the FlateDecode filter and not compressed again on save.
 * Nothing may be drawn on the page afterwards. A page whose contents are
 * not to be compressed is left alone. */
HPDF_STATUS HPDFX_Page_CompressContents(HPDF_Page page, int level);

/* Replaces the dictionary's stream by one block holding a zlib stream that
 * is written as given with the FlateDecode filter, never compressed again:
 * the library's blocks are small, and a document holds every stream until
 * it is saved. */
HPDF_STATUS HPDFX_Dict_SetFlateStream(HPDF_Dict dict, const HPDF_BYTE* data, HPDF_UINT size);

/* The same with a stream of the caller's, which the dictionary owns from
 * then on, also when this fails. */
HPDF_STATUS HPDFX_Dict_SetFlateSource(HPDF_Dict dict, HPDF_Stream source);

#ifdef __cplusplus
}
#endif

#endif
