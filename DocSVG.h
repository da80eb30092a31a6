#pragma once

// A small SVG reader for page-template drawings: path, rect, linearGradient
// and stop with their paint style, drawn with one SVG unit as 2.82 points
// from the page's top-left corner.

#include <tinyxml.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DocOutputPage;

struct SVGOperation {
    enum class PathOperation : int {
        M, L, H, V, C, S, Q, T, A, Z,
        m, l, h, v, c, s, q, t, a, z,
        None = 20,      // not a command
        PathStart = 21,
        PathEnd = 22,
    };
    struct Coordinate {
        double x = 0;
        double y = 0;
    };

    PathOperation operation = PathOperation::None;
    double args[7] = {};

    static char PathOperationChar(PathOperation a_operation);
    static int PathOperationArgs(PathOperation a_operation);
    static PathOperation getOperationForChar(char a_letter);

    int getArgCount() const { return PathOperationArgs(operation); }
    void scale(double a_factor);
    // Draws the command; a_current moves on, a_start is where Z returns.
    void output(DocOutputPage& a_page, Coordinate& a_current, bool a_flag, PathOperation a_previous,
                const Coordinate& a_start) const;
    void dump() const;
};

class DocSVG : public TiXmlVisitor {
public:
    struct SVGStyle {
        float opacity = 0;
        float fillOpacity = 0;
        uint32_t fillColor = 0;
        std::string fill = "none";
        std::string stroke = "none";
        float strokeOpacity = 0;
        uint32_t strokeColor = 0;
        float strokeWidth = 0;
        int lineCap = 0;
        int lineJoin = 0;
    };
    struct SVGPath {
        std::vector<SVGOperation> operations;
        SVGStyle style;
    };
    struct SVGColorStop {
        float offset = 0;
        uint32_t color = 0xFF000000;
        float opacity = 1;
    };
    struct SVGGradient {
        std::string id;
        std::vector<SVGColorStop> stops;
        float x1 = 0, y1 = 0, x2 = 1, y2 = 0;
    };

    explicit DocSVG(double a_scale);
    ~DocSVG() override;

    bool VisitEnter(const TiXmlDocument& a_document) override;
    bool VisitExit(const TiXmlDocument& a_document) override;
    bool VisitEnter(const TiXmlElement& a_element, const TiXmlAttribute* a_firstAttribute) override;
    bool VisitExit(const TiXmlElement& a_element) override;
    bool Visit(const TiXmlDeclaration& a_declaration) override;
    bool Visit(const TiXmlText& a_text) override;
    bool Visit(const TiXmlComment& a_comment) override;
    bool Visit(const TiXmlUnknown& a_unknown) override;

    void DumpOperations() const;
    void WriteTo(DocOutputPage& a_page) const;

    static std::vector<SVGOperation> ParsePath(const std::string& a_text);
    static SVGStyle parseStyle(const std::string& a_text);
    static uint32_t parseColor(const std::string& a_text);
    static int parseLineCap(const std::string& a_text);
    static int parseLineJoin(const std::string& a_text);

    const std::vector<SVGPath>& paths() const { return m_paths; }
    const std::map<std::string, SVGGradient>& gradients() const { return m_gradients; }

private:
    void readStop(const TiXmlAttribute* a_attribute);
    void readGradient(const TiXmlAttribute* a_attribute);
    void readPaint(SVGPath& a_path, const std::string& a_name, const std::string& a_value);
    void readRect(SVGPath& a_path, const TiXmlAttribute* a_attribute);
    void writePath(DocOutputPage& a_page, const SVGPath& a_path, SVGOperation::Coordinate& a_current) const;

    SVGGradient* m_currentGradient = nullptr;
    std::map<std::string, SVGGradient> m_gradients;
    std::vector<SVGPath> m_paths;
    double m_scale;
};

// The whole file, or an empty buffer and false when it cannot be opened.
bool ReadInWholeFile(const char* a_path, std::string& a_contents);

// Reads the SVG file and draws it on the page; an unreadable file draws nothing.
void SVGTest(const char* a_path, double a_scale, DocOutputPage* a_page);
