#pragma once

#include "hpdfx_graphics.h"

#include <hpdf.h>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

// The font choice of a page.
enum class FontType : int {
    Regular = 0,   // body
    Italic = 1,    // emphasis
    Bold = 2,      // strong, links, tables
    BoldItalic = 3,
    Monospace = 4, // code: the standard font "Courier"
};
constexpr int FontTypeCount = 5;

// Error callback of a device: error number, detail number, callback data (the
// device), line and source file of the place that detected the error.
typedef void (*DocErrorHandler)(unsigned long a_error, unsigned long a_detail, void* a_data, int a_line,
                                const char* a_file);

// The default error callback: one line on standard error.
void error_handler(unsigned long a_error, unsigned long a_detail, void* a_data, int a_line, const char* a_file);

// True when the file can be opened for reading; a null path gives false.
bool fileExists(const char* a_path);

// False when a value is NaN or infinite. A page cannot hold such a number
// (the library writes a NaN as bytes no reader takes, which loses the whole
// page), so an operation given one is left out.
bool allFinite(std::initializer_list<float> a_values);

class DocOutputPage;

// One PDF document with its information entries, fonts and pages.
//
// After the first library error that is not recovered (a failed picture or
// font load is), the device is failed: the error was reported once through the
// callback, pages draw nothing, newPage adds no library page and finalize
// gives the error without saving. A reset starts over with a fresh document.
class DocOutputDevice {
public:
    explicit DocOutputDevice(DocErrorHandler a_errorHandler = nullptr);
    ~DocOutputDevice();
    DocOutputDevice(const DocOutputDevice&) = delete;
    DocOutputDevice& operator=(const DocOutputDevice&) = delete;

    // Replaces the document by a fresh one with information entries, encoders,
    // compression and fonts. Pages of the previous document draw nothing.
    void reset();
    // A page appended to the document; the caller owns it.
    std::unique_ptr<DocOutputPage> newPage();

    void setAuthor(const std::string& a_author);
    void setTitle(const std::string& a_title, const std::string& a_subject);
    // Owner password; the open password is the setting "PdfUserPassword".
    void setPassword(const std::string& a_password);
    // A document only shown on the screen is compressed for speed, not
    // size: its pages at zlib's fastest level and its font files not at
    // all. Applies to this document's pages still to come and to later ones.
    void setPreview(bool a_preview);

    // Saves to the file; a null path saves nothing and gives 0. A save that
    // fails before its first byte leaves the earlier file whole.
    HPDF_STATUS finalize(const char* a_path);
    // Why the last save to a file failed: the step and the system's reason;
    // empty when it worked or the library failed before writing.
    const std::string& saveFailure() const;
    // Copies the saved document into the buffer, at most *a_length bytes;
    // *a_length becomes the number of bytes copied.
    HPDF_STATUS finalize(void* a_buffer, HPDF_UINT32* a_length);

    // A PNG decoded once per path and document, a failure as well; none and
    // false when the path names no regular file or no sound PNG.
    HPDF_Image loadImage(const char* a_path, bool& a_success);
    HPDF_Doc doc() const;

    // The document font of this device for a font type (none before fonts).
    HPDF_Font font(FontType a_type) const;
    // True once an unrecovered library error stopped the document.
    bool failed() const;
    // The first unrecovered library error, 0 while there is none.
    HPDF_STATUS errorCode() const;

    struct Pimpl;

private:
    friend class DocOutputPage;
    std::unique_ptr<Pimpl> m;
};

// One PDF page in top-left coordinates (y downwards, in points).
class DocOutputPage {
public:
    explicit DocOutputPage(DocOutputDevice& a_device);
    ~DocOutputPage();
    DocOutputPage(const DocOutputPage&) = delete;
    DocOutputPage& operator=(const DocOutputPage&) = delete;

    HPDF_Doc doc() const;
    HPDF_Page page() const;
    float width() const;
    float height() const;
    // False when the page cannot draw: its document failed or is gone.
    bool usable() const;

    void setFontType(FontType a_type);
    void setFontSize(float a_size);
    float textWidth(const char* a_text);
    void drawText(float a_x, float a_y, const char* a_text);

    void setFillColor(unsigned a_rgb);
    void setPenColor(unsigned a_rgb);
    void setPenWidth(float a_width);
    void setPenStyle(unsigned a_style);
    void setAlpha(float a_alpha);
    void setAlphaPenFill(float a_strokeAlpha, float a_fillAlpha);

    void drawLine(float a_x1, float a_y1, float a_x2, float a_y2);
    void drawRect(float a_x, float a_y, float a_width, float a_height);
    // a_points holds x, y pairs; a_count is the number of points.
    void drawPolygon(const float* a_points, int a_count);
    void drawCircle(float a_x, float a_y, float a_radius);

    bool imageSize(const char* a_path, float& a_width, float& a_height);
    void drawImage(const char* a_path, float a_x, float a_y, float a_width, float a_height);

    void startLink(const std::string& a_url, float a_x, float a_y);
    void endLink(float a_x, float a_y);
    void drawCheckBox(bool a_checked, float a_x, float a_y, float a_width, float a_height);

    // The axis is in PDF coordinates; the caller has ended the text object,
    // saved the graphics state and set the clip.
    void setGradient(const HPDF_GradientStop* a_stops, unsigned a_count, float a_x0, float a_y0, float a_x1,
                     float a_y1);
    // A fan of triangles sharing the first point, in PDF coordinates; colour
    // of point i: the three bytes at a_colors + i * a_stride. Outside a text object.
    void drawTriangles(const float* a_points, int a_count, const unsigned char* a_colors, int a_stride);

    // Leave and re-enter the page's text object around library calls of one's own.
    void endText();
    void beginText();

    struct Pimpl;

private:
    std::unique_ptr<Pimpl> m;
};
