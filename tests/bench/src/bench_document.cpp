// bench-document OUTPUT.md [CHAPTERS]
// Writes the long benchmark document, so that whole-process timings can
// convert the same text as convert-bench.
#include "BenchDocument.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench-document OUTPUT.md [CHAPTERS]\n");
        return 2;
    }
    const int chapters = argc > 2 ? std::atoi(argv[2]) : 30;
    std::ofstream out(argv[1], std::ios::binary);
    out << benchBook(chapters > 0 ? chapters : 30);
    return out.good() ? 0 : 1;
}
