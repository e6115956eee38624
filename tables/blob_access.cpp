// Access to the blobs of the current record: slices, length and properties.
// Changes reach the file with the next putRecord or addRecord.
#include <algorithm>
#include <charconv>

#include "tables/error_codes.h"
#include "tables/operation_registry.h"
#include "tables/table_format.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

constexpr uint32_t kMaxSlice = 65535;
constexpr int32_t kLengthProperty = 0x7CB9;
constexpr int32_t kHandleProperty = 0x7C96;

// The blob numbered from 1 by the first argument, or none.
MemoInfo* blobArgument(OperationContext& op) {
  auto& memos = op.state.description.memos;
  int32_t n = op.args.numbers[0];
  if (n < 1 || static_cast<size_t>(n) > memos.size()) return nullptr;
  MemoInfo& memo = memos[static_cast<size_t>(n - 1)];
  return (memo.flags & kMemoBlob) ? &memo : nullptr;
}

uint16_t readBlobSlice(OperationContext& op) {
  MemoInfo* blob = blobArgument(op);
  if (blob == nullptr) return kUnsupportedFunction;
  int64_t first = op.args.numbers[1], last = op.args.numbers[2];
  if (first < 0 || first > last || first >= static_cast<int64_t>(blob->blob.size())) return kOk;
  int64_t end = std::min<int64_t>({last + 1, static_cast<int64_t>(blob->blob.size()), first + kMaxSlice});
  op.textResult.assign(blob->blob.begin() + first, blob->blob.begin() + end);
  return kOk;
}

uint16_t writeBlobSlice(OperationContext& op) {
  MemoInfo* blob = blobArgument(op);
  if (blob == nullptr) return kUnsupportedFunction;
  int64_t first = op.args.numbers[1], last = op.args.numbers[2];
  if (first < 0 || first > last) return kOk;
  last = std::min<int64_t>(last, first + kMaxSlice - 1);
  if (static_cast<int64_t>(blob->blob.size()) < last + 1) blob->blob.resize(static_cast<size_t>(last + 1), ' ');
  const std::string text = op.texts.empty() ? std::string() : op.texts[0];
  for (int64_t i = first; i <= last; ++i) {
    size_t from = static_cast<size_t>(i - first);
    blob->blob[static_cast<size_t>(i)] = from < text.size() ? static_cast<uint8_t>(text[from]) : ' ';
  }
  return kOk;
}

uint16_t blobLength(OperationContext& op) {
  MemoInfo* blob = blobArgument(op);
  op.value = blob ? static_cast<int32_t>(blob->blob.size()) : 0;
  return kOk;
}

uint16_t getBlobProperty(OperationContext& op) {
  MemoInfo* blob = blobArgument(op);
  if (blob == nullptr) return kUnsupportedFunction;
  // Memory-block handles are not handed out: the handle property reads 0.
  op.textResult = op.args.numbers[1] == kLengthProperty ? std::to_string(blob->blob.size()) : "0";
  return kOk;
}

uint16_t setBlobProperty(OperationContext& op) {
  MemoInfo* blob = blobArgument(op);
  if (blob == nullptr) return kUnsupportedFunction;
  uint64_t v = 0;
  for (char c : op.texts.empty() ? std::string() : op.texts[0])
    if (c >= '0' && c <= '9') v = std::min<uint64_t>(v * 10 + static_cast<uint64_t>(c - '0'), UINT32_MAX);
  if (op.args.numbers[1] == kLengthProperty) {
    blob->blob.resize(static_cast<size_t>(std::min<uint64_t>(v, kMaxMemoSize)), ' ');
    return kOk;
  }
  if (op.args.numbers[1] == kHandleProperty) {
    // Only the empty block can be named: copying from an address given as
    // a number would read any memory of the process.
    if (v != 0) return kUnsupportedFunction;
    blob->blob.clear();
  }
  return kOk;
}

}  // namespace

void registerBlobOperations(HandlerTable& t) {
  t[kReadBlobSlice] = readBlobSlice;
  t[kWriteBlobSlice] = writeBlobSlice;
  t[kBlobLength] = blobLength;
  t[kGetBlobProperty] = getBlobProperty;
  t[kSetBlobProperty] = setBlobProperty;
}

}  // namespace quillet::tables
