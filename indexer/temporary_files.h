#pragma once
// Private temporary files of one indexing run, made beside the database (where there is room for a copy of its
// words) and removed whatever becomes of the run, except those handed over by keep(). They are named
// ".BASE.TAG.tmp-PID-XXXXXXXX"; the next run removes those a killed run left.
#include <cstdio>
#include <string>
#include <vector>

namespace korva {

class TemporaryFiles {
public:
    explicit TemporaryFiles(std::string prefix) : prefix_(std::move(prefix)) {}
    ~TemporaryFiles() { removeAll(); }
    TemporaryFiles(const TemporaryFiles&) = delete;
    TemporaryFiles& operator=(const TemporaryFiles&) = delete;

    // A new empty file opened for writing and reading; nullptr (with errno set) when it cannot be made.
    std::FILE* create(const std::string& tag, std::string& path);
    // Removes one file now (a sorted run already merged).
    void remove(const std::string& path);
    // The file is no longer temporary: it was renamed into place.
    void keep(const std::string& path);
    void removeAll();

private:
    std::string prefix_;
    std::vector<std::string> paths_;
};

}  // namespace korva
