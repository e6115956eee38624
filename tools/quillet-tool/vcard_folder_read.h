// Reading a vCard folder for an import: every .vcf file in it (not in
// folders below), in name order, as one text, with where each file's lines
// lie in it so that a note names the file and its own line.
#pragma once

#include <string>
#include <vector>

namespace quillet::tool {

class VCardFolder {
 public:
  // False with `error` set when the folder cannot be read, a file in it
  // cannot, or together they pass the import's size limit.
  bool read(const std::string& folder, std::string& error);

  const std::string& text() const { return text_; }
  int files() const { return static_cast<int>(starts_.size()); }
  // "NAME line N" for a line of text(), counted from 1.
  std::string where(int line) const;

 private:
  struct Start {
    int firstLine;  // text()'s line where the file begins
    std::string name;
  };
  std::string text_;
  std::vector<Start> starts_;
  int lines_ = 0;
};

}  // namespace quillet::tool
