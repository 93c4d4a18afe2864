#pragma once
// SHA-256 (FIPS 180-4) over raw bytes: the digest a backup of the save carries, so that a file
// changed or cut short on its way is recognised before anything of it is used.
#include <string>
#include <string_view>

namespace core {

// The 32-byte digest as 64 lowercase hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace core
