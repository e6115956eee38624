/*
 * Builds error texts and keeps the one posted error of the process in processState(). errorTextFor
 * gives the text of a code, which postError and fileLayerFailureText extend with a note. The
 * accessors read the live state, so a reference taken from them shows whatever is posted or
 * cleared later.
 */
#include "tables/error_state.h"

#include "base/fixed_text.h"
#include "resources/error_texts.h"
#include "storage/os/dos_codes.h"
#include "tables/error_codes.h"
#include "tables/process_state.h"

namespace quillet::tables {

namespace {

PostedError& state() { return processState().postedError; }

}  // namespace

std::string errorTextFor(uint16_t code) {
  std::string text;
  if (auto entry = resources::errorText(code)) {
    text.assign(*entry);
  } else {
    text.assign(resources::errorText(kUnknownErrorPosted).value_or("Unknown Error Posted"));
    text += ' ';
    text += std::to_string(code);
  }
  text = base::left(text);
  if (text.size() > kMaxErrorText) text.resize(kMaxErrorText);
  return text;
}

FileLayerFailure fileLayerFailure(uint16_t code) {
  if (code == storage::dos::kDiskFull) return {kAccessDenied, kDiskFullNote};
  return {code, {}};
}

std::string fileLayerFailureText(uint16_t code) {
  const FileLayerFailure failure = fileLayerFailure(code);
  std::string text = errorTextFor(failure.code);
  text += failure.note;
  if (text.size() > kMaxErrorText) text.resize(kMaxErrorText);
  return text;
}

void postError(uint16_t code, const TableDeclaration* file, std::string_view note) {
  PostedError& posted = state();
  posted.code = code;
  posted.text = errorTextFor(code);
  posted.text += note;
  // The note can push a text that already fit past the limit, so it is cut a second time and a
  // long note loses its end.
  if (posted.text.size() > kMaxErrorText) posted.text.resize(kMaxErrorText);
  // Only the pointer is kept, so the declaration must still exist when errorFile() is used.
  posted.file = file;
}

void restorePostedError(const PostedError& posted) { state() = posted; }

void clearPostedError() { state() = PostedError{}; }

const PostedError& postedError() { return state(); }
uint16_t errorCode() { return state().code; }
const std::string& errorText() { return state().text; }
const TableDeclaration* errorFile() { return state().file; }

}  // namespace quillet::tables
