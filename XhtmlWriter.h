#pragma once

#include <cmark-gfm.h>

#include <string>
#include <vector>

// Writes the XHTML of a parsed cmark-gfm document (tables and footnotes
// included) the way the layout reads it.
class XhtmlWriter {
public:
    explicit XhtmlWriter(std::string& a_out) : m_out(a_out) {}
    void render(cmark_node* a_document);

private:
    enum class Kind { Other, Table, TableRow, TableCell };

    struct Frame {
        cmark_node* node;
        Kind kind;
        bool nested;          // counted in the nesting depth, wrote its tags
        bool holdsBlocks;     // blocks inside it are separated by a line feed
        size_t contentStart;  // output size after its opening tag
        size_t nextCell;      // table rows: the column of the next cell
    };

    void enter(cmark_node* a_node, cmark_iter* a_iter);
    void leave(cmark_node* a_node);
    bool enterBlock(cmark_node* a_node, cmark_node_type a_type);
    bool enterInline(cmark_node* a_node, cmark_node_type a_type);
    void enterExtension(cmark_node* a_node, Kind a_kind);
    void leaveNode(const Frame& a_frame);
    void leaveExtension(const Frame& a_frame);
    void push(cmark_node* a_node, Kind a_kind, bool a_nested, bool a_holdsBlocks);
    bool openNested();
    void blockSeparator();
    void writeLines(const char* a_text);
    void writeHtmlBlockAsText(cmark_node* a_node);
    void writeClosingTag(const Frame& a_frame);
    void writeParagraphStart(cmark_node* a_node);
    void writeParagraphEnd(cmark_node* a_node);
    void writeCodeBlock(cmark_node* a_node);
    void writeLink(cmark_node* a_node);
    void writeImage(cmark_node* a_node);
    void writeFootnoteReference(cmark_node* a_node);
    void writeFootnoteStart(cmark_node* a_node);
    void writeFootnoteEnd(cmark_node* a_node);
    void writeTableCell(cmark_node* a_node);

    static Kind extensionKind(cmark_node* a_node);

    std::string& m_out;
    std::vector<Frame> m_frames;
    int m_depth = 0;
    bool m_hardWrap = false;  // inside a paragraph that breaks at line feeds
    int m_footnote = 0;
    bool m_backlinkPending = false;
};
