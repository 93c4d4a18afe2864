/*
 * Passes an integer through the core's protection on its way to and from the store, so reading
 * needs the cipherKey that wrote it.
 */
#include "app/rn_cryptor_helper.h"

#include "core/protected_integer.h"
#include "engine/context.h"
#include "engine/store.h"

void RNCryptorHelper::storeInteger(int value, const std::string& cipherKey, const std::string& storeKey) {
  engine::ctx().store().setStringForKey(storeKey, core::protectInteger(value, cipherKey));
}

int RNCryptorHelper::getInteger(const std::string& cipherKey, const std::string& storeKey) {
  return core::unprotectInteger(engine::ctx().store().getStringForKey(storeKey), cipherKey);
}
