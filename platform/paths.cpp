// What every platform's paths share; only where a directory part ends differs.
#include "platform/paths.h"

std::string_view DirectoryPart(std::string_view path) {
    return path.substr(0, DirectoryPartLength(path));
}
