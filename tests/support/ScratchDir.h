#pragma once
// A test's scratch folder: `$ZK_TEST_OUTPUT/<name>/<pid>` (CTest sets the variable to the build
// folder's test-output; the system's temporary folder stands in without it), empty on return. The
// process id keeps two runs of one build folder at once out of each other's files.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

inline std::filesystem::path ScratchDir(const std::string &name)
{
    const char *out = std::getenv("ZK_TEST_OUTPUT");
    const std::filesystem::path dir =
        std::filesystem::path(out != nullptr && *out != '\0' ? out : std::filesystem::temp_directory_path().string()) /
        name / std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
