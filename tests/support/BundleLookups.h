// Records every resource name asked of a bundle, in this test program, and
// forwards the lookup to the platform: a test can then tell which names the
// code under test never asks for, whatever the platform would answer.
#pragma once

#include <string>
#include <vector>

namespace AxoTest {

// "name" or "name.type" for each lookup since the last clear, in order.
std::vector<std::string> bundleLookups();
void clearBundleLookups();

} // namespace AxoTest
