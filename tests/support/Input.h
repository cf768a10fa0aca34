#pragma once

// The finders and input helpers live in the driver library, which the
// desktop run shares; tests reach them under their old names.
#include "driver/Input.h"

namespace testing_support {
using namespace driver;
}  // namespace testing_support
