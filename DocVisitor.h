#pragma once

#include <memory>
#include <optional>
#include <stack>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "DocOutput.h"

class DocStyle;
class DocTemplate;

// Lays the XHTML of a document out into the pages of an output device:
// one visitor serves one pass over one parsed document.
class DocVisitor : public TiXmlVisitor {
public:
    struct RedirectedText {
        float x;
        float y;
        std::string text;
    };

    struct TD {
        int alignment; // 0 left, 1 centred, 2 right
        std::string text;
    };

    DocVisitor(DocOutputDevice* a_device, DocStyle* a_style, DocTemplate* a_template, int a_knownPageCount);
    ~DocVisitor() override;
    DocVisitor(const DocVisitor&) = delete;
    DocVisitor& operator=(const DocVisitor&) = delete;

    bool needsPageCount() const;
    int pageCount() const;

    bool VisitEnter(const TiXmlDocument& a_doc) override;
    bool VisitExit(const TiXmlDocument& a_doc) override;
    bool VisitEnter(const TiXmlElement& a_element, const TiXmlAttribute* a_firstAttribute) override;
    bool VisitExit(const TiXmlElement& a_element) override;
    bool Visit(const TiXmlDeclaration& a_declaration) override;
    bool Visit(const TiXmlText& a_text) override;
    bool Visit(const TiXmlComment& a_comment) override;
    bool Visit(const TiXmlUnknown& a_unknown) override;

    void AddPage();
    void CheckIfEndOfPage();
    void NewLine(float a_factor);

private:
    struct ElementHandler;
    static const ElementHandler s_elements[];
    static const ElementHandler* findElement(const std::string& a_name);

    // Page settings made while the next page is not open yet; they are
    // replayed on it once something is drawn there.
    struct PendingSettings {
        std::optional<unsigned> fillColor;
        std::optional<unsigned> penColor;
        std::optional<float> penWidth;
        std::optional<float> alpha;
        std::optional<FontType> fontType;
        std::optional<float> fontSize;
    };

    // A table's column widths, its cells' lines and each row's line count.
    struct TableLayout {
        std::vector<float> widths;
        float total = 0;
        float scale = 1; // below 1 for a table set smaller to fit its column
        std::vector<std::vector<std::vector<std::string>>> lines;
        std::vector<size_t> rowLines;
    };

    struct MeasuredWidth {
        bool valid = false;
        std::string text;
        FontType fontType = FontType::Regular;
        float fontSize = 0;
        float width = 0;
    };

    // Pages and page state (DocVisitor.cpp).
    void OpenPage();
    void FinishPage();
    DocOutputPage& Page();
    float TextWidth(const std::string& a_text);
    void SetFillColor(unsigned a_color);
    void SetPenColor(unsigned a_color);
    void SetPenWidth(float a_width);
    void SetAlpha(float a_alpha);
    void SetFontType(FontType a_type);
    void SetFontSize(float a_size);
    void ApplyCurrentFont();
    float Size() const;
    float ListIndent() const;
    float LineStartX() const;

    // Elements (DocVisitorElements.cpp; pictures, links, code: DocVisitorSpans.cpp).
    void EnterParagraph(const TiXmlElement& a_element);
    void ExitParagraph(const TiXmlElement& a_element);
    void EnterOrderedList(const TiXmlElement& a_element);
    void EnterBulletList(const TiXmlElement& a_element);
    void ExitList(const TiXmlElement& a_element);
    void EnterListItem(const TiXmlElement& a_element);
    void ExitListItem(const TiXmlElement& a_element);
    void EnterHeading(const TiXmlElement& a_element);
    void ExitHeading(const TiXmlElement& a_element);
    void EnterStrong(const TiXmlElement& a_element);
    void EnterEmphasis(const TiXmlElement& a_element);
    void PopFont(const TiXmlElement& a_element);
    void ExitRule(const TiXmlElement& a_element);
    void EnterPre(const TiXmlElement& a_element);
    void ExitPre(const TiXmlElement& a_element);
    void EnterBreak(const TiXmlElement& a_element);
    void EnterBlockquote(const TiXmlElement& a_element);
    void ExitBlockquote(const TiXmlElement& a_element);
    void EnterImage(const TiXmlElement& a_element);
    void EnterLink(const TiXmlElement& a_element);
    void ExitLink(const TiXmlElement& a_element);
    void EnterCode(const TiXmlElement& a_element);
    void ExitCode(const TiXmlElement& a_element);
    void OutputCode();
    void DrawCodeBlockBox();
    void OpenLinkArea();
    void CloseLinkArea();

    // Inline text (DocVisitorText.cpp).
    void OutputText(const std::string& a_text);
    void OutputCurrentWord(const std::string& a_word);
    void BreakWord(const std::string& a_word);
    void PlaceCharacters(const std::string& a_piece, char32_t& a_previous);
    void CutPiece(const std::string& a_piece, char32_t& a_previous);
    float OutputTextHelper(const std::string& a_text, bool a_split);
    bool MarkerValue(const std::string& a_text, std::string& a_value);
    float DisplayWidth(const std::string& a_word);
    bool OutputTaskMarker(const std::string& a_text);
    void DrawText(float a_x, float a_y, const std::string& a_text);
    void StartRedirect();
    void EndRedirect();
    void FlushRedirect();
    // The box around the recorded texts a_first to a_end (not included).
    void RedirectBounds(size_t a_first, size_t a_end, float& a_x0, float& a_y0, float& a_x1, float& a_y1);

    // Tables (DocVisitorTable.cpp).
    void EnterTable(const TiXmlElement& a_element);
    void ExitTable(const TiXmlElement& a_element);
    void EnterRow(const TiXmlElement& a_element);
    void EnterCell(const TiXmlElement& a_element);
    void AppendCellText(const std::string& a_text);
    void EnterFootnoteMark(const TiXmlElement& a_element);
    void ExitFootnoteMark(const TiXmlElement& a_element);
    void SeparateCellText();
    void OutputTable();
    float WidestWordInText(std::string& a_text, bool& a_expandable);
    void WrapTableCells(TableLayout& a_table);
    size_t TableLinesThatFit(const TableLayout& a_table, size_t a_lines) const;
    void StartTableSegment(const TableLayout& a_table);
    void DrawTableRows(const TableLayout& a_table);
    void BreakTable(const TableLayout& a_table, float& a_segmentTop);
    void DrawTablePiece(const TableLayout& a_table, size_t a_row, size_t a_first, size_t a_count);
    void CloseTableSegment(const TableLayout& a_table, float a_segmentTop);
    static float CellMargin(const TableLayout& a_table);
    float CentringOffset(float a_total) const;

    DocOutputDevice* m_device;
    std::unique_ptr<DocOutputPage> m_page;
    bool m_redirect = false;
    std::vector<RedirectedText> m_redirected;
    float m_x = 0;
    float m_y = 0;
    DocStyle* m_style;
    DocTemplate* m_template;
    std::stack<FontType> m_fontStack;
    std::stack<int> m_sizeStack;
    std::string m_codeText;
    float m_listIndent[32];
    int m_listDepth = 0;
    int m_codeDepth = 0;
    int m_linkDepth = 0;
    bool m_ordered = false;
    int m_listNumber = 1;
    bool m_center = false;
    int m_blockquoteDepth = 0;
    int m_preDepth = 0;
    bool m_inTable = false;
    std::vector<std::vector<TD>> m_tableRows;
    bool m_cellMarkEnded = false; // a footnote mark ended the cell's text so far
    int m_columnIndex = 0;
    int m_columnCount = 1;
    float m_columnGap = 20;
    float m_columnWidth = 0;
    float m_pageLeft = 0;
    int m_pageNumber = 0;
    int m_knownPageCount;
    int m_needPageCount = 0;
    float m_left = 0;
    float m_right = 0;
    float m_top = 0;
    float m_bottom = 0;

    // A break past the last column finishes the page at once but opens the
    // next one only when something is drawn there, so a closing line end
    // never leaves a blank page behind.
    bool m_pagePending = false;
    PendingSettings m_pending;
    float m_pageWidth = 0;
    float m_pageHeight = 0;

    // The font the page measures in, and the last widths measured.
    FontType m_fontType = FontType::Regular;
    float m_fontSize = 12;
    MeasuredWidth m_wordWidth;
    MeasuredWidth m_blankWidth;

    // The link being set: its address and the start of its area on the
    // current line; every line the link covers gets an area of its own.
    std::string m_linkUrl;
    bool m_linkAreaOpen = false;
    float m_linkX = 0;
    float m_linkY = 0;

    // A task marker counts only at the start of a list item's first text.
    bool m_taskMarkerAllowed = false;

    // The shading of a code block, continued on each column it reaches.
    bool m_inCodeBlock = false;
    bool m_codeBoxPending = false;
    float m_codeBoxRemaining = 0;
};
