// Whether the drawing's eight-lane paths run: where the processor has AVX2,
// unless turned off (tests compare them with the one-pixel paths, which
// must give the same bytes).
#pragma once

namespace panelhost {

bool wide_lanes();
void allow_wide_lanes(bool allowed);

} // namespace panelhost
