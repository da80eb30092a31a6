// bench-document OUTPUT.md [CHAPTERS]
// bench-document --pictures FOLDER [COUNT]
// Writes the long benchmark document, so that whole-process timings can
// convert the same text as convert-bench; or the pictures document
// (FOLDER/pictures.md) with its pictures in FOLDER/Documents, the folder
// to name in TARNIVELLE_RESOURCES.
#include "BenchDocument.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

int writePictures(const std::string& a_folder, int a_count)
{
    const std::string documents = a_folder + "/Documents";
    mkdir(a_folder.c_str(), 0777);
    mkdir(documents.c_str(), 0777);
    if (!writeBenchPictures(documents, a_count))
        return 1;
    std::ofstream out(a_folder + "/pictures.md", std::ios::binary);
    out << benchPictureDocument(a_count);
    return out.good() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4 || (argc == 4 && std::strcmp(argv[1], "--pictures") != 0)) {
        std::fprintf(stderr, "usage: bench-document OUTPUT.md [CHAPTERS]\n"
                             "       bench-document --pictures FOLDER [COUNT]\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--pictures") == 0) {
        const int count = argc > 3 ? std::atoi(argv[3]) : 20;
        return argc > 2 ? writePictures(argv[2], count > 0 ? count : 20) : 2;
    }
    const int chapters = argc > 2 ? std::atoi(argv[2]) : 30;
    std::ofstream out(argv[1], std::ios::binary);
    out << benchBook(chapters > 0 ? chapters : 30);
    return out.good() ? 0 : 1;
}
