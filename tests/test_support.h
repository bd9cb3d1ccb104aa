#pragma once
// Small helpers shared by the tests: a private scratch folder and file helpers.
#include <string>
#include <string_view>

namespace korva::test {

// A fresh folder under the system temporary folder, removed with everything in it when the object dies.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }   // with a trailing "/"
    std::string file(std::string_view name) const { return path_ + std::string(name); }
    // Writes bytes to a file of the folder and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::string path_;
};

std::string readFile(const std::string& path);
// What a shell command writes to its standard output ("" when it cannot be run).
std::string commandOutput(const std::string& command);
// The folder holding the shipped data files (data/ of the source tree).
std::string dataFolder();

}  // namespace korva::test
