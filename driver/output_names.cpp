#include "driver/batch.h"
#include "platform/paths.h"

std::string OutputName(const std::string& path, const char* extension) {
    const std::size_t nameStart = DirectoryPart(path).size();
    // A name shorter than four characters leaves nothing of itself, never eats into
    // the directory part: the outputs always lie beside the input.
    const std::size_t kept = LastCharactersStart(std::string_view(path).substr(nameStart), 4);
    return path.substr(0, nameStart + kept) + extension;
}
