// Control numbers of the windows of the window description
// "quillet$quillet". The numbers are fixed by the layouts; the application
// addresses every control by them.
#pragma once

namespace quillet::runtime {

// The main window "DISPLAYQUILLET$WINDOW".
namespace control {
// Menu bar.
inline constexpr int FileMenu = 1;
inline constexpr int NewFileItem = 2;
inline constexpr int OpenFileItem = 3;
inline constexpr int SaveFileAsItem = 4;
inline constexpr int ImportChangesItem = 5;
inline constexpr int ExportChangesItem = 6;
inline constexpr int SetLastExportItem = 7;
inline constexpr int ExitItem = 8;
inline constexpr int CardMenu = 9;
inline constexpr int NewCardItem = 10;
inline constexpr int DuplicateCardItem = 11;
inline constexpr int DeleteCardItem = 12;
inline constexpr int SaveCardItem = 13;
inline constexpr int UndoItem = 14;
inline constexpr int FindItem = 15;
inline constexpr int HelpMenu = 16;
inline constexpr int CoolStuffItem = 17;
inline constexpr int AboutItem = 18;

// Logo, tabs and letter bar.
inline constexpr int LogoImage = 19;
inline constexpr int LogoArea = 20;
inline constexpr int TabSheet = 21;
inline constexpr int AllTab = 22;
inline constexpr int FirstAddedTab = 23;  // tabs created at run time: 23, 24, ...
inline constexpr int LetterBar = 522;
inline constexpr int LetterA = 523;
inline constexpr int LetterZ = 548;

// Command buttons.
inline constexpr int ShowAllButton = 549;
inline constexpr int NewButton = 550;
inline constexpr int DuplicateButton = 551;
inline constexpr int DeleteButton = 552;
inline constexpr int SaveButton = 553;
inline constexpr int UndoButton = 554;
inline constexpr int FindButton = 555;
inline constexpr int ImportButton = 556;
inline constexpr int ExportButton = 557;

// Card list and card form.
inline constexpr int CardListBox = 558;
inline constexpr int LastNamePrompt = 559;
inline constexpr int LastNameEntry = 560;
inline constexpr int FirstNameEntry = 561;
inline constexpr int CompanyEntry = 562;
inline constexpr int ListByCompanyCheck = 563;
inline constexpr int CategoryCombo = 564;
inline constexpr int ContentsBox = 565;
inline constexpr int PhoneBox = 566;

// File menu items added after the layout's own controls.
inline constexpr int ImportAddressBookItem = 567;
inline constexpr int ExportAddressBookItem = 568;
inline constexpr int PrintItem = 569;
inline constexpr int PrintPreviewItem = 570;
inline constexpr int FindDuplicatesItem = 571;
}  // namespace control

// The set-last-export dialog "SETLASTEXPORT$EXPORT".
namespace export_dialog {
inline constexpr int DateEntry = 1;
inline constexpr int TimeEntry = 2;
inline constexpr int ExportOkButton = 3;
inline constexpr int ExportCancelButton = 4;
inline constexpr int StoredStampString = 5;  // the stamp in the file, unambiguous
}  // namespace export_dialog

// The find dialog "GETFINDSTRING$FIND".
namespace find_dialog {
inline constexpr int FindWhatEntry = 1;
inline constexpr int IgnoreCaseCheck = 2;
inline constexpr int FindOkButton = 3;
inline constexpr int FindCancelButton = 4;
}  // namespace find_dialog

// The duplicates dialog "FINDDUPLICATES$DUPLICATES".
namespace duplicates_dialog {
inline constexpr int GroupList = 1;
inline constexpr int MergeButton = 2;
inline constexpr int CloseButton = 3;
}  // namespace duplicates_dialog

// The about box "ABOUTQUILLET$ABOUT".
namespace about_dialog {
inline constexpr int AboutOkButton = 1;
}  // namespace about_dialog

// Window and description names.
inline constexpr const char* kWindowDescription = "quillet$quillet";
inline constexpr const char* kMainWindow = "DISPLAYQUILLET$WINDOW";
inline constexpr const char* kExportDialog = "SETLASTEXPORT$EXPORT";
inline constexpr const char* kFindDialog = "GETFINDSTRING$FIND";
inline constexpr const char* kAboutDialog = "ABOUTQUILLET$ABOUT";
inline constexpr const char* kDuplicatesDialog = "FINDDUPLICATES$DUPLICATES";

}  // namespace quillet::runtime
