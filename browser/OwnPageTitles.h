#pragma once

namespace browser {

// The titles of the pages a control shows in place of a document it could not show; the
// engine and the fake name them alike.
inline constexpr const char* kLoadFailedTitle = "无法显示此网页";
inline constexpr const char* kInsecureTitle = "此连接不安全";
inline constexpr const char* kCrashedTitle = "此网页的进程意外终止";
inline constexpr const char* kNotResentTitle = "未重新发送表单";

}  // namespace browser
