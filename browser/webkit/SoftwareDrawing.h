#pragma once

namespace browser {

// Whether the machine has a GPU render node under `devices` that the engine can draw with.
bool HasRenderNode(const char* devices = "/dev/dri");

// Without a render node every GL context is drawn by the CPU, and making one is costly: the
// toolkit would load the GL driver as it opens the display and the engine would probe
// GPU buffer sharing before its first page, both on the way to that page and both useless,
// since pages are then drawn by the CPU and handed over in shared memory anyway. So the
// toolkit's GL and the engine's GPU buffers are turned off before either starts; a value the
// user set for either is kept. The engine's processes inherit the choice.
void ChooseDrawingBeforeToolkit();

}  // namespace browser
