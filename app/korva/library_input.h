#pragma once
// Shared by the library commands: why a file is no sequence library, in words for an error line.
#include <string>

#include "seqio/library_file.h"

namespace korva::cli {

inline std::string notALibraryReason(LibraryFileKind kind) {
    switch (kind) {
        case LibraryFileKind::Missing: return "no such file, or it is empty";
        case LibraryFileKind::TooLarge: return "larger than a sequence library may be (64,000,000 bytes)";
        case LibraryFileKind::Binary: return "not a text file";
        case LibraryFileKind::PlainText: return "plain text, not a sequence library";
        case LibraryFileKind::SwissProtText: return "Swiss-Prot/EMBL text, not a sequence library";
        case LibraryFileKind::FastaText: return "a FastA file, not a sequence library";
        default: return "not a sequence library";
    }
}

}  // namespace korva::cli
