#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/imaglist.h>

#include <map>
#include <memory>
#include <vector>

namespace res {

// Bitmap 101 or 102 (the main toolbar's strips, normal and hot: 15 images of 22 x 20),
// 128 (the menu images, 16 x 15 each) or 132 (the default band background, 32 x 32).
// wxNullBitmap for any other id.
wxBitmap LoadBitmap(int id);

// Icon 128 (the program) or 130 (the tray), at 16, 32 and 48 pixels; empty for any other id.
wxIconBundle LoadIconBundle(int id);

// The 22 x 20 images of toolbar strip 101 or 102, in strip order; null for any other id.
std::unique_ptr<wxImageList> MakeToolbarImageList(int bitmapId);

// The 16 x 15 image of each command of toolbar 128, for the menus.
std::map<int, wxBitmap> MenuImages();

// The bytes of animation 103, a looping GIF for wxAnimation::Load from a
// wxMemoryInputStream; empty for any other id.
std::vector<unsigned char> AnimationData(int id);

}  // namespace res
