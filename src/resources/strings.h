// The program's user-visible texts, kept exactly as the program shows them.
#pragma once

#include "framework/messages.h"

namespace Str {
constexpr const char* AppTitle = "Zorvek";
constexpr const char* Ready = "Ready";
constexpr const char* InsertDialogTitle = "Insert";
constexpr const char* RecentFilePlaceholder = "Recent File";
constexpr const char* ToolbarCaption = "Editor toolbar";
constexpr const char* TextAreaName = "Document text";

// %1, %2… are QString::arg markers, replaced from the lowest number up; here %1 is the file and %2
// the byte limit.
constexpr const char* FileTooLarge = "%1 is too large to open: at most %2 bytes can be edited.";
constexpr const char* LineTooLong =
    "%1 cannot be opened: it has a line longer than %2 bytes, the longest that can be shown.";
constexpr const char* FileSavedOk = "The file was saved Ok.";
constexpr const char* JournalFolderNotPrivate =
    "Unsaved changes are not kept safe from a crash: %1 is not a folder of yours alone, so no "
    "journal is written there.";
// %2 gives the reason the folder could not be made.
constexpr const char* JournalFolderNotMade =
    "Unsaved changes are not kept safe from a crash: the folder %1 cannot be made (%2).";
// %1 is the journal's folder and %2 the reason it cannot be written.
constexpr const char* JournalFailed =
    "Unsaved changes are no longer kept safe from a crash: the journal in %1 cannot be written "
    "(%2). They are kept again as soon as it can be; saving keeps them too.";
constexpr const char* JournalWritesAgain = "Unsaved changes are kept safe from a crash again.";
constexpr const char* RecoverIncompletePrompt =
    "Unsaved changes to %1 from %2 were found, but not all of them: the last ones could not be "
    "written. Recover those that were kept?";
constexpr const char* RecoverPrompt = "Unsaved changes to %1 from %2 were found. Recover them?";
constexpr const char* RecoverUntitled =
    "%1 has changed since the unsaved changes from %2 were made: they are recovered onto the "
    "file as it was then, in an untitled document.";
// %3 names where the changes are kept instead.
constexpr const char* RecoverChanged =
    "Unsaved changes to %1 from %2 were found, but the file has changed since: they cannot be "
    "applied to it. They are kept in %3.";
constexpr const char* SavingRichAsPlain =
    "%1 is rich text. Saving writes plain text and loses its formatting. Save it as plain text?";
// %1 names what could not be kept; the save itself succeeded.
constexpr const char* SavedButNotKept = "The file was saved, but %1 could not be kept.";
constexpr const char* ChangedOnDiskReloaded = "%1 was changed by another program and reloaded.";
constexpr const char* ChangedOnDiskKept =
    "%1 was changed by another program; your changes are kept.";
constexpr const char* DeletedOnDisk =
    "%1 was deleted by another program; your text is kept as changed.";
constexpr const char* BadProfileSuffix =
    "%1 cannot select a settings profile: the part after S: must be a name of at most 64 "
    "bytes, without /, \\, .., or control characters.";
constexpr const char* StandardInput = "standard input";
constexpr const char* Unregistered =
    "System registry entries have been removed and the INI file (if any) was deleted.";
constexpr const char* NoPrinter = "No printer is set up to print %1 on.";
constexpr const char* NoSuchPrinter = "There is no printer called %1.";
constexpr const char* PrinterFailed = "The printer %1 could not be started.";
constexpr const char* MarginsLeaveNoRoom =
    "The page margins leave no room for a line of text. Choose smaller margins in Page Setup.";
constexpr const char* PrintNoRoom =
    "Printing stopped after page %1: the page margins leave no room for a line of text.";

constexpr const char* Converting = "Converting... (ESC to interrupt)";
constexpr const char* SearchingDump = "Searching the dump... (ESC to interrupt)";
constexpr const char* SaveBeforeHex = "Save changes to %1 before showing its bytes?";
constexpr const char* NonTextReadOnly =
    "The file is probably non-text; a switch to hex-view is suggested.";
constexpr const char* NonTextEditable =
    "The file is probably non-text; editing may render it unusable.";
constexpr const char* WrapSuspended =
    "Word wrap is off for this text: it has a line too long to wrap (over %1 bytes).";
// "U+" is in the text, so %2 supplies only the hex digits of the code point; %3 names the
// encoding.
constexpr const char* CannotHold =
    "\"%1\" (U+%2) cannot be stored in this %3 file; nothing was changed.";
constexpr const char* InsertNotText =
    "%1 holds bytes that are not text, which this %2 file cannot hold; nothing was inserted.";
constexpr const char* CannotSave =
    "%1 was not saved: the text holds characters that %2 cannot hold.";
constexpr const char* ReopenWithEncoding = "Reopen with Encoding";
// The two adjacent literals join into one string at compile time.
constexpr const char* EncodingPaneTip = "The file's encoding and line ends: click to reopen it "
                                        "with another encoding";
// As in CannotHold, %3 is the hex digits only; %4 is the line number and %5 the encoding.
constexpr const char* CannotSaveCharacter =
    "%1 was not saved: \"%2\" (U+%3) on line %4 cannot be stored in %5; nothing was written.";
// %3 is the byte's offset; "0x" is in the text, so %4 gives only the hex digits.
constexpr const char* NotDecodable =
    "%1 cannot be read as %2: the byte at offset %3 (0x%4) does not decode losslessly in it. "
    "Nothing was changed.";
constexpr const char* NotUtf16 =
    "The file starts with a UTF-16 byte-order mark but is not valid UTF-16; it is shown byte "
    "by byte.";
constexpr const char* CursorWarped = "Cursor warped round the file";
constexpr const char* TextNotFound = "The specified text cannot be located.";
constexpr const char* NoSingleBrace = "No single brace character is selected.";
constexpr const char* BraceUnbalanced = "The matching brace cannot be found (unbalanced ?)";

constexpr const char* SearchStringEmpty = "Search string should not be empty";
// The regular expression's fault as PCRE2 words it, and where in the pattern it lies.
constexpr const char* InvalidRegex = "This regular expression is not valid: %1 (at character %2).";
// In the C++ literal "\\%1" is a single backslash, so the text reads \1, \2… as the replacement
// wrote it.
constexpr const char* MissingGroup =
    "The replacement uses \\%1, but the regular expression has only %2 group(s).";
constexpr const char* RegexGaveUp = "The regular expression could not be searched for: %1.";
// Unlike the other texts, this one uses printf-style %ld and %s, so it needs printf-style
// formatting with a long and a C string; QString::arg finds no %1 in it.
constexpr const char* OccurrencesReplaced = "%ld occurence%s have been replaced.";

} // namespace Str
