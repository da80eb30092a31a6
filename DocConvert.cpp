/*
 * Takes one markdown text to XHTML and on to an HTML file or a PDF. Setting a source strips the
 * metadata block into metaData and fills the markers, Convert renders what is left, and the output
 * calls work only from that stored XHTML, so they must follow a Convert. Text, XHTML, PDF device
 * and last error are kept in the Pimpl between calls; an absent text or XHTML is told apart from
 * an empty one. The output calls return 0 for success and leave the reason for a failure in the
 * error string.
 */
#include "DocConvert.h"

#include "DocConvertLayout.h"
#include "DocMetadata.h"
#include "DocOutput.h"
#include "MarkdownRenderer.h"
#include "Utilities.h"

#include <hpdf_error.h>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// An array rather than a pointer, because SaveHTML takes its length from sizeof, less the
// terminating zero.
const char kHtmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<html><head><title>test</title><link rel=\"stylesheet\" type=\"text/css\" "
                         "href=\"base.css\"></head><body>";

// A missing key and an empty value both give an empty string; keys must be passed in lower case,
// as the map holds them.
std::string valueOf(const DocConvert::MetaData& a_metaData, const char* a_key)
{
    const auto entry = a_metaData.values.find(a_key);
    return entry == a_metaData.values.end() ? std::string() : entry->second.value;
}

std::string passwordFailure(HPDF_STATUS a_status)
{
    if (a_status == HPDF_ENCRYPT_INVALID_PASSWORD)
        return "The PDF password was refused: it must not be empty or equal to the password that opens the document.";
    // Holds the status as at least four hexadecimal digits: 4100 becomes "1004".
    char code[16];
    std::snprintf(code, sizeof(code), "%04X", unsigned(a_status));
    return std::string("The PDF password could not be set (error ") + code + ").";
}

// The block keeps a password as hexadecimal pairs, as the document
// properties write it. Anything else ("Password: sesame" typed by hand)
// reads back as other bytes or none, and the PDF would go out unprotected.
bool isStoredPassword(const std::string& a_value)
{
    // An empty value passes both tests and stands for no password. "sesame" has an even length but
    // fails in the loop at its "s".
    if (a_value.size() % 2 != 0)
        return false;
    for (const char c : a_value)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

const char kPlainPassword[] =
    "The password in the metadata block is not in its stored form, so it would not protect the PDF, and "
    "nothing was written. Set the password in the \"PDF Password\" field of the Document Properties panel "
    "(Project dock, Meta tab), which stores it.";

// A file the process holds open as a stdio stream, closed on every return.
struct FileCloser {
    void operator()(FILE* a_file) const
    {
        if (a_file)
            std::fclose(a_file);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

} // namespace

int RemoveFile(const char* a_path) { return ::unlink(a_path); }

// No value means the file could not be opened or the path was null; an empty file gives an empty
// string. After a read error the part read so far is still returned.
std::optional<std::string> ReadInWholeFile(const char* a_path)
{
    FilePtr file(a_path ? std::fopen(a_path, "rt") : nullptr);
    if (!file)
        return std::nullopt;
    std::string text;
    char chunk[65536];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0)
        text.append(chunk, count);
    if (std::ferror(file.get()))
        std::fputs("I/O errors found while reading input.\n", stderr);
    return text;
}

int SaveHTML(const char* a_path, const char* a_data, size_t a_length, std::string& a_error)
{
    // Unlinking first makes the open below create a new file instead of truncating one that
    // another link or an open reader still shares. The result is ignored, since a missing file is
    // the usual case.
    RemoveFile(a_path);
    FilePtr file(std::fopen(a_path, "wb"));
    if (!file) {
        a_error = std::string("The HTML file ") + a_path + " could not be opened for writing.";
        YQ_LOG_ERROR("error:   %s", a_error.c_str());
        return R_Failure;
    }
    const size_t headLength = sizeof(kHtmlHead) - 1;
    const bool written = std::fwrite(kHtmlHead, 1, headLength, file.get()) == headLength &&
                         std::fwrite(a_data, 1, a_length, file.get()) == a_length;
    // Closed by hand because buffered bytes may reach the disk only now, and the deleter would
    // discard a failure. The release keeps the deleter from closing the file a second time.
    const int closed = std::fclose(file.release());
    if (!written || closed != 0) {
        a_error = std::string("The HTML file ") + a_path + " could not be written completely.";
        YQ_LOG_ERROR("error:   %s", a_error.c_str());
        return R_Failure;
    }
    return 0;
}

struct DocConvert::Pimpl {
    explicit Pimpl(void* a_errorCallback) : errorCallback(reinterpret_cast<DocErrorHandler>(a_errorCallback)) {}

    // The PDF document and its fonts are made when a PDF is first asked
    // for: the HTML view converts on every edit and never needs them.
    DocOutputDevice& device()
    {
        if (!pdf)
            pdf.reset(new DocOutputDevice(errorCallback));
        return *pdf;
    }

    DocErrorHandler errorCallback;
    std::unique_ptr<DocOutputDevice> pdf;
    std::optional<std::string> markdown;
    std::optional<std::string> html;
    std::string title;
    std::string error;
};

DocConvert::DocConvert(void* a_errorCallback) : m_pimpl(new Pimpl(a_errorCallback)) {}

// Defaulted here, where Pimpl is complete, as the unique_ptr needs its full type to delete it.
DocConvert::~DocConvert() = default;

void DocConvert::SetSourceData(const char* a_text, size_t a_length)
{
    // A null text still counts as a source, an empty one, so Convert gives XHTML for it.
    m_pimpl->markdown = a_text ? std::string(a_text, a_length) : std::string();
    ReplaceMetadata();
}

void DocConvert::SetSource(const char* a_path)
{
    // A file that cannot be opened leaves no source, and the next Convert then drops the XHTML as
    // well.
    m_pimpl->markdown = ReadInWholeFile(a_path);
    if (m_pimpl->markdown)
        ReplaceMetadata();
}

void DocConvert::SetTitle(const std::string& a_title) { m_pimpl->title = a_title; }

void DocConvert::ReplaceMetadata()
{
    if (!m_pimpl->markdown)
        return;
    const std::string& text = *m_pimpl->markdown;
    // The result is the offset of the body: with a block of 120 bytes in a text of 500, the
    // remaining 380 are filled. The new string is complete before it replaces the one that text
    // refers to.
    const size_t body = size_t(ExtractMetadataValues(text.size(), text.data(), metaData));
    m_pimpl->markdown = fillMarkersAndContents(text.data() + body, text.size() - body, metaData);
}

void DocConvert::Convert()
{
    // Without a source no XHTML stays behind from an earlier one.
    if (m_pimpl->markdown)
        m_pimpl->html = markdownToXhtml(*m_pimpl->markdown); // no copy of a long text
    else
        m_pimpl->html.reset();
}

void DocConvert::GetHTMLData(const char*& a_data, size_t& a_length) const
{
    a_data = m_pimpl->html ? m_pimpl->html->data() : nullptr;
    a_length = m_pimpl->html ? m_pimpl->html->size() : 0;
}

int DocConvert::OutputHTML(const char* a_path)
{
    m_pimpl->error.clear();
    if (!m_pimpl->html || !a_path) {
        m_pimpl->error = "There is no converted text to write.";
        return R_Failure;
    }
    return SaveHTML(a_path, m_pimpl->html->data(), m_pimpl->html->size(), m_pimpl->error);
}

int DocConvert::OutputPDF(const char* a_templatePath, const char* a_outputPath, bool a_noPassword)
{
    m_pimpl->error.clear();
    if (!m_pimpl->html || !a_outputPath) {
        m_pimpl->error = "There is no converted text to lay out.";
        return R_Failure;
    }
    // Checked before the device is touched, so a refused password leaves an existing output file
    // alone.
    if (!a_noPassword && !isStoredPassword(valueOf(metaData, "password"))) {
        m_pimpl->error = kPlainPassword;
        return R_Failure;
    }
    DocOutputDevice& device = m_pimpl->device();
    device.setPreview(a_noPassword);
    const bool readable = ConvertHTMLToPDF(a_templatePath, *m_pimpl->html, device, m_pimpl->error);
    // Author, title and password follow the layout because a text that needs its page count is
    // laid out twice, with the device reset in between.
    device.setAuthor(valueOf(metaData, "author"));
    device.setTitle(valueOf(metaData, "title"), valueOf(metaData, "subtitle"));
    const std::string password = a_noPassword ? std::string() : CryptPassword(valueOf(metaData, "password"));
    // A device that already failed during layout skips this step, so that the failure is reported
    // by the save below and not as a password error.
    if (!password.empty() && !device.failed()) {
        device.setPassword(password);
        if (device.failed()) {
            m_pimpl->error = passwordFailure(device.errorCode());
            return int(device.errorCode());
        }
    }
    const HPDF_STATUS status = device.finalize(a_outputPath);
    if (status != HPDF_OK || !fileExists(a_outputPath)) {
        // The save's own reason tells the user what to change; the library's
        // number is all there is when the document failed before the write.
        std::string reason = device.saveFailure();
        if (reason.empty()) {
            char code[16];
            std::snprintf(code, sizeof(code), "%04X", unsigned(status));
            reason = std::string("error ") + code;
        }
        m_pimpl->error = std::string("The PDF could not be saved to ") + a_outputPath + " (" + reason + ").";
        // A missing file after an HPDF_OK status needs its own code, as that status would read as
        // success.
        return status != HPDF_OK ? int(status) : R_Failure;
    }
    // The PDF is saved even when the XHTML was read only in part; the failure returned then goes
    // with the message the layout left in the error string.
    return readable ? 0 : R_Failure;
}

int DocConvert::GetPDFData(unsigned char* a_buffer, uint32_t& a_length)
{
    // A local of the library's own type, since finalize takes a pointer to it; the caller's length
    // is overwritten whatever the status.
    HPDF_UINT32 length = a_length;
    const HPDF_STATUS status = m_pimpl->device().finalize(a_buffer, &length);
    a_length = length;
    return int(status);
}

const std::string& DocConvert::GetErrorMessage() const { return m_pimpl->error; }
