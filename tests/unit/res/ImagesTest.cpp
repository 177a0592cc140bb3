/*
 * Checks the embedded pictures by loading them through the resource functions and looking at the
 * decoded result: sizes, transparency, frame timing and raw colour bytes. Bitmaps come first, then
 * the image lists and the command-to-image map built for toolbars and menus, then icons and the
 * animation. Several tests also ask a loader for an id of another kind and expect an empty result.
 * The expected sizes tie the strips to the toolbar tables, since one strip holds the images of
 * many commands side by side.
 */
#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/generic/animate.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <string_view>

#include "res/Images.h"
#include "res/ResourceIds.h"
#include "res/Toolbars.h"

namespace res {
namespace {

// True when some pixel of the image is fully transparent, as a background must be.
bool HasTransparentPixels(const wxImage& image) {
    // Null when the image has no alpha channel, which counts as having no transparent pixel.
    // Otherwise there is one byte per pixel, and 0 is fully transparent. The width is widened
    // before the multiplication, so the product is computed as size_t.
    const unsigned char* const alpha = image.GetAlpha();
    const auto count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    return alpha != nullptr && std::find(alpha, alpha + count, 0) != alpha + count;
}

struct BitmapCase {
    int id;
    wxSize size;
    bool transparentGround;  // else every pixel is covered, as a tiled background must be
};

class Bitmaps : public testing::TestWithParam<BitmapCase> {};

TEST_P(Bitmaps, HaveTheirSizeAndGround) {
    const BitmapCase& c = GetParam();
    const wxBitmap bitmap = LoadBitmap(c.id);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetSize(), c.size);
    EXPECT_EQ(HasTransparentPixels(bitmap.ConvertToImage()), c.transparentGround);
}

// The strips are as wide as their images together: 15 toolbar images of 22 pixels make 330, and 8
// menu images of 16 make 128.
INSTANTIATE_TEST_SUITE_P(All, Bitmaps,
                         testing::Values(BitmapCase{IDB_TOOLBAR_NORMAL, {330, 20}, true},
                                         BitmapCase{IDB_TOOLBAR_HOT, {330, 20}, true},
                                         BitmapCase{IDB_MENU_IMAGES, {16 * 8, 15}, true},
                                         BitmapCase{IDB_BAND_BACKGROUND, {32, 32}, false}),
                         [](const testing::TestParamInfo<BitmapCase>& info) {
                             // gtest allows no spaces or punctuation in these names and wants them
                             // distinct, so the id serves as the suffix.
                             return "Bitmap" + std::to_string(info.param.id);
                         });

TEST(Images, UnknownBitmapIsNull) {
    EXPECT_FALSE(LoadBitmap(IDI_MAINFRAME + 1).IsOk());
}

TEST(Images, ToolbarListsHoldFifteenDrawnImagesOnATransparentGround) {
    for (const int id : {IDB_TOOLBAR_NORMAL, IDB_TOOLBAR_HOT}) {
        SCOPED_TRACE(id);
        const auto images = MakeToolbarImageList(id);
        ASSERT_NE(images, nullptr);
        ASSERT_EQ(images->GetImageCount(), 15);
        for (int index = 0; index < 15; ++index) {
            const wxBitmap bitmap = images->GetBitmap(index);
            EXPECT_EQ(bitmap.GetSize(), wxSize(22, 20));
            const wxImage image = bitmap.ConvertToImage();
            EXPECT_TRUE(HasTransparentPixels(image)) << index;
            EXPECT_FALSE(image.IsTransparent(11, 10, 0) && image.IsTransparent(10, 9, 0))
                << "image " << index << " is empty in the middle";
        }
    }
    // This id has a bitmap, but it is no toolbar strip, so there is no list for it.
    EXPECT_EQ(MakeToolbarImageList(IDB_BAND_BACKGROUND), nullptr);
}

TEST(Images, HotStripDiffersFromTheNormalOne) {
    const wxImage normal = LoadBitmap(IDB_TOOLBAR_NORMAL).ConvertToImage();
    const wxImage hot = LoadBitmap(IDB_TOOLBAR_HOT).ConvertToImage();
    // GetData holds three colour bytes per pixel and no alpha, here 330 * 20 * 3 = 19800 bytes.
    // The views only borrow the buffers, so both images must stay alive until the comparison.
    const std::string_view normalRgb(reinterpret_cast<const char*>(normal.GetData()), 330 * 20 * 3);
    const std::string_view hotRgb(reinterpret_cast<const char*>(hot.GetData()), 330 * 20 * 3);
    EXPECT_NE(normalRgb, hotRgb);
}

TEST(Images, EveryCommandOfTheMenuImageToolbarHasItsImage) {
    const auto images = MenuImages();
    size_t commands = 0;
    for (const ToolbarEntry& entry : MenuImagesToolbar()) {
        if (entry.command == kSeparator) {
            continue;
        }
        ++commands;
        const auto found = images.find(entry.command);
        ASSERT_NE(found, images.end()) << entry.command;
        EXPECT_EQ(found->second.GetSize(), wxSize(16, 15));
    }
    // Looking up each command finds missing images; comparing the counts also finds surplus ones
    // that no toolbar entry uses.
    EXPECT_EQ(images.size(), commands);
}

TEST(Images, IconsComeAtThreeSizesAndTheTrayIconIsItsOwn) {
    for (const int id : {IDI_MAINFRAME, IDI_TRAY}) {
        const wxIconBundle bundle = LoadIconBundle(id);
        ASSERT_EQ(bundle.GetIconCount(), 3u) << id;
        for (const int side : {16, 32, 48}) {
            // Without a fallback the bundle answers only with the exact size. Otherwise a missing
            // size could be hidden by another icon.
            const wxIcon icon = bundle.GetIcon(side, wxIconBundle::FALLBACK_NONE);
            ASSERT_TRUE(icon.IsOk()) << id << " at " << side;
            EXPECT_EQ(icon.GetSize(), wxSize(side, side));
        }
    }
    // Icons give no access to their pixels, so they go through a bitmap to an image before the
    // colour bytes are compared.
    const wxImage app = wxBitmap(LoadIconBundle(IDI_MAINFRAME).GetIcon(16)).ConvertToImage();
    const wxImage tray = wxBitmap(LoadIconBundle(IDI_TRAY).GetIcon(16)).ConvertToImage();
    EXPECT_NE(std::string_view(reinterpret_cast<const char*>(app.GetData()), 16 * 16 * 3),
              std::string_view(reinterpret_cast<const char*>(tray.GetData()), 16 * 16 * 3));
    EXPECT_TRUE(LoadIconBundle(IDB_TOOLBAR_NORMAL).IsEmpty());
}

TEST(Images, AnimationIsALoopingGifOfSixteenFramesAtATenthOfASecond) {
    const auto gif = AnimationData(IDR_ANIMATION);
    ASSERT_FALSE(gif.empty());
    // The stream reads straight from the vector's memory, so gif has to outlive it.
    wxMemoryInputStream stream(gif.data(), gif.size());
    // The generic implementation serves the checks on single frames. The platform's own reader
    // gets a fresh stream further down, because this one has been read by then.
    wxAnimation animation = wxGenericAnimationCtrl::CreateCompatibleAnimation();
    ASSERT_TRUE(animation.Load(stream, wxANIMATION_TYPE_GIF));
    EXPECT_EQ(animation.GetSize(), wxSize(22, 22));
    ASSERT_EQ(animation.GetFrameCount(), 16u);
    for (unsigned frame = 0; frame < 16; ++frame) {
        // Delays are in milliseconds.
        EXPECT_EQ(animation.GetDelay(frame), 100) << frame;
        EXPECT_EQ(animation.GetFrame(frame).GetSize(), wxSize(22, 22)) << frame;
    }
    // The control the frame uses reads it too.
    wxMemoryInputStream again(gif.data(), gif.size());
    EXPECT_TRUE(wxAnimationCtrl::CreateCompatibleAnimation().Load(again, wxANIMATION_TYPE_GIF));
    // The application extension that makes a GIF repeat; 0 repetitions means forever.
    const std::string_view bytes(reinterpret_cast<const char*>(gif.data()), gif.size());
    const auto loop = bytes.find("NETSCAPE2.0");
    ASSERT_NE(loop, std::string_view::npos);
    // The name is 11 bytes long, so the block after it starts at loop + 11. The expected length is
    // passed explicitly because the bytes contain zeros, where a plain C string would end.
    EXPECT_EQ(bytes.substr(loop + 11, 5), std::string_view("\x03\x01\x00\x00\x00", 5));
    EXPECT_TRUE(AnimationData(IDB_TOOLBAR_NORMAL).empty());
}

}  // namespace
}  // namespace res
