// Cutting a TrueType face down to some glyphs with HarfBuzz's subsetter.
// The face is read back from the file stream the library keeps open for
// embedding; of a collection, the face whose table directory the library
// loaded.
#include "hpdfx_subset.h"

#include <hpdf_fontdef.h>
#include <hpdf_streams.h>

#include <hb-subset.h>
#include <hb.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>

namespace hpdfx {
namespace {

template <typename T, void (*Destroy)(T*)> struct HbDeleter {
    void operator()(T* a_object) const { Destroy(a_object); }
};
using HbBlob = std::unique_ptr<hb_blob_t, HbDeleter<hb_blob_t, hb_blob_destroy>>;
using HbFace = std::unique_ptr<hb_face_t, HbDeleter<hb_face_t, hb_face_destroy>>;
using HbInput = std::unique_ptr<hb_subset_input_t, HbDeleter<hb_subset_input_t, hb_subset_input_destroy>>;
using HbPlan = std::unique_ptr<hb_subset_plan_t, HbDeleter<hb_subset_plan_t, hb_subset_plan_destroy>>;

// The tables a TrueType font program in a PDF file is made of; layout,
// colour and variation tables are the reader's business no more.
const char* const kKeptTables[] = {"head", "hhea", "hmtx", "loca", "maxp", "glyf", "cvt ",
                                   "fpgm", "prep", "cmap", "name", "post", "OS/2"};

HPDF_UINT32 bigEndian32(const HPDF_BYTE* a_bytes)
{
    return (HPDF_UINT32(a_bytes[0]) << 24) | (HPDF_UINT32(a_bytes[1]) << 16) | (HPDF_UINT32(a_bytes[2]) << 8) |
           a_bytes[3];
}

// The face file's bytes: mapped from the file the library keeps open for
// embedding, so that only the pages the subsetter reads are touched; read
// whole when the stream is not a file.
struct FontBytes {
    const HPDF_BYTE* data = nullptr;
    size_t size = 0;
    void* mapped = nullptr;
    std::vector<HPDF_BYTE> copy;
    ~FontBytes()
    {
        if (mapped)
            munmap(mapped, size);
    }
};

bool mapFile(HPDF_Stream a_stream, FontBytes& a_bytes)
{
    if (a_stream->type != HPDF_STREAM_FILE || !a_stream->attr)
        return false;
    const int fd = fileno(static_cast<FILE*>(a_stream->attr));
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0 || status.st_size <= 0 ||
        HPDF_UINT32(status.st_size) != HPDF_Stream_Size(a_stream))
        return false;
    void* mapped = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED)
        return false;
    a_bytes.mapped = mapped;
    a_bytes.size = size_t(status.st_size);
    a_bytes.data = static_cast<const HPDF_BYTE*>(mapped);
    return true;
}

bool readWholeFile(HPDF_Stream a_stream, FontBytes& a_bytes)
{
    if (!a_stream)
        return false;
    if (mapFile(a_stream, a_bytes))
        return true;
    if (HPDF_Stream_Seek(a_stream, 0, HPDF_SEEK_SET) != HPDF_OK)
        return false;
    HPDF_UINT size = HPDF_Stream_Size(a_stream);
    a_bytes.copy.resize(size);
    if (size == 0 || HPDF_Stream_Read(a_stream, a_bytes.copy.data(), &size) != HPDF_OK)
        return false;
    a_bytes.data = a_bytes.copy.data();
    a_bytes.size = a_bytes.copy.size();
    return size == a_bytes.copy.size();
}

// The offset of a table in the directory at a_at, 0 when it has none.
HPDF_UINT32 tableOffset(const FontBytes& a_file, size_t a_at, const char* a_tag)
{
    if (a_at + 12 > a_file.size)
        return 0;
    const unsigned count = (unsigned(a_file.data[a_at + 4]) << 8) | a_file.data[a_at + 5];
    for (size_t i = 0, entry = a_at + 12; i < count && entry + 16 <= a_file.size; i++, entry += 16)
        if (std::memcmp(&a_file.data[entry], a_tag, 4) == 0)
            return bigEndian32(&a_file.data[entry + 8]);
    return 0;
}

// The index of the face the library read: the one whose 'head' table lies
// where the library's does (0 for a lone face).
bool faceIndex(const FontBytes& a_file, HPDF_TTFontDefAttr a_attr, unsigned& a_index)
{
    a_index = 0;
    if (a_file.size < 12 || std::memcmp(a_file.data, "ttcf", 4) != 0)
        return true;
    HPDF_UINT32 head = 0;
    for (HPDF_UINT i = 0; i < a_attr->offset_tbl.num_tables && a_attr->offset_tbl.table; i++)
        if (std::memcmp(a_attr->offset_tbl.table[i].tag, "head", 4) == 0)
            head = a_attr->offset_tbl.table[i].offset;
    const HPDF_UINT32 faces = bigEndian32(&a_file.data[8]);
    for (HPDF_UINT32 i = 0; i < faces && 16 + 4 * size_t(i) <= a_file.size; i++) {
        if (head != 0 && tableOffset(a_file, bigEndian32(&a_file.data[12 + 4 * size_t(i)]), "head") == head) {
            a_index = i;
            return true;
        }
    }
    return false;
}

// Drops every table of the face but the kept ones.
void dropOtherTables(hb_face_t* a_face, hb_subset_input_t* a_input)
{
    hb_set_t* drop = hb_subset_input_set(a_input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    hb_tag_t tags[64];
    unsigned start = 0, count = 64;
    while (count == 64) {
        count = 64;
        hb_face_get_table_tags(a_face, start, &count, tags);
        for (unsigned i = 0; i < count; i++)
            hb_set_add(drop, tags[i]);
        start += count;
    }
    for (const char* tag : kKeptTables)
        hb_set_del(drop, hb_tag_from_string(tag, 4));
}

HbInput subsetInput(hb_face_t* a_face, const std::vector<HPDF_UINT16>& a_glyphs)
{
    HbInput input(hb_subset_input_create_or_fail());
    if (!input)
        return input;
    hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
    hb_set_add(glyphs, 0);
    for (HPDF_UINT16 glyph : a_glyphs)
        hb_set_add(glyphs, glyph);
    hb_set_clear(hb_subset_input_unicode_set(input.get()));
    // Characters no font has are drawn as the missing glyph, which shows.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    dropOtherTables(a_face, input.get());
    return input;
}

bool executePlan(hb_subset_plan_t* a_plan, size_t a_glyphCount, FaceSubset& a_subset)
{
    HbFace result(hb_subset_plan_execute_or_fail(a_plan));
    HbBlob blob(result ? hb_face_reference_blob(result.get()) : nullptr);
    unsigned length = 0;
    const char* data = blob ? hb_blob_get_data(blob.get(), &length) : nullptr;
    if (!data || length == 0)
        return false;
    a_subset.file.assign(data, data + length);
    a_subset.newGlyph.assign(a_glyphCount, 0);
    const hb_map_t* numbers = hb_subset_plan_old_to_new_glyph_mapping(a_plan);
    for (hb_codepoint_t oldGlyph = 0; oldGlyph < a_glyphCount; oldGlyph++) {
        const hb_codepoint_t newGlyph = hb_map_get(numbers, oldGlyph);
        if (newGlyph != HB_MAP_VALUE_INVALID && newGlyph <= 0xFFFF)
            a_subset.newGlyph[oldGlyph] = HPDF_UINT16(newGlyph);
    }
    return true;
}

} // namespace

bool subsetFace(HPDF_FontDef a_def, const std::vector<HPDF_UINT16>& a_glyphs, FaceSubset& a_subset)
{
    if (!a_def || a_def->type != HPDF_FONTDEF_TYPE_TRUETYPE)
        return false;
    auto attr = static_cast<HPDF_TTFontDefAttr>(a_def->attr);
    FontBytes file;
    unsigned index = 0;
    if (!attr->embedding || !readWholeFile(attr->stream, file) || !faceIndex(file, attr, index))
        return false;
    // The blob borrows the bytes, which outlive every HarfBuzz object here.
    HbBlob blob(hb_blob_create(reinterpret_cast<const char*>(file.data), unsigned(file.size),
                               HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    HbFace face(hb_face_create(blob.get(), index));
    if (hb_face_get_glyph_count(face.get()) != attr->num_glyphs)
        return false; // not the face the library measured
    HbInput input = subsetInput(face.get(), a_glyphs);
    HbPlan plan(input ? hb_subset_plan_create_or_fail(face.get(), input.get()) : nullptr);
    return plan && executePlan(plan.get(), attr->num_glyphs, a_subset);
}

} // namespace hpdfx
