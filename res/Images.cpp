/*
 * Decodes the embedded PNG files into wx bitmaps, icons and image lists, and hands out the
 * animation's raw bytes. Each request picks the embedded data by resource id, and BitmapFromPng
 * does the decoding for bitmaps and icons alike. The image list and the menu images are cut from
 * horizontal strips that LoadBitmap returns. Nothing is cached, so each call decodes again.
 */
#include "res/Images.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <initializer_list>
#include <span>

#include "res/Embedded.h"
#include "res/ResourceIds.h"
#include "res/Toolbars.h"

namespace res {
namespace {

const wxSize kToolbarImage{22, 20};
constexpr int kToolbarImageCount = 15;
const wxSize kMenuImage{16, 15};

// Looking for the handler first makes repeated calls harmless: it is added once and found from
// then on.
void EnsurePngHandler() {
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);  // wx owns its image handlers
    }
}

// The stream reads the bytes in place, and decoding ends inside the wxImage constructor. Data that
// fails to decode gives wxNullBitmap, which callers test with IsOk().
wxBitmap BitmapFromPng(std::span<const unsigned char> png) {
    EnsurePngHandler();
    wxMemoryInputStream stream(png.data(), png.size());
    const wxImage image(stream, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxNullBitmap;
}

wxIcon IconFromPng(std::span<const unsigned char> png) {
    wxIcon icon;
    const wxBitmap bitmap = BitmapFromPng(png);
    if (bitmap.IsOk()) {
        icon.CopyFromBitmap(bitmap);
    }
    return icon;
}

// A size that fails to decode is left out, so the bundle can hold fewer icons than were passed, or
// none.
wxIconBundle BundleOf(std::initializer_list<std::span<const unsigned char>> pngs) {
    wxIconBundle bundle;
    for (const auto png : pngs) {
        const wxIcon icon = IconFromPng(png);
        if (icon.IsOk()) {
            bundle.AddIcon(icon);
        }
    }
    return bundle;
}

}  // namespace

wxBitmap LoadBitmap(int id) {
    switch (id) {
        case IDB_TOOLBAR_NORMAL:
            return BitmapFromPng(embedded::ToolbarNormal());
        case IDB_TOOLBAR_HOT:
            return BitmapFromPng(embedded::ToolbarHot());
        case IDB_MENU_IMAGES:
            return BitmapFromPng(embedded::MenuImages());
        case IDB_BAND_BACKGROUND:
            return BitmapFromPng(embedded::BandBackground());
        default:
            return wxNullBitmap;
    }
}

wxIconBundle LoadIconBundle(int id) {
    switch (id) {
        case IDI_MAINFRAME:
            return BundleOf({embedded::AppIcon16(), embedded::AppIcon32(), embedded::AppIcon48()});
        case IDI_TRAY:
            return BundleOf(
                {embedded::TrayIcon16(), embedded::TrayIcon32(), embedded::TrayIcon48()});
        default:
            return {};
    }
}

std::unique_ptr<wxImageList> MakeToolbarImageList(int bitmapId) {
    // LoadBitmap also accepts 128 and 132, whose images have other sizes, so those ids must be
    // turned away before the cutting.
    if (bitmapId != IDB_TOOLBAR_NORMAL && bitmapId != IDB_TOOLBAR_HOT) {
        return nullptr;
    }
    const wxBitmap strip = LoadBitmap(bitmapId);
    if (!strip.IsOk()) {
        return nullptr;
    }
    auto images =
        std::make_unique<wxImageList>(kToolbarImage.x, kToolbarImage.y, true, kToolbarImageCount);
    // Image 2 starts at x = 44 and the last, 14, at 308, so the strip must be at least 330 pixels
    // wide and 20 high.
    for (int index = 0; index < kToolbarImageCount; ++index) {
        images->Add(strip.GetSubBitmap(wxRect(wxPoint(index * kToolbarImage.x, 0), kToolbarImage)));
    }
    return images;
}

std::map<int, wxBitmap> MenuImages() {
    const wxBitmap strip = LoadBitmap(IDB_MENU_IMAGES);
    std::map<int, wxBitmap> images;
    if (!strip.IsOk()) {
        return images;
    }
    for (const ToolbarEntry& entry : MenuImagesToolbar()) {
        if (entry.command != kSeparator) {
            // The offset comes from the entry's image number, not its place in the toolbar,
            // because separators take no room in the strip: ID_CUT is the fifth entry but image 3,
            // at x = 48.
            images.emplace(entry.command, strip.GetSubBitmap(wxRect(
                                              wxPoint(entry.image * kMenuImage.x, 0), kMenuImage)));
        }
    }
    return images;
}

std::vector<unsigned char> AnimationData(int id) {
    if (id != IDR_ANIMATION) {
        return {};
    }
    const auto gif = embedded::Animation();
    return {gif.begin(), gif.end()};
}

}  // namespace res
