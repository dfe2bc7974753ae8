// What every platform's paths share; only the separator differs.
#include "platform/paths.h"

std::string_view DirectoryPart(std::string_view path) {
    const std::size_t separator = path.rfind(PathSeparator());
    return separator == std::string_view::npos ? "" : path.substr(0, separator + 1);
}
