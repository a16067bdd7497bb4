// The bench's flight command (see fly_command.cpp):
//   panelhost fly FLIGHT.csv --panel PANEL.CFG [--window N] [--gauges DIR]...
//                 [-o VIDEO.mp4] [--frames DIR] [--fps N] [--wav SOUND.wav]
#pragma once

namespace panelhost {

int fly_main(int argc, char** argv);  // argv[0] is "fly"

} // namespace panelhost
