// The File menu's address book commands: importing a vCard or CSV file into
// the card file and exporting the cards of the selected tab as one.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quillet::app {

struct AppState;

// The record positions of the rows the list box shows on a tab; none on
// the "ALL" tab, which shows every card.
std::optional<std::set<std::uint32_t>> ShownRecords(AppState& s);

// Asks for a .vcf or .csv file, imports it in one transaction, shows the
// summary (read, added, updated, passed over, cut) and loads the card file
// again, as the change import does.
void ImportAddressBook();  // ImportAddressBookItem, accepted

// The import of the file at `path`, as ImportAddressBook after its dialog.
void ImportAddressBookFile(const std::string& path);

// True for a name the program takes for an address book rather than a
// card file: a .vcf, .vcard or .csv file.
bool IsAddressBookName(std::string_view path);

// "quillet BOOK.vcf": asks whether to import the address book into the
// card file that is open, naming both; No leaves everything as it was.
// With no card file open, says how to import it once one is.
void OfferAddressBookImport(const std::string& path);

// Asks for a file name and writes the live cards of the selected tab in
// list order: vCard 4.0, or CSV for a name ending in .csv. Never over the
// card file in use; the form keeps what it shows, unsaved edits included.
void ExportAddressBook();  // ExportAddressBookItem, accepted

}  // namespace quillet::app
