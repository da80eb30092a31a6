// Style files: read into a style, then written back.
#include "DocStyle.h"
#include "FuzzInput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_data, size_t a_size)
{
    DocStyle style;
    style.readStyleFile(fuzz::writeInput(a_data, a_size, ".style"));
    style.writeStyleFile(fuzz::scratchPath(".copy.style"));
    return 0;
}
