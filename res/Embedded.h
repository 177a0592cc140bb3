#pragma once

#include <span>

// Files of res/ compiled into the program; each function returns one file's bytes.
namespace res::embedded {

std::span<const unsigned char> StartPage();

std::span<const unsigned char> ToolbarNormal();
std::span<const unsigned char> ToolbarHot();
std::span<const unsigned char> MenuImages();
std::span<const unsigned char> BandBackground();
std::span<const unsigned char> AppIcon16();
std::span<const unsigned char> AppIcon32();
std::span<const unsigned char> AppIcon48();
std::span<const unsigned char> TrayIcon16();
std::span<const unsigned char> TrayIcon32();
std::span<const unsigned char> TrayIcon48();
std::span<const unsigned char> Animation();

}  // namespace res::embedded
