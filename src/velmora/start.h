#pragma once

namespace velmora {

// Starts the program: sets up logging and the application object, shows the main
// window and runs the event loop. Returns the process exit status.
int run(int argc, char **argv);

} // namespace velmora
