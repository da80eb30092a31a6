// SVG drawings of page templates, drawn on a PDF page.
#include "DocOutput.h"
#include "DocSVG.h"
#include "FuzzInput.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_data, size_t a_size)
{
    fuzz::silenceStandardOutput();
    // A document of its own per input: a page kept across inputs reads as a leak.
    DocOutputDevice device;
    std::unique_ptr<DocOutputPage> page = device.newPage();
    SVGTest(fuzz::writeInput(a_data, a_size, ".svg").c_str(), 0.02, page.get());
    return 0;
}
