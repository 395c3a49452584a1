/*
 * Helpers for the tolerance tests: they load an example design by file name and build tolerance
 * sets from the defaults, with every item zeroed or with only chosen items toleranced.
 */
#include "tolerance_fixture.h"

#include <gtest/gtest.h>

namespace vek::test {

void LoadExample(CVekDoc& doc, const std::string& name) {
  std::string error;
  // A failed ASSERT here returns from this helper only; the calling test goes on running.
  ASSERT_TRUE(doc.OpenDocument(std::string(VEK_EXAMPLES_DIR) + "/" + name, &error)) << error;
}

ToleranceSet ZeroToleranceSet() {
  ToleranceSet set = DefaultToleranceSet();
  for (Tolerance& t : set.items) t = Tolerance{0, 0, Distribution::kUniform, false};
  set.c0Derating = 1.0;
  return set;
}

ToleranceSet OnlyItems(std::initializer_list<ToleranceItem> items, double percent) {
  ToleranceSet set = ZeroToleranceSet();
  for (ToleranceItem i : items) set[i] = Tolerance{percent, percent, Distribution::kUniform, false};
  return set;
}

}  // namespace vek::test
