// bench-document OUTPUT.md [CHAPTERS]
// bench-document --pictures FOLDER [COUNT [bands|photos|half|screenshots]]
// Writes the long benchmark document, so that whole-process timings can
// convert the same text as convert-bench; or the pictures document
// (FOLDER/pictures.md) with its pictures in FOLDER/Documents, the folder
// to name in TARNIVELLE_RESOURCES: 3000 by 3000 flat bands (the default),
// photo-like ones of some 14 MB, the same half transparent, or 1920 by 1080
// screenshots of some 3.4 MB.
#include "BenchDocument.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

int writePictures(const std::string& a_folder, int a_count, BenchPictures a_look)
{
    const std::string documents = a_folder + "/Documents";
    mkdir(a_folder.c_str(), 0777);
    mkdir(documents.c_str(), 0777);
    if (!writeBenchPictures(documents, a_count, a_look))
        return 1;
    std::ofstream out(a_folder + "/pictures.md", std::ios::binary);
    out << benchPictureDocument(a_count);
    return out.good() ? 0 : 1;
}

bool lookNamed(const char* a_name, BenchPictures& a_look)
{
    const struct {
        const char* name;
        BenchPictures look;
    } looks[] = {{"bands", BenchPictures::Bands},
                 {"photos", BenchPictures::Photos},
                 {"half", BenchPictures::HalfTransparent},
                 {"screenshots", BenchPictures::Screenshots}};
    for (const auto& look : looks)
        if (std::strcmp(a_name, look.name) == 0) {
            a_look = look.look;
            return true;
        }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const bool pictures = argc > 1 && std::strcmp(argv[1], "--pictures") == 0;
    BenchPictures look = BenchPictures::Bands;
    if (argc < 2 || argc > (pictures ? 5 : 3) || (argc == 5 && !lookNamed(argv[4], look))) {
        std::fprintf(stderr, "usage: bench-document OUTPUT.md [CHAPTERS]\n"
                             "       bench-document --pictures FOLDER [COUNT [bands|photos|half|screenshots]]\n");
        return 2;
    }
    if (pictures) {
        const int count = argc > 3 ? std::atoi(argv[3]) : 20;
        return argc > 2 ? writePictures(argv[2], count > 0 ? count : 20, look) : 2;
    }
    const int chapters = argc > 2 ? std::atoi(argv[2]) : 30;
    std::ofstream out(argv[1], std::ios::binary);
    out << benchBook(chapters > 0 ? chapters : 30);
    return out.good() ? 0 : 1;
}
