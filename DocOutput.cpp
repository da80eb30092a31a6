#include "DocOutput.h"
#include "DocOutputPrivate.h"
#include "DocPicture.h"
#include "StringUtils.h"
#include "hpdfx_compress.h"
#include "hpdfx_image.h"
#include "hpdfx_text.h"
#include "hpdfx_subset.h"

#include <QSettings>
#include <hpdf_doc.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {
const char kEncoding[] = "Modern-UTF8-H";
const char kUserPasswordKey[] = "PdfUserPassword";
const char kUserPasswordDefault[] = "vado";
// Page contents are mostly text operators: zlib's default level makes them
// hardly smaller than this one, at twice the time.
const int kContentsDeflateLevel = 6;
// The preview's pages: some 40% larger than at the default, in a third of
// the time.
const int kPreviewDeflateLevel = 1;

// libharu hands its error callback three arguments; the device's callbacks
// take the place in the library as well, which libharu does not tell.
void errorTrampoline(HPDF_STATUS a_error, HPDF_STATUS a_detail, void* a_data)
{
    // The pointer is the one reset passes to HPDF_New, so an error lands in the document that
    // raised it, not in whichever one the device holds now.
    DocDocument* doc = static_cast<DocDocument*>(a_data);
    if (doc->error != 0)
        return; // reported already; everything after it follows from it
    doc->error = a_error;
    doc->handler(a_error, a_detail, doc->device, 0, "libhpdf");
}

HPDF_Date utcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    HPDF_Date date{};
    // tm counts years from 1900 and months from 0: March 2025 arrives as 125 and 2 and leaves as
    // 2025 and 3.
    date.year = utc.tm_year + 1900;
    date.month = utc.tm_mon + 1;
    date.day = utc.tm_mday;
    date.hour = utc.tm_hour;
    date.minutes = utc.tm_min;
    // A leap second gives tm_sec 60, which is kept within the ordinary range of 0 to 59.
    date.seconds = std::min(utc.tm_sec, 59);
    date.ind = 'Z';
    return date;
}

// The library sets version 1.4 for transparency and protection, lowering
// the 1.6 that the fonts' encodings need.
template <typename Call>
auto keepingVersion(HPDF_Doc a_pdf, Call a_call)
{
    // Read before the call, which may overwrite it. Taking the larger value afterwards restores
    // 1.6 after a drop to 1.4, yet keeps a version that the call raised.
    const HPDF_PDFVer version = a_pdf->pdf_version;
    auto result = a_call();
    a_pdf->pdf_version = std::max(a_pdf->pdf_version, version);
    return result;
}

// The library refuses information strings longer than this many bytes.
const size_t kLongestInfo = 65535;

// a_value cut to what the library takes, before a character's first byte.
std::string infoValue(const std::string& a_value, const char* a_what)
{
    if (a_value.size() <= kLongestInfo)
        return a_value;
    // A three-byte character at offset 65533 would end one byte past the limit, so the cut falls
    // at 65533 and the text stays valid UTF-8.
    const size_t cut = utf8Prefix(a_value.c_str(), a_value.size(), kLongestInfo);
    std::printf("the %s is longer than %u bytes; the PDF keeps its first %u\n", a_what, unsigned(kLongestInfo),
                unsigned(cut));
    return a_value.substr(0, cut);
}

// Sets an information entry; false (with the message) when refused.
bool setInfo(HPDF_Doc a_pdf, HPDF_InfoType a_type, const std::string& a_value, const char* a_what)
{
    // The temporary string lives until the call returns, so its c_str() is valid throughout. The
    // value ends at its first null byte.
    if (HPDF_SetInfoAttr(a_pdf, a_type, infoValue(a_value, a_what).c_str()) == HPDF_OK)
        return true;
    std::printf("error: cannot set %s on PdfDoc object\n", a_what);
    return false;
}

// The document reads a picture's bytes where they lie, each of its
// streams holding the picture until the document lets go of it.
void releasePicture(void* a_owner) { delete static_cast<std::shared_ptr<const DocPicture>*>(a_owner); }

void lendPicture(HPDFX_FlateImage& a_image, const std::shared_ptr<const DocPicture>& a_picture)
{
    a_image.release = releasePicture;
    a_image.owner = new std::shared_ptr<const DocPicture>(a_picture);
}

// The picture's compressed samples handed to the library as they are, its
// transparency as a soft mask; none when it cannot be read or decoded.
HPDF_Image loadPicture(DocDocument& a_doc, const char* a_path)
{
    std::string reason;
    const std::shared_ptr<const DocPicture> picture = readPicture(a_path, reason);
    if (!picture) {
        std::printf("picture %s: %s\n", a_path, reason.c_str());
        return nullptr;
    }
    HPDFX_FlateImage samples{};
    samples.data = picture->samples.data();
    samples.size = HPDF_UINT(picture->samples.size());
    samples.width = picture->width;
    samples.height = picture->height;
    samples.colors = HPDF_UINT(picture->colours);
    samples.bits = HPDF_UINT(picture->bitsPerComponent);
    samples.predicted = picture->predicted ? HPDF_TRUE : HPDF_FALSE;
    if (!picture->palette.empty()) {
        samples.palette = picture->palette.data();
        samples.paletteEntries = HPDF_UINT(picture->palette.size() / 3);
    }
    lendPicture(samples, picture);
    HPDF_Image image = HPDFX_LoadFlateImage(a_doc.pdf, &samples);
    if (image && !picture->mask.empty()) {
        HPDFX_FlateImage alpha{};
        alpha.data = picture->mask.data();
        alpha.size = HPDF_UINT(picture->mask.size());
        alpha.width = picture->width;
        alpha.height = picture->height;
        alpha.colors = 1;
        alpha.bits = 8;
        alpha.predicted = samples.predicted;
        lendPicture(alpha, picture);
        HPDF_Image mask = HPDFX_LoadFlateImage(a_doc.pdf, &alpha);
        if (!mask || HPDF_Image_AddSMask(image, mask) != HPDF_OK)
            image = nullptr;
    }
    if (!image || a_doc.error != 0) {
        a_doc.recover(); // a picture that does not load is left out
        return nullptr;
    }
    return image;
}
} // namespace

void error_handler(unsigned long a_error, unsigned long a_detail, void*, int a_line, const char* a_file)
{
    // The error number is printed in hexadecimal and the detail in decimal: error 4113 appears as
    // 1011.
    std::fprintf(stderr, "%s(%i): error %04X: detail_no=%u\n", a_file ? a_file : "", a_line, unsigned(a_error),
                 unsigned(a_detail));
}

bool fileExists(const char* a_path)
{
    if (!a_path)
        return false;
    // Without O_NONBLOCK the open of a FIFO waits for a writer.
    const int fd = ::open(a_path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The library handle is made later, by reset, because HPDF_New needs this object's address for its
// callback.
DocDocument::DocDocument(DocOutputDevice* a_device, DocErrorHandler a_handler)
    : contentsLevel(kContentsDeflateLevel), device(a_device), handler(a_handler)
{
}

DocDocument::~DocDocument() { close(); }

// HPDF_Free releases the library's objects, so the font and state handles kept here would dangle
// and are dropped with it. A second call finds pdf null and frees nothing. The stored error is
// left as it is.
void DocDocument::close()
{
    if (pdf)
        HPDF_Free(pdf);
    pdf = nullptr;
    for (HPDF_Font& font : fonts)
        font = nullptr;
    for (DocFontSlot& face : faces)
        face = DocFontSlot();
    chain.clear();
    chainSources.clear();
    widths.clear();
    alphaStates.clear();
}

// Both records must be cleared: the library keeps its own error state, and errorTrampoline stays
// silent as long as the one here is not 0.
void DocDocument::recover()
{
    if (pdf)
        HPDF_ResetError(pdf);
    error = 0;
}

HPDF_Font DocDocument::font(FontType a_type)
{
    const int index = int(a_type);
    if (index < 0 || index >= FontTypeCount)
        return nullptr;
    // The four text faces are made on first use and then kept; the monospace slot is never filled
    // here, so it gives whatever was stored in it before, or null.
    if (!fonts[index] && pdf && index < 4)
        fonts[index] = makeFace(*this, index);
    return fonts[index];
}

// To be called once the page's contents are complete. The level is read at this moment, so a
// change by setPreview affects pages finished after it.
void DocDocument::finishPage(HPDF_Page a_page)
{
    if (usable() && HPDFX_Page_CompressContents(a_page, contentsLevel) != HPDF_OK)
        recover(); // the page stays as it is and is compressed on save
}

// Needs an open document, since keepingVersion reads the handle. Alphas 0.5 and 0.5004 both give
// the key 500.
HPDF_ExtGState DocDocument::alphaState(float a_strokeAlpha, float a_fillAlpha)
{
    // Alphas are kept to 1/1000 so that near-equal values share one state.
    const std::pair<int, int> key(int(std::lround(a_strokeAlpha * 1000)), int(std::lround(a_fillAlpha * 1000)));
    auto found = alphaStates.find(key);
    if (found != alphaStates.end())
        return found->second;
    HPDF_ExtGState state = keepingVersion(pdf, [&] { return HPDF_CreateExtGState(pdf); });
    // A failed creation is not stored, so the same alphas are tried again next time.
    if (!state)
        return nullptr;
    // Set from the rounded key, not the arguments, so the shared state does not depend on which
    // caller came first.
    HPDF_ExtGState_SetAlphaStroke(state, key.first / 1000.0f);
    HPDF_ExtGState_SetAlphaFill(state, key.second / 1000.0f);
    HPDF_ExtGState_SetBlendMode(state, HPDF_BM_NORMAL);
    alphaStates.emplace(key, state);
    return state;
}

void DocOutputDevice::Pimpl::applyCompression()
{
    // Pictures come compressed already (HPDFX_LoadFlateImage) and are
    // written as they are in either case.
    HPDF_SetCompressionMode(document->pdf, preview ? HPDF_COMP_TEXT | HPDF_COMP_IMAGE : HPDF_COMP_ALL);
    document->contentsLevel = preview ? kPreviewDeflateLevel : kContentsDeflateLevel;
}

bool DocOutputDevice::Pimpl::setUp()
{
    HPDF_Doc pdf = document->pdf;
    // The encodings have to be registered before one can be made current, and the fonts are loaded
    // last, with that encoding's name.
    HPDF_UseCNSEncodings(pdf);
    HPDF_UseKREncodings(pdf);
    HPDFX_UseUTFEncodings(pdf);
    HPDF_SetCurrentEncoder(pdf, kEncoding);
    if (HPDF_SetInfoDateAttr(pdf, HPDF_INFO_CREATION_DATE, utcNow()) != HPDF_OK) {
        std::printf("error: cannot set date on PdfDoc object\n");
        return false;
    }
    if (!setInfo(pdf, HPDF_INFO_PRODUCER, "Tarnivelle PDF Generator", "producer") ||
        !setInfo(pdf, HPDF_INFO_CREATOR, "Tarnivelle", "creator"))
        return false;
    applyCompression();
    loadDocumentFonts(*document, kEncoding);
    return document->usable();
}

DocOutputDevice::DocOutputDevice(DocErrorHandler a_errorHandler) : m(new Pimpl)
{
    // Must be set before reset, which hands it to the new document.
    m->errorHandler = a_errorHandler ? a_errorHandler : error_handler;
    reset();
}

DocOutputDevice::~DocOutputDevice()
{
    // The document is shared, so letting go of this reference need not destroy it; closing frees
    // the library's objects now.
    if (m->document)
        m->document->close();
}

void DocOutputDevice::reset()
{
    // The cached handles belong to the document about to be freed. The preview choice and the
    // error handler stay and apply to the next one.
    m->images.clear();
    if (m->document)
        m->document->close();
    m->document = std::make_shared<DocDocument>(this, m->errorHandler);
    m->document->pdf = HPDF_New(errorTrampoline, m->document.get());
    if (!m->document->pdf) {
        std::printf("error: cannot create PdfDoc object\n");
        return;
    }
    m->setUp();
}

std::unique_ptr<DocOutputPage> DocOutputDevice::newPage() { return std::make_unique<DocOutputPage>(*this); }

void DocOutputDevice::setAuthor(const std::string& a_author)
{
    if (!a_author.empty() && m->document->usable())
        setInfo(m->document->pdf, HPDF_INFO_AUTHOR, a_author, "author");
}

void DocOutputDevice::setTitle(const std::string& a_title, const std::string& a_subject)
{
    if (!m->document->usable())
        return;
    if (!a_title.empty())
        setInfo(m->document->pdf, HPDF_INFO_TITLE, a_title, "title");
    if (!a_subject.empty())
        setInfo(m->document->pdf, HPDF_INFO_SUBJECT, a_subject, "subtitle/subject");
}

void DocOutputDevice::setPreview(bool a_preview)
{
    // Remembered even without a library document, so that setUp applies it after a later reset.
    m->preview = a_preview;
    if (m->document->pdf)
        m->applyCompression();
}

void DocOutputDevice::setPassword(const std::string& a_password)
{
    if (a_password.empty() || !m->document->usable())
        return;
    const std::string user =
        QSettings().value(kUserPasswordKey, kUserPasswordDefault).toString().toStdString();
    HPDF_Doc pdf = m->document->pdf;
    // The password comes first because the library refuses an encryption mode without one. The key
    // length is in bytes: 16 make 128 bits.
    if (HPDF_SetPassword(pdf, a_password.c_str(), user.c_str()) != HPDF_OK ||
        keepingVersion(pdf, [&] { return HPDF_SetEncryptionMode(pdf, HPDF_ENCRYPT_R3, 16); }) != HPDF_OK)
        std::printf("error: cannot set password on PdfDoc object\n");
}

HPDF_STATUS DocOutputDevice::finalize(const char* a_path)
{
    // Cleared before any return, so the text never describes an earlier save.
    m->saveFailure.clear();
    if (!a_path)
        return HPDF_OK;
    // A document can be unusable with no error stored, as when it was never created; a 0 here
    // would pass for success.
    if (!m->document->usable())
        return m->document->error ? m->document->error : HPDF_INVALID_DOCUMENT;
    HPDF_STATUS status = HPDFX_SubsetFonts(m->document->pdf);
    return status == HPDF_OK ? saveDocumentFile(m->document->pdf, a_path, m->saveFailure) : status;
}

const std::string& DocOutputDevice::saveFailure() const { return m->saveFailure; }

HPDF_STATUS DocOutputDevice::finalize(void* a_buffer, HPDF_UINT32* a_length)
{
    if (!a_buffer || !a_length)
        return HPDF_OK;
    if (!m->document->usable()) {
        *a_length = 0;
        return m->document->error ? m->document->error : HPDF_INVALID_DOCUMENT;
    }
    HPDF_Doc pdf = m->document->pdf;
    HPDF_STATUS status = HPDFX_SubsetFonts(pdf);
    if (status == HPDF_OK)
        status = HPDF_SaveToStream(pdf);
    if (status != HPDF_OK) {
        *a_length = 0;
        return status;
    }
    // Reading has to start at the beginning of the saved stream. With room for 1000 bytes, a
    // document of 600 sets the length to 600; with room for 400, its first 400 are copied.
    HPDF_ResetStream(pdf);
    // Asking for more than there is would end in the library's end-of-stream error.
    *a_length = std::min(*a_length, HPDF_GetStreamSize(pdf));
    return HPDF_GetContents(pdf, static_cast<HPDF_BYTE*>(a_buffer), a_length);
}

HPDF_Image DocOutputDevice::loadImage(const char* a_path, bool& a_success)
{
    a_success = false;
    DocDocument& doc = *m->document;
    if (!a_path || !doc.usable())
        return nullptr;
    // A failed load is kept as a null handle, so its message appears once and the file is not read
    // again before a reset. The path text is the key: two spellings of one file load twice.
    auto found = m->images.find(a_path);
    if (found == m->images.end())
        found = m->images.emplace(a_path, loadPicture(doc, a_path)).first;
    a_success = found->second != nullptr;
    return found->second;
}

// Valid until the next reset, which frees this handle and makes another.
HPDF_Doc DocOutputDevice::doc() const { return m->document->pdf; }

HPDF_Font DocOutputDevice::font(FontType a_type) const
{
    return m->document->font(a_type);
}

bool DocOutputDevice::failed() const { return !m->document->usable(); }

HPDF_STATUS DocOutputDevice::errorCode() const { return m->document->error; }
