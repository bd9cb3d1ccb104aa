// korva: the engine on the command line.
#include <iostream>

#include "app/korva/cli.h"

#ifdef KORVA_WEB_MODULE
#include <dlfcn.h>

#include <filesystem>

#include "core/program_folders.h"

namespace {

using FetchAll = void (*)(const std::vector<korva::HttpRequest>*, const korva::HttpOptions*,
                          std::vector<korva::HttpResult>*);

// The network client is a module beside the program (or in ../lib/korva/ of an installation), loaded by the
// first command that needs it, so that the other commands start without the window toolkit's libraries.
FetchAll loadWebModule() {
    static FetchAll fetch = nullptr;
    static std::string failure;
    if (fetch || !failure.empty()) return fetch;
    const std::filesystem::path folder = std::filesystem::path(korva::RunningExecutablePath()).parent_path();
    for (const std::filesystem::path& path : {folder / KORVA_WEB_MODULE, folder / "../lib/korva" / KORVA_WEB_MODULE}) {
        if (!std::filesystem::exists(path)) continue;
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            fetch = reinterpret_cast<FetchAll>(dlsym(module, "korvaWebFetchAll"));
            if (fetch) return fetch;
        }
        const char* error = dlerror();
        failure = error ? error : path.string();
        return nullptr;
    }
    failure = "missing " KORVA_WEB_MODULE;
    return nullptr;
}

std::vector<korva::HttpResult> fetchAll(const std::vector<korva::HttpRequest>& requests,
                                        const korva::HttpOptions& options) {
    const FetchAll fetch = loadWebModule();
    if (!fetch) throw korva::cli::InputError("cannot load the network client (" KORVA_WEB_MODULE ")");
    std::vector<korva::HttpResult> results;
    fetch(&requests, &options, &results);
    return results;
}

}  // namespace

int main(int argc, char** argv) { return korva::cli::run(argc, argv, std::cin, std::cout, std::cerr, fetchAll); }
#else
int main(int argc, char** argv) { return korva::cli::run(argc, argv, std::cin, std::cout, std::cerr); }
#endif
