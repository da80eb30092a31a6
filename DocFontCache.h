#pragma once

// The resolved document font files kept between processes: starting
// fontconfig and sorting its fonts for every role costs a conversion more
// than a short document's layout. An entry holds for the settings and
// environment it was made under while every file and folder fontconfig read
// (its configuration, font folders and caches) and every chosen font file is
// as it was; anything else is a miss, and the caller asks fontconfig.

#include "DocFontFiles.h"

#include <string>
#include <vector>

// The files resolved under a_key (the settings' values), false when the
// cache holds none that is still valid.
bool readCachedFontFiles(const std::vector<std::string>& a_key, DocFontFiles& a_files);

// Keeps a_files for a_key; a_watched are the paths whose change makes the
// entry stale. Failing to write leaves the cache as it was.
void writeCachedFontFiles(const std::vector<std::string>& a_key, const DocFontFiles& a_files,
                          const std::vector<std::string>& a_watched);
