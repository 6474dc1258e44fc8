#include "app/assets.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#ifndef DOSGFX_ASSETS_DIR
#define DOSGFX_ASSETS_DIR "assets"
#endif
#ifndef DOSGFX_BUILD_DIR
#define DOSGFX_BUILD_DIR ""
#endif
#ifndef DOSGFX_ASSETS_FROM_BIN
#define DOSGFX_ASSETS_FROM_BIN "../share/dosgfx"
#endif

namespace dosgfx {

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> places()
{
    std::vector<fs::path> list;
    if (const char* env = std::getenv("DOSGFX_ASSETS"); env && *env) {
        list.emplace_back(env);
        return list;  // asked for by name: that folder only
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {DOSGFX_ASSETS_DIR};
    list.push_back((self.parent_path() / DOSGFX_ASSETS_FROM_BIN).lexically_normal());
    // The source tree only for the program in the folder it was built in:
    // an installed or copied program never reaches back into it.
    if (self.parent_path() == fs::path(DOSGFX_BUILD_DIR))
        list.emplace_back(DOSGFX_ASSETS_DIR);
    return list;
}

}  // namespace

fs::path assets_dir()
{
    const std::vector<fs::path> list = places();
    for (const fs::path& dir : list) {
        std::error_code ec;
        if (fs::is_regular_file(dir / demo_picture, ec))
            return dir;
    }
    return list.front();
}

std::string assets_places()
{
    std::string text;
    for (const fs::path& dir : places())
        text += (text.empty() ? "" : ", ") + dir.string();
    return text;
}

}  // namespace dosgfx
