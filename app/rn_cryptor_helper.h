#pragma once
// Stores and reads one integer in the store in its protected form (XXTEA, then Base64), so that
// scores cannot be edited as plain numbers.
#include <string>

class RNCryptorHelper {
 public:
  // What the store holds under a key.
  struct Stored {
    enum class State {
      Absent,   // never stored (a first run)
      Integer,  // the protected form of `value`
      Damaged,  // present, but not the protected form of an integer
    };
    State state = State::Absent;
    int value = 0;       // 0 unless Integer
    std::string reason;  // Damaged: what is wrong with it, for a log line
  };

  // Stores the protected text under storeKey; the caller flushes the store.
  static void storeInteger(int value, const std::string& cipherKey, const std::string& storeKey);
  // The stored integer, or 0 when it is absent, not a string or does not decipher to a number.
  static int getInteger(const std::string& cipherKey, const std::string& storeKey);
  // The same reading, telling a value that was never stored from one that is damaged.
  static Stored readInteger(const std::string& cipherKey, const std::string& storeKey);
};
