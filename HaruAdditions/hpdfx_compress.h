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

#ifdef __cplusplus
}
#endif

#endif
