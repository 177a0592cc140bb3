#pragma once

namespace browser {

// Whether the machine has a GPU render node the engine can draw with.
bool HasRenderNode();

// Without a render node every GL context is drawn by the CPU, and making one is costly: the
// toolkit would load the GL driver as it opens the display, and the engine would probe GPU
// buffer sharing and load the driver to ask it for a render device at the first page's load,
// all on the way to that page and all useless, since pages are then drawn by the CPU and handed
// over in shared memory anyway. So the toolkit's GL and the engine's GPU buffers are turned off
// and the engine is told the device before either starts; a value the user set is kept, and a
// user who set how the engine shares its buffers keeps the toolkit's GL and the engine's own
// device choice as well. The engine's processes inherit the choice.
void ChooseDrawingBeforeToolkit();

}  // namespace browser
