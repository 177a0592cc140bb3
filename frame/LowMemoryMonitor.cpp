/*
 * Passes the level of each GIO low-memory warning to a callback while the object lives, and stays
 * silent when there is no monitor.
 */
#include "frame/LowMemoryMonitor.h"

#include <gio/gio.h>

#include "platform/GObjectPtr.h"

// Lives on the heap because its address is the signal's user data and must stay put.
struct LowMemoryMonitor::Watch {
    std::function<void(int)> onWarning;
    platform::GObjectPtr<GMemoryMonitor> monitor;
    gulong handler = 0;

    static void OnWarning(GMemoryMonitor*, GMemoryMonitorWarningLevel level, Watch* self) {
        self->onWarning(static_cast<int>(level));
    }
};

LowMemoryMonitor::LowMemoryMonitor(std::function<void(int level)> onWarning)
    : watch(std::make_unique<Watch>()) {
    watch->onWarning = std::move(onWarning);
    // The desktop's own monitor: the memory portal inside a sandbox, else the system's
    // low-memory service on the system bus.
    watch->monitor.reset(g_memory_monitor_dup_default());
    if (watch->monitor) {
        watch->handler = g_signal_connect(watch->monitor.get(), "low-memory-warning",
                                          G_CALLBACK(&Watch::OnWarning), watch.get());
    }
}

LowMemoryMonitor::~LowMemoryMonitor() {
    if (watch->monitor) {
        // The default monitor is shared and may outlive this object, so the handler must go before
        // the Watch does.
        g_signal_handler_disconnect(watch->monitor.get(), watch->handler);
    }
}
