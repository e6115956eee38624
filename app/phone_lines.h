// The phone box's text (QLT:PHONES, lines separated by CR LF) split into at
// most eleven short lines, tidied and joined again; a line holding one bare
// number is laid out as a telephone number of the user's region, and the
// phone box's handlers that do it.
#pragma once

#include "app/phone_line_area.h"

namespace quillet::app {

// QLT:PHONES into at most eleven lines, each cut to 20 characters. A line
// ends at a separator or at a lone carriage return or line feed; every line
// but the last loses its leading blanks; lines after the eleventh are dropped.
void SplitPhoneLines();
// Drops the blank lines at the end.
void TrimPhoneLines();
// The lines back into QLT:PHONES, each without trailing blanks.
void JoinPhoneLines();
// Lays out every line that reads as one telephone number: for the North
// American plan (the default) one number of 7, 10 or 11 characters, for
// another region a valid number in the region's national form; PhoneCursor
// moves along by the characters added to the lines that begin
// before it.
// A layout that would make the joined text longer than QLT:PHONES is
// left out.
void FormatPhoneNumbers();

// Handlers.
void PhoneBoxGotFocus();  // PhoneBox got the focus
void PhoneBoxAccepted();  // PhoneBox, accepted
void PhoneBoxPreAlert();  // PhoneBox, pre-alert key (Enter)

}  // namespace quillet::app
