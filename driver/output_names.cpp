#include "driver/batch.h"
#include "platform/file_search.h"

std::string OutputName(const std::string& path, const char* extension) {
    const std::size_t separator = path.rfind(PathSeparator());
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    // A name shorter than four characters leaves nothing of itself, never eats into
    // the directory part: the outputs always lie beside the input.
    const std::size_t kept = LastCharactersStart(std::string_view(path).substr(nameStart), 4);
    return path.substr(0, nameStart + kept) + extension;
}
