/*
 * Implements the fixture's frame handling and the helpers that feed synthetic mouse events
 * straight to a window's event handler, with no real pointer involved.
 */
#include "KitFixture.h"

#include <wx/app.h>
#include <wx/utils.h>

void Pump() {
    for (int round = 0; round < 3; ++round) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
    }
}

void RunIdle() {
    wxTheApp->ProcessIdle();
}

void SendMouse(wxWindow& window, wxEventType type, const wxPoint& at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(&window);
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP) {
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
    }
    window.GetEventHandler()->ProcessEvent(event);
}

void Click(wxWindow& window, const wxPoint& at) {
    SendMouse(window, wxEVT_LEFT_DOWN, at);
    SendMouse(window, wxEVT_LEFT_UP, at);
}

wxPoint Centre(const wxRect& rect) {
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

void KitFixture::SetUp() {
    frame = new wxFrame(nullptr, wxID_ANY, "kit", wxPoint(20, 20), wxSize(1000, 600));
    frame->Show();
    Pump();
}

void KitFixture::TearDown() {
    // Destroy only marks a top-level window for deletion; wx deletes it in idle processing, so the
    // idle pass keeps frames from piling up between tests.
    frame->Destroy();
    Pump();
    RunIdle();
}
