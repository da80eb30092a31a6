// Markdown all the way to a saved PDF on the default template.
#include "DocConvert.h"
#include "FuzzInput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_data, size_t a_size)
{
    fuzz::silenceStandardOutput();
    DocConvert driver(nullptr);
    driver.SetSourceData(reinterpret_cast<const char*>(a_data), a_size);
    driver.Convert();
    driver.OutputPDF("", fuzz::scratchPath(".pdf").c_str(), false);
    return 0;
}
