#include "browser/webkit/Discard.h"

#include <algorithm>
#include <vector>

#include "browser/webkit/ScriptResult.h"

namespace browser {

struct ViewDiscard::Family {
    std::uint64_t id = 0;
    std::vector<ViewDiscard*> members;
};

namespace {

constexpr const char* kSelfKey = "tabrino-view-discard";
constexpr const char* kFamilyKey = "tabrino-view-family";
// Apart from the page's scripts, which cannot change what the question means there.
constexpr const char* kCheckWorld = "tabrino-discard";

// Whether an input or text area of the document, or of a frame of its origin, holds a text
// other than the one it came with.
constexpr const char* kEditedTextScript = R"((() => {
  const plain = ['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range',
                 'reset', 'submit'];
  const changed = doc => {
    for (const field of doc.querySelectorAll('input, textarea')) {
      const text = field.tagName === 'TEXTAREA' || !plain.includes(field.type);
      if (text && field.value !== field.defaultValue) return true;
    }
    for (const frame of doc.querySelectorAll('iframe, frame')) {
      let inner = null;
      try { inner = frame.contentDocument; } catch (e) {}
      if (inner && changed(inner)) return true;
    }
    return false;
  };
  return changed(document);
})())";

std::uint64_t NextFamilyId() {
    static std::uint64_t last = 0;
    return ++last;
}

using EditedDone = std::function<void(bool)>;

void EditedTextAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<EditedDone> done(static_cast<EditedDone*>(data));
    const auto value = FinishScript(source, result);
    if (!value) {
        return;
    }
    // A page that cannot answer may hold a change: it counts as edited.
    const bool unchanged = *value != nullptr && jsc_value_is_boolean(value->get()) &&
                           !jsc_value_to_boolean(value->get());
    (*done)(!unchanged);
}

void ForgetFamily(gpointer data) {
    delete static_cast<std::shared_ptr<ViewDiscard::Family>*>(data);
}

}  // namespace

ViewDiscard::ViewDiscard(WebKitWebView* view) : view(view), cancellable(g_cancellable_new()) {
    auto* const related =
        static_cast<std::shared_ptr<Family>*>(g_object_get_data(G_OBJECT(view), kFamilyKey));
    family = related != nullptr ? *related : std::make_shared<Family>(Family{NextFamilyId(), {}});
    g_object_set_data(G_OBJECT(view), kFamilyKey, nullptr);
    family->members.push_back(this);
    g_object_set_data(G_OBJECT(view), kSelfKey, this);
}

ViewDiscard::~ViewDiscard() {
    g_cancellable_cancel(cancellable.get());
    g_object_set_data(G_OBJECT(view), kSelfKey, nullptr);
    std::erase(family->members, this);
}

void ViewDiscard::Relate(GtkWidget* related, WebKitWebView* opener) {
    const auto* const openerDiscard =
        static_cast<ViewDiscard*>(g_object_get_data(G_OBJECT(opener), kSelfKey));
    if (openerDiscard == nullptr) {
        return;
    }
    g_object_set_data_full(G_OBJECT(related), kFamilyKey,
                           new std::shared_ptr<Family>(openerDiscard->family), &ForgetFamily);
}

bool ViewDiscard::Allowed() const {
    return !discarded && webkit_web_view_get_uri(view) != nullptr &&
           !webkit_web_view_is_loading(view) && !webkit_web_view_is_playing_audio(view);
}

void ViewDiscard::CheckEditedText(std::function<void(bool edited)> done) {
    webkit_web_view_evaluate_javascript(view, kEditedTextScript, -1, kCheckWorld, nullptr,
                                        cancellable.get(), &EditedTextAnswered,
                                        new EditedDone(std::move(done)));
}

std::uint64_t ViewDiscard::Group() const {
    return family->id;
}

bool ViewDiscard::Discard() {
    if (discarded) {
        return true;
    }
    if (!Allowed()) {
        return false;
    }
    // Ending a shared process ends every view in it, each with its own signal.
    for (ViewDiscard* const member : family->members) {
        if (!member->discarded) {
            member->endAsked = true;
            const char* const uri = webkit_web_view_get_uri(member->view);
            member->keptUri = uri != nullptr ? uri : "";
        }
    }
    discarded = true;
    webkit_web_view_terminate_web_process(view);
    return true;
}

bool ViewDiscard::EndedOnRequest(WebKitWebProcessTerminationReason reason) {
    if (!endAsked || reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return false;
    }
    endAsked = false;
    discarded = true;
    return true;
}

void ViewDiscard::Restore() {
    if (!discarded) {
        return;
    }
    discarded = false;
    keptUri.clear();
    // The back/forward list lives on in this process; reloading its current entry starts a
    // new web process on it.
    webkit_web_view_reload(view);
}

}  // namespace browser
