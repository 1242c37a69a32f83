/*
 * Holds the process's single login record, built with defaults on first call.
 */
#include "services/net/LoginState.h"

CLoginAppState& LoginAppState() {
  static CLoginAppState state;
  return state;
}
