// SVG drawings of page templates, drawn on a PDF page.
#include "DocOutput.h"
#include "DocSVG.h"
#include "FuzzInput.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_data, size_t a_size)
{
    fuzz::silenceStandardOutput();
    static DocOutputDevice s_device;
    std::unique_ptr<DocOutputPage> page = s_device.newPage();
    SVGTest(fuzz::writeInput(a_data, a_size, ".svg").c_str(), 0.02, page.get());
    page.reset();
    // A fresh document now and then keeps memory flat without paying for
    // its fonts on every input.
    static int s_pages = 0;
    if (++s_pages % 200 == 0)
        s_device.reset();
    return 0;
}
