// libpanelhost_rooms.so: the rooms that draw, fly and serve, for the
// panelhost program, which loads it when a command first needs them
// (host/core/loader.h). Its entry points take the program's own objects.
#include "host/cli/commands.h"
#include "host/draw/render.h"

extern "C" {

// A subcommand of the command table (argv[0] is its name).
__attribute__((visibility("default"))) int panelhost_rooms_subcommand(int argc, char** argv) {
    const panelhost::CommandSpec* sub = panelhost::find_command(panelhost::CommandKind::kSubcommand, argv[0]);
    return sub != nullptr && sub->main != nullptr ? sub->main(argc, argv) : 2;
}

// The script's `render`: an instance's last state as a PNG file.
__attribute__((visibility("default"))) void panelhost_rooms_render(const panelhost::Instance& instance,
                                                                   panelhost::BitmapCache& bitmaps,
                                                                   const std::string& file, int zoom,
                                                                   panelhost::RenderResult& result) {
    result = panelhost::render_png(instance, bitmaps, file, zoom);
}

} // extern "C"
