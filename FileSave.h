#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

// The one writer of the files the user saves: documents, styles, templates
// and PDFs. A new file is renamed into place only over the user's own file
// with one name whose group and attributes it can keep; any other file is
// written over in place after its new size is reserved, so it keeps its
// owner, group, mode, names and attributes. Links are followed name by name
// under the sticky-folder rule, and every decision is taken on what was
// opened, not on an earlier look at the path.

// Why a save failed: the step, and the system's reason.
struct SaveFailure {
    const char* step = "";
    int error = 0;        // errno of the failed call; 0 when the content itself failed
    bool opening = false; // refused before anything was written
    // "step: reason", as shown to the user.
    std::string reason() const;
};

// What a save writes.
class SaveContent {
public:
    virtual ~SaveContent() = default;
    // The number of bytes writeTo will write. Asked before anything is
    // written where a failure part-way could not be undone (a file written
    // over in place, a pipe, a device, a descriptor of the program's own),
    // so content that can fail as it is made must then be made whole first.
    // A new file beside the target is written without asking.
    virtual bool size(off_t& a_size, SaveFailure& a_failure) = 0;
    // Writes every byte at the descriptor's position (writeAllTo).
    virtual bool writeTo(int a_fd, SaveFailure& a_failure) = 0;
};

// False, with the failure filled in, when the file could not be saved; the
// earlier file is then whole unless it had to be written over in place and
// a write failed after its room was reserved.
bool writeReplacing(const char* a_path, SaveContent& a_content, SaveFailure& a_failure);
bool writeReplacing(const char* a_path, const char* a_data, size_t a_size, SaveFailure& a_failure);

// Writes the bytes whole, waiting where the descriptor is a full pipe; false
// with errno set.
bool writeAllTo(int a_fd, const void* a_data, size_t a_size);

// Called once at start: a write beyond the file size limit then fails with
// EFBIG, which the save reports, instead of ending the program.
void keepRunningAtFileSizeLimit();

// Seams for the tests: the reservation, and what happens between the walk
// along the path and the open of the file it ends at.
struct SaveSeams {
    int (*allocate)(int a_fd, int a_mode, off_t a_offset, off_t a_length);
    void (*beforeOpening)(int a_folder, const char* a_name);
};
extern SaveSeams g_saveSeams;
