// The outcome of the last file or list operation, as ReportFailure reads
// it. List operations post their code here; the card-file operations post
// the table layer's code and text after each call. It is kept in the
// application state (AppState::LastPosted).
#pragma once

#include <string_view>

#include "app/posted_error.h"

namespace quillet::app {

// Posts `code` with its text from the string table (empty for 0).
void PostError(int code);
// Posts `code` with a text of the caller's (the table layer's own).
void PostError(int code, std::string_view text);

const PostedError& LastError();

// Posts the code a list operation returned and gives it back.
int PostListResult(int code);

}  // namespace quillet::app
