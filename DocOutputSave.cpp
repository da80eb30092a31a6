#include "DocOutputPrivate.h"
#include "FileSave.h"
#include "Utilities.h"

#include <hpdf_doc.h>
#include <hpdf_streams.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

// The library's file writer writes over its target as it goes and never
// checks the close, so a failure part-way left a few broken kilobytes where
// a good PDF had been. The document goes through the program's own writer
// instead: into a new file beside the target as the library makes it, or,
// where the size must be known first (a file written over in place, a pipe),
// built whole in memory first.

const HPDF_UINT32 kChunk = 1 << 16;

class PdfContent : public SaveContent {
public:
    explicit PdfContent(HPDF_Doc a_pdf) : m_pdf(a_pdf) {}

    // The library's status when it could not make the document.
    HPDF_STATUS status() const { return m_status; }

    bool size(off_t& a_size, SaveFailure& a_failure) override
    {
        if (!m_built) {
            m_status = HPDF_SaveToStream(m_pdf);
            if (m_status != HPDF_OK)
                return incomplete(a_failure, "making the document");
            m_built = true;
        }
        a_size = off_t(HPDF_GetStreamSize(m_pdf));
        return true;
    }

    bool writeTo(int a_fd, SaveFailure& a_failure) override
    {
        return m_built ? copyBuilt(a_fd, a_failure) : writeAsMade(a_fd, a_failure);
    }

private:
    static bool incomplete(SaveFailure& a_failure, const char* a_step)
    {
        a_failure.error = 0;
        a_failure.step = a_step;
        return false;
    }

    // Copies the library's memory stream to the descriptor. Reads are never
    // longer than what is left: reading past the end is an error in the library.
    bool copyBuilt(int a_fd, SaveFailure& a_failure)
    {
        if (HPDF_ResetStream(m_pdf) != HPDF_OK)
            return incomplete(a_failure, "reading the saved document");
        std::vector<HPDF_BYTE> chunk(kChunk);
        HPDF_UINT32 left = HPDF_GetStreamSize(m_pdf);
        while (left > 0) {
            HPDF_UINT32 size = std::min(left, kChunk);
            const HPDF_UINT32 wanted = size;
            if (HPDF_ReadFromStream(m_pdf, chunk.data(), &size) != HPDF_OK || size != wanted)
                return incomplete(a_failure, "reading the saved document");
            if (!writeAllTo(a_fd, chunk.data(), size))
                return failedWriting(a_failure, errno);
            left -= size;
        }
        return true;
    }

    // The library writes into a stream of ours instead of its memory stream,
    // which would hold a second copy of every picture. A failed write is
    // told the library without an error of its own, so the document stays
    // usable for a save in place.
    struct Sink {
        int fd;
        std::vector<HPDF_BYTE> buffer;
        int error = 0;

        bool flush()
        {
            if (!error && !buffer.empty() && !writeAllTo(fd, buffer.data(), buffer.size()))
                error = errno ? errno : EIO;
            buffer.clear();
            return !error;
        }
        static HPDF_STATUS write(HPDF_Stream a_stream, const HPDF_BYTE* a_data, HPDF_UINT a_size)
        {
            Sink& sink = *static_cast<Sink*>(a_stream->attr);
            if (sink.error)
                return HPDF_FILE_IO_ERROR;
            if (sink.buffer.size() + a_size > kChunk && !sink.flush())
                return HPDF_FILE_IO_ERROR;
            if (a_size >= kChunk) {
                if (!writeAllTo(sink.fd, a_data, a_size)) {
                    sink.error = errno ? errno : EIO;
                    return HPDF_FILE_IO_ERROR;
                }
                return HPDF_OK;
            }
            sink.buffer.insert(sink.buffer.end(), a_data, a_data + a_size);
            return HPDF_OK;
        }
    };

    bool writeAsMade(int a_fd, SaveFailure& a_failure)
    {
        Sink sink{a_fd, {}};
        sink.buffer.reserve(kChunk);
        HPDF_Stream stream = HPDF_CallbackWriter_New(m_pdf->mmgr, &Sink::write, &sink);
        if (!stream) {
            m_status = HPDF_GetError(m_pdf);
            return incomplete(a_failure, "making the document");
        }
        // The library saves into the document's stream; ours stands in for
        // it for this one save.
        HPDF_Stream own = m_pdf->stream;
        m_pdf->stream = stream;
        const HPDF_STATUS status = HPDF_SaveToStream(m_pdf);
        m_pdf->stream = own;
        HPDF_Stream_Free(stream);
        if (sink.error || !sink.flush()) {
            // Ours, not the document's: it can still be saved in place.
            if (HPDF_GetError(m_pdf) != HPDF_OK)
                HPDF_ResetError(m_pdf);
            return failedWriting(a_failure, sink.error);
        }
        if (status != HPDF_OK) {
            m_status = status;
            return incomplete(a_failure, "making the document");
        }
        return true;
    }

    static bool failedWriting(SaveFailure& a_failure, int a_error)
    {
        a_failure.error = a_error;
        a_failure.step = "writing";
        return false;
    }

    HPDF_Doc m_pdf;
    bool m_built = false;
    HPDF_STATUS m_status = HPDF_OK;
};

} // namespace

HPDF_STATUS saveDocumentFile(HPDF_Doc a_pdf, const char* a_path, std::string& a_reason)
{
    a_reason.clear();
    PdfContent content(a_pdf);
    SaveFailure failure;
    if (writeReplacing(a_path, content, failure))
        return HPDF_OK;
    // A document the library could not make is its own failure, told
    // through its error handler; the earlier file is whole.
    if (content.status() != HPDF_OK)
        return content.status();
    a_reason = failure.reason();
    YQ_LOG_ERROR("error:   the PDF could not be saved to %s (%s)", a_path, a_reason.c_str());
    return failure.opening ? HPDF_FILE_OPEN_ERROR : HPDF_FILE_IO_ERROR;
}
