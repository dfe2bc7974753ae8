#include "platform/errors.h"

#include <cstdlib>

#include "platform/paths.h"
#include "platform/windows_errors.h"

int LastStreamError() { return static_cast<int>(_doserrno); }

// The system's message (platform/windows_errors.h), in the console's code page as a
// path is shown.
std::string ErrorText(int error) {
    return DisplayForm(SystemMessage(static_cast<unsigned long>(error)));
}
