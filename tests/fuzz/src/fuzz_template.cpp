// Template files: read, written back, read again and drawn on a page.
#include "DocOutput.h"
#include "DocTemplate.h"
#include "FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_data, size_t a_size)
{
    fuzz::silenceStandardOutput();
    DocTemplate pageTemplate;
    if (!pageTemplate.ReadTemplateFile(fuzz::writeInput(a_data, a_size, ".template").c_str()))
        return 0;
    const std::string copy = fuzz::scratchPath(".copy.template");
    if (pageTemplate.WriteTemplateFile(copy.c_str())) {
        DocTemplate again;
        again.ReadTemplateFile(copy.c_str());
    }
    // A document of its own per input: a page kept across inputs reads as a leak.
    DocOutputDevice device;
    std::unique_ptr<DocOutputPage> page = device.newPage();
    pageTemplate.Apply(page.get());
    return 0;
}
