// The text of the last find and its result tab: where the text lies in a
// field, its marking in the form of every card shown once a result tab has
// existed, and the tab itself. The Find command is in find_command.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "locale/case_fold.h"

namespace quillet::app {

// FindText without its trailing blanks.
std::string SearchText();

// Where the find's text lies in one field: as typed, or by Unicode case
// folding when case is ignored. Fields are searched one by one, so that a
// match never runs from one field into the next. `text` stays alive as long
// as the search.
class FieldSearch {
 public:
  FieldSearch(std::string_view text, bool ignoreCase) : text_(text) {
    if (ignoreCase) folded_.emplace(text);
  }
  std::optional<locale::ByteSpan> in(std::string_view field) const {
    if (folded_) return folded_->in(field);
    const std::size_t at = field.find(text_);
    if (at == std::string_view::npos) return std::nullopt;
    return locale::ByteSpan{at, text_.size()};
  }

 private:
  std::string_view text_;
  std::optional<locale::CaseFoldSearch> folded_;
};

// Selects the search text in the form fields of the shown card that hold
// it; the last such field keeps the focus. Called by ShowSelectedCard while
// FindTab is set.
void MarkFindText();

// Removes the find-result tab when it is on the sheet. FindTab keeps its
// number, so the marking goes on.
void DestroyFindTab();
// The find-result tab is on the sheet and selected.
bool ShowingFindResults();

}  // namespace quillet::app
