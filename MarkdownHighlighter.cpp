/*
 * Colours markdown one text block at a time by running a table of patterns over it and then
 * marking fenced code on top. The constructor fills one format per construct, and Qt calls
 * highlightBlock when a block needs colouring. The patterns see a single block, so only fences
 * reach across lines, through the block state that highlightFences reads from the previous block
 * and stores for the next. Changing a format colours the whole document again.
 */
#include "MarkdownHighlighter.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QRegularExpression>

namespace {
// The colour is an index into the palette inside setFormatFor, not a colour value.
struct FormatSetting {
    MarkdownHighlighter::Construct construct;
    int colourIndex;
    bool bold;
    bool italic;
};

// Every construct has an entry. An index outside the palette would be ignored silently and leave
// that construct with a plain format.
const FormatSetting s_defaultFormats[] = {
    {MarkdownHighlighter::StrongSpan, 5, true, false},
    {MarkdownHighlighter::HeadingLine, 2, true, false},
    {MarkdownHighlighter::RuleLine, 1, false, false},
    {MarkdownHighlighter::PageBreakLine, 3, false, false},
    {MarkdownHighlighter::QuoteLine, 0, false, true},
    {MarkdownHighlighter::CodeSpan, 0, false, true},
    {MarkdownHighlighter::EmphasisSpan, 6, false, true},
    {MarkdownHighlighter::CodeFence, 2, false, false},
    {MarkdownHighlighter::LinkSpan, 10, false, false},
    {MarkdownHighlighter::ListMarker, 9, false, false},
};

struct LineRule {
    const char* pattern;
    MarkdownHighlighter::Construct construct;
};

// Applied in this order: a later rule's format wins where two overlap.
const LineRule s_lineRules[] = {
    {"^>.*$", MarkdownHighlighter::QuoteLine},
    {"\\[.*\\]", MarkdownHighlighter::LinkSpan},
    {"^\\s*[-|\\*]\\s*", MarkdownHighlighter::ListMarker},
    {"^\\s*\\d+\\.\\s*", MarkdownHighlighter::ListMarker},
    {"^\\s*[\\#]+ .*", MarkdownHighlighter::HeadingLine},
    {"^\\s*---*", MarkdownHighlighter::RuleLine},
    {"^\\s*-*-<<>>--*", MarkdownHighlighter::PageBreakLine},
    {"\\*[^\\*]*\\*", MarkdownHighlighter::EmphasisSpan},
    {"\\*\\*[^\\*]*\\*\\*", MarkdownHighlighter::StrongSpan},
    {"\\`.*\\`", MarkdownHighlighter::CodeSpan},
};

// highlightFences adds the length of this pattern as a literal 3, so the two must change together.
const char s_fencePattern[] = "```";

// Highlighting runs on every keystroke, so each pattern is compiled once.
const QRegularExpression& compiled(const QString& a_pattern)
{
    // Entries are never removed, which suits a fixed set of patterns. The returned reference
    // points into the cache and is meant for use at once, as a later insertion may move entries.
    static QHash<QString, QRegularExpression> cache;
    auto found = cache.find(a_pattern);
    if (found == cache.end())
        found = cache.insert(a_pattern, QRegularExpression(a_pattern));
    return found.value();
}
} // namespace

MarkdownHighlighter::MarkdownHighlighter(QTextDocument* a_document)
    : QSyntaxHighlighter(a_document)
{
    for (const FormatSetting& setting : s_defaultFormats)
        setFormatFor(setting.construct, setting.colourIndex, setting.bold, setting.italic);
}

MarkdownHighlighter::~MarkdownHighlighter() = default;

void MarkdownHighlighter::setFormatFor(Construct a_construct, int a_colourIndex, bool a_bold, bool a_italic)
{
    static const quint32 palette[] = {
        0xA082BD, 0xC4C8CC, 0x79B541, 0xD5A400, 0xEC7600, 0xFF850A, 0xD5CB7D, 0xD39745, 0x4E5A5F,
        0x678CB1, 0x5899C0, 0x5AB9BE, 0x1A252A, 0x24333A, 0xE1C70D, 0xFFFFFF, 0x3C5975, 0x374043,
    };
    // ConstructCount is refused too, being one past the last format. A refused call changes
    // nothing and colours nothing again.
    if (a_construct < 0 || a_construct >= ConstructCount || a_colourIndex < 0
        || a_colourIndex >= int(sizeof(palette) / sizeof(palette[0])))
        return;
    const quint32 word = palette[a_colourIndex];
    QTextCharFormat format;
    // Each palette word is red, green, blue from the top byte down: 0x79B541 gives 0x79, 0xB5 and
    // 0x41.
    format.setForeground(QBrush(QColor((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF, 255)));
    if (a_bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(a_italic);
    // The format is built from scratch and replaces the old one, so an earlier bold setting does
    // not linger.
    formats[a_construct] = format;
    // Text already coloured keeps its old format until its block is highlighted again.
    rehighlight();
}

bool MarkdownHighlighter::ApplyRegExFormat(const QString& a_text, Construct a_construct, QString a_pattern)
{
    bool found = false;
    QRegularExpressionMatchIterator matches = compiled(a_pattern).globalMatch(a_text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // setFormat replaces what an earlier rule set on these characters instead of blending with
        // it.
        setFormat(match.capturedStart(), match.capturedLength(), formats[a_construct]);
        found = true;
    }
    return found;
}

void MarkdownHighlighter::highlightBlock(const QString& a_text)
{
    // In "**bold**" the emphasis rule first matches each pair of stars, then the strong rule
    // formats the whole span.
    for (const LineRule& rule : s_lineRules)
        ApplyRegExFormat(a_text, rule.construct, QString::fromLatin1(rule.pattern));
    highlightFences(a_text);
}

void MarkdownHighlighter::highlightFences(const QString& a_text)
{
    // Qt reports -1 before the first block, which equals OutsideFence, so a document starts
    // outside a fence.
    int state = previousBlockState() == InsideFence ? InsideFence : OutsideFence;
    // A fence carried over from the previous block is coloured from the start of this one.
    int start = 0;
    QRegularExpressionMatchIterator fences = compiled(QString::fromLatin1(s_fencePattern)).globalMatch(a_text);
    while (fences.hasNext()) {
        const int position = fences.next().capturedStart();
        if (state != InsideFence) {
            state = InsideFence;
            start = position;
        } else {
            state = OutsideFence;
            // The 3 takes in the closing backticks: for "```a```" start is 0 and position 4, which
            // gives length 7.
            setFormat(start, position - start + 3, formats[CodeFence]);
        }
    }
    // An unclosed fence colours the rest of the block, its opening backticks included.
    if (state == InsideFence)
        setFormat(start, a_text.length() - start, formats[CodeFence]);
    // When this value changes, Qt highlights the next block as well, so opening or closing a fence
    // recolours the lines below.
    setCurrentBlockState(state);
}
