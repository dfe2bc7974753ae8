#include "platform/paths.h"

// C1 control characters (U+0080 to U+009F) move a terminal too: in UTF-8 they are the
// byte C2 and one of 80 to 9F, and both bytes are escaped.
std::string EscapedForErrors(const std::string& text, bool quoteAndBackslash) {
    static const char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte == '\n') {
            escaped += "\\n";
        } else if (byte == '\t') {
            escaped += "\\t";
        } else if (byte == '\r') {
            escaped += "\\r";
        } else if ((byte == '"' || byte == '\\') && quoteAndBackslash) {
            escaped += '\\';
            escaped += static_cast<char>(byte);
        } else if (byte < 0x20 || byte == 0x7F || c1) {
            for (std::size_t k = i; k <= (c1 ? i + 1 : i); ++k) {
                const auto b = static_cast<unsigned char>(text[k]);
                escaped += "\\x";
                escaped += kHex[b >> 4];
                escaped += kHex[b & 0xF];
            }
            if (c1) ++i;
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}
