// The question before a page sends a form's data again: sending it twice may repeat an order
// or a payment, so nothing is sent unless the user says so.
#include <wx/msgdlg.h>

#include <string>
#include <utility>

#include "frame/MainFrame.h"
#include "pages/IEView.h"
#include "platform/DiagLog.h"

namespace {

constexpr const char* kResubmitTitle = "重新发送表单";
constexpr const char* kResubmitText =
    "此网页需要再次发送您之前提交的数据。重新发送会重复之前的操作（例如付款或提交订单）。要重新发送"
    "吗？";

}  // namespace

void CMainFrame::ConfirmResubmit(CIEView& page, std::function<void(bool resend)> answer) {
    resubmitQuestions.push_back({page.GetSerial(), std::move(answer)});
    // Questions that come while one is shown wait for it.
    if (resubmitQuestions.size() == 1) {
        CallAfter([this] { AskResubmitQuestions(); });
    }
}

void CMainFrame::AskResubmitQuestions() {
    while (!resubmitQuestions.empty()) {
        const long long page = resubmitQuestions.front().page;
        const bool resend = MayAskResubmit() && AskResubmit(page);
        auto answer = std::move(resubmitQuestions.front().answer);
        resubmitQuestions.pop_front();
        platform::DiagLog::Write("resubmit-answer", {{"answer", resend ? "resend" : "cancel"}},
                                 {{"page", page}});
        answer(resend);
    }
}

bool CMainFrame::MayAskResubmit() const {
    return !IsBeingDeleted() && IsShown() && !IsIconized();
}

bool CMainFrame::AskResubmit(long long page) {
    // A page closed while its question waited sends nothing; the one that asks is shown.
    const int index = IndexOfPage(page);
    if (index < 0) {
        return false;
    }
    SelectPage(index);
    wxMessageDialog dialog(this, wxString::FromUTF8(kResubmitText),
                           wxString::FromUTF8(kResubmitTitle),
                           wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    dialog.SetYesNoLabels(wxString::FromUTF8("重新发送"), wxString::FromUTF8("取消"));
    platform::DiagLog::Write("resubmit-question",
                             {{"title", kResubmitTitle}, {"text", kResubmitText}},
                             {{"page", page}});
    return dialog.ShowModal() == wxID_YES;
}
