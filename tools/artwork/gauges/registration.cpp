// "Registration" (2200): the placard's background, 150 x 25 and every pixel
// black, the host's transparent colour: the registration stands on the panel
// itself in the font and colour that the gauge's parameters choose, so no
// plate of ours can clash with them.
#include "../artwork.h"

namespace art {

void add_registration(Catalogue& c) {
    c.add({2200, "registration_background", 150, 25, Keying::Keyed, {0, 0, 0}, Depth::Indexed8, [](cairo_t*) {}});
}

} // namespace art
