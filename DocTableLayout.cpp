#include "DocTableLayout.h"
#include "StringUtils.h"

#include <cmath>

namespace {

const float kOverflowTolerance = 0.01f;

// The widest column that may still give, or -1.
int widestShrinkable(const std::vector<float>& a_widths, const std::vector<float>& a_widest)
{
    int chosen = -1;
    float best = 0;
    for (size_t i = 0; i < a_widths.size(); ++i)
        if (a_widths[i] != a_widest[i] && a_widths[i] > 0 && a_widths[i] > best) {
            chosen = static_cast<int>(i);
            best = a_widths[i];
        }
    return chosen;
}

// Lines being filled; widths add up, as the text engine does not kern.
struct LineFiller {
    float width;
    float blank;
    std::vector<std::string> lines;
    std::string line;
    float used = 0;

    void endLine()
    {
        if (!line.empty())
            lines.push_back(line);
        line.clear();
        used = 0;
    }

    void addWord(const std::string& a_word, float a_wordWidth)
    {
        if (!line.empty() && used + blank + a_wordWidth > width)
            endLine();
        if (!line.empty()) {
            line += ' ';
            used += blank;
        }
        line += a_word;
        used += a_wordWidth;
    }

    // A word wider than a whole line, cut between characters; every line
    // takes one character at least.
    void cutWord(const std::string& a_word, const std::function<float(const std::string&)>& a_measure)
    {
        endLine();
        for (size_t i = 0; i < a_word.size();) {
            const size_t n = utf8CharLength(a_word, i);
            const std::string character = a_word.substr(i, n);
            const float w = a_measure(character);
            if (!line.empty() && used + w > width)
                endLine();
            line += character;
            used += w;
            i += n;
        }
    }
};

} // namespace

void ShrinkColumns(std::vector<float>& a_widths, const std::vector<float>& a_widest, float a_overflow)
{
    // Each step halves a column, brings it to its widest word or ends the
    // overflow; the bound only guards against what floats may still do.
    const size_t maxSteps = 64 * a_widths.size() + 64;
    for (size_t step = 0; a_overflow > kOverflowTolerance && step < maxSteps; ++step) {
        const int chosen = widestShrinkable(a_widths, a_widest);
        if (chosen < 0)
            return;
        const float best = a_widths[chosen];
        float narrower = best / 2;
        if (narrower > a_overflow)
            narrower = best - a_overflow;
        if (narrower < a_widest[chosen])
            narrower = a_widest[chosen];
        if (!(narrower < best))
            return; // the overflow is below what a float of this width can take
        a_overflow -= best - narrower;
        a_widths[chosen] = narrower;
    }
}

float TableWidth(const std::vector<float>& a_widths, float a_margin)
{
    float total = 0;
    for (float w : a_widths)
        total += w + 2 * a_margin;
    return total;
}

float FitScale(const std::vector<float>& a_widths, float a_margin, float a_available)
{
    const float total = TableWidth(a_widths, a_margin);
    if (total <= a_available + kOverflowTolerance || a_available <= 0)
        return 1;
    // A hair narrower, so rounding cannot leave the sum a float step too wide.
    return a_available / total * 0.9999f;
}

std::vector<std::string> WrapCellText(const std::string& a_text, float a_width,
                                      const std::function<float(const std::string&)>& a_measure)
{
    if (a_text.empty() || a_measure(a_text) <= a_width)
        return {a_text};
    LineFiller filler{a_width, a_measure(" "), {}, std::string()};
    size_t start = 0;
    while (start < a_text.size()) {
        size_t end = a_text.find(' ', start);
        if (end == std::string::npos)
            end = a_text.size();
        const std::string word = a_text.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        const float w = a_measure(word);
        if (w > a_width)
            filler.cutWord(word, a_measure);
        else
            filler.addWord(word, w);
    }
    filler.endLine();
    return filler.lines;
}
