// What every platform's paths share; only where a directory part may end differs.
#include "platform/paths.h"

std::string_view DirectoryPart(std::string_view path) {
    for (std::size_t end = path.size(); end > 0; --end)
        if (EndsDirectoryPart(path, end - 1)) return path.substr(0, end);
    return "";
}
