// `panelhost serve`: the live panel in a browser.
#pragma once

namespace panelhost {

extern const char kServeUsage[];

// argv[0] is "serve"; returns the process exit code.
int serve_command(int argc, char** argv);

} // namespace panelhost
