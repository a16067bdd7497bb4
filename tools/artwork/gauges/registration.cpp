// "Registration" (2200): the placard's background, 150 x 25 and every pixel
// black, the host's transparent colour: the registration stands on the panel
// itself in the font and colour that the gauge's parameters choose, so no
// plate of ours can clash with them.
#include "gauges/clock/registration_geometry.h"
#include "../artwork.h"

namespace art {

void add_registration(Catalogue& c) {
    namespace geo = registration_geometry;  // the bitmap, shared with the records
    c.add(geo::kBackground, "registration_background", Keying::Keyed, {0, 0, 0}, [](cairo_t*) {});
    c.checks(geo::kChecks);
}

} // namespace art
