/*
 * Keeps one posted code and text in the application state, so each post replaces the last.
 */
#include "app/error_state.h"

#include "app/app_state.h"
#include "resources/error_texts.h"

namespace quillet::app {

void PostError(int code) {
  // A code the lookup has no text for is posted with an empty text.
  auto text = code == 0 ? std::nullopt : resources::errorText(code);
  PostError(code, text.value_or(std::string_view()));
}

void PostError(int code, std::string_view text) {
  PostedError& last = App().LastPosted;
  last.code = code;
  last.text = text;
}

const PostedError& LastError() { return App().LastPosted; }

int PostListResult(int code) {
  PostError(code);
  return code;
}

}  // namespace quillet::app
