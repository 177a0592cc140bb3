#pragma once

#include <functional>
#include <memory>

// Hears the desktop's low-memory warnings while it lives. The warning comes with a level:
// 50 low, 100 medium, 255 critical.
class LowMemoryMonitor {
  public:
    explicit LowMemoryMonitor(std::function<void(int level)> onWarning);
    ~LowMemoryMonitor();
    LowMemoryMonitor(const LowMemoryMonitor&) = delete;
    LowMemoryMonitor& operator=(const LowMemoryMonitor&) = delete;

  private:
    struct Watch;
    std::unique_ptr<Watch> watch;
};
