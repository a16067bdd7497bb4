// The contact sheet: every bitmap with its id, size and depth, transparent
// pixels shown as a checkerboard and mask windows tinted, then each gauge
// assembled at rest as the host stacks its elements.
#pragma once

#include <map>
#include <string>

#include "artwork.h"

namespace art {

struct SheetEntry {
    int id;
    std::string name;
    Keying keying;
    EncodedPicture picture;
};

bool write_contact_sheet(const std::string& path, const std::map<int, SheetEntry>& bitmaps,
                         const std::vector<Preview>& previews, double zoom = 1.0);

} // namespace art
