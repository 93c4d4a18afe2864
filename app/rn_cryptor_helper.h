#pragma once
// Stores and reads one integer in the store in its protected form (XXTEA, then Base64), so that
// scores cannot be edited as plain numbers.
#include <string>

class RNCryptorHelper {
 public:
  // Stores the protected text under storeKey; the caller flushes the store.
  static void storeInteger(int value, const std::string& cipherKey, const std::string& storeKey);
  // The stored integer, or 0 when it is absent, not a string or does not decipher to a number.
  static int getInteger(const std::string& cipherKey, const std::string& storeKey);
};
