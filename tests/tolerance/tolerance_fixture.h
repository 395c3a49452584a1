#pragma once

#include <string>

#include "model/vek_doc.h"
#include "tolerance/tolerance_set.h"

namespace vek::test {

// The example design of that file name (docs/examples), loaded and recalculated.
void LoadExample(CVekDoc& doc, const std::string& name);

// Every tolerance zero (the optocoupler's too), no derating.
ToleranceSet ZeroToleranceSet();

// Only these items toleranced, by the given percentage each side, uniform; the rest zero.
ToleranceSet OnlyItems(std::initializer_list<ToleranceItem> items, double percent);

}  // namespace vek::test
