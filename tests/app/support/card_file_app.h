// A fixture that runs the program on a real card file in a folder of its
// own: the file made with a header record and live cards as a save adds
// them, the profile naming it, a fixed clock, and what the file holds read
// back after the run.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cards/records.h"
#include "clock/manual_clock.h"
#include "clock/today.h"
#include "tests/app/support/scripted_app.h"

namespace quillet::testing {

struct TestCard {
  TestCard(std::string last, std::string first, std::string company = "", bool listByCompany = false,
           std::string category = "")
      : last(std::move(last)), first(std::move(first)), company(std::move(company)), listByCompany(listByCompany),
        category(std::move(category)) {}
  std::string last, first, company;
  bool listByCompany;
  std::string category;
};

// A record of the file with its record position, in record order.
struct StoredRecord {
  std::int32_t position = 0;
  cards::CardRecord record{};
  bool deleted() const { return record.DELETED != 0; }
  std::string last() const;
};

class CardFileApp : public ScriptedApp {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the card file with `cards` (in this order) and names it in the
  // profile; returns its path.
  std::string makeCardFile(const std::vector<TestCard>& cards);
  // Every record of the card file after the header, read with the program
  // stopped (the file closed).
  std::vector<StoredRecord> stored() const;
  // The live records only.
  std::vector<StoredRecord> live() const;
  // The card list box's rows.
  std::vector<std::string> rows() const;

  std::string dir, path;
  clock::ManualClock clock{{{2026, 12, 25}, {9, 30, 0, 0}}};
};

}  // namespace quillet::testing
