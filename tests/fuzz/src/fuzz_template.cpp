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
    const std::string& copy = fuzz::scratchPath(".copy.template");
    if (pageTemplate.WriteTemplateFile(copy.c_str())) {
        DocTemplate again;
        again.ReadTemplateFile(copy.c_str());
    }
    static DocOutputDevice s_device;
    std::unique_ptr<DocOutputPage> page = s_device.newPage();
    pageTemplate.Apply(page.get());
    page.reset();
    // A fresh document now and then keeps memory flat without paying for
    // its fonts on every input.
    static int s_pages = 0;
    if (++s_pages % 200 == 0)
        s_device.reset();
    return 0;
}
