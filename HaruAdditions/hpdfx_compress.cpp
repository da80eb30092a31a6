// Deflating a finished page's contents in place, and streams that come
// deflated written as they are.
#include "hpdfx_compress.h"

#include <hpdf_conf.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

#include <vector>
#include <zlib.h>

namespace {

// Called by the library between the dictionary's entries and its end; the
// Filter entry it keeps itself is dropped for streams it does not filter.
HPDF_STATUS writeFlateFilter(HPDF_Dict, HPDF_Stream a_stream)
{
    return HPDF_Stream_WriteStr(a_stream, "/Filter /FlateDecode\012");
}

struct Deflater {
    z_stream zs{};
    bool open = false;
    ~Deflater()
    {
        if (open)
            deflateEnd(&zs);
    }
};

// The memory stream's bytes deflated into a_out; false when zlib fails.
bool deflateStream(HPDF_Stream a_stream, int a_level, std::vector<HPDF_BYTE>& a_out)
{
    Deflater d;
    if (deflateInit(&d.zs, a_level) != Z_OK)
        return false;
    d.open = true;
    const HPDF_UINT32 size = HPDF_Stream_Size(a_stream);
    a_out.resize(deflateBound(&d.zs, size));
    d.zs.next_out = a_out.data();
    d.zs.avail_out = uInt(a_out.size());
    const HPDF_UINT count = HPDF_MemStream_GetBufCount(a_stream);
    HPDF_UINT32 left = size;
    for (HPDF_UINT i = 0; i < count && left > 0; ++i) {
        HPDF_UINT length = 0;
        HPDF_BYTE* chunk = HPDF_MemStream_GetBufPtr(a_stream, i, &length);
        length = chunk ? (length < left ? length : left) : 0;
        left -= length;
        d.zs.next_in = chunk;
        d.zs.avail_in = length;
        if (deflate(&d.zs, left == 0 ? Z_FINISH : Z_NO_FLUSH) == Z_STREAM_ERROR)
            return false;
    }
    if (size == 0 && deflate(&d.zs, Z_FINISH) == Z_STREAM_ERROR)
        return false;
    a_out.resize(a_out.size() - d.zs.avail_out);
    return d.zs.avail_in == 0 && left == 0;
}

} // namespace

extern "C" {

HPDF_STATUS HPDFX_Page_CompressContents(HPDF_Page page, int level)
{
    if (!HPDF_Page_Validate(page) || level < 1 || level > 9)
        return HPDF_OK;
    auto attr = static_cast<HPDF_PageAttr>(page->attr);
    HPDF_Dict contents = attr->contents;
    if (!contents || !contents->stream || contents->stream->type != HPDF_STREAM_MEMORY ||
        !(contents->filter & HPDF_STREAM_FILTER_FLATE_DECODE) || contents->write_fn)
        return HPDF_OK;
    std::vector<HPDF_BYTE> packed;
    if (!deflateStream(contents->stream, level, packed))
        return HPDF_OK; // the library compresses it on save as usual
    const HPDF_STATUS ret = HPDFX_Dict_SetFlateStream(contents, packed.data(), HPDF_UINT(packed.size()));
    if (ret == HPDF_OK)
        attr->stream = contents->stream;
    return ret;
}

HPDF_STATUS HPDFX_Dict_SetFlateStream(HPDF_Dict dict, const HPDF_BYTE* data, HPDF_UINT size)
{
    HPDF_Stream exact = HPDF_MemStream_New(dict->mmgr, size ? size : 1);
    if (!exact)
        return HPDF_Error_GetCode(dict->error);
    const HPDF_STATUS ret = size ? HPDF_Stream_Write(exact, data, size) : HPDF_OK;
    if (ret != HPDF_OK) {
        HPDF_Stream_Free(exact);
        return ret;
    }
    return HPDFX_Dict_SetFlateSource(dict, exact);
}

HPDF_STATUS HPDFX_Dict_SetFlateSource(HPDF_Dict dict, HPDF_Stream source)
{
    if (!source)
        return HPDF_INVALID_STREAM;
    HPDF_Stream_Free(dict->stream);
    dict->stream = source;
    dict->filter &= ~HPDF_UINT(HPDF_STREAM_FILTER_FLATE_DECODE);
    dict->write_fn = writeFlateFilter;
    return HPDF_OK;
}

} // extern "C"
