#include "DocOutputPrivate.h"
#include "FileSave.h"
#include "Utilities.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

// The library's file writer writes over its target as it goes and never
// checks the close, so a failure part-way left a few broken kilobytes where
// a good PDF had been. The document is saved into memory first and written
// by the program's own writer.

const HPDF_UINT32 kChunk = 1 << 16;

class PdfContent : public SaveContent {
public:
    explicit PdfContent(HPDF_Doc a_pdf) : m_pdf(a_pdf) {}

    bool size(off_t& a_size, SaveFailure&) override
    {
        a_size = off_t(HPDF_GetStreamSize(m_pdf));
        return true;
    }
    // Copies the library's memory stream to the descriptor. Reads are never
    // longer than what is left: reading past the end is an error in the library.
    bool writeTo(int a_fd, SaveFailure& a_failure) override
    {
        if (HPDF_ResetStream(m_pdf) != HPDF_OK)
            return incomplete(a_failure);
        std::vector<HPDF_BYTE> chunk(kChunk);
        HPDF_UINT32 left = HPDF_GetStreamSize(m_pdf);
        while (left > 0) {
            HPDF_UINT32 size = std::min(left, kChunk);
            const HPDF_UINT32 wanted = size;
            if (HPDF_ReadFromStream(m_pdf, chunk.data(), &size) != HPDF_OK || size != wanted)
                return incomplete(a_failure);
            if (!writeAllTo(a_fd, chunk.data(), size)) {
                a_failure.error = errno;
                a_failure.step = "writing";
                return false;
            }
            left -= size;
        }
        return true;
    }

private:
    static bool incomplete(SaveFailure& a_failure)
    {
        a_failure.error = 0;
        a_failure.step = "reading the saved document";
        return false;
    }

    HPDF_Doc m_pdf;
};

} // namespace

HPDF_STATUS saveDocumentFile(HPDF_Doc a_pdf, const char* a_path, std::string& a_reason)
{
    a_reason.clear();
    // Whole in memory first: a document the library cannot finish (a picture
    // it cannot read) never touches the file.
    const HPDF_STATUS status = HPDF_SaveToStream(a_pdf);
    if (status != HPDF_OK)
        return status;
    PdfContent content(a_pdf);
    SaveFailure failure;
    if (writeReplacing(a_path, content, failure))
        return HPDF_OK;
    a_reason = failure.reason();
    YQ_LOG_ERROR("error:   the PDF could not be saved to %s (%s)", a_path, a_reason.c_str());
    return failure.opening ? HPDF_FILE_OPEN_ERROR : HPDF_FILE_IO_ERROR;
}
