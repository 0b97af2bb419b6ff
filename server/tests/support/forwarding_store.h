#pragma once
// The tests wrap a real store to watch or hold its calls with the service's own forwarding
// store: every call goes on to the store inside; a test overrides the ones it cares about.
#include "server/forwarding_store.h"

namespace cloud_test {

using ForwardingStore = cloud::ForwardingStore;

}  // namespace cloud_test
