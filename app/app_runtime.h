// The window runtime the application uses. The program entry installs the
// Qt runtime before it calls MainProcedure; tests install a scripted one.
#pragma once

namespace quillet::runtime {
class WindowRuntime;
}

namespace quillet::app {

void UseRuntime(runtime::WindowRuntime& runtime);

// The installed runtime; ends the program through a message on stderr when
// none was installed, which is a programming error.
runtime::WindowRuntime& Runtime();

}  // namespace quillet::app
