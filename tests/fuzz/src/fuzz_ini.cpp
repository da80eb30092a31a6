// INI files: read, written back and read again.
#include "FuzzInput.h"
#include "IniFileReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_data, size_t a_size)
{
    const IniFile file = IniFileReader(fuzz::writeInput(a_data, a_size, ".ini"));
    IniFileAsMap(file);
    const std::string copy = fuzz::scratchPath(".copy.ini");
    if (IniFileWriter(copy, file))
        IniFileReader(copy);
    return 0;
}
