/*
 * Serves a page from a local HTTP server, writes its address into a shortcut file and selects that
 * shortcut in a favourites pane. The pane's callback passes the address to a real WebKit control,
 * and the recorder attached to that control shows whether the page arrived.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <string>

#include "browser/webkit/WebKitFactory.h"
#include "favorites/FavoritePane.h"
#include "favorites/FolderTreeCtrl.h"
#include "platform/ProfileStore.h"
#include "tests/contract/browser/EventRecorder.h"
#include "tests/support/common/HttpServer.h"
#include "tests/support/common/WxTestEnvironment.h"
#include "tests/ui/favorites/FavoritesFixture.h"

namespace {

using testsupport::PumpUntil;

// A shortcut's address keeps the line break that ends its line; the real engine must still
// load the page it names.
TEST(PaneEngineTest, ShortcutWithItsLineBreakLoadsInTheRealEngine) {
    testsupport::HttpServer server;
    server.RouteHtml("/x", "<title>Loaded</title>");
    favtest::TempFolder folder;
    folder.Make("Favorites/页面.url", "[InternetShortcut]\r\nURL=" + server.Url("/x") + "\r\n");

    browser::WebKitFactory factory;
    EventRecorder recorder;
    const auto control = factory.Create(testsupport::WxTestEnvironment::Frame(), recorder);
    platform::ProfileStore store(folder / "Tabrino.conf");
    std::string asked;
    // The callback holds references to asked and control, so both must be alive for as long as the
    // tree can still report a selection.
    auto* const pane = new CFavoritePane(testsupport::WxTestEnvironment::Frame(),
                                         folder / "Favorites", store, [&](const std::string& url) {
                                             asked = url;
                                             control->Navigate2(url);
                                         });
    pane->Present();
    CFolderTreeCtrl* const tree = pane->GetTree();
    tree->SelectItem(favtest::ChildByText(*tree, tree->GetRootItem(), "页面"));
    // The callback receives the address with "\r\n" still at its end, whereas the load is expected
    // under the bare address.
    EXPECT_EQ(asked, server.Url("/x") + "\r\n");
    // The engine may tell the title before the load is over.
    EXPECT_TRUE(PumpUntil([&] {
        return recorder.Saw("TitleChange Loaded") &&
               recorder.Saw("DocumentComplete " + server.Url("/x"));
    }));
    // One request means that one selection leads to one load.
    EXPECT_EQ(server.RequestCount("/x"), 1);
    pane->Destroy();
}

}  // namespace
