#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

// Colours the markdown constructs of a document while it is typed. The only
// state carried between lines is whether a line ends inside a fenced code
// block, kept in Qt's block state (0 inside, -1 outside).
class MarkdownHighlighter : public QSyntaxHighlighter {
public:
    enum Construct {
        HeadingLine,
        PageBreakLine,
        RuleLine,
        EmphasisSpan,
        StrongSpan,
        CodeSpan,
        QuoteLine,
        CodeFence,
        LinkSpan,
        ListMarker,
        ConstructCount
    };

    static constexpr int InsideFence = 0;
    static constexpr int OutsideFence = -1;

    explicit MarkdownHighlighter(QTextDocument* a_document);
    ~MarkdownHighlighter() override;

    void setFormatFor(Construct a_construct, int a_colourIndex, bool a_bold, bool a_italic);
    QTextCharFormat formatOf(Construct a_construct) const { return formats[a_construct]; }

protected:
    void highlightBlock(const QString& a_text) override;

private:
    bool ApplyRegExFormat(const QString& a_text, Construct a_construct, QString a_pattern);
    void highlightFences(const QString& a_text);

    QTextCharFormat formats[ConstructCount];
};
