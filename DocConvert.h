#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One conversion of one markdown text: metadata block and markers, XHTML,
// and on request a PDF laid out through a page template.
class DocConvert {
public:
    struct MetaValue {
        std::string prefix;  // the key as written, its colon and the blanks after it
        std::string value;
    };

    // The entries of a metadata block; keys are lower-case.
    struct MetaData {
        std::vector<std::string> keys;  // in the order of their last addition
        std::map<std::string, MetaValue> values;

        void AddValue(std::string a_key, std::string a_prefix, std::string a_value);
    };

    // a_errorCallback: the PDF library's error callback (HPDF_Error_Handler),
    // or null for the device's default.
    explicit DocConvert(void* a_errorCallback = nullptr);
    ~DocConvert();
    DocConvert(const DocConvert&) = delete;
    DocConvert& operator=(const DocConvert&) = delete;

    void SetSourceData(const char* a_text, size_t a_length);
    void SetSource(const char* a_path);
    void SetTitle(const std::string& a_title);
    void ReplaceMetadata();
    void Convert();

    // The XHTML bytes, not terminated, valid until the next Convert.
    void GetHTMLData(const char*& a_data, size_t& a_length) const;
    int OutputHTML(const char* a_path);
    // Lays the XHTML out and saves it; 0 when saved. a_noPassword makes the
    // preview's PDF: unprotected whatever the block says, and compressed for
    // speed rather than size.
    int OutputPDF(const char* a_templatePath, const char* a_outputPath, bool a_noPassword);
    int GetPDFData(unsigned char* a_buffer, uint32_t& a_length);
    // Why the last OutputPDF or OutputHTML failed, for the user; empty after success.
    const std::string& GetErrorMessage() const;

    // Reads the block at the top of a_text into a_store; the offset of the
    // body, 0 when the text has no block.
    static int ExtractMetadataValues(unsigned long a_size, const char* a_text, MetaData& a_store);
    // The password from the form the block stores it in.
    static std::string CryptPassword(const std::string& a_stored);

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> m_pimpl;

public:
    MetaData metaData;
};

// Deletes a file: 0, or -1 when it could not be removed.
int RemoveFile(const char* a_path);
