/*
 * Keeps integers in the context's store as protected text. getInteger() yields a bare number,
 * while readInteger() inspects the raw entry first, so a genuine 0 can be told from an absent or
 * damaged value.
 */
#include "app/rn_cryptor_helper.h"

#include <variant>

#include "core/protected_integer.h"
#include "engine/context.h"
#include "engine/store.h"

void RNCryptorHelper::storeInteger(int value, const std::string& cipherKey, const std::string& storeKey) {
  engine::ctx().store().setStringForKey(storeKey, core::protectInteger(value, cipherKey));
}

int RNCryptorHelper::getInteger(const std::string& cipherKey, const std::string& storeKey) {
  return core::unprotectInteger(engine::ctx().store().getStringForKey(storeKey), cipherKey);
}

RNCryptorHelper::Stored RNCryptorHelper::readInteger(const std::string& cipherKey, const std::string& storeKey) {
  Stored stored;
  const auto& values = engine::ctx().store().values();
  const auto it = values.find(storeKey);
  if (it == values.end()) return stored;
  // The key exists, so Damaged holds until a number is deciphered; the failing branches add just
  // their reason and leave value at 0.
  stored.state = Stored::State::Damaged;
  const auto* text = std::get_if<std::string>(&it->second);
  if (!text) {
    stored.reason = "not a string";
  } else if (text->empty()) {
    stored.reason = "empty";
  } else if (const auto value = core::readProtectedInteger(*text, cipherKey)) {
    stored.state = Stored::State::Integer;
    stored.value = *value;
  } else {
    stored.reason = "not the protected form of a number";
  }
  return stored;
}
