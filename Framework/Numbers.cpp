/*
 * Formats and parses doubles as C-locale text: formatting switches the calling thread's locale for
 * the length of the call, while parsing hands the locale to strtod_l.
 */
#include "Numbers.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t cLocale()
{
    static const locale_t s_locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return s_locale;
}

// Switches this thread to the C locale for its lifetime.
class CLocaleScope {
public:
    CLocaleScope() : m_saved(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_saved); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_saved;
};

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string yqFormatDouble(const char* a_format, double a_value)
{
    CLocaleScope scope;
    char buffer[64];
    // snprintf returns the full length even when it cuts the text off: "%f" of 1e100 needs 108
    // characters, so a string of 109 is filled and then cut to 108.
    const int length = snprintf(buffer, sizeof buffer, a_format, a_value);
    if (length < 0)
        return std::string();
    if (size_t(length) < sizeof buffer)
        return std::string(buffer, size_t(length));
    std::string text(size_t(length) + 1, '\0');
    snprintf(&text[0], text.size(), a_format, a_value);
    text.resize(size_t(length));
    return text;
}
#pragma GCC diagnostic pop

double yqStringToDouble(const char* a_text, char** a_end)
{
    return strtod_l(a_text, a_end, cLocale());
}
