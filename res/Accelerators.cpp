#include "res/Accelerators.h"

#include <algorithm>
#include <array>

#include "res/ResourceIds.h"

namespace res {
namespace {

constexpr std::array kMainAccelerators{
    Accelerator{kModCtrl, 'A', ID_SELECT_ALL},
    Accelerator{kModCtrl, 'C', ID_COPY},
    Accelerator{kModCtrl, 'F', ID_EDIT_FIND},
    Accelerator{kModCtrl, 'N', ID_NEW_WINDOW},
    Accelerator{kModCtrl, 'O', ID_OPEN_URL},
    Accelerator{kModCtrl, 'S', ID_SAVE_AS},
    Accelerator{kModCtrl, 'V', ID_PASTE},
    Accelerator{kModCtrl, 'X', ID_CUT},
    Accelerator{kModCtrl, key::kF4, ID_CLOSE_PAGE},
    Accelerator{kModCtrl, key::kF8, ID_CLOSE_ALL_PAGES},
    Accelerator{kModCtrl | kModShift, 'T', ID_REOPEN_CLOSED_PAGE},
    Accelerator{kModAlt, key::kBack, ID_EDIT_UNDO},
    Accelerator{kModShift, key::kDelete, ID_EDIT_CUT},
    Accelerator{kModCtrl, key::kInsert, ID_EDIT_COPY},
    Accelerator{kModShift, key::kInsert, ID_EDIT_PASTE},
    Accelerator{kModNone, key::kF6, ID_NEXT_PANE},
    Accelerator{kModShift, key::kF6, ID_PREV_PANE},
};

constexpr int kModifierMask = kModAlt | kModCtrl | kModShift;

int NormalisedKey(int keyCode) {
    if (keyCode >= 'a' && keyCode <= 'z') {
        return keyCode - 'a' + 'A';
    }
    switch (keyCode) {
        case key::kNumpadInsert:
            return key::kInsert;
        case key::kNumpadDelete:
            return key::kDelete;
        default:
            return keyCode;
    }
}

}  // namespace

std::span<const Accelerator> MainAccelerators() {
    return kMainAccelerators;
}

std::optional<int> CommandForKey(int modifiers, int keyCode) {
    const int wantedModifiers = modifiers & kModifierMask;
    const int wantedKey = NormalisedKey(keyCode);
    const auto* const entry =
        std::ranges::find_if(kMainAccelerators, [&](const Accelerator& accelerator) {
            return accelerator.modifiers == wantedModifiers && accelerator.keyCode == wantedKey;
        });
    if (entry == kMainAccelerators.end()) {
        return std::nullopt;
    }
    return entry->command;
}

}  // namespace res
