/*
 * Reads failure reasons from errno, so ask before another call changes it.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstring>

int LastStreamError() { return errno; }

std::string ErrorText(int error) { return std::strerror(error); }
