#pragma once

#include <wx/object.h>

// The one document of a run. It holds no data; pages keep their own state.
class CTabrinoDoc : public wxObject {
    wxDECLARE_DYNAMIC_CLASS(CTabrinoDoc);

  public:
    bool OnNewDocument() { return true; }
};
